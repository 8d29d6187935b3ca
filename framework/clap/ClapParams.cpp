// The CLAP binding's parameters and events: the params extension, the
// host's value events and the editor's edits going out to the host.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "framework/clap/ClapCallbacks.h"
#include "framework/clap/IFxCLAP.h"
#include "framework/plugbase/FixedText.h"

// Static functions that fit the params extension's C signatures. Each one passes the plug-in
// pointer and a fallback result to Call, or uses Run for the void flush, and the IFxCLAP method
// does the work.
struct ClapParamCallbacks : ClapCallbackBase {
  // ---- params ----
  static uint32_t TORVA_CLAP_API params_count(const clap_plugin* p) {
    return Call(p, 0u, [](IFxCLAP& s) { return static_cast<uint32_t>(s.NumParams()); });
  }
  static bool TORVA_CLAP_API params_info(const clap_plugin* p, uint32_t index,
                                         clap_param_info* info) {
    return Call(p, false, [&](IFxCLAP& s) { return s.ParamInfo(index, info); });
  }
  static bool TORVA_CLAP_API params_value(const clap_plugin* p, clap_id id, double* value) {
    return Call(p, false, [&](IFxCLAP& s) { return s.ParamValue(id, value); });
  }
  static bool TORVA_CLAP_API params_to_text(const clap_plugin* p, clap_id id, double value,
                                            char* buffer, uint32_t capacity) {
    return Call(p, false, [&](IFxCLAP& s) { return s.ValueToText(id, value, buffer, capacity); });
  }
  static bool TORVA_CLAP_API params_from_text(const clap_plugin* p, clap_id id, const char* text,
                                              double* value) {
    return Call(p, false, [&](IFxCLAP& s) { return s.TextToValue(id, text, value); });
  }
  static void TORVA_CLAP_API params_flush(const clap_plugin* p, const clap_input_events* in,
                                          const clap_output_events* out) {
    Run(p, [&](IFxCLAP& s) { s.Flush(in, out); });
  }
};

// The member order must follow the C struct: count, info, value, to_text, from_text, flush.
constexpr clap_plugin_params kClapParams = {
    ClapParamCallbacks::params_count,     ClapParamCallbacks::params_info,
    ClapParamCallbacks::params_value,     ClapParamCallbacks::params_to_text,
    ClapParamCallbacks::params_from_text, ClapParamCallbacks::params_flush};

// Only core-space parameter-value events that are at least as large as clap_event_param_value are
// read, so the cast below never reads past a shorter event. Every other event type is skipped.
void IFxCLAP::ApplyEvent(const clap_event_header* event) {
  if (event->space_id != clap::kCoreEventSpaceId || event->type != clap::kEventParamValue ||
      event->size < sizeof(clap_event_param_value)) {
    return;
  }
  const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
  // Parameter ids are indices. With 4 parameters, an event for id 5 is dropped.
  if (value->param_id >= static_cast<clap_id>(NumParams())) return;
  // Records that the host has dealt in values. LoadState uses this to decide whether a value
  // rescan is needed.
  hostValues_ = HostValues::Held;
  SetParameterFromHost(static_cast<int>(value->param_id), value->value, ParamValueForm::Plain);
}

// The caller holds Lock. Without an output queue the pending edits are discarded rather than kept,
// so the queue cannot stay full of edits that no host will receive.
void IFxCLAP::PushPendingEdits(const clap_output_events* out) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  if (!out || !out->try_push) {
    numPending_ = 0;
    editAwaitingBlock_ = false;
    return;
  }
  // Edits go out in queue order, so a gesture begin precedes the values it brackets and its end
  // follows them.
  for (int i = 0; i < numPending_; ++i) {
    const PendingEdit& edit = pending_[i];
    const auto id = static_cast<clap_id>(edit.index);
    if (edit.kind == GestureKind::Value) {
      clap_event_param_value e = {};
      e.header = {sizeof e, 0, clap::kCoreEventSpaceId, clap::kEventParamValue, clap::kEventIsLive};
      e.param_id = id;
      e.note_id = -1;
      // -1 in these fields addresses the parameter as a whole rather than one note, port, channel
      // or key.
      e.port_index = e.channel = e.key = -1;
      e.value = edit.value;
      out->try_push(out, &e.header);
      hostValues_ = HostValues::Held;
    } else {
      clap_event_param_gesture e = {};
      const uint16_t type = edit.kind == GestureKind::Begin ? clap::kEventParamGestureBegin
                                                            : clap::kEventParamGestureEnd;
      e.header = {sizeof e, 0, clap::kCoreEventSpaceId, type, clap::kEventIsLive};
      e.param_id = id;
      out->try_push(out, &e.header);
    }
  }
  // The queue is emptied after each push, so the same edit is never sent twice.
  numPending_ = 0;
  editAwaitingBlock_ = false;
}

// ---------------------------------------------------------------- editor edits

// The editor runs on the host's main thread; its edits wait for the audio
// thread's next block, or for the flush a host that runs no blocks is asked
// for. A full queue drops further values but never a gesture's end.
void IFxCLAP::BeginParameterEdit(int index) {
  ProcessLockGuard guard(Lock());
  // A begin takes a slot only while another slot stays free after it, keeping the last one for an
  // end. With 8 slots, a begin is queued only while fewer than 7 are used.
  if (numPending_ < static_cast<int>(pending_.size()) - 1) {
    pending_[numPending_++] = {GestureKind::Begin, index, 0.0};
  }
}

