#include "framework/clap/IFxCLAP.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/clap/ClapDescriptor.h"
#include "framework/plugbase/FixedText.h"
#include "framework/plugbase/FlushDenormalsScope.h"
#include "framework/plugbase/HostCallGuard.h"
#include "framework/plugbase/HostIdentity.h"
#include "framework/plugbase/HostLimits.h"
#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/IHostDrivenEditor.h"
#include "framework/plugbase/StateChunk.h"

namespace {

// The configurations the effect offers, by channel count of its main ports;
// the id of each is its index.
struct PortLayout {
  int channels;
  const char* name;
  const char* portType;
};
constexpr PortLayout kLayouts[] = {{1, "Mono", clap::kPortMono}, {2, "Stereo", clap::kPortStereo}};
constexpr int kNumLayouts = 2;

const PortLayout* LayoutWithChannels(int channels) {
  for (const PortLayout& l : kLayouts) {
    if (l.channels == channels) return &l;
  }
  return nullptr;
}

template <class Sample>
Sample** HostChannels(const clap_audio_buffer& buffer);
template <>
float** HostChannels<float>(const clap_audio_buffer& buffer) {
  return buffer.data32;
}
template <>
double** HostChannels<double>(const clap_audio_buffer& buffer) {
  return buffer.data64;
}

// One main port each way, processed in place or not, in either sample size.
bool DescribePort(const PortLayout& layout, uint32_t index, bool isInput,
                  clap_audio_port_info* info) {
  if (index != 0 || !info) return false;
  std::memset(info, 0, sizeof *info);
  info->id = 0;
  CopyFixedText(info->name, isInput ? "Input" : "Output");
  info->flags = clap::kAudioPortIsMain | clap::kAudioPortSupports64Bits;
  info->channel_count = static_cast<uint32_t>(layout.channels);
  info->port_type = layout.portType;
  info->in_place_pair = 0;
  return true;
}

}  // namespace

// The plain C functions in the host's tables. Each finds its instance and
// runs the binding's member inside the one error policy.
struct ClapCallbacks {
  static IFxCLAP* Self(const clap_plugin* plugin) {
    return plugin ? static_cast<IFxCLAP*>(plugin->plugin_data) : nullptr;
  }
  template <class Result, class Body>
  static Result Call(const clap_plugin* plugin, Result failure, Body&& body) {
    IFxCLAP* self = Self(plugin);
    if (!self) return failure;
    return GuardHostCall(failure, [&] { return body(*self); });
  }
  template <class Body>
  static void Run(const clap_plugin* plugin, Body&& body) {
    IFxCLAP* self = Self(plugin);
    if (self) GuardHostCall([&] { body(*self); });
  }

