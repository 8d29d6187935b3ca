#include "framework/vst3/IFxVST3View.h"

#include <cstring>

#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/IHostDrivenEditor.h"
#include "framework/vst3/IFxVST3.h"
#include "framework/vst3/Vst3CallGuard.h"

using namespace vst3;

IFxVST3View::IFxVST3View(IFxVST3* owner) : owner_(owner) { owner_->addRef(); }

IFxVST3View::~IFxVST3View() {
  // A host that releases an attached view without removed(): the window and
  // the run loop's handlers must not outlive it.
  if (open_) removed();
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
    if (!type || std::strcmp(type, kPlatformType) != 0) {
      owner_->EditorOpened();
      return kResultOk;
    }
    if (open_) removed();
    IHostDrivenEditor* driven = owner_->DrivenEditor();
    if (driven) {
      void* loop = nullptr;
      if (!frame_ || frame_->queryInterface(Linux::IRunLoop::iid.bytes, &loop) != kResultOk ||
          !loop) {
        return kResultFalse;
      }
      runLoop_ = static_cast<Linux::IRunLoop*>(loop);
    }
    if (!editor->OpenEditorWindow(parent)) {
      ReleaseAndClear(runLoop_);
      return kResultFalse;
    }
    if (driven && !JoinRunLoop(driven)) {
      // A window nobody would drive is worse than none.
      editor->CloseEditorWindow();
      return kResultFalse;
    }
    open_ = true;
    owner_->EditorOpened();
    return kResultOk;
  });
}

bool IFxVST3View::JoinRunLoop(IHostDrivenEditor* driven) {
  const tresult events = runLoop_->registerEventHandler(static_cast<Linux::IEventHandler*>(this),
                                                        driven->EventDescriptor());
  const tresult timer =
      runLoop_->registerTimer(static_cast<Linux::ITimerHandler*>(this),
                              static_cast<Linux::TimerInterval>(driven->RedrawPeriodMs()));
  if (events == kResultOk && timer == kResultOk) return true;
  if (events == kResultOk) runLoop_->unregisterEventHandler(this);
  if (timer == kResultOk) runLoop_->unregisterTimer(this);
  ReleaseAndClear(runLoop_);
  return false;
}

void IFxVST3View::LeaveRunLoop() {
  if (!runLoop_) return;
  runLoop_->unregisterTimer(this);
  runLoop_->unregisterEventHandler(this);
  ReleaseAndClear(runLoop_);
}

tresult IFxVST3View::removed() {
  return GuardVst3Call([&]() -> tresult {
    if (IEditorLink* editor = owner_->WindowEditor()) {
      owner_->EditorClosed();
      LeaveRunLoop();
      editor->CloseEditorWindow();
    }
    open_ = false;
    return kResultOk;
  });
}

tresult IFxVST3View::getSize(ViewRect* size) {
  return GuardVst3Call([&]() -> tresult {
    IEditorLink* editor = owner_->WindowEditor();
    if (!editor) return kResultFalse;
    if (!size) return kInvalidArgument;
    *size = ViewRect{0, 0, editor->EditorWindowWidth(), editor->EditorWindowHeight()};
    return kResultOk;
  });
}

tresult IFxVST3View::setContentScaleFactor(ScaleFactor factor) {
  return GuardVst3Call([&]() -> tresult {
    IEditorLink* editor = owner_->WindowEditor();
    if (!editor || !(factor > 0.0f) || !(factor < 1e6f)) return kResultFalse;
    if (editor->SetEditorScale(double(factor)) && open_) {
      RequestResize(editor->EditorWindowWidth(), editor->EditorWindowHeight());
    }
    return kResultTrue;
  });
}

tresult IFxVST3View::onSize(ViewRect* newSize) {
  return GuardVst3Call([&]() -> tresult {
    if (!newSize) return kResultOk;
    rect_ = *newSize;
    if (resizeRequested_) {
      resizeRequested_ = false;
      owner_->EditorResized(newSize->right - newSize->left, newSize->bottom - newSize->top);
    }
    return kResultOk;
  });
}

tresult IFxVST3View::setFrame(IPlugFrame* frame) {
  return GuardVst3Call([&]() -> tresult {
    frame_ = frame;
    return kResultOk;
  });
}

void IFxVST3View::onFDIsSet(Linux::FileDescriptor) {
  GuardHostCall([&] {
    if (IHostDrivenEditor* driven = owner_->DrivenEditor()) driven->DispatchPendingEvents();
  });
}

void IFxVST3View::onTimer() {
  GuardHostCall([&] {
    if (IHostDrivenEditor* driven = owner_->DrivenEditor()) {
      // Xlib may have queued events while talking to the server on an earlier
      // call, and those never make the descriptor readable again.
      driven->DispatchPendingEvents();
      driven->RedrawTick();
    }
  });
}

void IFxVST3View::RequestResize(int width, int height) {
  resizeRequested_ = true;
  if (!frame_) return;
  ViewRect r{0, 0, width, height};
  frame_->resizeView(this, &r);
}
