// Where the LV2 binding is not built (Windows), it adds no rows.
#include "tests/hostentry/HostEntry.h"

namespace hostentry {

std::vector<HostEntry> Lv2Entries() { return {}; }
std::vector<LifeCycle> Lv2LifeCycles() { return {}; }

}  // namespace hostentry