  // ---- clap_plugin ----
  static bool TORVA_CLAP_API init(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.Init(); });
  }
  static void TORVA_CLAP_API destroy(const clap_plugin* p) {
    IFxCLAP* self = Self(p);
    if (!self) return;
    GuardHostCall([&] { self->CloseEditor(); });
    delete self;
  }
  static bool TORVA_CLAP_API activate(const clap_plugin* p, double rate, uint32_t minFrames,
                                      uint32_t maxFrames) {
    return Call(p, false, [&](IFxCLAP& s) { return s.Activate(rate, minFrames, maxFrames); });
  }
  static void TORVA_CLAP_API deactivate(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.Deactivate(); });
  }
  static bool TORVA_CLAP_API start_processing(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.StartProcessing(); });
  }
  static void TORVA_CLAP_API stop_processing(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.StopProcessing(); });
  }
  static void TORVA_CLAP_API reset(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.Reset(); });
  }
  static clap_process_status TORVA_CLAP_API process(const clap_plugin* p,
                                                    const clap_process* process) {
    return Call(p, clap::kProcessError, [&](IFxCLAP& s) { return s.Process(process); });
  }
  static const void* TORVA_CLAP_API get_extension(const clap_plugin* p, const char* id);
  static void TORVA_CLAP_API on_main_thread(const clap_plugin*) {}

  // ---- audio-ports ----
  static uint32_t TORVA_CLAP_API ports_count(const clap_plugin* p, bool) {
    return Call(p, 0u, [](IFxCLAP& s) { return s.OnThread(IFxCLAP::ThreadRole::Main) ? 1u : 0u; });
  }
  static bool TORVA_CLAP_API ports_get(const clap_plugin* p, uint32_t index, bool isInput,
                                       clap_audio_port_info* info) {
    return Call(p, false, [&](IFxCLAP& s) { return s.PortInfo(index, isInput, info); });
  }

  // ---- audio-ports-config (and its info) ----
  static uint32_t TORVA_CLAP_API config_count(const clap_plugin*) { return kNumLayouts; }
  static bool TORVA_CLAP_API config_get(const clap_plugin* p, uint32_t index,
                                        clap_audio_ports_config* config) {
    return Call(p, false, [&](IFxCLAP& s) { return s.ConfigInfo(index, config); });
  }
  static bool TORVA_CLAP_API config_select(const clap_plugin* p, clap_id id) {
    return Call(p, false, [&](IFxCLAP& s) { return s.SelectConfig(id); });
  }
  static clap_id TORVA_CLAP_API config_current(const clap_plugin* p) {
    return Call(p, clap::kInvalidId, [](IFxCLAP& s) {
      const PortLayout* layout = LayoutWithChannels(s.portChannels_);
      return layout ? static_cast<clap_id>(layout - kLayouts) : clap::kInvalidId;
    });
  }
  static bool TORVA_CLAP_API config_port(const clap_plugin* p, clap_id config, uint32_t index,
                                         bool isInput, clap_audio_port_info* info) {
    return Call(p, false, [&](IFxCLAP& s) {
      return config < kNumLayouts && s.OnThread(IFxCLAP::ThreadRole::Main) &&
             DescribePort(kLayouts[config], index, isInput, info);
    });
  }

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

  // ---- state ----
  static bool TORVA_CLAP_API state_save(const clap_plugin* p, const clap_ostream* stream) {
    return Call(p, false, [&](IFxCLAP& s) { return s.SaveState(stream); });
  }
  static bool TORVA_CLAP_API state_load(const clap_plugin* p, const clap_istream* stream) {
    return Call(p, false, [&](IFxCLAP& s) { return s.LoadState(stream); });
  }

  // ---- latency ----
  static uint32_t TORVA_CLAP_API latency_get(const clap_plugin* p) {
    return Call(p, 0u,
                [](IFxCLAP& s) { return static_cast<uint32_t>(std::max(s.GetLatency(), 0)); });
  }

  // ---- gui ----
  static bool TORVA_CLAP_API gui_is_api_supported(const clap_plugin* p, const char* api,
                                                  bool floating) {
    return Call(p, false, [&](IFxCLAP& s) {
      return !floating && api && std::strcmp(api, clap::kWindowApiThisSystem) == 0 &&
             s.WindowEditor();
    });
  }
  static bool TORVA_CLAP_API gui_get_preferred_api(const clap_plugin* p, const char** api,
                                                   bool* floating) {
    return Call(p, false, [&](IFxCLAP& s) {
      if (!api || !floating || !s.WindowEditor()) return false;
      *api = clap::kWindowApiThisSystem;
      *floating = false;
      return true;
    });
  }
  static bool TORVA_CLAP_API gui_create(const clap_plugin* p, const char* api, bool floating) {
    return Call(p, false, [&](IFxCLAP& s) { return s.GuiCreate(api, floating); });
  }
  static void TORVA_CLAP_API gui_destroy(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.GuiDestroy(); });
  }
  // The host's scale overrides the screen's (the editor draws at 1 to 3);
  // hosts call it after create and read the size in pixels from get_size.
  static bool TORVA_CLAP_API gui_set_scale(const clap_plugin* p, double scale) {
    return Call(p, false, [&](IFxCLAP& s) {
      IEditorLink* editor = s.WindowEditor();
      if (!editor || s.gui_ == IFxCLAP::GuiStage::None || !(scale > 0.0 && scale < 1e6)) {
        return false;
      }
      editor->SetEditorScale(scale);
      return true;
    });
  }
  static bool TORVA_CLAP_API gui_get_size(const clap_plugin* p, uint32_t* width, uint32_t* height) {
    return Call(p, false, [&](IFxCLAP& s) {
      IEditorLink* editor = s.WindowEditor();
      if (!editor || !width || !height || s.gui_ == IFxCLAP::GuiStage::None) return false;
      *width = static_cast<uint32_t>(editor->EditorWindowWidth());
      *height = static_cast<uint32_t>(editor->EditorWindowHeight());
      return true;
    });
  }
  static bool TORVA_CLAP_API gui_can_resize(const clap_plugin*) { return false; }
  // Hints that say "no resizing": some hosts (Qtractor) report a refusal
  // here as an error even for an editor that cannot resize.
  static bool TORVA_CLAP_API gui_get_resize_hints(const clap_plugin* p,
                                                  clap_gui_resize_hints* hints) {
    return Call(p, false, [&](IFxCLAP& s) {
      if (!hints || s.gui_ == IFxCLAP::GuiStage::None) return false;
      *hints = clap_gui_resize_hints{false, false, false, 0, 0};
      return true;
    });
  }
  static bool TORVA_CLAP_API gui_adjust_size(const clap_plugin* p, uint32_t* width,
                                             uint32_t* height) {
    return gui_get_size(p, width, height);
  }
  static bool TORVA_CLAP_API gui_set_size(const clap_plugin* p, uint32_t width, uint32_t height) {
    uint32_t w = 0, h = 0;
    return gui_get_size(p, &w, &h) && w == width && h == height;
  }
  static bool TORVA_CLAP_API gui_set_parent(const clap_plugin* p, const clap_window* window) {
    return Call(p, false, [&](IFxCLAP& s) { return s.GuiSetParent(window); });
  }
  static bool TORVA_CLAP_API gui_set_transient(const clap_plugin*, const clap_window*) {
    return false;
  }
  static void TORVA_CLAP_API gui_suggest_title(const clap_plugin*, const char*) {}
  static bool TORVA_CLAP_API gui_show(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.GuiShow(); });
  }
  static bool TORVA_CLAP_API gui_hide(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.GuiHide(); });
  }
  static void TORVA_CLAP_API on_timer(const clap_plugin* p, clap_id id) {
    Run(p, [&](IFxCLAP& s) { s.OnTimer(id); });
  }
  static void TORVA_CLAP_API on_fd(const clap_plugin* p, int fd, uint32_t) {
    Run(p, [&](IFxCLAP& s) { s.OnFd(fd); });
  }
};

