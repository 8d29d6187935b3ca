// An editor that changes its own size while the host shows it at 200 %, in
// both Windows bindings in-process: the window grows in screen pixels, the
// host is asked for the new frame in screen pixels, and what the binding
// reports afterwards (VST2 effEditGetRect, VST3 getSize) is that same size.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "framework/graphics/win/IGraphicsWin.h"
#include "tests/common/ProbeIdentity.h"
#include "framework/vst2/IFxVST.h"
#include "framework/vst3/IFxVST3.h"
#include "framework/vst3/IFxVST3View.h"
#include "tests/common/vst3/HostObjects.h"
#include "tests/editorwin/win/EditorHost.h"

using namespace edhost;

namespace {

// These are the editor's unscaled units. At kScale, the window shown is 600 by 400 before the
// resize and 800 by 500 after it.
constexpr int kWidth = 300, kHeight = 200;            // the editor's own size
constexpr int kNewWidth = 400, kNewHeight = 250;      // after its resize
constexpr int kScale = 2;                             // the host's
constexpr VstInt32 kScaleRequest = 0x50726553;        // 'PreS'
constexpr VstIntPtr kScaleRequestValue = 0x41654373;  // 'AeCs'

using Size = std::pair<int, int>;

// The client rectangle always starts at 0,0, so right and bottom are the width and height.
Size ClientSize(HWND w) {
  RECT r = {};
  GetClientRect(w, &r);
  return {r.right, r.bottom};
}

// Includes the frame, so the host window's growth can be compared before and after.
Size OuterSize(HWND w) {
  RECT r = {};
  GetWindowRect(w, &r);
  return {r.right - r.left, r.bottom - r.top};
}

// ---- VST2 ----

std::vector<Size> g_sizeWindowRequests;

// Records the width from index and the height from value for size requests, and answers 0 to every
// opcode.
VstIntPtr RecordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float) {
  if (opcode == audioMasterSizeWindow) g_sizeWindowRequests.push_back({index, int(value)});
  return 0;
}

class Vst2Probe : public IFxVST {
 public:
  Vst2Probe() : IFxVST(&RecordingHost, kProbeIdentity, ProbeShape("2-2", 1, 1)) {
    GetParam(0)->SetUpNumeric("Gain", 0.0, 0.0, 10.0, 0.1, "", "", 1.0);
    FillDefaultPresets("-", 1);
    AttachEditor(editor = new IGraphicsWin(this, kWidth, kHeight, 25));
  }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    // Goes through the AEffect dispatcher as a host would, so the binding's opcode handling is
    // what gets tested.
    return Effect()->dispatcher(Effect(), opcode, index, value, ptr, opt);
  }
  Size EditRect() {
    ERect* r = nullptr;
    // Yields {-1, -1} when the binding does not answer 1 or leaves the pointer null, so a failure
    // shows up as a size mismatch instead of a crash.
    if (Dispatch(effEditGetRect, 0, 0, &r) != 1 || !r) return {-1, -1};
    return {r->right - r->left, r->bottom - r->top};
  }
  IGraphicsWin* editor = nullptr;
};

TEST(ScaledResize, Vst2GrowsTheHostsWindowAndReportsTheScaledRectangle) {
  // The request log is global and outlives each test, so it starts empty here.
  g_sizeWindowRequests.clear();
  HostWindow host;
  Vst2Probe fx;
  ASSERT_EQ(fx.Dispatch(effEditOpen, 0, 0, host.Handle()), 1);
  // The scale factor travels in the float argument of the vendor-specific call.
  ASSERT_EQ(fx.Dispatch(effVendorSpecific, kScaleRequest, kScaleRequestValue, nullptr, kScale), 1);
  HWND editor = static_cast<HWND>(fx.editor->GetEditorWindow());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(ClientSize(editor), Size(kScale * kWidth, kScale * kHeight));
  EXPECT_EQ(fx.EditRect(), Size(kScale * kWidth, kScale * kHeight));
  const Size hostBefore = OuterSize(host.Handle());
  // The host size and the log are taken after setup, so only the resize itself is measured.
  g_sizeWindowRequests.clear();

  fx.editor->ResizeEditor(kNewWidth, kNewHeight);
  const Size shown(kScale * kNewWidth, kScale * kNewHeight);
  EXPECT_EQ(ClientSize(editor), shown);
  EXPECT_EQ(fx.EditRect(), shown);
  ASSERT_EQ(g_sizeWindowRequests.size(), 1u);
  EXPECT_EQ(g_sizeWindowRequests[0], shown) << "audioMasterSizeWindow in screen pixels";
  // The expected growth is 2 × (400 − 300) = 200 wide and 2 × (250 − 200) = 100 high.
  EXPECT_EQ(OuterSize(host.Handle()), Size(hostBefore.first + kScale * (kNewWidth - kWidth),
                                           hostBefore.second + kScale * (kNewHeight - kHeight)))
      << "a VST2 host's window grows by the scaled difference";
  // The editor is closed while the probe is still alive.
  fx.Dispatch(effEditClose);
}

