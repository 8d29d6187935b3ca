// The CLAP binding's state extension.
#include <cmath>
#include <vector>

#include "framework/clap/ClapCallbacks.h"
#include "framework/clap/IFxCLAP.h"
#include "framework/plugbase/StateChunk.h"

struct ClapStateCallbacks : ClapCallbackBase {
  // ---- state ----
  static bool TORVA_CLAP_API state_save(const clap_plugin* p, const clap_ostream* stream) {
    return Call(p, false, [&](IFxCLAP& s) { return s.SaveState(stream); });
  }
  static bool TORVA_CLAP_API state_load(const clap_plugin* p, const clap_istream* stream) {
    return Call(p, false, [&](IFxCLAP& s) { return s.LoadState(stream); });
  }
};

constexpr clap_plugin_state kClapState = {ClapStateCallbacks::state_save,
                                          ClapStateCallbacks::state_load};

// ---------------------------------------------------------------- state

// The bytes are the VST3 component state's: the core's state, then the
// host-bypass flag as a 32-bit integer.
bool IFxCLAP::SaveState(const clap_ostream* stream) {
  if (!stream || !stream->write || !OnThread(ThreadRole::Main)) return false;
  StateChunk chunk;
  {
    ProcessLockGuard guard(Lock());
    if (!SerializeState(chunk)) return false;
    chunk.PutInt32(IsBypassed() ? 1 : 0);
  }
  const uint8_t* bytes = chunk.Data();
  int64_t left = chunk.Size();
  while (left > 0) {
    const int64_t wrote = stream->write(stream, bytes, static_cast<uint64_t>(left));
    if (wrote <= 0 || wrote > left) return false;
    bytes += wrote;
    left -= wrote;
  }
  return true;
}

// Damaged data is refused whole, before anything changes: a state must be
// exactly as long as this instance's own, and every parameter value in it
// finite and inside its range.
bool IFxCLAP::LoadState(const clap_istream* stream) {
  if (!stream || !stream->read || !OnThread(ThreadRole::Main)) return false;
  StateChunk live;
  {
    ProcessLockGuard guard(Lock());
    if (!SerializeState(live)) return false;
  }
  const int expected = live.Size() + 4;
  // One byte more than expected reveals a longer stream.
  StateChunk chunk;
  chunk.Resize(expected + 1);
  int got = 0;
  while (got < expected + 1) {
    const int64_t read =
        stream->read(stream, chunk.Data() + got, static_cast<uint64_t>(expected + 1 - got));
    if (read < 0 || read > expected + 1 - got) return false;
    if (read == 0) break;
    got += static_cast<int>(read);
  }
  if (got != expected) return false;
  chunk.Resize(expected);
  std::vector<double> values(static_cast<size_t>(NumParams()));
  int pos = 0;
  for (int i = 0; i < NumParams(); ++i) {
    pos = chunk.GetDouble(&values[static_cast<size_t>(i)], pos);
    const IParamRecord* param = GetParam(i);
    const double v = values[static_cast<size_t>(i)];
    if (pos < 0 || !std::isfinite(v) || v < param->minValue || v > param->maxValue) return false;
  }
  int32_t flag = 0;
  if (chunk.GetInt32(&flag, expected - 4) < 0 || (flag != 0 && flag != 1)) return false;

  // Whether values the host holds are now out of date.
  bool stale = false;
  {
    ProcessLockGuard guard(Lock());
    for (int i = 0; i < NumParams() && hostValues_ == HostValues::Held; ++i)
      stale |= GetParam(i)->value != values[static_cast<size_t>(i)];
    if (UnserializeState(chunk, 0) < 0) return false;
    SetBypassed(flag != 0);
    RefreshEditorControls();
  }
  if (stale && hostParams_ && hostParams_->rescan) {
    hostParams_->rescan(host_, clap::kParamRescanValues);
  }
  return true;
}
