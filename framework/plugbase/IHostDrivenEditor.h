#pragma once

// An editor window that has no thread or system timer of its own: the host's
// user-interface thread drives it through these calls (X11 hosts hand a
// plug-in their event loop instead of a shared one). The bindings find it on
// the editor next to IEditorLink; Windows editors do not offer it.
//
// Threads: every call comes from the host's user-interface thread, the one
// that opened the window, while the window is open; with no window they do
// nothing.
class IHostDrivenEditor {
 public:
  virtual ~IHostDrivenEditor() = default;

  // The descriptor that becomes readable when window events wait, or -1
  // while no window is open.
  virtual int EventDescriptor() const = 0;
  // The redraw period in milliseconds (trunc(1000 / frame rate)).
  virtual int RedrawPeriodMs() const = 0;
  // Handles every event waiting for the window, without blocking.
  virtual void DispatchPendingEvents() = 0;
  // One redraw check: paints the controls that changed since the last one.
  virtual void RedrawTick() = 0;
  // For hosts that call in at a rate of their own (VST2 effEditIdle):
  // events first, then a redraw check once a redraw period has passed since
  // the last one. Ends a stand-in driver (below) first: from then on the
  // host drives.
  virtual void Idle() = 0;

  // For VST2 hosts that may never call effEditIdle. Right after the window
  // opened: a stand-in driver waits a while for the host's first Idle and,
  // if none comes, drives the window from a thread of its own until the
  // host calls Idle, the window closes or StopStandInDriver.
  virtual void StartStandInDriver() = 0;
  // Waits for the stand-in driver to end. The caller must not hold the
  // plug-in's processing lock (the driver may be waiting for it).
  virtual void StopStandInDriver() = 0;
};
