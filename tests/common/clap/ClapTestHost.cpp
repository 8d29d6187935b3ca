/*
 * Drives a CLAP module the way a host would, for tests. ClapModule loads the library and runs its
 * entry's init. ClapInstance creates the factory's first plug-in against a TestHost. AudioBlock,
 * InputEvents and OutputEvents supply the buffers and event lists that a process call reads and
 * writes. TestHost gives the plug-in a clap_host whose host_data points back at the TestHost, so
 * every callback records into fields that tests then inspect: timers, descriptors, counters and
 * the extensions asked for. An instance is activated before Start and Process, and its destructor
 * stops and deactivates whatever is still running before it destroys the plug-in.
 */
#include "tests/common/clap/ClapTestHost.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "tests/common/BuildMachinePath.h"

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace claphost {

// Always the bundle in the build's dist/<platform>/ folder; TORVA_MODULE_DIR does not change it.
std::string ModulePath() { return std::string(TORVA_DIST_PLATFORM_DIR) + "/TORVA.clap"; }

// ---------------------------------------------------------------- module

ClapModule::ClapModule(const std::string& path) : library_(path) {
  // This is null when the library did not load or lacks the export, and init is then not called.
  entry_ = static_cast<const clap_plugin_entry*>(library_.Symbol("clap_entry"));
  // init receives the path as the module itself will see it, so under Wine a Unix path gains the
  // Z: prefix. deinit runs in the destructor only when init returned true.
  if (entry_ && entry_->init) initialized_ = entry_->init(BuildMachinePath(path).c_str());
}

ClapModule::~ClapModule() {
  if (initialized_) entry_->deinit();
}

// Null unless Ok(); otherwise whatever the entry answers for the plug-in factory id, which may
// itself be null.
const clap_plugin_factory* ClapModule::Factory() const {
  if (!Ok()) return nullptr;
  return static_cast<const clap_plugin_factory*>(entry_->get_factory(clap::kPluginFactoryId));
}

// One module for the whole process, built on first use and destroyed at exit, so all tests share a
// single init and deinit.
ClapModule& SharedModule() {
  static ClapModule module;
  return module;
}

// ---------------------------------------------------------------- host

namespace {
// Every callback finds its TestHost through host_data, which the TestHost constructor sets to
// this.
TestHost* Of(const clap_host* host) { return static_cast<TestHost*>(host->host_data); }

// Counts the rescans and keeps only the latest flags.
void TORVA_CLAP_API ParamsRescan(const clap_host* h, uint32_t flags) {
  ++Of(h)->rescans;
  Of(h)->lastRescanFlags = flags;
}
void TORVA_CLAP_API ParamsClear(const clap_host*, clap_id, uint32_t) {}
void TORVA_CLAP_API ParamsRequestFlush(const clap_host* h) { ++Of(h)->flushRequests; }
const clap_host_params kHostParams = {ParamsRescan, ParamsClear, ParamsRequestFlush};

// Ids come from nextTimer in order, and each id maps to its period. A refusing host, or a null
// out-parameter, fails without using up an id.
bool TORVA_CLAP_API RegisterTimer(const clap_host* h, uint32_t period, clap_id* id) {
  TestHost* host = Of(h);
  if (host->refuseTimers || !id) return false;
  *id = host->nextTimer++;
  host->timers[*id] = period;
  return true;
}
bool TORVA_CLAP_API UnregisterTimer(const clap_host* h, clap_id id) {
  // False for an id that was never registered or was already removed, because erase returns the
  // count it removed.
  return Of(h)->timers.erase(id) == 1;
}
const clap_host_timer_support kHostTimers = {RegisterTimer, UnregisterTimer};

// Duplicates are kept: a descriptor registered twice is listed twice, and UnregisterFd removes
// only the first entry.
bool TORVA_CLAP_API RegisterFd(const clap_host* h, int fd, uint32_t) {
  Of(h)->fds.push_back(fd);
  return true;
}
// Accepts any change, whether or not the descriptor is registered.
bool TORVA_CLAP_API ModifyFd(const clap_host*, int, uint32_t) { return true; }
bool TORVA_CLAP_API UnregisterFd(const clap_host* h, int fd) {
  std::vector<int>& fds = Of(h)->fds;
  auto it = std::find(fds.begin(), fds.end(), fd);
  if (it == fds.end()) return false;
  fds.erase(it);
  return true;
}
const clap_host_posix_fd_support kHostFds = {RegisterFd, ModifyFd, UnregisterFd};

// The main thread is the one that constructed the TestHost.
bool TORVA_CLAP_API IsMainThread(const clap_host* h) {
  return std::this_thread::get_id() == Of(h)->mainThread;
}
bool TORVA_CLAP_API IsAudioThread(const clap_host* h) {
  // Any other thread counts as audio; mainIsAudio makes the main thread count as audio as well.
  return !IsMainThread(h) || Of(h)->mainIsAudio;
}
const clap_host_thread_check kHostThreads = {IsMainThread, IsAudioThread};

void TORVA_CLAP_API ResizeHintsChanged(const clap_host*) {}
// Refused unless a test has set requestResize, which then decides.
bool TORVA_CLAP_API RequestResize(const clap_host* h, uint32_t width, uint32_t height) {
  TestHost* host = Of(h);
  return host->requestResize && host->requestResize(width, height);
}
// Used for both show and hide, and both are refused.
bool TORVA_CLAP_API RequestShowOrHide(const clap_host*) { return false; }
void TORVA_CLAP_API GuiClosed(const clap_host*, bool) {}
const clap_host_gui kHostGui = {ResizeHintsChanged, RequestResize, RequestShowOrHide,
                                RequestShowOrHide, GuiClosed};

// Each query is logged in asked, with null logged as an empty string, before it is answered. An
// extension is returned only when its bit is set in offers.
const void* TORVA_CLAP_API HostExtension(const clap_host* h, const char* id) {
  TestHost* host = Of(h);
  host->asked.push_back(id ? id : "");
  if (!id) return nullptr;
  if ((host->offers & kOfferParams) && !std::strcmp(id, clap::kExtParams)) return &kHostParams;
  if ((host->offers & kOfferTimers) && !std::strcmp(id, clap::kExtTimerSupport)) {
    return &kHostTimers;
  }
  if ((host->offers & kOfferFds) && !std::strcmp(id, clap::kExtPosixFdSupport)) return &kHostFds;
  if ((host->offers & kOfferThreadCheck) && !std::strcmp(id, clap::kExtThreadCheck)) {
    return &kHostThreads;
  }
  if ((host->offers & kOfferGui) && !std::strcmp(id, clap::kExtGui)) return &kHostGui;
  return nullptr;
}
void TORVA_CLAP_API RequestRestart(const clap_host* h) { ++Of(h)->restartRequests; }
void TORVA_CLAP_API RequestProcess(const clap_host*) {}
void TORVA_CLAP_API RequestCallback(const clap_host* h) { ++Of(h)->callbackRequests; }
}  // namespace

// The fields are the CLAP version, host_data set to this, name, vendor, an empty URL, the version,
// and then the four callbacks in clap_host's order.
TestHost::TestHost(unsigned offered) : offers(offered), mainThread(std::this_thread::get_id()) {
  host_ = clap_host{clap::kVersion, this,           "TORVA test host", "TORVA",        "", "1.0",
                    HostExtension,  RequestRestart, RequestProcess,    RequestCallback};
}

// ---------------------------------------------------------------- events

namespace {
uint32_t TORVA_CLAP_API InSize(const clap_input_events* list) {
  return static_cast<const InputEvents*>(list->ctx)->Count();
}
}  // namespace

// The list's ctx points at this object, so an InputEvents must stay at the same address while a
// plug-in uses its list.
InputEvents::InputEvents() {
  list_.ctx = this;
  list_.size = InSize;
  list_.get = [](const clap_input_events* list, uint32_t index) -> const clap_event_header* {
    auto* self = static_cast<const InputEvents*>(list->ctx);
    // An index past the end answers null and reads nothing.
    if (index >= self->offsets_.size()) return nullptr;
    return reinterpret_cast<const clap_event_header*>(self->storage_.data() +
                                                      self->offsets_[index]);
  };
}

// Each event is copied into whole zero-padded words of storage_, so every event starts eight-byte
// aligned. For example, a 20-byte event takes (20+7)/8 = 3 words, and the next event starts 24
// bytes later. Offsets are counted in elements rather than kept as pointers, so they stay valid
// when storage_ reallocates.
void InputEvents::AddRaw(const void* event, uint32_t size) {
  const size_t words = (size + 7) / 8;
  offsets_.push_back(storage_.size());
  storage_.resize(storage_.size() + words, 0);
  std::memcpy(storage_.data() + offsets_.back(), event, size);
}

void InputEvents::AddValue(uint32_t time, clap_id param, double value, uint16_t space) {
  clap_event_param_value e = {};
  // The header holds size, time, space id, type and no flags. The -1 in note id, port, channel and
  // key is CLAP's wildcard, so the value applies to the parameter as a whole.
  e.header = {sizeof e, time, space, clap::kEventParamValue, 0};
  e.param_id = param;
  e.note_id = -1;
  e.port_index = e.channel = e.key = -1;
  e.value = value;
  AddRaw(&e, sizeof e);
}

OutputEvents::OutputEvents() {
  list_.ctx = this;
  // Every pushed event is accepted and reduced to its type, time, parameter and value. A parameter
  // value event gives both parameter and value. Any other event at least as large as a gesture
  // gives the id found at the gesture's param_id place. Anything smaller keeps kInvalidId and 0.
  list_.try_push = [](const clap_output_events* list, const clap_event_header* e) {
    auto* self = static_cast<OutputEvents*>(list->ctx);
    OutEvent out{e->type, e->time, clap::kInvalidId, 0.0};
    if (e->type == clap::kEventParamValue && e->size >= sizeof(clap_event_param_value)) {
      const auto* v = reinterpret_cast<const clap_event_param_value*>(e);
      out.param = v->param_id;
      out.value = v->value;
    } else if (e->size >= sizeof(clap_event_param_gesture)) {
      out.param = reinterpret_cast<const clap_event_param_gesture*>(e)->param_id;
    }
    self->events.push_back(out);
    return true;
  };
}

// ---------------------------------------------------------------- audio

namespace {
// A fixed bit pattern that is written into out-of-place outputs, so Unwritten can find the samples
// the plug-in left alone.
float MarkerFloat() {
  const uint32_t bits = 0x7FC01234u;
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}
double MarkerDouble() {
  const uint64_t bits = 0x7FF8123456781234ull;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
}  // namespace

// Only the vectors of the chosen sample size are filled. In place, each output pointer is the
// matching input channel, so processing overwrites the input. The clap buffers point into the
// pointer vectors, so those vectors must not grow after construction.
AudioBlock::AudioBlock(int ch, int cap, SampleSize sz, Placement pl)
    : channels(ch), capacity(cap), size(sz), placement(pl) {
  if (size == SampleSize::Single) {
    in32.assign(ch, std::vector<float>(cap, 0.0f));
    out32.assign(ch, std::vector<float>(cap, 0.0f));
    for (int c = 0; c < ch; ++c) {
      inPtr32.push_back(in32[c].data());
      outPtr32.push_back(placement == Placement::InPlace ? in32[c].data() : out32[c].data());
    }
    input.data32 = inPtr32.data();
    output.data32 = outPtr32.data();
  } else {
    in64.assign(ch, std::vector<double>(cap, 0.0));
    out64.assign(ch, std::vector<double>(cap, 0.0));
    for (int c = 0; c < ch; ++c) {
      inPtr64.push_back(in64[c].data());
      outPtr64.push_back(placement == Placement::InPlace ? in64[c].data() : out64[c].data());
    }
    input.data64 = inPtr64.data();
    output.data64 = outPtr64.data();
  }
  input.channel_count = output.channel_count = static_cast<uint32_t>(ch);
  MarkOutputs();
}

// The same seed always gives the same noise. The generator is drawn channel by channel, over the
// first frames of each input, and later samples keep their values. frames must not exceed
// capacity.
void AudioBlock::FillNoise(uint32_t seed, int frames) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (int c = 0; c < channels; ++c) {
    for (int f = 0; f < frames; ++f) {
      const double v = noise(rng);
      if (size == SampleSize::Single) {
        in32[c][f] = static_cast<float>(v);
      } else {
        in64[c][f] = v;
      }
    }
  }
}

// In place the outputs are the inputs: there is nothing to mark.
void AudioBlock::MarkOutputs() {
  if (placement == Placement::InPlace) return;
  // The whole capacity is marked, not only one block's frames, so samples past frames_count can
  // also be checked.
  for (int c = 0; c < channels; ++c) {
    if (size == SampleSize::Single) {
      std::fill(out32[c].begin(), out32[c].end(), MarkerFloat());
    } else {
      std::fill(out64[c].begin(), out64[c].end(), MarkerDouble());
    }
  }
}

double AudioBlock::In(int c, int f) const {
  return size == SampleSize::Single ? in32[c][f] : in64[c][f];
}

// Reads through the output pointers, so in place it returns what is now in the input vectors.
double AudioBlock::Out(int c, int f) const {
  if (size == SampleSize::Single) return outPtr32[c][f];
  return outPtr64[c][f];
}

// Compares bytes rather than values, so only the exact marker pattern counts as unwritten. In
// place no marker was ever written, so this reflects only whether the sample happens to hold that
// pattern.
bool AudioBlock::Unwritten(int c, int f) const {
  if (size == SampleSize::Single) {
    const float marker = MarkerFloat();
    return std::memcmp(&outPtr32[c][f], &marker, 4) == 0;
  }
  const double marker = MarkerDouble();
  return std::memcmp(&outPtr64[c][f], &marker, 8) == 0;
}

// ---------------------------------------------------------------- instance

ClapInstance::ClapInstance(TestHost& host, ClapModule& module) : host_(host) {
  // Only the factory's first descriptor is created. Any failure leaves plugin_ null, and the
  // destructor then does nothing.
  const clap_plugin_factory* factory = module.Factory();
  if (!factory) return;
  const clap_plugin_descriptor* desc = factory->get_plugin_descriptor(factory, 0);
  if (!desc) return;
  plugin_ = factory->create_plugin(factory, host.Host(), desc->id);
  if (!plugin_) return;
  initialized_ = plugin_->init(plugin_);
  // The extensions are queried whatever init returned; each one is null when the plug-in does not
  // offer it.
  params_ = Extension<clap_plugin_params>(clap::kExtParams);
  state_ = Extension<clap_plugin_state>(clap::kExtState);
  gui_ = Extension<clap_plugin_gui>(clap::kExtGui);
}

ClapInstance::~ClapInstance() {
  if (!plugin_) return;
  // Processing stops before deactivation, and the plug-in is destroyed last.
  if (processing_) Stop();
  if (active_) Deactivate();
  plugin_->destroy(plugin_);
}

bool ClapInstance::Activate(double rate, uint32_t maxFrames, uint32_t minFrames) {
  // Activate takes maxFrames before minFrames; they are passed in activate's order, min then max.
  active_ = plugin_->activate(plugin_, rate, minFrames, maxFrames);
  return active_;
}

void ClapInstance::Deactivate() {
  plugin_->deactivate(plugin_);
  active_ = false;
}

bool ClapInstance::Start() {
  processing_ = plugin_->start_processing(plugin_);
  return processing_;
}

void ClapInstance::Stop() {
  plugin_->stop_processing(plugin_);
  processing_ = false;
}

clap_process_status ClapInstance::Process(AudioBlock& block, int frames, const InputEvents* in,
                                          OutputEvents* out) {
  // Without an input list, a shared empty list is used. Without an output list, a local list takes
  // the plug-in's events and drops them.
  static const InputEvents kNoEvents;
  OutputEvents discard;
  clap_process p = {};
  p.steady_time = steadyTime_;
  p.frames_count = static_cast<uint32_t>(frames);
  p.transport = nullptr;
  p.audio_inputs = &block.input;
  p.audio_outputs = &block.output;
  p.audio_inputs_count = 1;
  p.audio_outputs_count = 1;
  p.in_events = (in ? in : &kNoEvents)->List();
  p.out_events = (out ? out : &discard)->List();
  // steady_time counts frames across calls, even when process fails. For example, blocks of 64
  // give 0, 64 and 128. There is one input port, one output port and no transport.
  steadyTime_ += frames;
  return plugin_->process(plugin_, &p);
}

void ClapInstance::Flush(const InputEvents& in, OutputEvents* out) {
  OutputEvents discard;
  // Needs the params extension; out may be null to drop whatever flush emits.
  params_->flush(plugin_, in.List(), (out ? out : &discard)->List());
}

double ClapInstance::Value(clap_id id) const {
  // This stays NaN if get_value leaves it unwritten.
  double v = std::nan("");
  params_->get_value(plugin_, id, &v);
  return v;
}

namespace {
// Shared by Save and Load: the bytes, the most that one read or write may move, and the read
// position.
struct StreamBuffer {
  std::vector<uint8_t> bytes;
  size_t chunk;
  size_t pos = 0;
};
}  // namespace

std::vector<uint8_t> ClapInstance::Save(size_t chunk) {
  StreamBuffer buffer{{}, chunk};
  clap_ostream stream = {&buffer, [](const clap_ostream* s, const void* data, uint64_t size) {
                           auto* b = static_cast<StreamBuffer*>(s->ctx);
                           // Each write takes at most chunk bytes and reports how many it took.
                           // For example, with chunk 3 a 10-byte write returns 3, and the plug-in
                           // must send the other 7 again. A failed save gives an empty vector.
                           const size_t n = std::min<size_t>(size, b->chunk);
                           const auto* p = static_cast<const uint8_t*>(data);
                           b->bytes.insert(b->bytes.end(), p, p + n);
                           return static_cast<int64_t>(n);
                         }};
  if (!state_->save(plugin_, &stream)) return {};
  return buffer.bytes;
}

bool ClapInstance::Load(const std::vector<uint8_t>& bytes, size_t chunk) {
  StreamBuffer buffer{bytes, chunk};
  clap_istream stream = {
      &buffer, [](const clap_istream* s, void* data, uint64_t size) {
        auto* b = static_cast<StreamBuffer*>(s->ctx);
        // Each read moves the smallest of what was asked, chunk and what remains. At the end it
        // returns 0, which CLAP treats as end of stream.
        const size_t n = std::min<size_t>({size, b->chunk, b->bytes.size() - b->pos});
        if (n) std::memcpy(data, b->bytes.data() + b->pos, n);
        b->pos += n;
        return static_cast<int64_t>(n);
      }};
  return state_->load(plugin_, &stream);
}

// Every registered timer fires and every registered descriptor that is
// readable is reported, as a host's main loop does in one round.
void ClapInstance::PumpGui() {
  // The plug-in's extensions are fetched every round, and nothing fires when it lacks them.
  auto* timers = Extension<clap_plugin_timer_support>(clap::kExtTimerSupport);
  // Timers and descriptors are copied first, so a callback that registers or unregisters does not
  // change the loop in progress.
  const std::map<clap_id, uint32_t> due = host_.timers;
  for (const auto& t : due) {
    if (timers) timers->on_timer(plugin_, t.first);
  }
#if !defined(_WIN32)
  auto* fds = Extension<clap_plugin_posix_fd_support>(clap::kExtPosixFdSupport);
  const std::vector<int> watched = host_.fds;
  for (int fd : watched) {
    // A zero timeout means only descriptors already readable are reported, and the round never
    // waits.
    pollfd p = {fd, POLLIN, 0};
    if (fds && poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
      fds->on_fd(plugin_, fd, clap::kPosixFdRead);
  }
#endif
}

}  // namespace claphost
