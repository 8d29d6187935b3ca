// torva-storm: a host-misuse storm against the built modules. For a bounded
// time four threads use one instance at once, as no well-behaved host would:
// processing; parameter sets with NaN, infinities and out-of-range values;
// state round trips and garbage states; block-size, sample-rate, activation
// and bus changes. Every block must come out finite (or be refused as such)
// and every parameter must stay inside 0..1. The LV2 plug-ins have no state
// and no parameter getter: their storm is runs, control port values,
// reconnected ports, activation cycles and instances at odd rates.
//   torva-storm [--seconds S] [--module vst2|vst3|clap|lv2|both|all] [--seed N]
// ("both" is the two VST formats; "all" is every module.)
// Exit status 0 when nothing was found, 1 on a fault (one line per kind on
// stderr), 2 on bad options.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/plugbase/HostLimits.h"
#include "tests/common/clap/ClapTestHost.h"
#include "tests/common/misuse/Lv2Instance.h"
#include "tests/common/misuse/Vst2Instance.h"
#include "tests/common/misuse/Vst3Instance.h"
#include "tests/common/vst3/HostObjects.h"

using namespace vst3;

namespace {

// Each format's binary is looked up under this build-time directory.
const std::string kDist = TORVA_DIST_PLATFORM_DIR;

// Values a careless host or a broken automation lane sends.
double NastyValue(std::mt19937& rng) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nasty[] = {std::nan(""), inf, -inf, -1.0, 2.0, 1e30, -1e-300, 0.0, 1.0, 0.5};
  std::uniform_int_distribution<int> pick(0, 2 * int(std::size(nasty)) - 1);
  const int i = pick(rng);
  if (i < int(std::size(nasty))) return nasty[i];
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng);
}