namespace {

constexpr clap_plugin_audio_ports kAudioPorts = {ClapCallbacks::ports_count,
                                                 ClapCallbacks::ports_get};
constexpr clap_plugin_audio_ports_config kAudioPortsConfig = {
    ClapCallbacks::config_count, ClapCallbacks::config_get, ClapCallbacks::config_select};
constexpr clap_plugin_audio_ports_config_info kAudioPortsConfigInfo = {
    ClapCallbacks::config_current, ClapCallbacks::config_port};
constexpr clap_plugin_params kParams = {
    ClapCallbacks::params_count,   ClapCallbacks::params_info,      ClapCallbacks::params_value,
    ClapCallbacks::params_to_text, ClapCallbacks::params_from_text, ClapCallbacks::params_flush};
constexpr clap_plugin_state kState = {ClapCallbacks::state_save, ClapCallbacks::state_load};
constexpr clap_plugin_latency kLatency = {ClapCallbacks::latency_get};
constexpr clap_plugin_gui kGui = {ClapCallbacks::gui_is_api_supported,
                                  ClapCallbacks::gui_get_preferred_api,
                                  ClapCallbacks::gui_create,
                                  ClapCallbacks::gui_destroy,
                                  ClapCallbacks::gui_set_scale,
                                  ClapCallbacks::gui_get_size,
                                  ClapCallbacks::gui_can_resize,
                                  ClapCallbacks::gui_get_resize_hints,
                                  ClapCallbacks::gui_adjust_size,
                                  ClapCallbacks::gui_set_size,
                                  ClapCallbacks::gui_set_parent,
                                  ClapCallbacks::gui_set_transient,
                                  ClapCallbacks::gui_suggest_title,
                                  ClapCallbacks::gui_show,
                                  ClapCallbacks::gui_hide};
constexpr clap_plugin_timer_support kTimerSupport = {ClapCallbacks::on_timer};
constexpr clap_plugin_posix_fd_support kFdSupport = {ClapCallbacks::on_fd};

// The tail extension is left out: the cabinet's sections are short recursive
// filters whose ring-out lasts a few milliseconds, and process always answers
// CONTINUE, so a host never stops feeding the effect while it still sounds.
struct NamedExtension {
  const char* id;
  const void* table;
};
const NamedExtension kExtensions[] = {
    {clap::kExtAudioPorts, &kAudioPorts},
    {clap::kExtAudioPortsConfig, &kAudioPortsConfig},
    {clap::kExtAudioPortsConfigInfo, &kAudioPortsConfigInfo},
    {clap::kExtAudioPortsConfigInfoCompat, &kAudioPortsConfigInfo},
    {clap::kExtParams, &kParams},
    {clap::kExtState, &kState},
    {clap::kExtLatency, &kLatency},
    {clap::kExtGui, &kGui},
    {clap::kExtTimerSupport, &kTimerSupport},
#if !defined(_WIN32)
    {clap::kExtPosixFdSupport, &kFdSupport},
#endif
};

template <class Table>
const Table* HostExtension(const clap_host* host, const char* id) {
  if (!host || !host->get_extension) return nullptr;
  return static_cast<const Table*>(host->get_extension(host, id));
}

}  // namespace

