#pragma once
// What an editor may ask a GTK 3 host process about its windows, stood in
// for by the test program: while a stand-in lives, the window it names is
// one of the toolkit's, at the window scale it names (GDK_SCALE=2 makes it
// 2), and the toolkit counts sizes in units of that many pixels. Only one at
// a time; the test program must export its symbols (ENABLE_EXPORTS) so that
// a module finds them in the process as it would find GTK's.
using XWindow = unsigned long;

class GtkHostStandIn {
 public:
  GtkHostStandIn(XWindow window, int scale);
  ~GtkHostStandIn();
  GtkHostStandIn(const GtkHostStandIn&) = delete;
  GtkHostStandIn& operator=(const GtkHostStandIn&) = delete;
};
