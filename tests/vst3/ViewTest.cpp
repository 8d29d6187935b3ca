// The editor view in-process, with an editor that records what the view asks
// of it: platform types, attach and remove, sizes, and the resize protocol.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/IGraphicsTypes.h"
#include "framework/vst3/IFxVST3.h"
#include "framework/vst3/IFxVST3View.h"
#include "framework/vst3/Vst3PlugView.h"
#include "tests/common/LoggingWindowEditor.h"
#include "tests/common/ProbeIdentity.h"
#include "tests/common/vst3/HostObjects.h"

using namespace vst3;

namespace {

// The view opens windows of this platform's type only; the other platform's
// type and a differently cased name are refused.
constexpr const char* kOwnType = IFxVST3View::kPlatformType;
#if defined(_WIN32)
constexpr const char* kOtherType = "X11EmbedWindowID";
constexpr const char* kOwnTypeOtherCase = "hwnd";
#else
constexpr const char* kOtherType = "HWND";
constexpr const char* kOwnTypeOtherCase = "x11embedwindowid";
#endif

class ViewProbe : public IFxVST3 {
 public:
  ViewProbe() : IFxVST3(nullptr, kProbeIdentity, ProbeShape("2-2", 1, 1)) {
    GetParam(0)->SetUpNumeric("Gain", 0.0, 0.0, 10.0, 0.1, "", "", 1.0);
    FillDefaultPresets("-", 1);
  }
  void EditorOpened() override { log += "opened"; }
  void EditorClosed() override { log += "closed"; }
  void EditorResized(int width, int height) override {
    log += "resized(" + std::to_string(width) + "x" + std::to_string(height) + ")";
  }
  std::string log;
};

struct Released {
  void operator()(FUnknown* p) const {
    if (p) p->release();
  }
};

class RecordingFrame : public host::StackObject<IPlugFrame> {
 public:
  explicit RecordingFrame(IPlugView** answerWith = nullptr) : answerWith_(answerWith) {}
  tresult TORVA_VST3_API resizeView(IPlugView* view, ViewRect* r) override {
    log += "resizeView(" + std::to_string(r->right) + "x" + std::to_string(r->bottom) + ")";
    // A host answers with onSize inside the call when the size changes.
    if (answerWith_ && *answerWith_ == view) view->onSize(r);
    return kResultOk;
  }
  std::string log;

 private:
  IPlugView** answerWith_;
};

struct ViewFixture : ::testing::Test {
  void Make(bool windowed) {
    fx = new ViewProbe;
    fx->AttachEditor(new LoggingWindowEditor(&fx->log, windowed));
    fx->log.clear();
  }
  void TearDown() override {
    if (fx) fx->release();
  }
  ViewProbe* fx = nullptr;
};

TEST_F(ViewFixture, OnlyAWindowEditorIsOfferedAsAView) {
  Make(false);
  EXPECT_EQ(fx->createView("editor"), nullptr);
  fx->release();
  Make(true);
  EXPECT_EQ(fx->createView("Editor"), nullptr);
  EXPECT_EQ(fx->createView(nullptr), nullptr);
  std::unique_ptr<IPlugView, Released> view(fx->createView("editor"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(fx->ResizingView(), static_cast<void*>(view.get()));
  void* obj = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugView::iid.bytes, &obj), kResultOk);
  EXPECT_EQ(obj, view.get());
  view->release();
  EXPECT_NE(view->queryInterface(IPlugFrame::iid.bytes, &obj), kResultOk);
}

TEST_F(ViewFixture, PlatformTypesSizesAndAttachment) {
  Make(true);
  std::unique_ptr<IPlugView, Released> view(fx->createView("editor"));
  ASSERT_NE(view, nullptr);
  struct {
    const char* type;
    tresult expected;
  } types[] = {{kOwnType, kResultOk},      {kOwnTypeOtherCase, kResultFalse},
               {kOtherType, kResultFalse}, {"NSView", kResultFalse},
               {"", kResultFalse},         {nullptr, kResultFalse}};
  for (const auto& t : types) {
    EXPECT_EQ(view->isPlatformTypeSupported(t.type), t.expected) << (t.type ? t.type : "null");
  }
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);  // before attached already
  EXPECT_EQ(size.left, 0);
  EXPECT_EQ(size.top, 0);
  EXPECT_EQ(size.right, 702);
  EXPECT_EQ(size.bottom, 436);
  EXPECT_NE(view->getSize(nullptr), kResultOk);

