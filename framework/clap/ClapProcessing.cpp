// The CLAP binding's processing: activation, the audio thread's blocks, and
// the audio ports and configurations they run on.
#include <algorithm>
#include <cstring>

#include "framework/clap/ClapCallbacks.h"
#include "framework/clap/IFxCLAP.h"
#include "framework/plugbase/FixedText.h"
#include "framework/plugbase/HostChannelBinding.h"
#include "framework/plugbase/HostLimits.h"

namespace {

// The configurations the effect offers, by channel count of its main ports;
// the id of each is its index.
struct PortLayout {
  // Channels on each main port, input and output alike.
  int channels;
  // The configuration name shown to the host.
  const char* name;
  // Port type string, passed on to both the port info and the config info.
  const char* portType;
};
// The index into this array is the configuration id, so Mono is 0 and Stereo is 1.
constexpr PortLayout kLayouts[] = {{1, "Mono", clap::kPortMono}, {2, "Stereo", clap::kPortStereo}};
// Must equal the element count. config_count, ConfigInfo, SelectConfig and config_port all bound
// ids by it before indexing kLayouts.
constexpr int kNumLayouts = 2;

// Returns null for any count without a layout, for example 6 channels.
const PortLayout* LayoutWithChannels(int channels) {
  for (const PortLayout& l : kLayouts) {
    if (l.channels == channels) return &l;
  }
  return nullptr;
}

// Sample chooses between the bus's 32-bit and 64-bit channel arrays.
template <class Sample>
Sample** HostChannels(const clap_audio_buffer& bus) {
  return ChannelArray<Sample>(bus, &clap_audio_buffer::data32, &clap_audio_buffer::data64);
}

// How many of a bus's channels are read, at most `limit`; none without a
// channel array of the sample size in use.
constexpr int kMaxBusChannels = 64;
// For example, a 2-channel bus with limit 1 gives 1. A limit of zero or less gives 0.
template <class Sample>
int ChannelsUsed(const clap_audio_buffer& bus, int limit) {
  if (!HostChannels<Sample>(bus) || limit <= 0) return 0;
  return static_cast<int>(std::min<uint32_t>(bus.channel_count, static_cast<uint32_t>(limit)));
}

// One main port each way, processed in place or not, in either sample size.
bool DescribePort(const PortLayout& layout, uint32_t index, bool isInput,
                  clap_audio_port_info* info) {
  // Only index 0 exists. in_place_pair 0 pairs each port with port id 0 in the other direction,
  // and the 64-bit flag lets the host send doubles.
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

// The callbacks of the audio-ports, audio-ports-config, config-info and latency extensions, each
// forwarding to the instance or to the layout table.
struct ClapPortCallbacks : ClapCallbackBase {
  // ---- audio-ports ----
  static uint32_t TORVA_CLAP_API ports_count(const clap_plugin* p, bool) {
    // One port each way, but only when asked on the main thread; any other thread gets 0.
    return Call(p, 0u, [](IFxCLAP& s) { return s.OnThread(IFxCLAP::ThreadRole::Main) ? 1u : 0u; });
  }
  static bool TORVA_CLAP_API ports_get(const clap_plugin* p, uint32_t index, bool isInput,
                                       clap_audio_port_info* info) {
    return Call(p, false, [&](IFxCLAP& s) { return s.PortInfo(index, isInput, info); });
  }

  // ---- audio-ports-config (and its info) ----
  static uint32_t TORVA_CLAP_API config_count(const clap_plugin*) { return kNumLayouts; }
  // No thread check is made here, unlike the port queries.
  static bool TORVA_CLAP_API config_get(const clap_plugin* p, uint32_t index,
                                        clap_audio_ports_config* config) {
    return Call(p, false, [&](IFxCLAP& s) { return s.ConfigInfo(index, config); });
  }
  // Refused once the instance is active; see SelectConfig.
  static bool TORVA_CLAP_API config_select(const clap_plugin* p, clap_id id) {
    return Call(p, false, [&](IFxCLAP& s) { return s.SelectConfig(id); });
  }
  static clap_id TORVA_CLAP_API config_current(const clap_plugin* p) {
    // The id is the layout's position in kLayouts, found by pointer subtraction. It is kInvalidId
    // when portChannels_ matches no layout.
    return Call(p, clap::kInvalidId, [](IFxCLAP& s) {
      const PortLayout* layout = LayoutWithChannels(s.portChannels_);
      return layout ? static_cast<clap_id>(layout - kLayouts) : clap::kInvalidId;
    });
  }
  static bool TORVA_CLAP_API config_port(const clap_plugin* p, clap_id config, uint32_t index,
                                         bool isInput, clap_audio_port_info* info) {
    // The id is checked against kNumLayouts before kLayouts is indexed.
    return Call(p, false, [&](IFxCLAP& s) {
      return config < kNumLayouts && s.OnThread(IFxCLAP::ThreadRole::Main) &&
             DescribePort(kLayouts[config], index, isInput, info);
    });
  }

  // ---- latency ----
  static uint32_t TORVA_CLAP_API latency_get(const clap_plugin* p) {
    // A negative latency is reported as 0.
    return Call(p, 0u,
                [](IFxCLAP& s) { return static_cast<uint32_t>(std::max(s.GetLatency(), 0)); });
  }
};

// Constant tables returned by get_extension; each member order must follow its C struct.
constexpr clap_plugin_audio_ports kClapAudioPorts = {ClapPortCallbacks::ports_count,
                                                     ClapPortCallbacks::ports_get};
constexpr clap_plugin_audio_ports_config kClapAudioPortsConfig = {ClapPortCallbacks::config_count,
                                                                  ClapPortCallbacks::config_get,
                                                                  ClapPortCallbacks::config_select};
constexpr clap_plugin_audio_ports_config_info kClapAudioPortsConfigInfo = {
    ClapPortCallbacks::config_current, ClapPortCallbacks::config_port};
constexpr clap_plugin_latency kClapLatency = {ClapPortCallbacks::latency_get};

// ---------------------------------------------------------------- life cycle

// A rate outside the usable range is refused: the filters diverge there,
// and the instance stays inactive at its last rate.
bool IFxCLAP::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
  // Only from Inactive and only on the main thread, so activating twice is refused.
  if (stage_ != Stage::Inactive || !OnThread(ThreadRole::Main)) return false;
  // Refuses zero-length blocks and a minimum above the maximum.
  if (!IsUsableSampleRate(sampleRate) || maxFrames == 0 || minFrames > maxFrames) return false;
  ProcessLockGuard guard(Lock());
  // The scratch buffers never exceed kMaxScratchFrames, whatever the host's maximum.
  const int frames = static_cast<int>(std::min<uint32_t>(maxFrames, kMaxScratchFrames));
  // If BeginProcessing fails, stage_ stays Inactive.
  if (!BeginProcessing(sampleRate, frames)) return false;
  // Three of the host's largest blocks, and never less than a fifth of a
  // second: a busy host misses a block now and then.
  const double blocks = 3.0 * std::min<uint32_t>(maxFrames, 1u << 16) / sampleRate;
  // At 48000 Hz with 512 frames, three blocks last 32 ms, so the 200 ms floor wins. At 44100 Hz
  // with 65536 frames they last about 4.46 s. Larger maximums count as 65536, which keeps the wait
  // bounded.
  idleAfter_ = std::max<std::chrono::steady_clock::duration>(
      std::chrono::milliseconds(200),
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(blocks)));
  stage_ = Stage::Active;
  return true;
}

