#include "framework/vst3/IFxVST3View.h"

#include <cstring>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/plugbase/IEditorLink.h"
#include "framework/vst3/IFxVST3.h"

using namespace vst3;

IFxVST3View::IFxVST3View(IFxVST3* owner) : owner_(owner) { owner_->addRef(); }

IFxVST3View::~IFxVST3View() {
  // Every entry, not only this view: the owner's list is a single slot for
  // resize requests, and a released view must never stay in it.
  owner_->ForgetViews();
  owner_->release();
}

tresult IFxVST3View::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (SameUid(iid, IPlugView::iid) || SameUid(iid, FUnknown::iid)) {
    addRef();
    *obj = static_cast<IPlugView*>(this);
    return kResultOk;
  }
  return kNoInterface;
}

tresult IFxVST3View::isPlatformTypeSupported(FIDString type) {
  if (!owner_->WindowEditor() || !type) return kResultFalse;
  return std::strcmp(type, kPlatformTypeHWND) == 0 ? kResultOk : kResultFalse;
}

tresult IFxVST3View::attached(void* parent, FIDString type) {
  IEditorLink* editor = owner_->WindowEditor();
  if (!editor) return kResultFalse;
  if (type && std::strcmp(type, kPlatformTypeHWND) == 0) {
    systemWindow_ = parent;
    editor->OpenEditorWindow(parent);
  }
  owner_->EditorOpened();
  return kResultOk;
}

tresult IFxVST3View::removed() {
  if (IEditorLink* editor = owner_->WindowEditor()) {
    owner_->EditorClosed();
    editor->CloseEditorWindow();
  }
  systemWindow_ = nullptr;
  return kResultOk;
}

tresult IFxVST3View::getSize(ViewRect* size) {
  IEditorLink* editor = owner_->WindowEditor();
  if (!editor) return kResultFalse;
  if (!size) return kInvalidArgument;
  *size = ViewRect{0, 0, editor->EditorWidth(), editor->EditorHeight()};
  return kResultOk;
}

tresult IFxVST3View::onSize(ViewRect* newSize) {
  if (!newSize) return kResultOk;
  rect_ = *newSize;
  if (resizeRequested_) {
    resizeRequested_ = false;
    const IRect r{newSize->left, newSize->top, newSize->right, newSize->bottom};
    owner_->EditorResized(&r);
  }
  return kResultOk;
}

tresult IFxVST3View::setFrame(IPlugFrame* frame) {
  frame_ = frame;
  return kResultOk;
}

void IFxVST3View::RequestResize(int width, int height) {
  resizeRequested_ = true;
  if (!frame_) return;
  ViewRect r{0, 0, width, height};
  frame_->resizeView(this, &r);
}
