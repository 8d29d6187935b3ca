#pragma once

// The editor as the plug-in core and the bindings see it. The editor framework
// (framework/graphics) derives its IGraphics from this, so the core never
// includes the editor's headers and the editor may include the core's.

#include "framework/plugbase/ParamValueForm.h"

class IEditorLink {
 public:
  virtual ~IEditorLink() = default;

  // Host thread with the plug-in's processing lock held (parameter calls,
  // state loads), or the constructor thread from AttachEditor. Stores the
  // value in every control bound to the parameter and marks them for redraw;
  // the editor's thread picks that up by its next timer tick.
  virtual void SetControlFromPlugin(int paramIndex, double value, ParamValueForm form) = 0;

  // Constructor thread, from AttachEditor, with the processing lock held.
  virtual void PrepareDrawSurface() = 0;

  // Any thread: the editor's size in pixels, fixed unless the editor resizes
  // itself on its own thread.
  virtual int EditorWidth() const = 0;
  virtual int EditorHeight() const = 0;

  // Host user-interface thread: the screen's pixels per editor pixel, 1 to 3
  // (values outside are clamped, a non-finite one is ignored). True when the
  // scale changed: the window's size in pixels, EditorWindowWidth x
  // EditorWindowHeight, changed with it; the editor's own coordinates, its
  // size and the mouse's gearing, do not.
  virtual bool SetEditorScale(double) { return false; }
  // Any thread.
  virtual double EditorScale() const { return 1.0; }
  // The window size the editor asks its host for: its own size times the
  // scale and the user's zoom.
  virtual int EditorWindowWidth() const { return EditorWidth(); }
  virtual int EditorWindowHeight() const { return EditorHeight(); }

  // Host user-interface thread. The size the host gave (or is giving) the
  // editor's window, in pixels: whatever it is, the editor is drawn at the
  // largest scale that fits, centred, the panel's colour around it, and a
  // window backend resizes its window to it. False (nothing changed) for a
  // size that is not positive or is the current one.
  virtual bool SetWindowSize(int, int) { return false; }
  // As SetWindowSize, for a size the user chose through the host's own
  // resizing (CLAP set_size, VST3 onSize): the zoom follows it, so the next
  // editor opens at that size.
  virtual bool ResizeFromHost(int width, int height) { return SetWindowSize(width, height); }
  // The nearest size the editor can take (its aspect ratio, its zoom range)
  // to width x height, written back. False when it cannot be resized.
  virtual bool AdjustWindowSize(int*, int*) const { return false; }
  // Any thread: the window's size now.
  virtual int WindowWidth() const { return EditorWindowWidth(); }
  virtual int WindowHeight() const { return EditorWindowHeight(); }
  // Host user-interface thread: window pixels per unit of the sizes the
  // host's toolkit counts in, for a window embedded in it; a whole number,
  // 1 unless the toolkit scales its widgets (GTK 3 at a window scale of 2
  // counts in units of two pixels, and takes a size it is told as that many
  // of its units). Known once the window is opened into its parent.
  virtual int HostUnitPixels() const { return 1; }

  // Any thread. True only when this editor can open a window inside a host
  // window; the bindings announce an editor to the host only then, so that a
  // host is never offered an editor it cannot open.
  virtual bool HasWindowBackend() const = 0;

  // Host user-interface thread. Opens the editor as a child of the host's
  // window (an HWND on Windows, an X11 window id elsewhere) and returns the
  // editor's window, or null when it cannot be opened.
  virtual void* OpenEditorWindow(void* parentWindow) = 0;
  // Host user-interface thread; nothing happens when no window is open.
  virtual void CloseEditorWindow() = 0;
};