void IFxCLAP::Deactivate() {
  // If EndProcessing fails, the instance stays Active.
  if (stage_ != Stage::Active || !OnThread(ThreadRole::Main)) return;
  ProcessLockGuard guard(Lock());
  if (EndProcessing()) stage_ = Stage::Inactive;
}

bool IFxCLAP::StartProcessing() {
  // Here the lock is taken before the checks, which read stage_ under it.
  ProcessLockGuard guard(Lock());
  if (stage_ != Stage::Active || !OnThread(ThreadRole::Audio)) return false;
  stage_ = Stage::Processing;
  // Setting lastBlock_ now makes HostRunsBlocks true at once, before the first block arrives.
  lastBlock_ = std::chrono::steady_clock::now();
  return true;
}

void IFxCLAP::StopProcessing() {
  ProcessLockGuard guard(Lock());
  // Going back to Active keeps the activation and its buffers.
  if (stage_ != Stage::Processing || !OnThread(ThreadRole::Audio)) return;
  stage_ = Stage::Active;
}

void IFxCLAP::Reset() {
  ProcessLockGuard guard(Lock());
  // Only an activated instance has processing state to reset.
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
  // An error status, not silence, when called outside Processing or off the audio thread.
  if (!process || stage_ != Stage::Processing || !OnThread(ThreadRole::Audio)) {
    return clap::kProcessError;
  }
  // Each block restarts the idle clock that HostRunsBlocks checks.
  lastBlock_ = std::chrono::steady_clock::now();
  // Frame counts above INT32_MAX are capped to fit the int spans.
  const int frames = static_cast<int>(std::min<uint32_t>(process->frames_count, INT32_MAX));
  const clap_input_events* in = process->in_events;
  const uint32_t count = in && in->size && in->get ? in->size(in) : 0;
  int done = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const clap_event_header* event = in->get(in, i);
    if (!event) continue;
    // With 256 frames and events at 0, 100 and 300: the first is applied before anything is
    // rendered, frames 0 to 99 are rendered before the second, and the third is clamped to 256, so
    // frames 100 to 255 are rendered before it is applied. An event earlier than frames already
    // rendered applies at the current point.
    const int at = static_cast<int>(std::min<uint32_t>(event->time, static_cast<uint32_t>(frames)));
    if (at > done) {
      RenderSpan(*process, done, at - done);
      done = at;
    }
    ApplyEvent(event);
  }
  // Renders whatever follows the last event, or the whole block when there were no events.
  if (done < frames) RenderSpan(*process, done, frames - done);
  // Edits queued by the editor reach the host at the end of each block.
  PushPendingEdits(process->out_events);
  return clap::kProcessContinue;
}

