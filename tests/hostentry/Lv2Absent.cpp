// Where the LV2 binding is not built (Windows), it adds no rows.
#include "tests/hostentry/HostEntry.h"

namespace hostentry {

BindingRows Lv2Rows() { return {}; }

}  // namespace hostentry
