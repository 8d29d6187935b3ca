// The CLAP binding's state extension.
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

// The bytes are the VST3 component state's: the core's stored state with the
// host-bypass flag.
bool IFxCLAP::SaveState(const clap_ostream* stream) {
  if (!stream || !stream->write || !OnThread(ThreadRole::Main)) return false;
  StateChunk chunk;
  if (!WriteStoredState(chunk, BypassField::Int32)) return false;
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

// The stream is all ours: it must be exactly as long as this instance's own
// stored state, which the core then checks whole before anything changes.
bool IFxCLAP::LoadState(const clap_istream* stream) {
  if (!stream || !stream->read || !OnThread(ThreadRole::Main)) return false;
  StateChunk chunk;
  if (!WriteStoredState(chunk, BypassField::Int32)) return false;
  const int expected = chunk.Size();
  // One byte more than expected reveals a longer stream.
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

  // Whether values the host holds are now out of date.
  bool stale = false;
  {
    ProcessLockGuard guard(Lock());
    std::vector<double> before(static_cast<size_t>(NumParams()));
    for (int i = 0; i < NumParams(); ++i) before[static_cast<size_t>(i)] = GetParam(i)->value;
    bool bypass = false;
    if (LoadStoredState(chunk, 0, BypassField::Int32, &bypass) < 0) return false;
    SetBypassed(bypass);
    for (int i = 0; i < NumParams() && hostValues_ == HostValues::Held; ++i)
      stale |= GetParam(i)->value != before[static_cast<size_t>(i)];
  }
  if (stale && hostParams_ && hostParams_->rescan) {
    hostParams_->rescan(host_, clap::kParamRescanValues);
  }
  return true;
}