// A block is rendered as doubles only when the first output bus has a 64-bit array and no 32-bit
// one. Every other case, including no outputs, uses floats.
void IFxCLAP::RenderSpan(const clap_process& process, int offset, int frames) {
  const bool wide = process.audio_outputs_count > 0 && process.audio_outputs &&
                    process.audio_outputs[0].data64 && !process.audio_outputs[0].data32;
  if (wide) {
    RenderSpan<double>(process, offset, frames);
  } else {
    RenderSpan<float>(process, offset, frames);
  }
}

// Channels beyond the selected layout's (a host that missed a mono
// selection) bind to no record and are written silent rather than left as
// they came.
template <class Sample>
void IFxCLAP::RenderSpan(const clap_process& process, int offset, int frames) {
  // The caller holds Lock. Only the first input and output buses are read, each bound up to
  // portChannels_ channels.
  TORVA_ASSERT_LOCK_HELD(Lock());
  HostChannelBinding<Sample> binding(*this);
  if (process.audio_inputs_count > 0 && process.audio_inputs) {
    const clap_audio_buffer& bus = process.audio_inputs[0];
    binding.OfferInputs(HostChannels<Sample>(bus), ChannelsUsed<Sample>(bus, portChannels_),
                        offset);
  }
  if (process.audio_outputs_count > 0 && process.audio_outputs) {
    const clap_audio_buffer& bus = process.audio_outputs[0];
    Sample** channels = HostChannels<Sample>(bus);
    const int used = ChannelsUsed<Sample>(bus, portChannels_);
    binding.OfferOutputs(channels, used, offset);
    // Channels from portChannels_ up to the bus's count (at most 64) are zeroed over this span
    // only. For example, a stereo bus under the mono layout gets channel 1 silenced, and null
    // channel pointers are skipped.
    for (int c = used; c < ChannelsUsed<Sample>(bus, kMaxBusChannels); ++c) {
      if (channels[c]) std::fill(channels[c] + offset, channels[c] + offset + frames, Sample(0));
    }
  }
  binding.Process(frames);
}

// ---------------------------------------------------------------- ports

bool IFxCLAP::PortInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const {
  // Answers from the selected layout, and only on the main thread.
  const PortLayout* layout = LayoutWithChannels(portChannels_);
  return layout && OnThread(ThreadRole::Main) && DescribePort(*layout, index, isInput, info);
}

bool IFxCLAP::ConfigInfo(uint32_t index, clap_audio_ports_config* config) const {
  // Input and output in each configuration share one channel count and port type.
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

// Only before activation, that is, Created or Inactive, on the main thread.
bool IFxCLAP::SelectConfig(clap_id id) {
  if (id >= kNumLayouts || !OnThread(ThreadRole::Main)) return false;
  ProcessLockGuard guard(Lock());
  if (stage_ != Stage::Inactive && stage_ != Stage::Created) return false;
  const int channels = kLayouts[id].channels;
  // The effect must accept the same count in and out, or the selection fails and portChannels_
  // stays as it was.
  if (!LegalIO(channels, channels)) return false;
  portChannels_ = channels;
  // Channels past the chosen count are marked unconnected, so mono leaves channel 1 of a stereo
  // effect unconnected.
  for (int i = 0; i < NumInputChannels(); ++i) SetInputConnected(i, i < channels);
  for (int i = 0; i < NumOutputChannels(); ++i) SetOutputConnected(i, i < channels);
  return true;
}
