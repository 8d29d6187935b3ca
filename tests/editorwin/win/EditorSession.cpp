/*
 * Wraps one plug-in instance of each format (VST2, VST3, CLAP) behind the common EditorSession
 * interface the editor tests drive. Each session owns its loaded instance and opens the editor
 * into a host window the way that format's host does. It also records what the plug-in told the
 * host: edit gestures and resize requests. VST2 reads both from the host's logged dispatcher
 * calls, and VST3 records them in a component handler and a plug frame it hands to the controller
 * and view. CLAP collects parameter events from flushes that Idle performs when the plug-in asked
 * for one. The test-set resizeAnswer decides every format's reply to a resize request.
 */
#include "tests/editorwin/win/EditorSession.h"

#include <cstring>

#include "framework/vst3/Vst3PlugView.h"
#include "tests/common/clap/ClapTestHost.h"
#include "tests/common/vst2/HostedEffect.h"
#include "tests/common/vst3/PluginSession.h"

namespace edhost {
namespace {

// ---------------------------------------------------------------- VST2

class Vst2Session : public EditorSession {
 public:
  // The effect is started (44100 Hz, 512-frame blocks) only when it loaded. The sizeWindow
  // callback reads resizeAnswer when it is called, so an answer assigned later still applies, and
  // an unset answer refuses.
  Vst2Session() {
    if (fx_.effect) fx_.Start(44100.0f, 512);
    fx_.host.sizeWindow = [this](int w, int h) { return resizeAnswer && resizeAnswer(w, h); };
  }
  // VST2 has no host-to-editor resize call, so the host resizes the editor window itself, keeping
  // its position and z-order.
  void HostResized(HWND editor, int width, int height) override {
    SetWindowPos(editor, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ~Vst2Session() override { Close(); }
  bool Ok() const override { return fx_.effect != nullptr; }
  bool EditorSize(int* width, int* height) override {
    ERect* rect = nullptr;
    // effEditGetRect hands back a pointer to a rect owned by the plug-in. Any result other than 1,
    // or a null rect, counts as no size. With left 0 and right 640, the width is 640.
    if (fx_.Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) return false;
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
    return true;
  }
  HWND Open(HWND parent) override {
    int w, h;
    if (!EditorSize(&w, &h)) return nullptr;
    // The size is asked first, as a host does before opening. open_ is set only on success, so
    // Close never sends effEditClose for an editor that did not open.
    if (fx_.Dispatch(effEditOpen, 0, 0, parent) != 1) return nullptr;
    open_ = true;
    // The editor is the first child of parent with the editor's class, or null if there is none.
    return FindWindowExA(parent, nullptr, "IFxWndClass", nullptr);
  }
  void Close() override {
    if (open_) fx_.Dispatch(effEditClose);
    open_ = false;
  }
  void Idle() override { fx_.Dispatch(effEditIdle); }
  double Value(int index) override { return fx_.GetParameter(index); }
  void SetFromHost(int index, double normalized) override {
    fx_.SetParameter(index, static_cast<float>(normalized));
  }
  // Rebuilt from the whole call log on each call, in call order, and opcodes other than these
  // three are skipped. ClearEdits empties that same log, so it also drops recorded resize
  // requests.
  std::vector<EditCall> Edits() override {
    std::vector<EditCall> out;
    for (const HostCall& c : fx_.host.Calls()) {
      if (c.opcode == audioMasterAutomate) out.push_back({'p', c.index, c.opt});
      if (c.opcode == audioMasterBeginEdit) out.push_back({'b', c.index, 0.0});
      if (c.opcode == audioMasterEndEdit) out.push_back({'e', c.index, 0.0});
    }
    return out;
  }
  void ClearEdits() override { fx_.host.ClearCalls(); }
  std::vector<std::pair<int, int>> ResizeRequests() override {
    std::vector<std::pair<int, int>> out;
    for (const HostCall& c : fx_.host.Calls()) {
      // audioMasterSizeWindow carries the width in index and the height in value.
      if (c.opcode == audioMasterSizeWindow) out.push_back({c.index, static_cast<int>(c.value)});
    }
    return out;
  }
  HMODULE Module() override { return static_cast<HMODULE>(TorvaModule().library->Handle()); }

 private:
  HostedEffect fx_;
  bool open_ = false;
};

// ---------------------------------------------------------------- VST3

class RecordingHandler : public host::StackObject<vst3::IComponentHandler> {
 public:
  // Each callback appends in call order and always accepts. The ParamID is stored as int.
  vst3::tresult TORVA_VST3_API beginEdit(vst3::ParamID id) override {
    edits.push_back({'b', static_cast<int>(id), 0.0});
    return vst3::kResultOk;
  }
  vst3::tresult TORVA_VST3_API performEdit(vst3::ParamID id, vst3::ParamValue v) override {
    edits.push_back({'p', static_cast<int>(id), v});
    return vst3::kResultOk;
  }
  vst3::tresult TORVA_VST3_API endEdit(vst3::ParamID id) override {
    edits.push_back({'e', static_cast<int>(id), 0.0});
    return vst3::kResultOk;
  }
  vst3::tresult TORVA_VST3_API restartComponent(vst3::int32) override { return vst3::kResultOk; }
  std::vector<EditCall> edits;
};

class RecordingFrame : public host::StackObject<vst3::IPlugFrame> {
 public:
  // Records every request. With an answer set, one the host agrees to is
  // followed by onSize inside the call, as hosts do; without, every request
  // is answered kResultOk and nothing else happens.
  vst3::tresult TORVA_VST3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* r) override {
    // The rect is recorded before the answer is consulted, so refused requests are listed too.
    if (!r) return vst3::kResultFalse;
    requests.push_back(*r);
    if (!answer || !*answer) return vst3::kResultOk;
    // answer points at the session's resizeAnswer. A rect from 0,0 to 1053,654 asks for 1053 x
    // 654.
    if (!(*answer)(r->right - r->left, r->bottom - r->top)) return vst3::kResultFalse;
    if (view) view->onSize(r);
    return vst3::kResultOk;
  }
  std::vector<vst3::ViewRect> requests;
  const std::function<bool(int, int)>* answer = nullptr;
};

class Vst3Session : public EditorSession {
 public:
  // The frame keeps a pointer to this session's resizeAnswer, which stays valid for the session's
  // life.
  Vst3Session() {
    frame_.answer = &resizeAnswer;
    if (!s_.Ok()) return;
    // The handler is installed before Prepare (two channels, 32-bit samples, 512 frames), so edits
    // from the start are recorded.
    s_.controller->setComponentHandler(&handler_);
    s_.Prepare(2, vst3::kSample32, 512);
  }
  ~Vst3Session() override { Close(); }
  bool Ok() const override { return s_.Ok(); }
  bool EditorSize(int* width, int* height) override {
    // The view is made lazily and kept. EditorSize, Open and OpenScaledAfterSizing share it until
    // Close releases it.
    if (!view_) view_ = s_.controller->createView("editor");
    vst3::ViewRect r{};
    if (!view_ || view_->getSize(&r) != vst3::kResultOk) return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
  }
  HWND Open(HWND parent) override {
    if (!view_) view_ = s_.controller->createView("editor");
    if (!view_ || view_->isPlatformTypeSupported("HWND") != vst3::kResultOk) return nullptr;
    // The frame is set before attached, so resize requests made while attaching reach it.
    view_->setFrame(&frame_);
    if (view_->attached(parent, "HWND") != vst3::kResultOk) return nullptr;
    int w, h;
    // getSize is called again after attaching, and its result is not used.
    EditorSize(&w, &h);
    return FindWindowExA(parent, nullptr, "IFxWndClass", nullptr);
  }
  HWND OpenScaledAfterSizing(HWND parent, double scale) override {
    if (!view_) view_ = s_.controller->createView("editor");
    vst3::ViewRect r{};
    if (!view_ || view_->getSize(&r) != vst3::kResultOk) return nullptr;
    vst3::IPlugViewContentScaleSupport* scaling = nullptr;
    // queryInterface adds a reference, which is released once the scale is set.
    if (view_->queryInterface(vst3::IPlugViewContentScaleSupport::iid.bytes,
                              reinterpret_cast<void**>(&scaling)) != vst3::kResultOk ||
        !scaling) {
      return nullptr;
    }
    scaling->setContentScaleFactor(static_cast<float>(scale));
    scaling->release();
    view_->setFrame(&frame_);
    if (view_->attached(parent, "HWND") != vst3::kResultOk) return nullptr;
    return FindWindowExA(parent, nullptr, "IFxWndClass", nullptr);
  }
  void HostResized(HWND, int width, int height) override {
    // The view is told a rect with its origin at 0,0.
    vst3::ViewRect r{0, 0, width, height};
    if (view_) view_->onSize(&r);
  }
  void Close() override {
    if (!view_) return;
    // removed comes before release. Clearing view_ makes a second Close a no-op, and the next open
    // creates a fresh view.
    view_->removed();
    view_->release();
    view_ = nullptr;
  }
  void Idle() override {}
  double Value(int index) override {
    return s_.controller->getParamNormalized(static_cast<vst3::ParamID>(index));
  }
  void SetFromHost(int index, double normalized) override {
    host::ParamChanges changes;
    // One point at sample offset 0, delivered through a 64-frame process call on two silent
    // channels.
    changes.Add(static_cast<vst3::ParamID>(index), {{0, normalized}});
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.0f)), out = in;
    s_.Process(in, out, 64, &changes);
  }
  std::vector<EditCall> Edits() override { return handler_.edits; }
  void ClearEdits() override { handler_.edits.clear(); }
  std::vector<std::pair<int, int>> ResizeRequests() override {
    std::vector<std::pair<int, int>> out;
    for (const vst3::ViewRect& r : frame_.requests) {
      out.push_back({r.right - r.left, r.bottom - r.top});
    }
    return out;
  }
  HMODULE Module() override;

