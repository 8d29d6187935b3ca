// Every binding's start and stop of processing in one table: each follows
// the core's one order, a call out of order gets the format's failure answer
// (where it has one) and changes nothing, and every parameter reaches
// ParamChanged before the first block.
#include <gtest/gtest.h>

#include "tests/hostentry/HostEntry.h"

namespace hostentry {
namespace {

std::vector<LifeCycle> AllLifeCycles() { return EveryBinding(&BindingRows::lifeCycles); }

enum Call { kStart, kStop };

struct Step {
  Call call;
  bool accepted;
};

struct Order {
  const char* what;
  std::vector<Step> steps;
  bool processingAfter;
  // ParamChanged per parameter afterwards.
  int changes;
};

const Order kOrders[] = {
    {"start", {{kStart, true}}, true, 1},
    {"stop before any start", {{kStop, false}}, false, 0},
    {"start twice", {{kStart, true}, {kStart, false}}, true, 1},
    {"start, stop", {{kStart, true}, {kStop, true}}, false, 1},
    {"start, stop, stop", {{kStart, true}, {kStop, true}, {kStop, false}}, false, 1},
    {"start, stop, start", {{kStart, true}, {kStop, true}, {kStart, true}}, true, 2},
};

TEST(StartUpOrder, EveryBindingFollowsTheOneOrder) {
  for (const LifeCycle& life : AllLifeCycles()) {
    for (const Order& order : kOrders) {
      SCOPED_TRACE(std::string(life.name) + ": " + order.what);
      std::unique_ptr<LifeInstance> fx = life.create();
      for (int i = 0; i < kNumParams; ++i) {
        ASSERT_EQ(fx->Changes(i), 0);
      }
      int changes = order.changes;
      for (const Step& step : order.steps) {
        bool expected = step.accepted;
        // A format whose second start begins anew accepts it, and the
        // parameters reach ParamChanged again.
        if (step.call == kStart && !expected && life.secondStart == SecondStart::Restarts) {
          expected = true;
          ++changes;
        }
        const bool accepted = step.call == kStart ? fx->Start() : fx->Stop();
        if (life.answers) {
          EXPECT_EQ(accepted, expected);
        }
      }
      EXPECT_EQ(fx->Core().IsProcessing(), order.processingAfter);
      for (int i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(fx->Changes(i), changes) << "parameter " << i;
      }
    }
  }
}

// An effect whose cached values start where no parameter default is: after
// the start every cached value is the parameter's, before any block ran.
TEST(StartUpOrder, TheEffectsCacheFollowsEveryParameterBeforeTheFirstBlock) {
  for (const LifeCycle& life : AllLifeCycles()) {
    SCOPED_TRACE(life.name);
    std::unique_ptr<LifeInstance> fx = life.create();
    for (int i = 0; i < kNumParams; ++i) {
      fx->Core().GetParam(i)->value = fx->Core().GetParam(i)->maxValue;  // a stored session
    }
    ASSERT_TRUE(fx->Start());
    for (int i = 0; i < kNumParams; ++i) {
      EXPECT_EQ(fx->Cached(i), fx->Core().GetParam(i)->maxValue) << "parameter " << i;
    }
  }
}

}  // namespace
}  // namespace hostentry
