/*
 * Lv2World loads only the bundle at BundlePath into a new lilv world, finds the plug-in for each
 * layout and keeps every URI node it creates until it is destroyed. Lv2Run instantiates one
 * plug-in from that world, gives each control port its TTL default in host memory, connects those
 * ports and activates the instance. Run then connects per-channel audio buffers of one block and
 * feeds the input through lilv_instance_run block by block, copying each block's output into
 * planar vectors. If instantiation failed, instance_ stays null, Ok() is false and the destructor
 * does nothing.
 */
#include "tests/lv2/Lv2Fixture.h"

#include <algorithm>

// Loading this one bundle, and not the whole LV2 path, means tests see only the built bundle and
// never an installed copy.
Lv2World::Lv2World() : world_(lilv_world_new()) {
  LilvNode* bundle = lilv_new_file_uri(world_, nullptr, BundlePath().c_str());
  lilv_world_load_bundle(world_, bundle);
  lilv_node_free(bundle);
}

Lv2World::~Lv2World() {
  for (LilvNode* n : nodes_) lilv_node_free(n);
  lilv_world_free(world_);
}

// Each call creates a new node, even for a URI asked for before; nodes_ grows for the life of the
// world, and callers pass the pointer to lilv without freeing it.
const LilvNode* Lv2World::Uri(const char* uri) {
  nodes_.push_back(lilv_new_uri(world_, uri));
  return nodes_.back();
}

// The plug-in belongs to the world; only the temporary URI node is freed here.
const LilvPlugin* Lv2World::Plugin(Lv2ChannelLayout layout) const {
  LilvNode* uri = lilv_new_uri(world_, Lv2PluginUri(kTorvaIdentity, layout).c_str());
  const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), uri);
  lilv_node_free(uri);
  return p;
}

// Returns early with instance_ null when the plug-in is missing or will not instantiate; Ok()
// reports that.
Lv2Run::Lv2Run(Lv2World& world, Lv2ChannelLayout layout, double rate)
    : channels_(ChannelCount(layout)) {
  const LilvPlugin* plugin = world.Plugin(layout);
  if (!plugin) return;
  instance_ = lilv_plugin_instantiate(plugin, rate, nullptr);
  if (!instance_) return;
  const uint32_t ports = lilv_plugin_get_num_ports(plugin);
  // Control ports follow the audio ports, so their count is all ports minus the audio ports; a
  // port with no TTL default starts at 0.
  controls_.assign(ports - static_cast<uint32_t>(AudioPortCount(layout)), 0.0f);
  for (size_t i = 0; i < controls_.size(); ++i) {
    LilvNode* def = nullptr;
    lilv_port_get_range(
        plugin,
        lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(AudioPortCount(layout) + i)),
        &def, nullptr, nullptr);
    controls_[i] = def ? lilv_node_as_float(def) : 0.0f;
    lilv_node_free(def);
  }
  // Audio buffers start empty and unconnected; Run or ConnectAudio connects them.
  inputs_.assign(static_cast<size_t>(channels_), {});
  outputs_.assign(static_cast<size_t>(channels_), {});
  // Controls are connected before activation, so the instance has memory behind every control port
  // from its first run.
  for (int i = 0; i < static_cast<int>(controls_.size()); ++i) ConnectControl(i, true);
  lilv_instance_activate(instance_);
}

Lv2Run::~Lv2Run() {
  if (!instance_) return;
  lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}

void Lv2Run::ConnectControl(int param, bool connected) {
  // Ports run inputs, then outputs, then controls, so parameter p is port 2 * channels + p: on
  // mono, parameter 4 is port 6.
  lilv_instance_connect_port(instance_, static_cast<uint32_t>(2 * channels_ + param),
                             connected ? &controls_[static_cast<size_t>(param)] : nullptr);
}

void Lv2Run::ConnectAudio(bool inputs, int channel, bool connected) {
  std::vector<float>& buffer = (inputs ? inputs_ : outputs_)[static_cast<size_t>(channel)];
  // An empty buffer grows to one frame, so a connected port never gets a null data() pointer.
  buffer.resize(std::max<size_t>(buffer.size(), 1));
  lilv_instance_connect_port(instance_, static_cast<uint32_t>((inputs ? 0 : channels_) + channel),
                             connected ? buffer.data() : nullptr);
}

std::vector<std::vector<float>> Lv2Run::Run(const std::vector<std::vector<float>>& in, int block) {
  const size_t frames = in.empty() ? 0 : in[0].size();
  std::vector<std::vector<float>> out(static_cast<size_t>(channels_),
                                      std::vector<float>(frames, 0.0f));
  for (int c = 0; c < channels_; ++c) {
    // assign can move the buffer, so each port is reconnected after its buffer is sized to the
    // block.
    inputs_[static_cast<size_t>(c)].assign(static_cast<size_t>(block), 0.0f);
    outputs_[static_cast<size_t>(c)].assign(static_cast<size_t>(block), 0.0f);
    ConnectAudio(true, c, true);
    ConnectAudio(false, c, true);
  }
  for (size_t start = 0; start < frames; start += static_cast<size_t>(block)) {
    // The last run may be shorter: 1000 frames in blocks of 512 run as 512 and then 488.
    const size_t n = std::min(frames - start, static_cast<size_t>(block));
    for (int c = 0; c < channels_; ++c) {
      // Each input vector must hold at least as many frames as in[0]; the frames are copied into
      // the connected buffer.
      std::copy_n(in[static_cast<size_t>(c)].begin() + static_cast<long>(start), n,
                  inputs_[static_cast<size_t>(c)].begin());
    }
    lilv_instance_run(instance_, static_cast<uint32_t>(n));
    for (int c = 0; c < channels_; ++c) {
      std::copy_n(outputs_[static_cast<size_t>(c)].begin(), n,
                  out[static_cast<size_t>(c)].begin() + static_cast<long>(start));
    }
  }
  return out;
}
