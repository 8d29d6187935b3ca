/*
 * Adapts the plug-in's editor to a VST3 host view. Nearly every host call goes through
 * GuardVst3Call and ends in the HostEditorSession, which owns the window. attached opens the
 * session. For an editor the host must drive, it first takes the run loop from the frame, so
 * setFrame must come before it. removed closes the session and drops the run loop. Sizes travel in
 * two ways: RequestResize asks the frame, and the following onSize reports the host's answer back
 * to the owner.
 */
#include "framework/vst3/IFxVST3View.h"

#include <cstring>

#include "framework/plugbase/IEditorLink.h"
#include "framework/vst3/IFxVST3.h"
#include "framework/vst3/Vst3CallGuard.h"

using namespace vst3;

// The owner reference keeps the plug-in alive as long as the view; the destructor gives it back
// last, after leaving the resize slot.
IFxVST3View::IFxVST3View(IFxVST3* owner) : owner_(owner), session_(*owner) { owner_->addRef(); }

IFxVST3View::~IFxVST3View() {
  // A host that releases an attached view without removed(): the window and
  // the run loop's handlers must not outlive it.
  if (session_.IsOpen()) removed();
  // A released view must never stay in the owner's resize slot.
  owner_->ForgetView(this);
  owner_->release();
}

tresult IFxVST3View::queryInterface(const TUID iid, void** obj) {
  return GuardVst3Call([&]() -> tresult {
    if (!obj) return kInvalidArgument;
    if (SameUid(iid, FUnknown::iid) || SameUid(iid, IPlugView::iid)) {
      *obj = static_cast<IPlugView*>(this);
    } else if (SameUid(iid, IPlugViewContentScaleSupport::iid)) {
      *obj = static_cast<IPlugViewContentScaleSupport*>(this);
    } else if (SameUid(iid, Linux::IEventHandler::iid)) {
      *obj = static_cast<Linux::IEventHandler*>(this);
    } else if (SameUid(iid, Linux::ITimerHandler::iid)) {
      *obj = static_cast<Linux::ITimerHandler*>(this);
    } else {
      *obj = nullptr;
      return kNoInterface;
    }
    // Each interface pointer handed out carries one reference for the caller, whichever of the
    // four bases it names.
    AddReference();
    return kResultOk;
  });
}

tresult IFxVST3View::isPlatformTypeSupported(FIDString type) {
  return GuardVst3Call([&]() -> tresult {
    if (!owner_->WindowEditor() || !type) return kResultFalse;
    return std::strcmp(type, kPlatformType) == 0 ? kResultOk : kResultFalse;
  });
}

tresult IFxVST3View::attached(void* parent, FIDString type) {
  return GuardVst3Call([&]() -> tresult {
    IEditorLink* editor = owner_->WindowEditor();
    if (!editor) return kResultFalse;
    // A missing or foreign platform type opens no window, but the plug-in still learns that its
    // editor is showing.
    if (!type || std::strcmp(type, kPlatformType) != 0) {
      owner_->EditorOpened();
      return kResultOk;
    }
    // A second attached without removed closes the earlier window before opening a new one.
    if (session_.IsOpen()) removed();
    if (owner_->DrivenEditor()) {
      void* loop = nullptr;
      if (!frame_ || frame_->queryInterface(Linux::IRunLoop::iid.bytes, &loop) != kResultOk ||
          !loop) {
        return kResultFalse;
      }
      runLoop_ = static_cast<Linux::IRunLoop*>(loop);
    }
    if (!session_.Open(parent, *this)) {
      // A failed open keeps no run-loop reference, so an unattached view holds none.
      ReleaseAndClear(runLoop_);
      return kResultFalse;
    }
    return kResultOk;
  });
}

tresult IFxVST3View::removed() {
  return GuardVst3Call([&]() -> tresult {
    if (session_.IsOpen()) {
      session_.Close();
    } else if (IEditorLink* editor = owner_->WindowEditor()) {
      owner_->EditorClosed();
      editor->CloseEditorWindow();
    }
    // Runs after the session closes on every removal, so the view holds no run-loop reference once
    // detached.
    ReleaseAndClear(runLoop_);
    return kResultOk;
  });
}

