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
  // the last one.
  virtual void Idle() = 0;
};