// ---- VST3 ----

class Vst3Probe : public IFxVST3 {
 public:
  Vst3Probe() : IFxVST3(nullptr, kProbeIdentity, ProbeShape("2-2", 1, 1)) {
    GetParam(0)->SetUpNumeric("Gain", 0.0, 0.0, 10.0, 0.1, "", "", 1.0);
    FillDefaultPresets("-", 1);
    AttachEditor(editor = new IGraphicsWin(this, kWidth, kHeight, 25));
  }
  IGraphicsWin* editor = nullptr;
};

class RecordingFrame : public host::StackObject<vst3::IPlugFrame> {
 public:
  // Records the requested size but never resizes the host window, which is why the VST3 test
  // expects the host's outer size unchanged.
  vst3::tresult TORVA_VST3_API resizeView(vst3::IPlugView*, vst3::ViewRect* r) override {
    if (r) requests.push_back({r->right - r->left, r->bottom - r->top});
    return vst3::kResultOk;
  }
  std::vector<Size> requests;
};

TEST(ScaledResize, Vst3AsksItsFrameAndReportsTheScaledSize) {
  HostWindow host;
  // Created with new and ended through release at the end of the test, not deleted.
  auto* fx = new Vst3Probe;
  RecordingFrame frame;
  vst3::IPlugView* view = fx->createView("editor");
  ASSERT_NE(view, nullptr);
  // The interface obtained here is released at teardown, before the view.
  auto* scaling = host::Query<vst3::IPlugViewContentScaleSupport>(view);
  ASSERT_NE(scaling, nullptr);
  // The frame is set before attaching, and it lives on the stack until after the view is released
  // at the end.
  ASSERT_EQ(view->setFrame(&frame), vst3::kResultOk);
  ASSERT_EQ(view->attached(host.Handle(), "HWND"), vst3::kResultOk);
  // Scaling is applied after attaching, so the window already exists when it grows to 600 by 400.
  scaling->setContentScaleFactor(kScale);
  HWND editor = static_cast<HWND>(fx->editor->GetEditorWindow());
  ASSERT_NE(editor, nullptr);
  // Asks getSize on each call, so every check sees the view's current size.
  const auto viewSize = [&] {
    vst3::ViewRect r{};
    view->getSize(&r);
    return Size(r.right - r.left, r.bottom - r.top);
  };
  EXPECT_EQ(viewSize(), Size(kScale * kWidth, kScale * kHeight));
  const Size hostBefore = OuterSize(host.Handle());
  frame.requests.clear();

  fx->editor->ResizeEditor(kNewWidth, kNewHeight);
  const Size shown(kScale * kNewWidth, kScale * kNewHeight);
  EXPECT_EQ(ClientSize(editor), shown);
  EXPECT_EQ(viewSize(), shown);
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0], shown) << "resizeView in screen pixels";
  EXPECT_EQ(OuterSize(host.Handle()), hostBefore) << "a VST3 host resizes its own frame";

  // The view is detached from the host window before the references to the scaling interface, the
  // view and the effect are dropped in turn.
  view->removed();
  scaling->release();
  view->release();
  fx->release();
}

}  // namespace

// The VST3 binding's module entry wants its effect; this program makes its
// probes itself and never goes through the factory.
IFxVST3* CreatePluginInstance(IFxVST3::HostArgument) { return new Vst3Probe; }
// Gives the module the same identity the probes are built with.
const PluginIdentity& ModulePluginIdentity() { return kProbeIdentity; }