// A click without a gesture around it (a switch) is delivered at once.
void IFxCLAP::InformHostOfParameterChange(int index, double) {
  IdleNotice notice = IdleNotice::None;
  {
    ProcessLockGuard guard(Lock());
    const IParamRecord* param = GetParam(index);
    if (!param) return;
    // The same reserve applies to values. The value sent is the record's current value, read under
    // the lock.
    if (numPending_ < static_cast<int>(pending_.size()) - 1) {
      pending_[numPending_++] = {GestureKind::Value, index, param->value};
    }
    // While blocks are running, the next Process call pushes the edit. Otherwise the host is asked
    // to flush and, since the value changed outside any gesture, to rescan values.
    if (HostRunsBlocks()) {
      editAwaitingBlock_ = true;
    } else {
      notice = IdleNotice::FlushAndValues;
    }
  }
  // The notice is sent after the lock is released, so the host's callbacks never run under Lock.
  NotifyIdleHost(notice);
}

void IFxCLAP::EndParameterEdit(int index) {
  IdleNotice notice = IdleNotice::None;
  {
    ProcessLockGuard guard(Lock());
    // An end may take the last slot, so it is still queued when values have filled the rest.
    if (numPending_ < static_cast<int>(pending_.size())) {
      pending_[numPending_++] = {GestureKind::End, index, 0.0};
    }
    if (!HostRunsBlocks()) notice = IdleNotice::Flush;
  }
  NotifyIdleHost(notice);
}

// The caller holds Lock. Blocks count as running only in the Processing stage and only if the last
// block began within idleAfter_. With idleAfter_ at 200 ms and the last block 250 ms ago, this
// returns false and edits go out through a flush.
bool IFxCLAP::HostRunsBlocks() {
  TORVA_ASSERT_LOCK_HELD(Lock());
  return stage_ == Stage::Processing && std::chrono::steady_clock::now() - lastBlock_ <= idleAfter_;
}

void IFxCLAP::NotifyIdleHost(IdleNotice notice) {
  // Each host function is checked for null before it is called.
  if (notice == IdleNotice::None || !hostParams_) return;
  if (hostParams_->request_flush) hostParams_->request_flush(host_);
  if (notice == IdleNotice::FlushAndValues && hostParams_->rescan) {
    hostParams_->rescan(host_, clap::kParamRescanValues);
  }
}

// ---------------------------------------------------------------- params

bool IFxCLAP::ParamInfo(uint32_t index, clap_param_info* info) {
  // The range check runs before the lock is taken, so GetParam always gets a valid index below.
  if (!info || index >= static_cast<uint32_t>(NumParams())) return false;
  ProcessLockGuard guard(Lock());
  const IParamRecord* param = GetParam(static_cast<int>(index));
  std::memset(info, 0, sizeof *info);
  info->id = index;
  // The effect's own Bypass switch runs the cabinet at 1: the opposite of a
  // host bypass, so it never carries that flag.
  info->flags = clap::kParamIsAutomatable;
  // Any kind other than continuous is marked stepped, so the host offers only whole values.
  if (param->kind != KindContinuous) info->flags |= clap::kParamIsStepped;
  info->cookie = nullptr;
  CopyFixedText(info->name, param->name);
  CopyFixedText(info->module, param->group);
  info->min_value = param->minValue;
  info->max_value = param->maxValue;
  info->default_value = param->defaultValue;
  return true;
}

// Reading a value also marks the host as holding values.
bool IFxCLAP::ParamValue(clap_id id, double* value) {
  if (!value || id >= static_cast<clap_id>(NumParams())) return false;
  ProcessLockGuard guard(Lock());
  *value = GetParam(static_cast<int>(id))->value;
  hostValues_ = HostValues::Held;
  return true;
}

// The same text the other formats show for the value.
bool IFxCLAP::ValueToText(clap_id id, double value, char* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0 || id >= static_cast<clap_id>(NumParams())) return false;
  // NaN and infinities are refused before any formatting.
  if (!std::isfinite(value)) return false;
  const IParamRecord* param = GetParam(static_cast<int>(id));
  const std::string text = param->FormatValueText(value, ParamValueForm::Plain);
  CopyFixedText(buffer, capacity, text.c_str());
  return true;
}

// The parameter's one reading of a text, clamped into the range.
bool IFxCLAP::TextToValue(clap_id id, const char* text, double* value) {
  if (!text || !value || id >= static_cast<clap_id>(NumParams())) return false;
  const IParamRecord* param = GetParam(static_cast<int>(id));
  double plain = 0.0;
  // Text that cannot be parsed fails. A parsed 150 on a 0 to 100 range comes back as 100.
  if (!param->PlainFromText(text, &plain)) return false;
  *value = std::clamp(plain, param->minValue, param->maxValue);
  return true;
}

void IFxCLAP::Flush(const clap_input_events* in, const clap_output_events* out) {
  ProcessLockGuard guard(Lock());
  // Nothing is applied before Init.
  if (stage_ == Stage::Created) return;
  // The thread that is required depends on the stage: the main thread while inactive, the audio
  // thread once active.
  if (!OnThread(stage_ == Stage::Inactive ? ThreadRole::Main : ThreadRole::Audio)) return;
  // A queue that is null or lacks either function counts as empty.
  const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (const clap_event_header* event = in->get(in, i)) ApplyEvent(event);
  }
  // The queued edits go out even when no events came in.
  PushPendingEdits(out);
}
