#pragma once
// The editor view a VST3 host gets from createView("editor"): a thin adapter
// that opens and closes the plug-in's editor window inside the host's and
// carries the editor's own resize requests to the host's frame. The editor
// belongs to the plug-in, not to the view. A Windows editor window drives
// itself with its own timer; an editor the host must drive (the X11 window)
// is put on the host's run loop, found on the frame, for its events and its
// redraw timer: no thread of ours runs it.
//
// Threads: every method runs on the host's user-interface thread (addRef and
// release on any); the view takes no lock (the editor's window work runs on
// that same thread).
#include "framework/vst3/RefCountedObject.h"
#include "framework/vst3/Vst3PlugView.h"

class IFxVST3;
class IHostDrivenEditor;

class IFxVST3View : public vst3::IPlugView,
                    public vst3::IPlugViewContentScaleSupport,
                    public vst3::Linux::IEventHandler,
                    public vst3::Linux::ITimerHandler,
                    public vst3::RefCountedObject {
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
  // answer is kResultFalse, as it is when the window cannot be made.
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
  // The editor's size at its current scale.
  vst3::tresult TORVA_VST3_API getSize(vst3::ViewRect* size) override;
  vst3::tresult TORVA_VST3_API onSize(vst3::ViewRect* newSize) override;
  vst3::tresult TORVA_VST3_API onFocus(vst3::TBool) override { return vst3::kResultFalse; }
  // No reference is taken: hosts keep the frame alive while the view exists.
  vst3::tresult TORVA_VST3_API setFrame(vst3::IPlugFrame* frame) override;
  // The editor has a fixed size.
  vst3::tresult TORVA_VST3_API canResize() override { return vst3::kResultFalse; }
  vst3::tresult TORVA_VST3_API checkSizeConstraint(vst3::ViewRect*) override {
    return vst3::kResultFalse;
  }

  // The editor draws at `factor` (clamped to 1..3); when that changes its
  // size, an attached view asks the frame to resize it. kResultTrue when the
  // factor is usable, kResultFalse for a non-finite or non-positive one or
  // without a window editor.
  vst3::tresult TORVA_VST3_API setContentScaleFactor(ScaleFactor factor) override;

  // ---- Linux run loop callbacks (host user-interface thread, while the
  // view is registered) ----
  void TORVA_VST3_API onFDIsSet(vst3::Linux::FileDescriptor fd) override;
  void TORVA_VST3_API onTimer() override;

  // The editor changed its own size: asks the host's frame for the new one.
  // The frame's answer is not relied on; the next onSize reports the size.
  void RequestResize(int width, int height);

  const vst3::ViewRect& LastSize() const { return rect_; }
  vst3::IPlugFrame* Frame() const { return frame_; }

 protected:
  ~IFxVST3View() override;
  void DeleteSelf() override { delete this; }

 private:
  // Registers the host-driven editor's descriptor and timer; false (and
  // nothing registered) when the host refuses either.
  bool JoinRunLoop(IHostDrivenEditor* driven);
  void LeaveRunLoop();

  IFxVST3* owner_;
  vst3::IPlugFrame* frame_ = nullptr;
  vst3::Linux::IRunLoop* runLoop_ = nullptr;  // one reference while registered
  vst3::ViewRect rect_ = {};
  bool resizeRequested_ = false;
  bool open_ = false;
};