tresult IFxVST3View::getSize(ViewRect* size) {
  return GuardVst3Call([&]() -> tresult {
    if (!owner_->WindowEditor()) return kResultFalse;
    if (!size) return kInvalidArgument;
    int width = 0, height = 0;
    session_.ReportSize(&width, &height);
    *size = ViewRect{0, 0, width, height};
    return kResultOk;
  });
}

tresult IFxVST3View::setContentScaleFactor(ScaleFactor factor) {
  return GuardVst3Call([&]() -> tresult {
    IEditorLink* editor = owner_->WindowEditor();
    // Written as negated comparisons so that NaN fails both tests, and an infinite factor fails
    // the upper bound.
    if (!editor || !(factor > 0.0f) || !(factor < 1e6f)) return kResultFalse;
    if (editor->SetEditorScale(double(factor))) session_.EditorSizeChanged();
    return kResultTrue;
  });
}

tresult IFxVST3View::onSize(ViewRect* newSize) {
  return GuardVst3Call([&]() -> tresult {
    if (!newSize) return kResultOk;
    rect_ = *newSize;
    const int width = newSize->right - newSize->left, height = newSize->bottom - newSize->top;
    // The flag marks the editor's own request. After RequestResize(800, 600), a host onSize of
    // 0,0,800,600 reaches EditorResized(800, 600) once and clears the flag. Later host sizes go
    // only to the session.
    if (resizeRequested_) {
      resizeRequested_ = false;
      owner_->EditorResized(width, height);
    }
    session_.HostResized(width, height);
    return kResultOk;
  });
}

tresult IFxVST3View::canResize() {
  return GuardVst3Call(
      [&]() -> tresult { return owner_->WindowEditor() ? kResultTrue : kResultFalse; });
}

tresult IFxVST3View::checkSizeConstraint(ViewRect* rect) {
  return GuardVst3Call([&]() -> tresult {
    if (!rect) return kInvalidArgument;
    // The session may change the size. Only right and bottom move: with left 10 and right 810 the
    // width is 800, and an adjusted 900 gives right 910.
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (!session_.AdjustSize(&width, &height)) return kResultFalse;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return kResultTrue;
  });
}

tresult IFxVST3View::setFrame(IPlugFrame* frame) {
  return GuardVst3Call([&]() -> tresult {
    frame_ = frame;
    if (frame_) session_.EditorSizeChanged();
    return kResultOk;
  });
}

void IFxVST3View::onFDIsSet(Linux::FileDescriptor) {
  GuardHostCall([&] { session_.OnDescriptor(); });
}

void IFxVST3View::onTimer() {
  GuardHostCall([&] { session_.OnTimer(); });
}

bool IFxVST3View::StartTimer(int periodMs) {
  // The flag records success, so StopTimer unregisters only a timer the run loop accepted. It is
  // false whenever there is no run loop.
  timerRegistered_ =
      runLoop_ && runLoop_->registerTimer(static_cast<Linux::ITimerHandler*>(this),
                                          static_cast<Linux::TimerInterval>(periodMs)) == kResultOk;
  return timerRegistered_;
}

void IFxVST3View::StopTimer() {
  if (timerRegistered_ && runLoop_) runLoop_->unregisterTimer(this);
  timerRegistered_ = false;
}

bool IFxVST3View::WatchDescriptor(int fd) {
  handlerRegistered_ = runLoop_ && runLoop_->registerEventHandler(
                                       static_cast<Linux::IEventHandler*>(this), fd) == kResultOk;
  return handlerRegistered_;
}

void IFxVST3View::UnwatchDescriptor() {
  if (handlerRegistered_ && runLoop_) runLoop_->unregisterEventHandler(this);
  handlerRegistered_ = false;
}

bool IFxVST3View::RequestResize(int width, int height) {
  // The flag is set even without a frame, so a later onSize from the host still counts as the
  // answer.
  resizeRequested_ = true;
  if (!frame_) return false;
  ViewRect r{0, 0, width, height};
  return frame_->resizeView(this, &r) == kResultOk;
}

void IFxVST3View::EditorWantsSize(int width, int height) {
  if (session_.IsOpen()) {
    session_.EditorSizeChanged();
  } else if (RequestResize(width, height)) {
    session_.HostKnowsSize(width, height);
  }
}
