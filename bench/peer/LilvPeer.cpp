/*
 * Hosts one LV2 plug-in through lilv for benchmarking. The constructor finds the plug-in by URI,
 * builds the URID map, worker schedule and block-length options it offers as features,
 * instantiates it, connects each port it recognises to a buffer it owns, and activates it. Callers
 * then set controls, copy audio in with FeedInput and call RunBlock once per block. Work that
 * run() schedules through ScheduleWork is queued and later executed by RunPendingWork, and the
 * responses it produces come back through Respond. The features and options point into the object
 * itself, which is why copying is deleted.
 */
#include "bench/peer/LilvPeer.h"

#include <lv2/buf-size/buf-size.h>

#include <cstring>

namespace {

// Bytes per atom port buffer, header included; an output announces this less the 8-byte atom
// header, 8184 bytes.
constexpr size_t kAtomCapacity = 8192;

// lilv's nodes freed when the scope ends.
struct Node {
  explicit Node(LilvNode* n) : node(n) {}
  ~Node() { lilv_node_free(node); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  LilvNode* node;
};

}  // namespace

LilvPeer::LilvPeer(LilvWorld* world, const std::string& uri, double rate, int block)
    : uri_(uri), block_(block), maxBlock_(block) {
  Node uriNode(lilv_new_uri(world, uri.c_str()));
  const LilvPlugin* plugin =
      lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode.node);
  if (!plugin) {
    // Returning here leaves instance_ null, so Ok() is false and the destructor skips teardown.
    error_ = "no LV2 plug-in " + uri + " (is its bundle installed?)";
    return;
  }

