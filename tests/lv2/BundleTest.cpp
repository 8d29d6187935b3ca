// The bundle's description as a host reads it: both plug-ins with the
// effect's parameters as control ports, the designations and properties
// hosts rely on, and the X11 UI.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <filesystem>
#include <memory>
#include <string>

#include "effect/TORVA.h"
#include "tests/lv2/Lv2Fixture.h"

namespace {

// One plug-in of the bundle: its channel layout, the name a host must read, and its audio port
// symbols in port order; the mono entry pads its unused slots with null.
struct LayoutCase {
  Lv2ChannelLayout layout;
  const char* name;
  const char* audioSymbols[4];
};

// ValuesIn below makes one instance of each Lv2Bundle test per entry, so every check runs for both
// plug-ins.
const LayoutCase kLayouts[] = {
    {Lv2ChannelLayout::Stereo, "TORVA", {"in_l", "in_r", "out_l", "out_r"}},
    {Lv2ChannelLayout::Mono, "TORVA Mono", {"in", "out", nullptr, nullptr}},
};

// Takes over a node that a lilv getter returned, copies its string and frees it; a null node gives
// an empty string, so a missing name fails the comparison with a message.
std::string Text(LilvNode* node) {
  std::string s = node ? lilv_node_as_string(node) : "";
  lilv_node_free(node);
  return s;
}

// Each test gets a fresh lilv world with the bundle loaded, plus an effect instance whose
// parameter records are the reference for port names and ranges.
class Lv2Bundle : public ::testing::TestWithParam<LayoutCase> {
 protected:
  Lv2World world;
  std::unique_ptr<IFxOffline> effect{CreatePluginInstance(nullptr)};
};

TEST_P(Lv2Bundle, PortsAreTheEffectsParametersAfterTheAudio) {
  const LayoutCase& c = GetParam();
  // Plugin returns null when the bundle lacks this URI; the assertion ends the test there, so no
  // later lilv call gets a null plugin.
  const LilvPlugin* plugin = world.Plugin(c.layout);
  ASSERT_NE(plugin, nullptr) << "the bundle lists " << Lv2PluginUri(kTorvaIdentity, c.layout);
  EXPECT_EQ(Text(lilv_plugin_get_name(plugin)), c.name);
  EXPECT_EQ(Text(lilv_plugin_get_author_name(plugin)), kTorvaIdentity.makerName);
  const int audio = AudioPortCount(c.layout);
  // The port count must be exactly the audio ports plus one control port per parameter, so control
  // port p can only sit at index audio + p.
  ASSERT_EQ(lilv_plugin_get_num_ports(plugin), static_cast<uint32_t>(audio + TORVA::kNumParams));
  for (int i = 0; i < audio; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(i));
    EXPECT_TRUE(lilv_port_is_a(plugin, port, world.Uri(LV2_CORE__AudioPort)));
    // The first half of the audio ports are inputs and the rest outputs: with four audio ports, 0
    // and 1 are inputs and 2 and 3 outputs.
    EXPECT_TRUE(lilv_port_is_a(
        plugin, port, world.Uri(i < audio / 2 ? LV2_CORE__InputPort : LV2_CORE__OutputPort)));
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), c.audioSymbols[i]);
  }
  const Lv2EffectInfo& info = ModuleLv2Info();
  const char* const kSymbols[] = {"mic", "size", "character", "output", "bypass"};
  for (int p = 0; p < TORVA::kNumParams; ++p) {
    SCOPED_TRACE(kSymbols[p]);
    const IParamRecord* param = effect->GetParam(p);
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(audio + p));
    EXPECT_TRUE(lilv_port_is_a(plugin, port, world.Uri(LV2_CORE__ControlPort)));
    EXPECT_TRUE(lilv_port_is_a(plugin, port, world.Uri(LV2_CORE__InputPort)));
    EXPECT_STREQ(lilv_node_as_string(lilv_port_get_symbol(plugin, port)), kSymbols[p]);
    // The module's own symbol table must agree with the symbols the TTL gives the ports.
    EXPECT_STREQ(info.paramSymbols[p], kSymbols[p]);
    EXPECT_EQ(Text(lilv_port_get_name(plugin, port)), param->name);
    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    // lilv hands back new nodes, or null where the TTL gives no value; all three must exist, and
    // each is freed after the comparisons.
    lilv_port_get_range(plugin, port, &def, &min, &max);
    ASSERT_TRUE(def && min && max);
    // Ports carry floats, so the parameter's double values are cast to float first and the
    // comparison is exact.
    EXPECT_EQ(lilv_node_as_float(def), static_cast<float>(param->defaultValue));
    EXPECT_EQ(lilv_node_as_float(min), static_cast<float>(param->minValue));
    EXPECT_EQ(lilv_node_as_float(max), static_cast<float>(param->maxValue));
    lilv_node_free(def);
    lilv_node_free(min);
    lilv_node_free(max);
    // Only the bypass port may be toggled and integer; every other control port must carry neither
    // property.
    const bool isBypass = p == TORVA::kBypass;
    EXPECT_EQ(lilv_port_has_property(plugin, port, world.Uri(LV2_CORE__toggled)), isBypass);
    EXPECT_EQ(lilv_port_has_property(plugin, port, world.Uri(LV2_CORE__integer)), isBypass);
  }
  // "Bypass" at 1 runs the cabinet: the enabled designation's meaning.
  const LilvPort* enabled = lilv_plugin_get_port_by_designation(
      plugin, world.Uri(LV2_CORE__InputPort), world.Uri(LV2_CORE__enabled));
  ASSERT_NE(enabled, nullptr);
  // The enabled designation must land on the bypass port, and its default must be 1, so a host
  // that drives lv2:enabled starts with the effect running.
  EXPECT_EQ(lilv_port_get_index(plugin, enabled), static_cast<uint32_t>(audio + TORVA::kBypass));
  EXPECT_EQ(effect->GetParam(TORVA::kBypass)->defaultValue, 1.0);

  EXPECT_FALSE(lilv_plugin_has_latency(plugin));
  LilvNodes* optional = lilv_plugin_get_optional_features(plugin);
  EXPECT_TRUE(lilv_nodes_contains(optional, world.Uri(LV2_CORE__hardRTCapable)));
  lilv_nodes_free(optional);
  LilvNodes* required = lilv_plugin_get_required_features(plugin);
  EXPECT_EQ(lilv_nodes_size(required), 0u) << "a host needs nothing to run it";
  lilv_nodes_free(required);
}

