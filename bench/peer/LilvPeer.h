#pragma once
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One LV2 plug-in, found by URI through lilv, instantiated the way a simple
// host would: every control input at its default, atom inputs empty, audio
// ports on buffers of one block. It offers what the plug-ins we measure ask
// for (URID mapping, a worker, bounded block lengths), and runs the worker's
// jobs between blocks, outside the measured time, as a host's worker thread
// would.
class LilvPeer {
 public:
  // Main thread. `world` has every bundle loaded. Failure leaves Ok() false
  // and says why in Error().
  LilvPeer(LilvWorld* world, const std::string& uri, double rate, int block);
  ~LilvPeer();
  LilvPeer(const LilvPeer&) = delete;
  LilvPeer& operator=(const LilvPeer&) = delete;

  bool Ok() const { return instance_ != nullptr; }
  const std::string& Error() const { return error_; }
  const std::string& Uri() const { return uri_; }
  int AudioInputs() const { return static_cast<int>(audioIn_.size()); }

  // Sets a control input by symbol; false if the plug-in has no such port.
  bool SetControl(const std::string& symbol, float value);
  // Copies `frames` samples of input channel c (each audio input gets the
  // channel of its index modulo the given channel count).
  void FeedInput(const std::vector<std::vector<float>>& channels, int offset);
  // One run() of a block. Untimed: reading the thread CPU clock is a system
  // call of about a microsecond here, as much as a cheap plug-in's whole
  // block, so callers time many blocks at once.
  void RunBlock();
  bool HasPendingWork() const { return !work_.empty(); }
  // Worker jobs the last blocks asked for, with their responses.
  void RunPendingWork();

 private:
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri);
  static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                        const void* data);
  static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                   const void* data);
  void ResetAtomPorts();

  std::string uri_;
  std::string error_;
  int block_;
  LilvInstance* instance_ = nullptr;
  const LV2_Worker_Interface* worker_ = nullptr;

  std::map<std::string, LV2_URID> urids_;
  LV2_URID sequenceUrid_ = 0, chunkUrid_ = 0;
  LV2_URID_Map map_{};
  LV2_Worker_Schedule schedule_{};
  int32_t minBlock_ = 1;
  int32_t maxBlock_ = 0;
  std::vector<LV2_Options_Option> options_;
  LV2_Feature mapFeature_{}, scheduleFeature_{}, optionsFeature_{}, boundedFeature_{};
  std::vector<const LV2_Feature*> features_;

  std::vector<float> controls_;  // one per port; unused for other kinds
  std::map<std::string, uint32_t> controlBySymbol_;
  std::vector<std::vector<float>> audioIn_, audioOut_;
  // Atom ports: an empty input sequence, an output buffer's capacity.
  std::vector<std::vector<uint8_t>> atomIn_, atomOut_;
  std::vector<std::vector<uint8_t>> work_, responses_;
};