const void* ClapCallbacks::get_extension(const clap_plugin* p, const char* id) {
  if (!Self(p) || !id) return nullptr;
  for (const NamedExtension& e : kExtensions) {
    if (std::strcmp(e.id, id) != 0) continue;
    // An editor the host cannot be offered is no editor at all.
    if (e.table == &kGui && !Self(p)->WindowEditor()) return nullptr;
    return e.table;
  }
  return nullptr;
}

// ---------------------------------------------------------------- life cycle

IFxCLAP::IFxCLAP(HostArgument host, const char* effectName, const char* productName,
                 const char* makerName, uint32_t version, uint32_t uniqueId, uint32_t makerCode,
                 const char* channelConfig, int numParams, int numPresets, bool doesMidi,
                 bool doesStateChunks, bool isInstrument)
    : IFxBase(effectName, productName, makerName, version, uniqueId, makerCode, channelConfig,
              numParams, numPresets, doesMidi, doesStateChunks, isInstrument, kPluginFormatCLAP),
      host_(host) {
  plugin_ = clap_plugin{&ClapPluginDescriptor(),
                        this,
                        ClapCallbacks::init,
                        ClapCallbacks::destroy,
                        ClapCallbacks::activate,
                        ClapCallbacks::deactivate,
                        ClapCallbacks::start_processing,
                        ClapCallbacks::stop_processing,
                        ClapCallbacks::reset,
                        ClapCallbacks::process,
                        ClapCallbacks::get_extension,
                        ClapCallbacks::on_main_thread};
  hostPointers_.Size(NumInputChannels(), NumOutputChannels());
  // Stereo unless the effect has fewer channels.
  portChannels_ = std::min(2, std::min(NumInputChannels(), NumOutputChannels()));
  if (!LegalIO(portChannels_, portChannels_)) portChannels_ = 1;
}

IFxCLAP::~IFxCLAP() = default;

bool IFxCLAP::OnThread(ThreadRole role) const {
  if (!hostThreads_) return true;
  if (role == ThreadRole::Main) {
    return !hostThreads_->is_main_thread || hostThreads_->is_main_thread(host_);
  }
  return !hostThreads_->is_audio_thread || hostThreads_->is_audio_thread(host_);
}

bool IFxCLAP::Init() {
  if (stage_ != Stage::Created) return false;
  hostParams_ = HostExtension<clap_host_params>(host_, clap::kExtParams);
  hostTimers_ = HostExtension<clap_host_timer_support>(host_, clap::kExtTimerSupport);
  hostFds_ = HostExtension<clap_host_posix_fd_support>(host_, clap::kExtPosixFdSupport);
  hostThreads_ = HostExtension<clap_host_thread_check>(host_, clap::kExtThreadCheck);
  if (!OnThread(ThreadRole::Main)) return false;
  ProcessLockGuard guard(Lock());
  SetHost(IdentifyHost(host_ && host_->name ? host_->name : ""), 0);
  HostIdentified();
  // The channel records follow the selected configuration from here on.
  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, i < portChannels_);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, i < portChannels_);
  stage_ = Stage::Inactive;
  return true;
}

