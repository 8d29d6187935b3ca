#pragma once
#include "effect/dsp/CharacterFilter.h"
#include "effect/dsp/DirectForm.h"
#include "effect/dsp/MicFilter.h"
#include "effect/dsp/SizeFilter.h"

// One channel's filter chain in plain doubles, character → size →
// microphone, or both channels' chains side by side (V = dspmath::Double2,
// left channel in the left lane). Plain data; the audio thread's.
template <class V>
struct CabinetSections {
  DirectSection<CharacterTerms, V> character;
  DirectSection<SizeTerms, V> size;
  DirectSection<MicTerms, V> mic;

  V Process(V x) { return mic.ProcessSample(size.ProcessSample(character.ProcessSample(x))); }

  V HistorySum() const { return character.HistorySum() + size.HistorySum() + mic.HistorySum(); }

  void ClearHistory() {
    character.ClearHistory();
    size.ClearHistory();
    mic.ClearHistory();
  }

  // f(entry of this, the same entry of `other`) for every history entry.
  template <class W, class F>
  void ZipHistory(CabinetSections<W>& other, F f) {
    character.ZipHistory(other.character, f);
    size.ZipHistory(other.size, f);
    mic.ZipHistory(other.mic, f);
  }
};
