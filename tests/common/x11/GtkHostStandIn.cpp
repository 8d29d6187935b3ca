#include "tests/common/x11/GtkHostStandIn.h"

namespace {
// One GdkDisplay and one GdkWindow, as opaque handles.
char gDisplay;
char gWindow;
XWindow gClaimed = 0;
int gScale = 1;
}  // namespace

GtkHostStandIn::GtkHostStandIn(XWindow window, int scale) {
  gClaimed = window;
  gScale = scale;
}

GtkHostStandIn::~GtkHostStandIn() { gClaimed = 0; }

// GDK's own names and signatures; the handles are opaque to the caller.
extern "C" {
__attribute__((visibility("default"))) void* gdk_display_get_default() { return &gDisplay; }

__attribute__((visibility("default"))) void* gdk_x11_window_lookup_for_display(
    void* display, unsigned long window) {
  return display == &gDisplay && gClaimed != 0 && window == gClaimed ? &gWindow : nullptr;
}

__attribute__((visibility("default"))) int gdk_window_get_scale_factor(void* window) {
  return window == &gWindow ? gScale : 1;
}
}