// A rate outside the usable range is refused: the filters diverge there,
// and the instance stays inactive at its last rate.
bool IFxCLAP::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
  if (stage_ != Stage::Inactive || !OnThread(ThreadRole::Main)) return false;
  if (!IsUsableSampleRate(sampleRate) || maxFrames == 0 || minFrames > maxFrames) return false;
  ProcessLockGuard guard(Lock());
  const int frames = static_cast<int>(std::min<uint32_t>(maxFrames, kMaxScratchFrames));
  SetBlockSize(frames);
  SetSampleRate(sampleRate);
  ResetProcessing();
  ActivationChanged(true);
  stage_ = Stage::Active;
  return true;
}

void IFxCLAP::Deactivate() {
  if (stage_ != Stage::Active || !OnThread(ThreadRole::Main)) return;
  ProcessLockGuard guard(Lock());
  ActivationChanged(false);
  stage_ = Stage::Inactive;
}

bool IFxCLAP::StartProcessing() {
  ProcessLockGuard guard(Lock());
  if (stage_ != Stage::Active || !OnThread(ThreadRole::Audio)) return false;
  stage_ = Stage::Processing;
  return true;
}

void IFxCLAP::StopProcessing() {
  ProcessLockGuard guard(Lock());
  if (stage_ != Stage::Processing || !OnThread(ThreadRole::Audio)) return;
  stage_ = Stage::Active;
}

void IFxCLAP::Reset() {
  ProcessLockGuard guard(Lock());
  if (stage_ != Stage::Active && stage_ != Stage::Processing) return;
  if (!OnThread(ThreadRole::Audio)) return;
  ResetProcessing();
}

// ---------------------------------------------------------------- process

// Events are applied at their frames: the block is rendered in spans between
// event times, each event changing its parameter exactly where it lies. An
// event past the block's end applies after its last frame.
clap_process_status IFxCLAP::Process(const clap_process* process) {
  ProcessLockGuard guard(Lock());
  if (!process || stage_ != Stage::Processing || !OnThread(ThreadRole::Audio)) {
    return clap::kProcessError;
  }
  FlushDenormalsScope flushDenormals;
  const int frames = static_cast<int>(std::min<uint32_t>(process->frames_count, INT32_MAX));
  const clap_input_events* in = process->in_events;
  const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  int done = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const clap_event_header* event = in->get(in, i);
    if (!event) continue;
    const int at = static_cast<int>(std::min<uint32_t>(event->time, static_cast<uint32_t>(frames)));
    if (at > done) {
      RenderSpan(*process, done, at - done);
      done = at;
    }
    ApplyEvent(event);
  }
  if (done < frames) RenderSpan(*process, done, frames - done);
  PushPendingEdits(process->out_events);
  return clap::kProcessContinue;
}

void IFxCLAP::RenderSpan(const clap_process& process, int offset, int frames) {
  const bool wide = process.audio_outputs_count > 0 && process.audio_outputs &&
                    process.audio_outputs[0].data64 && !process.audio_outputs[0].data32;
  if (wide) {
    RenderSpan<double>(process, offset, frames);
  } else {
    RenderSpan<float>(process, offset, frames);
  }
}

// Channels the host gave no buffer for read and write their scratch buffers.
template <class Sample>
void IFxCLAP::RenderSpan(const clap_process& process, int offset, int frames) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  HostChannelPointers<Sample>& host = hostPointers_.For(static_cast<Sample*>(nullptr));
  int numInputs = 0;
  if (process.audio_inputs_count > 0 && process.audio_inputs) {
    const clap_audio_buffer& bus = process.audio_inputs[0];
    Sample** channels = HostChannels<Sample>(bus);
    const int n = channels ? static_cast<int>(std::min<uint32_t>(bus.channel_count, 64)) : 0;
    for (int c = 0; c < NumInputChannels(); ++c) {
      const bool connected = c < portChannels_ && c < n && channels[c];
      SetInputConnected(c, connected);
      if (connected) host.inputs[numInputs++] = channels[c] + offset;
    }
  } else {
    for (int c = 0; c < NumInputChannels(); ++c) SetInputConnected(c, false);
  }
  int numOutputs = 0;
  if (process.audio_outputs_count > 0 && process.audio_outputs) {
    const clap_audio_buffer& bus = process.audio_outputs[0];
    Sample** channels = HostChannels<Sample>(bus);
    const int n = channels ? static_cast<int>(std::min<uint32_t>(bus.channel_count, 64)) : 0;
    for (int c = 0; c < NumOutputChannels(); ++c) {
      const bool connected = c < portChannels_ && c < n && channels[c];
      SetOutputConnected(c, connected);
      if (connected) host.outputs[numOutputs++] = channels[c] + offset;
    }
    // Channels beyond the selected layout's (a host that missed a mono
    // selection) are silent rather than left as they came.
    for (int c = portChannels_; c < n; ++c) {
      if (channels[c]) std::fill(channels[c] + offset, channels[c] + offset + frames, Sample(0));
    }
  } else {
    for (int c = 0; c < NumOutputChannels(); ++c) SetOutputConnected(c, false);
  }
  if constexpr (sizeof(Sample) == sizeof(float)) {
    ProcessHostBuffers(host.inputs.data(), numInputs, host.outputs.data(), numOutputs, frames,
                       HostOutput::Replacing);
  } else {
    ProcessHostBuffers(host.inputs.data(), numInputs, host.outputs.data(), numOutputs, frames);
  }
}

