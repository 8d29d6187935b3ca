#pragma once
// The editor view a VST3 host gets from createView("editor"): a thin adapter
// over the host-driven editor session, which opens and closes the plug-in's
// editor window inside the host's, and carries the editor's size both ways
// (the host's onSize in, resizeView requests out). The editor belongs to the
// plug-in, not to the view. A Windows editor window drives itself with its
// own timer; an editor the host must drive (the X11 window) is put on the
// host's run loop, found on the frame, for its events and its redraw timer:
// no thread of ours runs it.
//
// Threads: every method runs on the host's user-interface thread (addRef and
// release on any); the view takes no lock (the editor's window work runs on
// that same thread).
#include "framework/plugbase/HostEditorSession.h"
#include "framework/vst3/RefCountedObject.h"
#include "framework/vst3/Vst3PlugView.h"

class IFxVST3;

class IFxVST3View : public vst3::IPlugView,
                    public vst3::IPlugViewContentScaleSupport,
                    public vst3::Linux::IEventHandler,
                    public vst3::Linux::ITimerHandler,
                    public vst3::RefCountedObject,
                    private EditorHostServices {
 public:
  // The one platform type the view opens a window for.
#if defined(_WIN32)
  static constexpr const char* kPlatformType = vst3::kPlatformTypeHWND;
#else
  static constexpr const char* kPlatformType = vst3::kPlatformTypeX11EmbedWindowID;
#endif

  // Takes one reference on the owner, released with the view.
  explicit IFxVST3View(IFxVST3* owner);

  vst3::tresult TORVA_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 TORVA_VST3_API addRef() override { return AddReference(); }
  vst3::uint32 TORVA_VST3_API release() override { return ReleaseReference(); }

  // kResultOk for exactly kPlatformType when the owner has a window editor.
  vst3::tresult TORVA_VST3_API isPlatformTypeSupported(vst3::FIDString type) override;
  // Opens the editor window in `parent` for kPlatformType; another type opens
  // nothing but still tells the plug-in. A host-driven editor needs the run
  // loop of the frame set before: without one nothing is opened and the
  // answer is kResultFalse, as it is when the window cannot be made. A host
  // that learnt of a new scale after sizing its window is asked to resize
  // it now.
  vst3::tresult TORVA_VST3_API attached(void* parent, vst3::FIDString type) override;
  // Takes the editor off the run loop, then closes its window.
  vst3::tresult TORVA_VST3_API removed() override;
  // The editor window takes its own input.
  vst3::tresult TORVA_VST3_API onWheel(float) override { return vst3::kResultFalse; }
  vst3::tresult TORVA_VST3_API onKeyDown(vst3::char16, vst3::int16, vst3::int16) override {
    return vst3::kResultFalse;
  }
  vst3::tresult TORVA_VST3_API onKeyUp(vst3::char16, vst3::int16, vst3::int16) override {
    return vst3::kResultFalse;
  }
  // The size the editor asks for: its size at its scale and the user's zoom.
  vst3::tresult TORVA_VST3_API getSize(vst3::ViewRect* size) override;
  // The host's size for the window: the editor fits itself in, and a size
  // of the user's choosing becomes the zoom.
  vst3::tresult TORVA_VST3_API onSize(vst3::ViewRect* newSize) override;
  vst3::tresult TORVA_VST3_API onFocus(vst3::TBool) override { return vst3::kResultFalse; }
  // No reference is taken: hosts keep the frame alive while the view exists.
  // An attached view asks a newly set frame for the size it wants.
  vst3::tresult TORVA_VST3_API setFrame(vst3::IPlugFrame* frame) override;
  // Resizable at the editor's aspect ratio, 0.75 to 3 times its size at the
  // host's scale.
  vst3::tresult TORVA_VST3_API canResize() override;
  vst3::tresult TORVA_VST3_API checkSizeConstraint(vst3::ViewRect* rect) override;

  // The editor draws at `factor` (clamped to 1..3); when that changes its
  // size, an attached view asks the frame to resize it (one attached later
  // does so once attached). kResultTrue when the
  // factor is usable, kResultFalse for a non-finite or non-positive one or
  // without a window editor.
  vst3::tresult TORVA_VST3_API setContentScaleFactor(ScaleFactor factor) override;

  // ---- Linux run loop callbacks (host user-interface thread, while the
  // view is registered) ----
  void TORVA_VST3_API onFDIsSet(vst3::Linux::FileDescriptor fd) override;
  void TORVA_VST3_API onTimer() override;

  // The editor wants another size (a scale, the user's grip): an attached
  // view goes through the session, which fits the window once the host
  // agrees; otherwise the frame is asked for width x height directly.
  void EditorWantsSize(int width, int height);

  const vst3::ViewRect& LastSize() const { return rect_; }
  vst3::IPlugFrame* Frame() const { return frame_; }

 protected:
  ~IFxVST3View() override;
  void DeleteSelf() override { delete this; }

 private:
  // ---- EditorHostServices: the frame's run loop and resizeView ----
  bool StartTimer(int periodMs) override;
  void StopTimer() override;
  bool WatchDescriptor(int fd) override;
  void UnwatchDescriptor() override;
  // Asks the frame; true when it answered kResultOk.
  bool RequestResize(int width, int height) override;

  IFxVST3* owner_;
  vst3::IPlugFrame* frame_ = nullptr;
  vst3::Linux::IRunLoop* runLoop_ = nullptr;  // one reference while attached
  vst3::ViewRect rect_ = {};
  bool resizeRequested_ = false;
  bool timerRegistered_ = false;
  bool handlerRegistered_ = false;
  HostEditorSession session_;
};
