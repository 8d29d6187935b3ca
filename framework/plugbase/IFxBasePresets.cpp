// State chunks and presets of IFxBase: the parameter body, the chunk header
// and the preset bank.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/plugbase/ChunkHeader.h"
#include "framework/plugbase/FixedText.h"
#include "framework/plugbase/IFxBase.h"
#include "framework/plugbase/Trace.h"

// Writes every parameter's plain value as a double, in params_ order and under the processing
// lock. UnserializeParams reads them back in that same order. It returns true whatever is written.
bool IFxBase::SerializeParams(StateChunk& chunk) {
  ProcessLockGuard guard(lock_);
  for (auto& param : params_) chunk.PutDouble(param->value);
  return true;
}

// Reads NumParams doubles from pos without changing anything. A failed read gives -1, which also
// ends the loop. A NaN or infinite value also refuses the chunk. Otherwise it returns the position
// after the last value.
int IFxBase::CheckParams(const StateChunk& chunk, int pos) const {
  for (int i = 0; i < NumParams() && pos >= 0; ++i) {
    double v = 0.0;
    pos = chunk.GetDouble(&v, pos);
    if (!std::isfinite(v)) return -1;
  }
  return pos;
}

int IFxBase::UnserializeParams(const StateChunk& chunk, int pos) {
  // Checking first means a damaged chunk leaves every parameter as it was. It also means the reads
  // in the loop below cover a range already known to hold finite values.
  const int end = CheckParams(chunk, pos);
  if (end < 0) return -1;
  ProcessLockGuard guard(lock_);
  for (int i = 0; i < NumParams(); ++i) {
    double v = 0.0;
    pos = chunk.GetDouble(&v, pos);
    TORVA_TRACE_OP("IFxBase::UnserializeParams", "%d %s %f", i, params_[i]->name, v);
    params_[i]->SetPlainClamped(v);
  }
  // The notifications run only after all values are set, so each one sees the complete loaded set
  // rather than a half-applied one.
  for (int i = 0; i < NumParams(); ++i) ParamChanged(i);
  return end;
}

bool IFxBase::WriteStoredState(StateChunk& chunk, BypassField field) {
  ProcessLockGuard guard(lock_);
  // The bypass flag follows the state, so LoadStoredState has to find the end of the state before
  // it can read the flag.
  if (!SerializeState(chunk)) return false;
  if (field == BypassField::Int32) chunk.PutInt32(IsBypassed() ? 1 : 0);
  return true;
}

int IFxBase::LoadStoredState(const StateChunk& chunk, int pos, BypassField field, bool* bypass) {
  // If CheckState fails, end is -1, GetInt32 at -1 also fails, flag stays 0, and the end < 0 test
  // below refuses the chunk.
  int end = CheckState(chunk, pos);
  int32_t flag = 0;
  if (field == BypassField::Int32) {
    end = chunk.GetInt32(&flag, end);
    if (flag != 0 && flag != 1) return -1;
  }
  if (end < 0) return -1;
  ProcessLockGuard guard(lock_);
  // The state is parsed twice, once to check it and once here from the original pos to apply it.
  // *bypass is written only after that succeeds.
  if (UnserializeState(chunk, pos) < 0) return -1;
  RefreshEditorControls();
  if (bypass) *bypass = flag != 0;
  return end;
}

void IFxBase::InitChunkWithVersion(StateChunk& chunk) { ChunkHeader::Write(chunk); }

bool IFxBase::SerializePresets(StateChunk& chunk) {
  bool ok = true;
  // An uninitialized slot writes only its name and flag. A reader must branch on the flag before
  // expecting state bytes.
  for (size_t i = 0; i < presets_.size() && ok; ++i) {
    IPresetSlot& preset = *presets_[i];
    chunk.PutText(preset.name);
    chunk.PutBool(preset.initialized);
    if (preset.initialized) {
      chunk.PutBytes(preset.state.Data(), preset.state.Size());
      ok = chunk.Size() > 0;
    }
  }
  return ok;
}