void IFxCLAP::ApplyEvent(const clap_event_header* event) {
  if (event->space_id != clap::kCoreEventSpaceId || event->type != clap::kEventParamValue ||
      event->size < sizeof(clap_event_param_value)) {
    return;
  }
  const auto* value = reinterpret_cast<const clap_event_param_value*>(event);
  if (value->param_id >= static_cast<clap_id>(NumParams())) return;
  SetParameterFromHost(static_cast<int>(value->param_id), value->value, ParamValueForm::Plain);
}

void IFxCLAP::PushPendingEdits(const clap_output_events* out) {
  TORVA_ASSERT_LOCK_HELD(Lock());
  if (!out || !out->try_push) {
    numPending_ = 0;
    return;
  }
  for (int i = 0; i < numPending_; ++i) {
    const PendingEdit& edit = pending_[i];
    const auto id = static_cast<clap_id>(edit.index);
    if (edit.kind == GestureKind::Value) {
      clap_event_param_value e = {};
      e.header = {sizeof e, 0, clap::kCoreEventSpaceId, clap::kEventParamValue, clap::kEventIsLive};
      e.param_id = id;
      e.note_id = -1;
      e.port_index = e.channel = e.key = -1;
      e.value = edit.value;
      out->try_push(out, &e.header);
    } else {
      clap_event_param_gesture e = {};
      const uint16_t type = edit.kind == GestureKind::Begin ? clap::kEventParamGestureBegin
                                                            : clap::kEventParamGestureEnd;
      e.header = {sizeof e, 0, clap::kCoreEventSpaceId, type, clap::kEventIsLive};
      e.param_id = id;
      out->try_push(out, &e.header);
    }
  }
  numPending_ = 0;
}

// ---------------------------------------------------------------- editor edits

// The editor runs on the host's main thread; its edits wait for the audio
// thread's next block, or for the flush a host that is not processing is
// asked for. A full queue drops further values but never a gesture's end.
void IFxCLAP::BeginParameterEdit(int index) {
  ProcessLockGuard guard(Lock());
  if (numPending_ < static_cast<int>(pending_.size()) - 1) {
    pending_[numPending_++] = {GestureKind::Begin, index, 0.0};
  }
}

void IFxCLAP::InformHostOfParameterChange(int index, double) {
  ProcessLockGuard guard(Lock());
  const IParamRecord* param = GetParam(index);
  if (!param) return;
  if (numPending_ < static_cast<int>(pending_.size()) - 1) {
    pending_[numPending_++] = {GestureKind::Value, index, param->value};
  }
  // A click without a gesture around it (a switch) is delivered at once.
  if (stage_ != Stage::Processing && hostParams_ && hostParams_->request_flush) {
    hostParams_->request_flush(host_);
  }
}

void IFxCLAP::EndParameterEdit(int index) {
  ProcessLockGuard guard(Lock());
  if (numPending_ < static_cast<int>(pending_.size())) {
    pending_[numPending_++] = {GestureKind::End, index, 0.0};
  }
  if (stage_ != Stage::Processing && hostParams_ && hostParams_->request_flush) {
    hostParams_->request_flush(host_);
  }
}

// ---------------------------------------------------------------- params

