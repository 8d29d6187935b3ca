#pragma once
// The editor view a VST3 host gets from createView("editor"): forwards the
// host's attach, remove and size calls to the plug-in's editor, and carries
// the editor's own resize requests to the host's frame. An editor that the
// host must drive (the X11 window) is put on the host's run loop, found on
// the frame, for its events and its redraw timer: no thread of ours runs it.
//
// Threads: every method runs on the host's user-interface thread; the view
// takes no lock (the editor's window work runs on that same thread).
#include "framework/vst3/RefCountedObject.h"
#include "framework/vst3/Vst3PlugView.h"

class IFxVST3;
class IHostDrivenEditor;

namespace vst3 {

class IFxVST3View : public IPlugView,
                    public Linux::IEventHandler,
                    public Linux::ITimerHandler,
                    public RefCountedObject {
 public:
  // Takes one reference on the owner for the view's lifetime.
  explicit IFxVST3View(IFxVST3* owner);

  tresult TORVA_VST3_API queryInterface(const TUID iid, void** obj) override;
  uint32 TORVA_VST3_API addRef() override { return AddReference(); }
  uint32 TORVA_VST3_API release() override { return ReleaseReference(); }

  // "X11EmbedWindowID" on Linux, "HWND" on Windows, when the editor can
  // open a window.
  tresult TORVA_VST3_API isPlatformTypeSupported(FIDString type) override;
  // Opens the editor window in `parent`. A host-driven editor needs the run
  // loop of the frame set before: without one nothing is opened and the
  // answer is kResultFalse, as it is when the window cannot be made.
  tresult TORVA_VST3_API attached(void* parent, FIDString type) override;
  // Takes the editor off the run loop, then closes its window.
  tresult TORVA_VST3_API removed() override;
  tresult TORVA_VST3_API onWheel(float) override { return kResultFalse; }
  tresult TORVA_VST3_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult TORVA_VST3_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
  tresult TORVA_VST3_API getSize(ViewRect* size) override;
  tresult TORVA_VST3_API onSize(ViewRect* newSize) override;
  tresult TORVA_VST3_API onFocus(TBool) override { return kResultFalse; }
  // Kept without a reference, as hosts expect of 3.6 plug-ins.
  tresult TORVA_VST3_API setFrame(IPlugFrame* frame) override;
  tresult TORVA_VST3_API canResize() override { return kResultFalse; }
  tresult TORVA_VST3_API checkSizeConstraint(ViewRect*) override { return kResultFalse; }

  // ---- Linux run loop callbacks (host user-interface thread) ----
  void TORVA_VST3_API onFDIsSet(Linux::FileDescriptor fd) override;
  void TORVA_VST3_API onTimer() override;

  // The editor asked for a new size: the host is asked through the frame.
  void RequestResize(int width, int height);
  IPlugFrame* Frame() const { return frame_; }

 protected:
  ~IFxVST3View() override;
  void DeleteSelf() override { delete this; }

 private:
  IHostDrivenEditor* DrivenEditor() const;
  void LeaveRunLoop();

  IFxVST3* owner_;
  IPlugFrame* frame_ = nullptr;
  Linux::IRunLoop* runLoop_ = nullptr;  // one reference while registered
  ViewRect rect_{0, 0, 0, 0};
  bool resizeRequested_ = false;
  bool open_ = false;
};

}  // namespace vst3
