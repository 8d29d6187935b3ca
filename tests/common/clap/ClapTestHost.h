#pragma once
// A CLAP host of our own: loads a module through its one export, clap_entry,
// offers the host extensions a test asks for, records what the plug-in calls
// back, and drives one instance through the format's life cycle.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/clap/ClapAbi.h"
#include "tests/common/ModuleLibrary.h"

namespace claphost {

constexpr int kNumParams = 5;
enum ParamId : clap_id { kMic = 0, kSize, kCharacter, kOutput, kBypass };

// The built module of the platform being tested.
std::string ModulePath();

// The module loaded as a host loads it: library, clap_entry, init. deinit
// and unloading follow when the object goes.
class ClapModule {
 public:
  explicit ClapModule(const std::string& path = ModulePath());
  ~ClapModule();
  bool Ok() const { return entry_ != nullptr && initialized_; }
  const clap_plugin_entry* Entry() const { return entry_; }
  const clap_plugin_factory* Factory() const;
  const ModuleLibrary& Library() const { return library_; }

 private:
  ModuleLibrary library_;
  const clap_plugin_entry* entry_ = nullptr;
  bool initialized_ = false;
};

// The shared module, loaded once per test program.
ClapModule& SharedModule();

// Host extensions a test can offer or withhold.
enum HostOffer : unsigned {
  kOfferParams = 1,
  kOfferTimers = 2,
  kOfferFds = 4,
  kOfferThreadCheck = 8,
  kOfferGui = 16,
  kOfferAll = 31,
};

// One output event as the host received it.
struct OutEvent {
  uint16_t type;
  uint32_t time;
  clap_id param;
  double value;
};

// The host side of one instance: the clap_host record and its extensions.
class TestHost {
 public:
  explicit TestHost(unsigned offers = kOfferAll);
  const clap_host* Host() const { return &host_; }

  unsigned offers;
  // thread-check answers: the main thread is the constructing one; the audio
  // thread is any other, or the main one while `mainIsAudio` is set.
  bool mainIsAudio = true;
  std::thread::id mainThread;

  int rescans = 0;
  uint32_t lastRescanFlags = 0;
  int flushRequests = 0;
  int callbackRequests = 0;
  int restartRequests = 0;
  // Registered timers (id -> period) and descriptors.
  std::map<clap_id, uint32_t> timers;
  std::vector<int> fds;
  // A host that refuses timer registration.
  bool refuseTimers = false;
  clap_id nextTimer = 100;
  // gui.request_resize (width, height); unset, refused.
  std::function<bool(uint32_t, uint32_t)> requestResize;
  // Extension ids the plug-in asked for.
  std::vector<std::string> asked;

 private:
  clap_host host_;
};

// A list of input events the plug-in reads, in the order added.
class InputEvents {
 public:
  InputEvents();
  void AddValue(uint32_t time, clap_id param, double value, uint16_t space = 0);
  // Any event as raw bytes (its header's size says how long).
  void AddRaw(const void* event, uint32_t size);
  const clap_input_events* List() const { return &list_; }
  uint32_t Count() const { return static_cast<uint32_t>(offsets_.size()); }

 private:
  clap_input_events list_;
  std::vector<uint64_t> storage_;
  std::vector<size_t> offsets_;
};

// Records every event the plug-in pushes.
class OutputEvents {
 public:
  OutputEvents();
  const clap_output_events* List() const { return &list_; }
  std::vector<OutEvent> events;

 private:
  clap_output_events list_;
};

// Audio for one process call: `channels` input and output channels of
// `capacity` frames, in float or double. Outputs are filled with a marker
// NaN so that unwritten frames show.
enum class SampleSize { Single, Double };
enum class Placement { Separate, InPlace };
struct AudioBlock {
  AudioBlock(int channels, int capacity, SampleSize size, Placement placement);
  void FillNoise(uint32_t seed, int frames);
  void MarkOutputs();
  double In(int c, int f) const;
  double Out(int c, int f) const;
  // True when the output frame still holds the marker.
  bool Unwritten(int c, int f) const;
  clap_audio_buffer input{};
  clap_audio_buffer output{};
  int channels;
  int capacity;
  SampleSize size;
  Placement placement;
  std::vector<std::vector<float>> in32, out32;
  std::vector<std::vector<double>> in64, out64;
  std::vector<float*> inPtr32, outPtr32;
  std::vector<double*> inPtr64, outPtr64;
};

// One plug-in instance in a TestHost.
class ClapInstance {
 public:
  explicit ClapInstance(TestHost& host, ClapModule& module = SharedModule());
  ~ClapInstance();
  bool Ok() const { return plugin_ != nullptr && initialized_; }
  const clap_plugin* Plugin() const { return plugin_; }
  template <class Table>
  const Table* Extension(const char* id) const {
    return plugin_ ? static_cast<const Table*>(plugin_->get_extension(plugin_, id)) : nullptr;
  }
  const clap_plugin_params* Params() const { return params_; }
  const clap_plugin_state* State() const { return state_; }
  const clap_plugin_gui* Gui() const { return gui_; }

  bool Activate(double rate, uint32_t maxFrames, uint32_t minFrames = 1);
  void Deactivate();
  bool Start();
  void Stop();
  // One process call over `frames` frames of `block`.
  clap_process_status Process(AudioBlock& block, int frames, const InputEvents* in = nullptr,
                              OutputEvents* out = nullptr);
  void Flush(const InputEvents& in, OutputEvents* out = nullptr);

  double Value(clap_id id) const;
  // Saves through writes of at most `chunk` bytes a call.
  std::vector<uint8_t> Save(size_t chunk = 1 << 20);
  // Loads through reads of at most `chunk` bytes a call.
  bool Load(const std::vector<uint8_t>& bytes, size_t chunk = 1 << 20);
  // The host calls the plug-in's timers and descriptor handlers once.
  void PumpGui();

 private:
  TestHost& host_;
  const clap_plugin* plugin_ = nullptr;
  bool initialized_ = false;
  bool active_ = false;
  bool processing_ = false;
  const clap_plugin_params* params_ = nullptr;
  const clap_plugin_state* state_ = nullptr;
  const clap_plugin_gui* gui_ = nullptr;
  int64_t steadyTime_ = 0;
};

}  // namespace claphost
