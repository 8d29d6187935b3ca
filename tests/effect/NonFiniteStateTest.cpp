// One bad sample from upstream must cost one block, not the session: a
// channel whose filter state turned non-finite restarts from silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/effect/EffectRig.h"

namespace {

constexpr int kBlock = 512;

struct PoisonCase {
  const char* what;
  double sample;
  double bypassDuringTheBadBlock;  // 1 runs the cabinet, 0 passes through
};

// Rig `poisoned` gets the bad sample inside its left input; rig `clean` gets
// silence on the left instead, which leaves every left filter history at
// exactly 0. Both get the same right input. Once the poisoned left channel
// has been cleared, the two instances hold identical state, so every later
// block must agree bit for bit on both channels (the right channel, never
// poisoned, must not have been cleared).
TEST(NonFiniteState, APoisonedChannelRestartsFromSilenceOneBlockLater) {
  const double inf = std::numeric_limits<double>::infinity();
  const PoisonCase cases[] = {
      {"NaN, cabinet on", std::numeric_limits<double>::quiet_NaN(), 1.0},
      {"+inf, cabinet on", inf, 1.0},
      {"-inf, cabinet on", -inf, 1.0},
      {"1e300 overflows the waveshaper", 1e300, 1.0},
      {"NaN while passing through", std::numeric_limits<double>::quiet_NaN(), 0.0},
      {"+inf while passing through", inf, 0.0},
  };
  for (const PoisonCase& c : cases) {
    SCOPED_TRACE(c.what);
    EffectRig poisoned(48000.0, kBlock), clean(48000.0, kBlock);
    for (EffectRig* rig : {&poisoned, &clean}) {
      rig->effect->SetPlainValue(TORVA::kBypass, c.bypassDuringTheBadBlock);
    }
    const std::vector<double> right = Noise(kBlock, 2);
    std::vector<double> badLeft = Noise(kBlock, 1), badRight = right;
    badLeft[100] = c.sample;
    std::vector<double> silentLeft(kBlock, 0.0), cleanRight = right;
    poisoned.Run(badLeft, badRight);
    clean.Run(silentLeft, cleanRight);
    ASSERT_EQ(std::memcmp(badRight.data(), cleanRight.data(), sizeof(double) * kBlock), 0);

    for (EffectRig* rig : {&poisoned, &clean}) rig->effect->SetPlainValue(TORVA::kBypass, 1.0);
    for (int block = 0; block < 20; ++block) {
      std::vector<double> a = Noise(kBlock, 10 + block), b = Noise(kBlock, 50 + block);
      std::vector<double> c2 = a, d = b;
      poisoned.Run(a, b);
      clean.Run(c2, d);
      for (int i = 0; i < kBlock; ++i) {
        ASSERT_TRUE(std::isfinite(a[i]) && std::isfinite(b[i])) << "block " << block << " " << i;
      }
      ASSERT_EQ(std::memcmp(a.data(), c2.data(), sizeof(double) * kBlock), 0) << block;
      ASSERT_EQ(std::memcmp(b.data(), d.data(), sizeof(double) * kBlock), 0) << block;
    }
  }
}

}  // namespace