bool IFxCLAP::ParamInfo(uint32_t index, clap_param_info* info) {
  if (!info || index >= static_cast<uint32_t>(NumParams())) return false;
  ProcessLockGuard guard(Lock());
  const IParamRecord* param = GetParam(static_cast<int>(index));
  std::memset(info, 0, sizeof *info);
  info->id = index;
  // The effect's own Bypass switch runs the cabinet at 1: the opposite of a
  // host bypass, so it never carries that flag.
  info->flags = clap::kParamIsAutomatable;
  if (param->kind != KindContinuous) info->flags |= clap::kParamIsStepped;
  info->cookie = nullptr;
  CopyFixedText(info->name, param->name);
  CopyFixedText(info->module, param->group);
  info->min_value = param->minValue;
  info->max_value = param->maxValue;
  info->default_value = param->defaultValue;
  return true;
}

bool IFxCLAP::ParamValue(clap_id id, double* value) {
  if (!value || id >= static_cast<clap_id>(NumParams())) return false;
  ProcessLockGuard guard(Lock());
  *value = GetParam(static_cast<int>(id))->value;
  return true;
}

// The same text the other formats show for the value.
bool IFxCLAP::ValueToText(clap_id id, double value, char* buffer, uint32_t capacity) {
  if (!buffer || capacity == 0 || id >= static_cast<clap_id>(NumParams())) return false;
  if (!std::isfinite(value)) return false;
  const IParamRecord* param = GetParam(static_cast<int>(id));
  const std::string text = param->FormatValueText(value, ParamValueForm::Plain);
  CopyFixedText(buffer, capacity, text.c_str());
  return true;
}

// A display text names its value; otherwise the text must start with a
// number, which is taken as the plain value (clamped into the range).
bool IFxCLAP::TextToValue(clap_id id, const char* text, double* value) {
  if (!text || !value || id >= static_cast<clap_id>(NumParams())) return false;
  const IParamRecord* param = GetParam(static_cast<int>(id));
  int32_t whole = 0;
  if (param->ValueOfDisplayText(text, &whole)) {
    *value = whole;
    return true;
  }
  char* end = nullptr;
  double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return false;
  if (param->displayNegated) v = -v;
  *value = std::clamp(v, param->minValue, param->maxValue);
  return true;
}

void IFxCLAP::Flush(const clap_input_events* in, const clap_output_events* out) {
  ProcessLockGuard guard(Lock());
  if (stage_ == Stage::Created) return;
  if (!OnThread(stage_ == Stage::Inactive ? ThreadRole::Main : ThreadRole::Audio)) return;
  const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (const clap_event_header* event = in->get(in, i)) ApplyEvent(event);
  }
  PushPendingEdits(out);
}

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

  bool changed = false;
  {
    ProcessLockGuard guard(Lock());
    for (int i = 0; i < NumParams(); ++i)
      changed |= GetParam(i)->value != values[static_cast<size_t>(i)];
    if (UnserializeState(chunk, 0) < 0) return false;
    SetBypassed(flag != 0);
    RefreshEditorControls();
  }
  if (changed && hostParams_ && hostParams_->rescan) {
    hostParams_->rescan(host_, clap::kParamRescanValues);
  }
  return true;
}

// ---------------------------------------------------------------- ports

bool IFxCLAP::PortInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const {
  const PortLayout* layout = LayoutWithChannels(portChannels_);
  return layout && OnThread(ThreadRole::Main) && DescribePort(*layout, index, isInput, info);
}

bool IFxCLAP::ConfigInfo(uint32_t index, clap_audio_ports_config* config) const {
  if (index >= kNumLayouts || !config) return false;
  const PortLayout& layout = kLayouts[index];
  std::memset(config, 0, sizeof *config);
  config->id = index;
  CopyFixedText(config->name, layout.name);
  config->input_port_count = 1;
  config->output_port_count = 1;
  config->has_main_input = true;
  config->main_input_channel_count = static_cast<uint32_t>(layout.channels);
  config->main_input_port_type = layout.portType;
  config->has_main_output = true;
  config->main_output_channel_count = static_cast<uint32_t>(layout.channels);
  config->main_output_port_type = layout.portType;
  return true;
}

bool IFxCLAP::SelectConfig(clap_id id) {
  if (id >= kNumLayouts || !OnThread(ThreadRole::Main)) return false;
  ProcessLockGuard guard(Lock());
  if (stage_ != Stage::Inactive && stage_ != Stage::Created) return false;
  const int channels = kLayouts[id].channels;
  if (!LegalIO(channels, channels)) return false;
  portChannels_ = channels;
  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, i < channels);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, i < channels);
  return true;
}

// ---------------------------------------------------------------- gui

