// The gui extension's scale, as a host sets it after create: get_size then
// reports the editor's size in pixels at that scale, before any window exists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/common/clap/ClapTestHost.h"

using namespace claphost;

namespace {

struct ScaleCase {
  double scale;
  bool accepted;
  uint32_t width, height;
};

TEST(ClapGuiScale, GetSizeFollowsTheHostsScale) {
  TestHost host;
  ClapInstance fx(host);
  ASSERT_TRUE(fx.Ok());
  const clap_plugin_gui* gui = fx.Gui();
  ASSERT_NE(gui, nullptr);
  EXPECT_FALSE(gui->set_scale(fx.Plugin(), 2.0)) << "before create";
  ASSERT_TRUE(gui->create(fx.Plugin(), clap::kWindowApiThisSystem, false));
  // Scales outside 1..3 are held to that range; a scale that is not a
  // positive number is declined and changes nothing.
  const ScaleCase cases[] = {
      {2.0, true, 1404, 872},  {1.0, true, 702, 436},       {3.0, true, 2106, 1308},
      {5.0, true, 2106, 1308}, {0.5, true, 702, 436},       {std::nan(""), false, 702, 436},
      {-2.0, false, 702, 436}, {HUGE_VAL, false, 702, 436}, {2.0, true, 1404, 872},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(gui->set_scale(fx.Plugin(), c.scale), c.accepted);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(fx.Plugin(), &w, &h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
    EXPECT_TRUE(gui->set_size(fx.Plugin(), w, h)) << "the current size is the fixed size";
  }
  gui->destroy(fx.Plugin());
}

}  // namespace