  // The handles carry this object so the static callbacks can reach urids_, work_ and responses_.
  map_.handle = this;
  map_.map = &LilvPeer::Map;
  schedule_.handle = this;
  schedule_.schedule_work = &LilvPeer::ScheduleWork;
  // urids_ is still empty here, so the three mappings get IDs 1 (Int), 2 (Sequence) and 3 (Chunk).
  const LV2_URID intType = Map(this, LV2_ATOM__Int);
  // Mapped once: a lookup by text each block would cost more than a cheap
  // plug-in's run.
  sequenceUrid_ = Map(this, LV2_ATOM__Sequence);
  chunkUrid_ = Map(this, LV2_ATOM__Chunk);
  // Minimum block 1 and maximum block `block`, both read through pointers to members; the all-zero
  // entry ends the list.
  options_ = {
      {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
       &minBlock_},
      {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
       &maxBlock_},
      {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
  };
  mapFeature_ = {LV2_URID__map, &map_};
  scheduleFeature_ = {LV2_WORKER__schedule, &schedule_};
  optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
  // Carries no data; it only announces that block lengths stay within the given minimum and
  // maximum.
  boundedFeature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
  features_ = {&mapFeature_, &scheduleFeature_, &optionsFeature_, &boundedFeature_, nullptr};

  instance_ = lilv_plugin_instantiate(plugin, rate, features_.data());
  if (!instance_) {
    error_ = uri + " gave no instance at " + std::to_string(rate) + " Hz";
    return;
  }
  // Null when the plug-in has no worker interface; RunPendingWork then discards queued jobs.
  worker_ = static_cast<const LV2_Worker_Interface*>(
      lilv_instance_get_extension_data(instance_, LV2_WORKER__interface));

  Node inputClass(lilv_new_uri(world, LV2_CORE__InputPort));
  Node audioClass(lilv_new_uri(world, LV2_CORE__AudioPort));
  Node controlClass(lilv_new_uri(world, LV2_CORE__ControlPort));
  Node atomClass(lilv_new_uri(world, LV2_ATOM__AtomPort));
  const uint32_t ports = lilv_plugin_get_num_ports(plugin);
  // Sized to every port so that port index i addresses its slot directly.
  controls_.assign(ports, 0.0f);
  std::vector<float> defaults(ports, 0.0f);
  // Only defaults are requested; lilv writes NaN for ports that have none.
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
  audioIn_.reserve(ports);
  audioOut_.reserve(ports);
  atomIn_.reserve(ports);
  atomOut_.reserve(ports);
  for (uint32_t i = 0; i < ports; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
    const bool input = lilv_port_is_a(plugin, port, inputClass.node);
    // Ports of any other kind are connected to null.
    void* data = nullptr;
    if (lilv_port_is_a(plugin, port, audioClass.node)) {
      auto& list = input ? audioIn_ : audioOut_;
      list.emplace_back(block, 0.0f);
      data = list.back().data();
    } else if (lilv_port_is_a(plugin, port, controlClass.node)) {
      // The self-comparison is false only for NaN, so a port without a default starts at 0.
      controls_[i] = defaults[i] == defaults[i] ? defaults[i] : 0.0f;
      const LilvNode* symbol = lilv_port_get_symbol(plugin, port);
      controlBySymbol_[lilv_node_as_string(symbol)] = i;
      data = &controls_[i];
    } else if (lilv_port_is_a(plugin, port, atomClass.node)) {
      auto& list = input ? atomIn_ : atomOut_;
      list.emplace_back(kAtomCapacity, 0);
      data = list.back().data();
    }
    lilv_instance_connect_port(instance_, i, data);
  }
  // Gives the atom ports valid headers before activation.
  ResetAtomPorts();
  lilv_instance_activate(instance_);
}

LilvPeer::~LilvPeer() {
  if (!instance_) return;
  lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}

bool LilvPeer::SetControl(const std::string& symbol, float value) {
  const auto it = controlBySymbol_.find(symbol);
  if (it == controlBySymbol_.end()) return false;
  controls_[it->second] = value;
  return true;
}

// channels must be non-empty, and each one at least offset + block_ long. With four inputs and two
// channels, the inputs read channels 0, 1, 0, 1.
void LilvPeer::FeedInput(const std::vector<std::vector<float>>& channels, int offset) {
  for (size_t i = 0; i < audioIn_.size(); ++i) {
    const std::vector<float>& source = channels[i % channels.size()];
    std::memcpy(audioIn_[i].data(), source.data() + offset, sizeof(float) * block_);
  }
}

void LilvPeer::RunBlock() {
  // Rewrites the headers, since the previous run may have filled the output or changed its size.
  ResetAtomPorts();
  lilv_instance_run(instance_, static_cast<uint32_t>(block_));
}

void LilvPeer::RunPendingWork() {
  if (!worker_) {
    work_.clear();
    return;
  }
  // Jobs may schedule responses only; a job scheduled from a response waits
  // for the next round.
  std::vector<std::vector<uint8_t>> jobs;
  jobs.swap(work_);
  for (const auto& job : jobs) {
    worker_->work(instance_->lv2_handle, &LilvPeer::Respond, this,
                  static_cast<uint32_t>(job.size()), job.data());
  }
  std::vector<std::vector<uint8_t>> answers;
  // Responses gathered while the jobs ran are delivered only after all jobs, then end_run if the
  // plug-in has one.
  answers.swap(responses_);
  for (const auto& answer : answers) {
    worker_->work_response(instance_->lv2_handle, static_cast<uint32_t>(answer.size()),
                           answer.data());
  }
  if (worker_->end_run) worker_->end_run(instance_->lv2_handle);
}

LV2_URID LilvPeer::Map(LV2_URID_Map_Handle handle, const char* uri) {
  auto& urids = static_cast<LilvPeer*>(handle)->urids_;
  const auto it = urids.find(uri);
  if (it != urids.end()) return it->second;
  // IDs follow the order of first request and start at 1, so 0 is never handed out; a repeated URI
  // returns its earlier ID.
  const LV2_URID id = static_cast<LV2_URID>(urids.size() + 1);
  urids.emplace(uri, id);
  return id;
}

LV2_Worker_Status LilvPeer::ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size,
                                         const void* data) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The bytes are copied into the queue, so it does not keep the caller's pointer.
  static_cast<LilvPeer*>(handle)->work_.emplace_back(bytes, bytes + size);
  return LV2_WORKER_SUCCESS;
}

LV2_Worker_Status LilvPeer::Respond(LV2_Worker_Respond_Handle handle, uint32_t size,
                                    const void* data) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  static_cast<LilvPeer*>(handle)->responses_.emplace_back(bytes, bytes + size);
  return LV2_WORKER_SUCCESS;
}

// An empty event sequence in, an output buffer announcing its capacity, as
// the atom extension asks before every run.
void LilvPeer::ResetAtomPorts() {
  const LV2_URID sequence = sequenceUrid_;
  const LV2_URID chunk = chunkUrid_;
  for (auto& buffer : atomIn_) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
    // A size covering only the body header means a sequence with no events.
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->atom.type = sequence;
    seq->body.unit = 0;
    seq->body.pad = 0;
  }
  for (auto& buffer : atomOut_) {
    auto* atom = reinterpret_cast<LV2_Atom*>(buffer.data());
    atom->size = static_cast<uint32_t>(kAtomCapacity - sizeof(LV2_Atom));
    atom->type = chunk;
  }
}