 private:
  host::PluginSession s_;
  RecordingHandler handler_;
  RecordingFrame frame_;
  vst3::IPlugView* view_ = nullptr;
};

HMODULE Vst3Session::Module() {
  HMODULE m = nullptr;
  // The handle is looked up without adding a reference, so nothing must free it; it is null if the
  // module is not loaded.
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, "TORVA.vst3", &m);
  return m;
}

// ---------------------------------------------------------------- CLAP

// The gui extension as a Windows host drives it: create, set_scale, get_size,
// set_parent, show; destroy. The editor window runs on its own timer; the
// host's part is answering the plug-in's flush requests.
class ClapSession : public EditorSession {
 public:
  ClapSession() {
    // Activation happens only when the instance exists and has the gui extension.
    if (fx_.Ok() && fx_.Gui()) fx_.Activate(44100.0, 512);
    host_.requestResize = [this](uint32_t w, uint32_t h) {
      return resizeAnswer && resizeAnswer(static_cast<int>(w), static_cast<int>(h));
    };
  }
  void HostResized(HWND, int width, int height) override {
    uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // adjust_size lets the plug-in see the size first; w and h are not read afterwards, and
    // set_size gets the size the host gave.
    fx_.Gui()->adjust_size(fx_.Plugin(), &w, &h);
    fx_.Gui()->set_size(fx_.Plugin(), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  }
  ~ClapSession() override { Close(); }
  bool Ok() const override { return fx_.Ok() && fx_.Gui() != nullptr; }
  bool EditorSize(int* width, int* height) override {
    // If the GUI was not created yet, it is created just to read the size and destroyed again. An
    // already open editor stays open.
    const bool wasCreated = created_;
    if (!created_ && !Create()) return false;
    uint32_t w = 0, h = 0;
    const bool ok = fx_.Gui()->get_size(fx_.Plugin(), &w, &h);
    if (!wasCreated) Close();
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return ok;
  }
  HWND Open(HWND parent) override {
    if (!created_ && !Create()) return nullptr;
    fx_.Gui()->set_scale(fx_.Plugin(), 1.0);
    uint32_t w = 0, h = 0;
    clap_window window{"win32", {}};
    window.win32 = parent;
    // Any failing step destroys the GUI, so the next Open starts again from create.
    if (!fx_.Gui()->get_size(fx_.Plugin(), &w, &h) ||
        !fx_.Gui()->set_parent(fx_.Plugin(), &window) || !fx_.Gui()->show(fx_.Plugin())) {
      Close();
      return nullptr;
    }
    return FindWindowExA(parent, nullptr, "IFxWndClass", nullptr);
  }
  void Close() override {
    if (created_) fx_.Gui()->destroy(fx_.Plugin());
    created_ = false;
  }
  void Idle() override {
    // flushRequests counts the plug-in's requests. Several requests between two Idles lead to a
    // single flush.
    if (host_.flushRequests == flushesDone_) return;
    flushesDone_ = host_.flushRequests;
    claphost::OutputEvents out;
    fx_.Flush(claphost::InputEvents(), &out);
    for (const claphost::OutEvent& e : out.events) {
      // Every event other than gesture begin or end is taken as a value event.
      const char kind = e.type == clap::kEventParamGestureBegin ? 'b'
                        : e.type == clap::kEventParamGestureEnd ? 'e'
                                                                : 'p';
      // Normalized returns -1 when the parameter info cannot be read.
      const double value = kind == 'p' ? Normalized(e.param, e.value) : 0.0;
      edits_.push_back({kind, static_cast<int>(e.param), value});
    }
  }
  double Value(int index) override {
    return Normalized(static_cast<clap_id>(index), fx_.Value(static_cast<clap_id>(index)));
  }
  // Through a block, as a host sends automation while it processes.
  void SetFromHost(int index, double normalized) override {
    clap_param_info info;
    if (!fx_.Params()->get_info(fx_.Plugin(), static_cast<uint32_t>(index), &info)) return;
    claphost::InputEvents in;
    in.AddValue(0, static_cast<clap_id>(index),
                info.min_value + normalized * (info.max_value - info.min_value));
    // Processing is started, run for one 64-frame two-channel block, then stopped.
    fx_.Start();
    claphost::AudioBlock block(2, 64, claphost::SampleSize::Single, claphost::Placement::Separate);
    fx_.Process(block, 64, &in);
    fx_.Stop();
  }
  std::vector<EditCall> Edits() override {
    // A pending flush is collected first, so events the plug-in queued are not lost.
    Idle();
    return edits_;
  }
  void ClearEdits() override {
    Idle();
    edits_.clear();
  }
  // Always empty for CLAP.
  std::vector<std::pair<int, int>> ResizeRequests() override { return {}; }
  HMODULE Module() override {
    return static_cast<HMODULE>(claphost::SharedModule().Library().Handle());
  }

 private:
  bool Create() {
    // created_ is true only when non-floating win32 is supported and create succeeded.
    created_ = fx_.Gui()->is_api_supported(fx_.Plugin(), "win32", false) &&
               fx_.Gui()->create(fx_.Plugin(), "win32", false);
    return created_;
  }
  double Normalized(clap_id id, double plain) {
    clap_param_info info;
    if (!fx_.Params()->get_info(fx_.Plugin(), id, &info)) return -1.0;
    // For min 0, max 10 and plain 2.5, this gives 0.25.
    return (plain - info.min_value) / (info.max_value - info.min_value);
  }
  // Windows hosts offer neither timers nor descriptors to a win32 editor's
  // needs; the test host offers what the plug-in may ask for.
  claphost::TestHost host_;
  // Members are built in declaration order, so host_ exists before fx_ receives it.
  claphost::ClapInstance fx_{host_};
  bool created_ = false;
  int flushesDone_ = 0;
  std::vector<EditCall> edits_;
};

}  // namespace

// Any kind other than VST2 or CLAP gets a VST3 session.
std::unique_ptr<EditorSession> EditorSession::Create(ModuleKind kind) {
  if (kind == ModuleKind::Vst2) return std::make_unique<Vst2Session>();
  if (kind == ModuleKind::Clap) return std::make_unique<ClapSession>();
  return std::make_unique<Vst3Session>();
}

}  // namespace edhost