  void* parent = reinterpret_cast<void*>(uintptr_t{0x1234});
  EXPECT_EQ(view->attached(parent, kOwnType), kResultOk);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(view->attached(parent, kOwnType), kResultOk);  // reopens
  EXPECT_EQ(view->removed(), kResultOk);
  // Another type opens no window but still tells the plug-in.
  EXPECT_EQ(view->attached(parent, "NSView"), kResultOk);
  EXPECT_EQ(fx->log, "open(4660)openedclosedcloseopen(4660)openedclosedcloseopened");

  EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
  EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onFocus(1), kResultFalse);
  // Resizable; an editor that cannot adjust a size (this stand-in) refuses
  // the constraint check, which leaves the size alone.
  EXPECT_EQ(view->canResize(), kResultTrue);
  EXPECT_EQ(view->checkSizeConstraint(&size), kResultFalse);
  EXPECT_EQ(size.right, 702);
  EXPECT_NE(view->checkSizeConstraint(nullptr), kResultTrue);
}

TEST_F(ViewFixture, ViewsWithoutAWindowEditorRefuseEverything) {
  Make(true);
  std::unique_ptr<IPlugView, Released> view(fx->createView("editor"));
  ASSERT_NE(view, nullptr);
  // The same view once the plug-in's editor is gone from under it.
  fx->AttachEditor(new LoggingWindowEditor(&fx->log, false));
  fx->log.clear();
  ViewRect size{};
  EXPECT_EQ(view->isPlatformTypeSupported(kOwnType), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, kOwnType), kResultFalse);
  EXPECT_EQ(view->getSize(&size), kResultFalse);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(fx->log, "");
}

TEST_F(ViewFixture, EditorResizeGoesThroughTheFrameAndTheNextOnSize) {
  Make(true);
  IPlugView* raw = nullptr;
  RecordingFrame frame;
  std::unique_ptr<IPlugView, Released> view(fx->createView("editor"));
  raw = view.get();
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  EXPECT_EQ(frame.Held(), 0) << "the frame is kept without a reference";

  EXPECT_EQ(view->onSize(nullptr), kResultOk);
  ViewRect hostSize{0, 0, 800, 500};
  EXPECT_EQ(view->onSize(&hostSize), kResultOk);
  EXPECT_EQ(fx->log, "") << "a host's own resize is not the editor's";

  fx->UpdateEditorSize(640, 400);
  EXPECT_EQ(frame.log, "resizeView(640x400)");
  ViewRect answer{0, 0, 640, 400};
  EXPECT_EQ(view->onSize(&answer), kResultOk);
  EXPECT_EQ(view->onSize(&answer), kResultOk);
  EXPECT_EQ(fx->log, "resized(640x400)") << "once, for the next onSize only";
  (void)raw;
}

// The first view carries the resizes until it goes; a second view's release
// leaves it in place, and after the first goes resizes reach nobody until a
// new view takes the slot.
TEST_F(ViewFixture, ResizesGoToTheSlottedViewUntilItIsReleased) {
  Make(true);
  RecordingFrame frame;
  RecordingFrame otherFrame;
  IPlugView* first = fx->createView("editor");
  IPlugView* second = fx->createView("editor");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->setFrame(&frame);
  second->setFrame(&otherFrame);
  second->release();
  fx->UpdateEditorSize(300, 200);
  EXPECT_EQ(frame.log, "resizeView(300x200)");
  first->release();
  EXPECT_EQ(fx->ResizingView(), nullptr);
  fx->UpdateEditorSize(310, 210);
  EXPECT_EQ(frame.log, "resizeView(300x200)");
  EXPECT_EQ(otherFrame.log, "");
  IPlugView* third = fx->createView("editor");
  third->setFrame(&otherFrame);
  fx->UpdateEditorSize(320, 220);
  EXPECT_EQ(otherFrame.log, "resizeView(320x220)");
  third->release();
}

TEST_F(ViewFixture, AViewKeepsItsPlugInAlive) {
  Make(true);
  IPlugView* view = fx->createView("editor");
  ASSERT_NE(view, nullptr);
  fx->release();  // the host's own reference
  fx = nullptr;
  ViewRect size{};
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.right, 702);
  view->release();  // frees the plug-in too (the sanitizer build checks)
}

}  // namespace