// The whole bank is read and checked before any preset changes: a record
// whose name, flag or state is missing or damaged refuses the bank.
int IFxBase::UnserializePresets(const StateChunk& chunk, int pos) {
  // Each record holds the parsed name and the byte range of its state inside the chunk, so the
  // second pass copies bytes without parsing again.
  struct Record {
    char name[256];
    bool initialized;
    int stateBegin;
    int stateEnd;
  };
  std::vector<Record> records(presets_.size());
  for (Record& record : records) {
    int32_t length = 0;
    // The length is read by hand so the name can go into the fixed buffer. For example, a length
    // of 300 copies 255 bytes but still advances pos by 304.
    if (chunk.GetInt32(&length, pos) < 0 || length < 0 || !chunk.Fits(pos + 4, length)) return -1;
    const int n = length < 256 ? length : 255;
    if (n > 0) std::memcpy(record.name, chunk.Data() + pos + 4, static_cast<size_t>(n));
    record.name[n] = '\0';  // also cuts at the first zero byte
    pos = chunk.GetBool(&record.initialized, pos + 4 + length);
    if (pos < 0) return -1;
    record.stateBegin = record.stateEnd = pos;
    if (record.initialized) {
      // CheckState gives the end of this preset's state, which marks the start of the next record.
      pos = record.stateEnd = CheckState(chunk, pos);
      if (pos < 0) return -1;
    }
  }
  // The presets_ count fixes how many records are read. Any bytes after the last record are left
  // unread, and the returned pos points at them.
  for (size_t i = 0; i < presets_.size(); ++i) {
    IPresetSlot& preset = *presets_[i];
    const Record& record = records[i];
    CopyFixedText(preset.name, record.name);
    preset.initialized = record.initialized;
    // A record saved as uninitialized leaves the slot's old state bytes in place.
    if (record.initialized) {
      preset.state.Clear();
      preset.state.PutBytes(chunk.Data() + record.stateBegin, record.stateEnd - record.stateBegin);
    }
  }
  // Reloading the current slot makes the live parameters follow the bank just read.
  LoadPreset(currentPreset_);
  return pos;
}

void IFxBase::FillDefaultPresets(const char* name, int count) {
  // Each pass claims the first uninitialized slot with the current state. For example, count 3
  // fills at most three slots, and passes that find no free slot do nothing.
  for (int pass = 0; pass < count; ++pass) {
    for (auto& preset : presets_) {
      if (preset->initialized) continue;
      preset->initialized = true;
      CopyFixedText(preset->name, name ? name : "Empty");
      SerializeState(preset->state);
      break;
    }
  }
}

bool IFxBase::LoadPreset(int index) {
  IPresetSlot* preset = GetPreset(index);
  if (!preset) return false;
  bool ok;
  if (preset->initialized) {
    // The call must consume at least one byte for a stored state to count as loaded.
    ok = UnserializeState(preset->state, 0) > 0;
  } else {
    preset->initialized = true;
    // An empty slot is claimed with the next "user preset" number. For example, with slots already
    // named "user preset 1" and "user preset 2", it becomes "user preset 3".
    int userPresets = 0;
    for (auto& p : presets_) {
      if (std::strstr(p->name, "user preset")) ++userPresets;
    }
    std::snprintf(preset->name, sizeof preset->name, "%s %d", "user preset", userPresets + 1);
    preset->state.Clear();
    ok = SerializeState(preset->state);
  }
  // currentPreset_ changes and the editor refreshes only when the preset was applied or stored.
  if (ok) {
    currentPreset_ = index;
    OnPresetChanged();
    RefreshEditorControls();
  }
  return ok;
}

void IFxBase::ModifyCurrentPreset(const char* name) {
  IPresetSlot* preset = GetPreset(currentPreset_);
  if (!preset) return;
  // The slot's stored state is replaced by the live state. The slot keeps its name unless a
  // non-empty one is given.
  preset->state.Clear();
  SerializeState(preset->state);
  if (name && name[0] != '\0') CopyFixedText(preset->name, name);
}