// A uniformly chosen element of a fixed array, with its size taken from the array type.
template <class T, size_t N>
T Pick(std::mt19937& rng, const T (&values)[N]) {
  return values[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}

// Between 0 and 120 random bytes; an empty result is possible, and callers check for it.
std::vector<uint8_t> Garbage(std::mt19937& rng) {
  std::vector<uint8_t> bytes(std::uniform_int_distribution<int>(0, 120)(rng));
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

// What the threads found and did; the first message of each fault kind.
struct Report {
  // Atomic because all four threads count at once.
  std::atomic<long> blocks{0}, parameterSets{0}, stateTrips{0}, setups{0}, faults{0};
  std::mutex mutex;
  std::vector<std::string> messages;
  // Every call counts, but a message is kept only the first time it appears; the mutex guards the
  // list against concurrent reports.
  void Fault(const std::string& what) {
    ++faults;
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& m : messages) {
      if (m == what) return;
    }
    messages.push_back(what);
  }
};

// Runs the four bodies on four threads until the deadline.
void RunThreads(double seconds, unsigned seed,
                const std::function<void(int, std::mt19937&)>& body) {
  // All four threads share one deadline, so they stop together once the time is up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  // Thread t always plays role t, so each role of the switch below runs on its own thread for the
  // whole storm.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // seed * 4 + t gives each thread its own stream, and the same seed repeats the same draws.
      std::mt19937 rng(seed * 4 + t);
      while (std::chrono::steady_clock::now() < deadline) body(t, rng);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

// The thread index the body receives is one of these roles.
enum Role { kAudio = 0, kParameters, kState, kSetup };

void StormVst2(double seconds, unsigned seed, Report& report) {
  Vst2Instance fx(kDist + "/TORVA.so");
  if (!fx.Ok()) {
    report.Fault("vst2: the module could not be loaded");
    return;
  }
  // Frame counts include 0 and values on each side of 512.
  const int frameCounts[] = {0, 1, 7, 64, 511, 512, 513, 3000};
  // Rates include one step above kMaxSampleRate, found with nextafter, and zero, negative, NaN and
  // infinite rates.
  const float rates[] = {1.0f,
                         10.0f,
                         7999.0f,
                         8000.0f,
                         44100.0f,
                         48000.0f,
                         96000.0f,
                         1234567.8f,
                         static_cast<float>(kMaxSampleRate),
                         std::nextafter(static_cast<float>(kMaxSampleRate), INFINITY),
                         1.0e9f,
                         0.0f,
                         -48000.0f,
                         NAN,
                         INFINITY};
  // Block sizes include 0, a negative value and 2^40.
  const VstIntPtr blockSizes[] = {0, -5, 1, 64, 512, 4096, VstIntPtr(1) << 40};
  RunThreads(seconds, seed, [&](int role, std::mt19937& rng) {
    switch (role) {
      case kAudio:
        if (!fx.ProcessIsFinite(Pick(rng, frameCounts), rng() % 2 == 0)) {
          report.Fault("vst2: a block came out non-finite");
        }
        ++report.blocks;
        break;
      case kParameters: {
        // rng() % 7 - 1 spans -1 to 5, so the index can be negative or beyond the parameters.
        const VstInt32 index = static_cast<VstInt32>(rng() % 7) - 1;
        fx.Effect()->setParameter(fx.Effect(), index, static_cast<float>(NastyValue(rng)));
        if (!fx.ParametersInRange()) report.Fault("vst2: a parameter left 0..1");
        ++report.parameterSets;
        break;
      }
      case kState: {
        const VstInt32 index = rng() % 2;  // 0: bank, 1: program
        void* data = nullptr;
        // The chunk the module reports is copied out of its memory at once, before garbage is
        // loaded over it.
        const VstIntPtr size = fx.Dispatch(effGetChunk, index, 0, &data);
        std::vector<uint8_t> saved;
        if (size > 0 && data) {
          saved.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        }
        std::vector<uint8_t> garbage = Garbage(rng);
        if (!garbage.empty())
          fx.Dispatch(effSetChunk, rng() % 2, VstIntPtr(garbage.size()), garbage.data());
        // A chunk the module wrote itself must be accepted back: effSetChunk must answer 1.
        if (!saved.empty() &&
            fx.Dispatch(effSetChunk, index, VstIntPtr(saved.size()), saved.data()) != 1) {
          report.Fault("vst2: a chunk the module wrote was refused");
        }
        char text[64];
        // Nasty values scaled by 20 reach the module as text through a randomly chosen parameter
        // index from 0 to 5.
        std::snprintf(text, sizeof text, "%g", NastyValue(rng) * 20.0);
        fx.Dispatch(effString2Parameter, static_cast<VstInt32>(rng() % 6), 0, text);
        if (!fx.ParametersInRange())
          report.Fault("vst2: a state load left a parameter outside 0..1");
        ++report.stateTrips;
        break;
      }
      case kSetup:
        switch (rng() % 3) {
          case 0: fx.Dispatch(effSetSampleRate, 0, 0, nullptr, Pick(rng, rates)); break;
          case 1: fx.Dispatch(effSetBlockSize, 0, Pick(rng, blockSizes)); break;
          default: fx.Dispatch(effMainsChanged, 0, rng() % 2); break;
        }
        ++report.setups;
        break;
    }
  });
  // After the storm the instance is put back into an ordinary setup, 48 kHz, 512-frame blocks and
  // switched on, and one block must still come out finite.
  if (!fx.ParametersInRange()) report.Fault("vst2: a parameter left 0..1");
  fx.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  fx.Dispatch(effSetBlockSize, 0, 512);
  fx.Dispatch(effMainsChanged, 0, 1);
  if (!fx.ProcessIsFinite(512)) report.Fault("vst2: the last block came out non-finite");
}

void StormVst3(double seconds, unsigned seed, Report& report) {
  Vst3Instance fx(kDist + "/TORVA.vst3/Contents/x86_64-linux/TORVA.so");
  if (!fx.Ok()) {
    report.Fault("vst3: the module could not be loaded");
    return;
  }
  const int frameCounts[] = {0, 1, 7, 64, 511, 512, 513, 3000};
  const double rates[] = {1.0,     10.0,    7999.0,    8000.0,         44100.0,
                          48000.0, 96000.0, 1234567.8, kMaxSampleRate, kMaxSampleRate + 0.5,
                          1.0e9,   0.0,     -48000.0,  std::nan(""),   HUGE_VAL};
  const int32 blockSizes[] = {0, -1, 1, 64, 512, 4096, 1 << 20, 0x7fffffff};
  // Ids cover the listed parameters, the host bypass and program select ids, and 0xFFFFFFFF.
  const ParamID ids[] = {0,
                         1,
                         2,
                         3,
                         4,
                         5,
                         Vst3Instance::kHostBypassParamId,
                         Vst3Instance::kProgramSelectParamId,
                         0xFFFFFFFF};
  RunThreads(seconds, seed, [&](int role, std::mt19937& rng) {
    switch (role) {
      case kAudio: {
        host::ParamChanges changes;
        // Zero to two changes per block, each with points at sample offsets 0 and 5.
        for (int q = rng() % 3; q > 0; --q) {
          changes.Add(Pick(rng, ids), {{0, NastyValue(rng)}, {5, NastyValue(rng)}});
        }
        if (!fx.ProcessIsFinite(Pick(rng, frameCounts), &changes)) {
          report.Fault("vst3: a block answered kResultOk with non-finite output");
        }
        ++report.blocks;
        break;
      }
      case kParameters:
        fx.controller->setParamNormalized(Pick(rng, ids), NastyValue(rng));
        if (!fx.ParametersInRange()) report.Fault("vst3: a parameter left 0..1");
        ++report.parameterSets;
        break;
      case kState: {
        host::MemoryStream saved;
        const bool component = rng() % 2 == 0;
        const tresult got = component ? fx.component->getState(&saved)
                                      : fx.controller->getEditorState(&saved);
        host::MemoryStream garbage(Garbage(rng));
        switch (rng() % 3) {
          case 0: fx.component->setState(&garbage); break;
          case 1: fx.controller->setComponentState(&garbage); break;
          default: fx.controller->setEditorState(&garbage); break;
        }
        // Rewinds the saved stream so it is read from its start.
        saved.position_ = 0;
        if (got == kResultOk && fx.component->setState(&saved) != kResultOk) {
          report.Fault("vst3: a state the module wrote was refused");
        }
        if (!fx.ParametersInRange())
          report.Fault("vst3: a state load left a parameter outside 0..1");
        ++report.stateTrips;
        break;
      }
      case kSetup:
        switch (rng() % 3) {
          case 0:
            // The first argument is drawn from 0 to 2, the block size and rate from the lists
            // above.
            fx.Setup(static_cast<int32>(rng() % 3), Pick(rng, blockSizes), Pick(rng, rates));
            break;
          case 1: fx.component->setActive(rng() % 2); break;
          default: {
            const SpeakerArrangement arrangements[] = {SpeakerArr::kMono, SpeakerArr::kStereo, 0x37,
                                                       0};
            SpeakerArrangement in = Pick(rng, arrangements), out = Pick(rng, arrangements);
            fx.processor->setBusArrangements(&in, 1, &out, 1);
            break;
          }
        }
        ++report.setups;
        break;
    }
  });
  // As with vst2, the storm ends with a plain stereo setup at 48 kHz and 512 frames, and one block
  // that must be finite.
  if (!fx.ParametersInRange()) report.Fault("vst3: a parameter left 0..1");
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  fx.processor->setBusArrangements(&stereo, 1, &stereo, 1);
  fx.Setup(kSample32, 512, 48000.0);
  fx.component->setActive(1);
  if (!fx.ProcessIsFinite(512)) report.Fault("vst3: the last block came out non-finite");
}

// CLAP without thread-check: the plug-in has only its own state to go by.
// Every function of the instance from every thread, in any order.
void StormClap(double seconds, unsigned seed, Report& report) {
  using namespace claphost;
  ClapModule module(kDist + "/TORVA.clap");
  TestHost host(kOfferParams);
  ClapInstance fx(host, module);
  if (!fx.Ok()) {
    report.Fault("clap: the module could not be loaded");
    return;
  }
  const clap_plugin* p = fx.Plugin();
  const clap_plugin_params* params = fx.Params();
  const clap_plugin_gui* gui = fx.Gui();
  // The audio-ports-config extension is used by the set-up thread and once more after the storm.
  auto* configs = fx.Extension<clap_plugin_audio_ports_config>(clap::kExtAudioPortsConfig);
  const int frameCounts[] = {0, 1, 7, 64, 511, 512, 513, 3000, 4096};
  const double rates[] = {1.0,       1234.5678,      8000.0,
                          44100.0,   48000.0,        96000.0,
                          1234567.8, kMaxSampleRate, kMaxSampleRate + 0.5,
                          0.0,       -48000.0,       std::nan(""),
                          HUGE_VAL};
  const uint32_t blockSizes[] = {0, 1, 17, 512, 4096, 1u << 20, 0xFFFFFFFFu};
  const clap_id ids[] = {0, 1, 2, 3, 4, 5, clap::kInvalidId};
  // A value every parameter must hold: finite, inside its range.
  auto parametersInRange = [&] {
    for (uint32_t i = 0; i < kNumParams; ++i) {
      clap_param_info info;
      // v starts as NaN, so a get_value that succeeds without writing v still fails the range
      // test.
      double v = std::nan("");
      if (!params->get_info(p, i, &info) || !params->get_value(p, i, &v)) return false;
      // Written as a negation so a NaN value also counts as out of range.
      if (!(v >= info.min_value && v <= info.max_value)) return false;
    }
    return true;
  };
  auto nastyEvents = [&](std::mt19937& rng, InputEvents& events, int frames) {
    for (int n = rng() % 4; n > 0; --n) {
      // Times can fall up to one frame past the block's end; with no frames every event is at time
      // 0.
      const uint32_t time = frames > 0 ? rng() % static_cast<uint32_t>(frames + 2) : 0;
      events.AddValue(time, Pick(rng, ids), NastyValue(rng) * 12.0 - 1.0,
                      rng() % 8 == 0 ? 0xB33F : 0);
    }
  };
  RunThreads(seconds, seed, [&](int role, std::mt19937& rng) {
    switch (role) {
      case kAudio: {
        // thread_local allocates the buffers once per thread; 4096 frames covers the largest frame
        // count.
        thread_local AudioBlock block(2, 4096, SampleSize::Single, Placement::Separate);
        const int frames = Pick(rng, frameCounts);
        p->start_processing(p);
        InputEvents events;
        nastyEvents(rng, events, frames);
        block.FillNoise(rng(), frames);
        OutputEvents out;
        clap_process process = {};
        process.steady_time = -1;
        process.frames_count = static_cast<uint32_t>(frames);
        process.audio_inputs = &block.input;
        process.audio_outputs = &block.output;
        // Three blocks in four carry one input and one output bus; the rest carry none.
        process.audio_inputs_count = process.audio_outputs_count = rng() % 4 ? 1 : 0;
        process.in_events = events.List();
        process.out_events = out.List();
        const clap_process_status status = p->process(p, &process);
        // Output is checked only when process answered CONTINUE and there was a bus to write;
        // apart from CONTINUE, only ERROR is accepted.
        if (status == clap::kProcessContinue && process.audio_outputs_count == 1) {
          for (int c = 0; c < 2; ++c) {
            for (int f = 0; f < frames; ++f) {
              if (!std::isfinite(block.Out(c, f))) {
                report.Fault("clap: a block answered CONTINUE with a non-finite sample");
                // Setting c to 2 and breaking leaves both loops, so one bad block reports once.
                c = 2;
                break;
              }
            }
          }
        } else if (status != clap::kProcessContinue && status != clap::kProcessError) {
          report.Fault("clap: process answered an unknown status");
        }
        if (rng() % 8 == 0) p->stop_processing(p);
        if (rng() % 16 == 0) p->reset(p);
        ++report.blocks;
        break;
      }
      case kParameters: {
        InputEvents events;
        nastyEvents(rng, events, 0);
        params->flush(p, events.List(), OutputEvents().List());
        char text[16];
        params->value_to_text(p, Pick(rng, ids), NastyValue(rng) * 10.0, text,
                              static_cast<uint32_t>(rng() % sizeof text));
        double v = 0.0;
        std::snprintf(text, sizeof text, "%g", NastyValue(rng) * 20.0);
        params->text_to_value(p, Pick(rng, ids), text, &v);
        if (!parametersInRange()) report.Fault("clap: a parameter left its range");
        ++report.parameterSets;
        break;
      }
      case kState: {
        // Each Save and Load takes a second argument drawn from 1 to 32.
        std::vector<uint8_t> saved = fx.Save(1 + rng() % 32);
        fx.Load(Garbage(rng), 1 + rng() % 32);
        if (!saved.empty() && !fx.Load(saved, 1 + rng() % 32)) {
          report.Fault("clap: a state the module wrote was refused");
        }
        if (!parametersInRange()) {
          report.Fault("clap: a state load left a parameter outside its range");
        }
        ++report.stateTrips;
        break;
      }
      case kSetup:
        switch (rng() % 5) {
          case 0: p->activate(p, Pick(rng, rates), 1, Pick(rng, blockSizes)); break;
          case 1: p->deactivate(p); break;
          case 2: configs->select(p, rng() % 3); break;
          case 3:
            // The window API name and the second argument are random; only a created GUI is sized,
            // shown, hidden and destroyed.
            if (gui->create(p, rng() % 2 ? "x11" : "win32", rng() % 2)) {
              uint32_t w, h;
              gui->get_size(p, &w, &h);
              gui->show(p);
              gui->hide(p);
              gui->destroy(p);
            }
            break;
          default: p->stop_processing(p); break;
        }
        ++report.setups;
        break;
    }
  });
  if (!parametersInRange()) report.Fault("clap: a parameter left its range");
  // The instance is stopped, deactivated and given config 1 before a normal start at 48 kHz with
  // 512 frames.
  p->stop_processing(p);
  p->deactivate(p);
  configs->select(p, 1);
  if (!fx.Activate(48000.0, 512) || !fx.Start()) {
    report.Fault("clap: the instance could not be started after the storm");
    return;
  }
  AudioBlock block(2, 512, SampleSize::Single, Placement::Separate);
  block.FillNoise(1, 512);
  // One block of noise must be accepted and come out finite.
  if (fx.Process(block, 512) != clap::kProcessContinue) {
    report.Fault("clap: the last block was refused");
  }
  for (int c = 0; c < 2; ++c) {
    for (int f = 0; f < 512; ++f) {
      if (!std::isfinite(block.Out(c, f))) {
        report.Fault("clap: the last block came out non-finite");
        return;
      }
    }
  }
}

void StormLv2(double seconds, unsigned seed, Report& report) {
  const std::string binary = kDist + "/TORVA.lv2/TORVA.so";
  // Two instances of the one binary, index 0 and index 1, at different rates.
  Lv2Instance stereo(binary, 0, 48000.0);
  Lv2Instance mono(binary, 1, 44100.0);
  if (!stereo.Ok() || !mono.Ok()) {
    report.Fault("lv2: the plug-ins could not be instantiated");
    return;
  }
  Lv2Instance* instances[] = {&stereo, &mono};
  const int frameCounts[] = {0, 1, 7, 64, 511, 1024, 1025, 3000};
  const double rates[] = {1.0,
                          10.0,
                          99.0,
                          100.0,
                          44100.0,
                          96000.0,
                          1234567.8,
                          kMaxSampleRate,
                          kMaxSampleRate + 0.5,
                          1.0e9,
                          0.0,
                          -48000.0,
                          std::nan(""),
                          HUGE_VAL};
  // Control values as a host hands them over: staged by one thread, copied
  // into the port memory by the audio thread before each run.
  std::mutex staging;
  // Only the audio thread writes port memory: the parameter thread changes these staged values
  // under the mutex, and each run first copies its instance's row into the ports.
  float staged[2][Lv2Instance::kNumControls] = {{0, 5, 5, 5, 1}, {0, 5, 5, 5, 1}};
  // Memory a careless host connects ports to: long enough for any run here.
  static float stray[2][4096];
  RunThreads(seconds, seed, [&](int role, std::mt19937& rng) {
    // Each call picks one of the two instances, so every role reaches both.
    const int which = static_cast<int>(rng() % 2);
    Lv2Instance& fx = *instances[which];
    switch (role) {
      case kAudio: {
        {
          std::lock_guard<std::mutex> lock(staging);
          for (uint32_t i = 0; i < Lv2Instance::kNumControls; ++i) {
            *fx.Control(static_cast<int>(i)) = staged[which][i];
          }
        }
        if (!fx.RunIsFinite(Pick(rng, frameCounts))) report.Fault("lv2: a run came out non-finite");
        ++report.blocks;
        break;
      }
      case kParameters: {
        std::lock_guard<std::mutex> lock(staging);
        staged[which][rng() % Lv2Instance::kNumControls] =
            static_cast<float>(NastyValue(rng) * 12.0);
        ++report.parameterSets;
        break;
      }
      case kState: {
        // Ports reconnected to stray memory, to nothing, or past the last.
        const uint32_t port = static_cast<uint32_t>(rng() % (fx.NumPorts() + 2));
        // Audio ports come first, two per channel; any other index gets a control target.
        const bool audio = port < static_cast<uint32_t>(2 * fx.Channels());
        void* audioTargets[] = {nullptr, stray[0], stray[1]};
        // A control port may be pointed at another control's memory or at nothing.
        void* controlTargets[] = {nullptr, fx.Control(static_cast<int>(rng() % 5))};
        fx.ConnectPort(port, audio ? Pick(rng, audioTargets) : Pick(rng, controlTargets));
        ++report.stateTrips;
        break;
      }
      case kSetup:
        if (rng() % 4 == 0) {
          const double rate = Pick(rng, rates);
          // A new instance at a random rate and index 0 to 2, where 2 is beyond the two instances
          // above. It must not be created at a rate IsUsableSampleRate rejects, and a created one
          // must run finite.
          Lv2Instance other(kDist + "/TORVA.lv2/TORVA.so", rng() % 3, rate);
          const bool usable = IsUsableSampleRate(rate);
          if (other.Ok() && !usable) report.Fault("lv2: an instance at an unusable rate");
          if (other.Ok() && !other.RunIsFinite(Pick(rng, frameCounts))) {
            report.Fault("lv2: a new instance's run came out non-finite");
          }
        } else if (rng() % 2 == 0) {
          fx.Deactivate();
        } else {
          fx.Activate();
        }
        ++report.setups;
        break;
    }
  });
  // Every control port is reconnected to its own memory and the instance reactivated before one
  // last run of 512 frames.
  for (Lv2Instance* fx : instances) {
    for (uint32_t i = 0; i < Lv2Instance::kNumControls; ++i) {
      fx->ConnectPort(static_cast<uint32_t>(2 * fx->Channels()) + i,
                      fx->Control(static_cast<int>(i)));
    }
    fx->Activate();
    if (!fx->RunIsFinite(512)) report.Fault("lv2: the last run came out non-finite");
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5.0;
  std::string module = "both";
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option needs a value after it; without one it falls through to the unknown-option error.
    if (i + 1 < argc && arg == "--seconds") {
      char* end = nullptr;
      seconds = std::strtod(argv[++i], &end);
      // The whole string must parse and lie in 0..86400; a NaN fails the range test.
      if (*end != '\0' || !(seconds >= 0.0 && seconds <= 86400.0)) {
        std::fprintf(stderr, "torva-storm: --seconds must be 0 to 86400\n");
        return 2;
      }
    } else if (i + 1 < argc && arg == "--module") {
      module = argv[++i];
      if (module != "vst2" && module != "vst3" && module != "clap" && module != "lv2" &&
          module != "both" && module != "all") {
        std::fprintf(stderr, "torva-storm: --module must be vst2, vst3, clap, lv2, both or all\n");
        return 2;
      }
    } else if (i + 1 < argc && arg == "--seed") {
      // The seed is not checked; strtoul's result is used as it stands.
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "torva-storm: unknown option %s (see the file's header)\n", arg.c_str());
      return 2;
    }
  }
  int status = 0;
  // Formats run one after another in this order, each with a fresh Report; "both" selects vst2 and
  // vst3.
  for (const char* format : {"vst2", "vst3", "clap", "lv2"}) {
    const bool vst = std::strcmp(format, "vst2") == 0 || std::strcmp(format, "vst3") == 0;
    if (module != "all" && module != format && !(module == "both" && vst)) continue;
    Report report;
    if (std::strcmp(format, "vst2") == 0) {
      StormVst2(seconds, seed, report);
    } else if (std::strcmp(format, "vst3") == 0) {
      StormVst3(seconds, seed, report);
    } else if (std::strcmp(format, "clap") == 0) {
      StormClap(seconds, seed, report);
    } else {
      StormLv2(seconds, seed, report);
    }
    // Counts go to stdout and fault messages to stderr.
    std::printf("%s: %.1f s, %ld blocks, %ld parameter sets, %ld state round trips, %ld set-up "
                "changes, %ld faults\n",
                format, seconds, report.blocks.load(), report.parameterSets.load(),
                report.stateTrips.load(), report.setups.load(), report.faults.load());
    for (const std::string& m : report.messages)
      std::fprintf(stderr, "torva-storm: %s\n", m.c_str());
    // The exit status is 1 if any format had a fault, even when later formats ran clean.
    if (report.faults > 0) status = 1;
  }
  return status;
}