TEST_P(Lv2Bundle, TheUiIsAnX11UiInItsOwnBinaryDrivenByIdleCalls) {
  const LilvPlugin* plugin = world.Plugin(GetParam().layout);
  ASSERT_NE(plugin, nullptr);
  LilvUIs* uis = lilv_plugin_get_uis(plugin);
  // Exactly one UI per plug-in, so the iterator from lilv_uis_begin points at it.
  ASSERT_EQ(lilv_uis_size(uis), 1u);
  const LilvUI* ui = lilv_uis_get(uis, lilv_uis_begin(uis));
  EXPECT_EQ(std::string(lilv_node_as_uri(lilv_ui_get_uri(ui))), Lv2UiUri(kTorvaIdentity));
  EXPECT_TRUE(lilv_ui_is_a(ui, world.Uri(LV2_UI__X11UI)));
  // lilv_file_uri_parse returns newly allocated paths, freed with lilv_free below; both binaries
  // must exist on disk and be different files.
  char* uiPath = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
  char* pluginPath =
      lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(plugin)), nullptr);
  EXPECT_TRUE(std::filesystem::exists(uiPath)) << uiPath;
  EXPECT_TRUE(std::filesystem::exists(pluginPath)) << pluginPath;
  EXPECT_NE(std::string(uiPath), pluginPath) << "the UI is a binary of its own";
  lilv_free(uiPath);
  lilv_free(pluginPath);
  // The host must offer the idle interface and a parent window; the UI
  // answers for the idle interface.
  LilvNode* uiNode = lilv_node_duplicate(lilv_ui_get_uri(ui));
  LilvNodes* required =
      lilv_world_find_nodes(world.world(), uiNode, world.Uri(LV2_CORE__requiredFeature), nullptr);
  EXPECT_TRUE(lilv_nodes_contains(required, world.Uri(LV2_UI__idleInterface)));
  EXPECT_TRUE(lilv_nodes_contains(required, world.Uri(LV2_UI__parent)));
  EXPECT_FALSE(lilv_nodes_contains(required, world.Uri(LV2_INSTANCE_ACCESS_URI)));
  // With the two checks above, a count of two means idle interface and parent are the whole set of
  // required features.
  EXPECT_EQ(lilv_nodes_size(required), 2u);
  LilvNodes* extensions =
      lilv_world_find_nodes(world.world(), uiNode, world.Uri(LV2_CORE__extensionData), nullptr);
  // The UI must declare the idle interface as extension data, because it provides that interface
  // to the host.
  EXPECT_TRUE(lilv_nodes_contains(extensions, world.Uri(LV2_UI__idleInterface)));
  lilv_nodes_free(required);
  lilv_nodes_free(extensions);
  lilv_node_free(uiNode);
  lilv_uis_free(uis);
}

// Names the instances Stereo and Mono from their layout instead of the default index suffix.
INSTANTIATE_TEST_SUITE_P(Layouts, Lv2Bundle, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(
                               info.param.layout == Lv2ChannelLayout::Stereo ? "Stereo" : "Mono");
                         });

}  // namespace
