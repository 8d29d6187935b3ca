/*
 * Checks that host product names map to integer codes, and that versions convert between the
 * packed 0x00MMmmpp form, decimal and text.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/plugbase/HostIdentity.h"
#include "framework/plugbase/PackedVersion.h"

namespace {

// A known name is found inside a longer text. Empty, null and unknown names give 0.
TEST(HostIdentity, ProductNamesMapToCodes) {
  struct Case {
    const char* name;
    int32_t code;
  };
  const Case cases[] = {
      {"REAPER", 1},
      {"Cubase Pro 10", 3},
      {"Steinberg Nuendo", 4},
      {"Ableton Live 10", 9},
      {"PreSonus Studio One", 26},
      {"", 0},
      {"My Host", 0},
      {"Nuendo and Cubase", 3},
      {"Deliverance", 9},
      {"VST3PluginTestHost", 27},
      {"Renoise", 29},
      {"Standalone", 24},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdentifyHost(c.name), c.code) << (c.name ? c.name : "(null)");
  }
}

// A 255-character name still matches, and the match ignores case, while 261 characters lose the
// tail before the lookup.
TEST(HostIdentity, OverlongNamesAreCutBeforeTheLookup) {
  std::string name(255, 'x');
  EXPECT_EQ(IdentifyHost((name + "reaper").c_str()), 0);
  EXPECT_EQ(IdentifyHost((std::string(249, 'x') + "reaper").c_str()), 1);
}

TEST(PackedVersion, Conversions) {
  EXPECT_EQ(DecimalFromPackedVersion(0x00010000), 10000);
  EXPECT_EQ(DecimalFromPackedVersion(0x00010203), 10203);
  EXPECT_EQ(FormatVersionText(0x00010203), "v1.2.3");
  EXPECT_EQ(PackVersion(1, 2, 3), 0x00010203u);
  struct Case {
    int32_t decimal;
    uint32_t packed;
  };
  // Decimal is major × 10000 + minor × 100 + patch, so 5010 is minor 50 (0x32) and patch 10
  // (0x0A).
  for (const Case& c :
       {Case{10000, 0x00010000}, Case{0, 0}, Case{5010, 0x0000320A}, Case{20304, 0x00020304}}) {
    EXPECT_EQ(PackedVersionFromDecimal(c.decimal), c.packed) << c.decimal;
  }
}

}  // namespace