// An editor the host must drive needs the host's timer: without it nothing
// would ever paint, so such a host is refused here rather than shown a dead
// window. The descriptor is optional; the timer drains events too.
bool IFxCLAP::GuiCreate(const char* api, bool floating) {
  if (!OnThread(ThreadRole::Main) || gui_ != GuiStage::None) return false;
  if (floating || !api || std::strcmp(api, clap::kWindowApiThisSystem) != 0 || !WindowEditor())
    return false;
  if (DrivenEditor() &&
      (!hostTimers_ || !hostTimers_->register_timer || !hostTimers_->unregister_timer)) {
    return false;
  }
  gui_ = GuiStage::Created;
  return true;
}

void IFxCLAP::GuiDestroy() {
  if (!OnThread(ThreadRole::Main)) return;
  CloseEditor();
  parentWindow_ = nullptr;
  gui_ = GuiStage::None;
}

bool IFxCLAP::GuiSetParent(const clap_window* window) {
  if (!OnThread(ThreadRole::Main) || gui_ == GuiStage::None || !window) return false;
  if (window->api && std::strcmp(window->api, clap::kWindowApiThisSystem) != 0) return false;
#if defined(_WIN32)
  void* parent = window->win32;
#else
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
#endif
  if (!parent) return false;
  CloseEditor();
  parentWindow_ = parent;
  // Hosts differ in whether show follows; the window is shown from here.
  if (!OpenEditor()) {
    parentWindow_ = nullptr;
    return false;
  }
  gui_ = GuiStage::Shown;
  return true;
}

bool IFxCLAP::GuiShow() {
  if (!OnThread(ThreadRole::Main) || gui_ == GuiStage::None || !parentWindow_) return false;
  if (!windowOpen_ && !OpenEditor()) return false;
  gui_ = GuiStage::Shown;
  return true;
}

// Hiding closes the window (and its connection, timer and descriptor); show
// opens it again in the same parent.
bool IFxCLAP::GuiHide() {
  if (!OnThread(ThreadRole::Main) || gui_ == GuiStage::None) return false;
  CloseEditor();
  gui_ = GuiStage::Created;
  return true;
}

bool IFxCLAP::OpenEditor() {
  IEditorLink* editor = WindowEditor();
  if (!editor || !parentWindow_) return false;
  if (windowOpen_) return true;
  if (!editor->OpenEditorWindow(parentWindow_)) return false;
  if (IHostDrivenEditor* driven = DrivenEditor()) {
    clap_id id = clap::kInvalidId;
    const uint32_t period = static_cast<uint32_t>(std::max(driven->RedrawPeriodMs(), 1));
    if (!hostTimers_ || !hostTimers_->register_timer(host_, period, &id)) {
      // A window nobody would drive is worse than none.
      editor->CloseEditorWindow();
      return false;
    }
    timerId_ = id;
    const int fd = driven->EventDescriptor();
    if (fd >= 0 && hostFds_ && hostFds_->register_fd &&
        hostFds_->register_fd(host_, fd, clap::kPosixFdRead)) {
      registeredFd_ = fd;
    }
  }
  windowOpen_ = true;
  EditorOpened();
  return true;
}

void IFxCLAP::CloseEditor() {
  if (!windowOpen_) return;
  EditorClosed();
  if (timerId_ != clap::kInvalidId && hostTimers_) hostTimers_->unregister_timer(host_, timerId_);
  timerId_ = clap::kInvalidId;
  if (registeredFd_ >= 0 && hostFds_ && hostFds_->unregister_fd) {
    hostFds_->unregister_fd(host_, registeredFd_);
  }
  registeredFd_ = -1;
  if (IEditorLink* editor = WindowEditor()) editor->CloseEditorWindow();
  windowOpen_ = false;
}

// Xlib may hold events it read while talking to the server earlier; those
// never make the descriptor readable again, so the timer drains them too.
void IFxCLAP::OnTimer(clap_id id) {
  if (!windowOpen_ || id != timerId_) return;
  if (IHostDrivenEditor* driven = DrivenEditor()) {
    driven->DispatchPendingEvents();
    driven->RedrawTick();
  }
}

void IFxCLAP::OnFd(int fd) {
  if (!windowOpen_ || fd != registeredFd_) return;
  if (IHostDrivenEditor* driven = DrivenEditor()) driven->DispatchPendingEvents();
}
