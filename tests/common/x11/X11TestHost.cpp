/*
 * Holds the X11 side of the editor tests. HostDisplay wraps an Xlib connection to the shared Xvfb
 * server: it creates host windows, reads their pixels, fakes pointer and key input through XTest,
 * and drains queued key, XEMBED and damage events to count them. RunLoopFrame serves as the VST3
 * IPlugFrame and Linux IRunLoop: it keeps registered descriptor handlers and timers and runs them
 * only from its Pump. The VST2 and VST3 EditorHost implementations open the editor through each
 * format. ReferenceEditor draws the editor offline to give expected pixels. Pixel buffers hold
 * three bytes per pixel, row by row, so CountDifferences compares them byte for byte.
 */
#include "tests/common/x11/X11TestHost.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "effect/TORVA.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "pix/PIX_PngReader.h"
#include "pix/PIX_SysBitmap.h"
#include "tests/common/x11/XvfbServer.h"

// Xlib after the plug-in headers: its macros must not rename their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>

// Monotonic milliseconds; timer due times and PumpFor deadlines use it, so wall-clock changes
// don't disturb them.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ---------------------------------------------------------------- display

HostDisplay::HostDisplay() {
  // An empty name means no server. display_ then stays null, as it does when XTest or Damage is
  // missing. The Damage event base is kept for TakeDamage.
  const std::string& name = XvfbServer::Shared().DisplayName();
  if (name.empty()) return;
  display_ = XOpenDisplay(name.c_str());
  if (!display_) return;
  int event, error, major, minor;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor) ||
      !XDamageQueryExtension(display_, &damageEvent_, &error)) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
}

HostDisplay::~HostDisplay() {
  // Damage objects go with their window or with this connection.
  if (display_) XCloseDisplay(display_);
}

void HostDisplay::Sync() { XSync(display_, False); }

// RESOURCE_MANAGER on the root window is the resource database clients read when they connect;
// null deletes it. The sync makes the change visible before another client opens.
void HostDisplay::SetResources(const char* text) {
  const Window root = DefaultRootWindow(display_);
  const Atom property = XInternAtom(display_, "RESOURCE_MANAGER", False);
  if (text) {
    XChangeProperty(display_, root, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(strlen(text)));
  } else {
    XDeleteProperty(display_, root, property);
  }
  XSync(display_, False);
}

void HostDisplay::WindowSize(XWindow window, int* width, int* height) {
  // Zeroed, so a failed query reports 0 x 0.
  XWindowAttributes a = {};
  XGetWindowAttributes(display_, window, &a);
  *width = a.width;
  *height = a.height;
}

void HostDisplay::ResizeWindow(XWindow window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

// StructureNotify lets it wait for MapNotify, and KeyPress lets TakeTypedKeys find keys sent to
// the window. The wait matters because input focus can't go to an unviewable window. Other
// structure events before MapNotify are dropped.
XWindow HostDisplay::CreateHostWindow(int width, int height, int x, int y) {
  const int screen = DefaultScreen(display_);
  const Window w = XCreateSimpleWindow(
      display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, BlackPixel(display_, screen), BlackPixel(display_, screen));
  XSelectInput(display_, w, StructureNotifyMask | KeyPressMask);
  XMapWindow(display_, w);
  XEvent event;
  do {
    XWindowEvent(display_, w, StructureNotifyMask, &event);
  } while (event.type != MapNotify);
  // What a window manager does for a new top-level window.
  XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
  return w;
}

void HostDisplay::DestroyWindow(XWindow window) {
  XDestroyWindow(display_, window);
  // Discard True also drops every event still queued on this connection, not only this window's.
  XSync(display_, True);
}

std::vector<XWindow> HostDisplay::Children(XWindow parent) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  std::vector<XWindow> out;
  // On failure the list comes back empty; XQueryTree gives children in stacking order, bottom
  // first.
  if (XQueryTree(display_, parent, &root, &up, &children, &count)) {
    out.assign(children, children + count);
    if (children) XFree(children);
  }
  return out;
}

std::vector<uint8_t> HostDisplay::ReadPixels(XWindow window, int width, int height) {
  std::vector<uint8_t> out;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // An image that can't be read (e.g. unmapped window) yields an empty vector.
  if (!image) return out;
  out.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      // Lowest bits first: a pixel 0x00AABBCC gives CC, BB, AA.
      out.push_back(static_cast<uint8_t>(p & 0xFF));
      out.push_back(static_cast<uint8_t>((p >> 8) & 0xFF));
      out.push_back(static_cast<uint8_t>((p >> 16) & 0xFF));
    }
  }
  XDestroyImage(image);
  return out;
}

int HostDisplay::ClientCount() {
  int count = 0;
  XResClient* clients = nullptr;
  // -1 when the query fails. The count covers every connection to the server, so a rise between
  // two calls shows a client left connected.
  if (!XResQueryClients(display_, &count, &clients)) return -1;
  if (clients) XFree(clients);
  return count;
}

void HostDisplay::MovePointer(XWindow window, int x, int y) {
  int rootX = 0, rootY = 0;
  Window child;
  // XTest motion is absolute on the screen, so window coordinates are turned into root coordinates
  // first.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY,
                        &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
  XSync(display_, False);
}

void HostDisplay::Button(unsigned button, bool press) {
  XTestFakeButtonEvent(display_, button, press ? True : False, CurrentTime);
  XSync(display_, False);
}

// Each step syncs, so press and release reach the server in order after the move.
void HostDisplay::Click(XWindow window, int x, int y, unsigned button) {
  MovePointer(window, x, y);
  Button(button, true);
  Button(button, false);
}

void HostDisplay::Key(unsigned long keysym) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

void HostDisplay::KeyDown(unsigned long keysym, bool press) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), press ? True : False,
                    CurrentTime);
  XSync(display_, False);
}

void HostDisplay::PointerPosition(XWindow window, int* x, int* y) {
  Window root, child;
  int rootX, rootY;
  unsigned mask;
  XQueryPointer(display_, window, &root, &child, &rootX, &rootY, x, y, &mask);
}

// Syncs first so events already sent are in the queue. send_event separates events sent with
// XSendEvent from those the server generated (XTest input counts as generated). Only windows
// selecting KeyPress, as CreateHostWindow does, receive any.
int HostDisplay::TakeTypedKeys(XWindow window, int* sent) {
  XSync(display_, False);
  int typed = 0, synthetic = 0;
  XEvent event;
  while (XCheckTypedWindowEvent(display_, window, KeyPress, &event)) {
    ++(event.xkey.send_event ? synthetic : typed);
  }
  if (sent) *sent = synthetic;
  return typed;
}

XWindow HostDisplay::FocusWindow() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

std::string HostDisplay::WindowName(XWindow window) {
  char* name = nullptr;
  // Empty string when the window has no name.
  if (!XFetchName(display_, window, &name) || !name) return std::string();
  std::string text(name);
  XFree(name);
  return text;
}

bool HostDisplay::BaseSizeHint(XWindow window, int* width, int* height) {
  XSizeHints hints = {};
  long supplied = 0;
  // False when there are no normal hints or they carry no base size.
  if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PBaseSize)) {
    return false;
  }
  *width = hints.base_width;
  *height = hints.base_height;
  return true;
}

bool HostDisplay::XEmbedInfo(XWindow window, long* version, long* flags) {
  const Atom info = XInternAtom(display_, "_XEMBED_INFO", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // XEmbed info is two 32-bit words, version then flags. Xlib hands back format-32 data as longs,
  // hence the cast. Any other type, format or count fails.
  const bool ok = XGetWindowProperty(display_, window, info, 0, 2, False, info, &type, &format,
                                     &count, &after, &data) == Success &&
                  type == info && format == 32 && count == 2;
  if (ok) {
    const long* words = reinterpret_cast<const long*>(data);
    *version = words[0];
    *flags = words[1];
  }
  if (data) XFree(data);
  return ok;
}

int HostDisplay::TakeFocusRequests(XWindow embedder) {
  XSync(display_, False);
  const Atom xembed = XInternAtom(display_, "_XEMBED", False);
  int n = 0;
  XEvent event;
  // Drains every client message on the embedder; only XEMBED messages whose opcode word (l[1],
  // after the timestamp) asks for focus are counted.
  while (XCheckTypedWindowEvent(display_, embedder, ClientMessage, &event)) {
    // XEMBED_REQUEST_FOCUS is message 3.
    if (event.xclient.message_type == xembed && event.xclient.data.l[1] == 3) ++n;
  }
  return n;
}

void HostDisplay::WatchDamage(XWindow window) {
  // Raw rectangles give one event per damaged area. Draining right after setting it up drops the
  // damage for existing contents, so counting starts from zero.
  damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
  XSync(display_, False);
  TakeDamage();
}

int HostDisplay::TakeDamage() {
  XSync(display_, False);
  int n = 0;
  XEvent event;
  while (XCheckTypedEvent(display_, damageEvent_ + XDamageNotify, &event)) ++n;
  return n;
}

// ---------------------------------------------------------------- run loop

vst3::tresult RunLoopFrame::resizeView(vst3::IPlugView* view, vst3::ViewRect* r) {
  // Refused unless a resize callback accepts the new size, e.g. rect {0,0,800,600} asks for 800 x
  // 600. Once accepted, the view gets onSize with that same rect.
  if (!view || !r || !resize || !resize(r->right - r->left, r->bottom - r->top)) {
    return vst3::kResultFalse;
  }
  view->onSize(r);
  return vst3::kResultOk;
}

vst3::tresult RunLoopFrame::queryInterface(const vst3::TUID iid, void** obj) {
  using namespace vst3;
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // The run loop is offered only while offerRunLoop is set. Each interface handed out gains a
  // reference, as COM rules require.
  if (SameUid(iid, FUnknown::iid) || SameUid(iid, IPlugFrame::iid)) {
    *obj = static_cast<IPlugFrame*>(this);
  } else if (offerRunLoop && SameUid(iid, Linux::IRunLoop::iid)) {
    *obj = static_cast<Linux::IRunLoop*>(this);
  } else {
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

vst3::tresult RunLoopFrame::registerEventHandler(vst3::Linux::IEventHandler* handler,
                                                 vst3::Linux::FileDescriptor fd) {
  // The reference taken here is held until unregisterEventHandler. Registering the same handler
  // twice gives two entries.
  if (!handler || fd < 0) return vst3::kInvalidArgument;
  handler->addRef();
  handlers_.push_back({handler, fd});
  return vst3::kResultOk;
}

namespace {
// Drops the entry of `handler` and the reference the run loop held on it.
template <class Entry, class Handler>
vst3::tresult Unregister(std::vector<Entry>& entries, Handler* handler) {
  // Only the first matching entry goes; kResultFalse when none matches.
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->handler == handler) {
      handler->release();
      entries.erase(it);
      return vst3::kResultOk;
    }
  }
  return vst3::kResultFalse;
}
}  // namespace

vst3::tresult RunLoopFrame::unregisterEventHandler(vst3::Linux::IEventHandler* handler) {
  return Unregister(handlers_, handler);
}

vst3::tresult RunLoopFrame::registerTimer(vst3::Linux::ITimerHandler* handler,
                                          vst3::Linux::TimerInterval ms) {
  if (!handler || ms == 0) return vst3::kInvalidArgument;
  handler->addRef();
  // First due one interval after registration. lastInterval_ keeps the period of the most recent
  // registration.
  timers_.push_back({handler, ms, NowMs() + static_cast<int64_t>(ms)});
  lastInterval_ = ms;
  return vst3::kResultOk;
}

vst3::tresult RunLoopFrame::unregisterTimer(vst3::Linux::ITimerHandler* handler) {
  return Unregister(timers_, handler);
}

void RunLoopFrame::Pump() {
  // Copies: a handler may unregister itself or others.
  const std::vector<Handler> handlers = handlers_;
  for (const Handler& h : handlers) {
    pollfd p{h.fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) h.handler->onFDIsSet(h.fd);
  }
  const int64_t now = NowMs();
  for (size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].dueMs > now) continue;
    // Rescheduled from now, not from the old due time: after a late Pump a timer fires once, not
    // once per missed period.
    timers_[i].dueMs = now + static_cast<int64_t>(timers_[i].intervalMs);
    vst3::Linux::ITimerHandler* handler = timers_[i].handler;
    handler->onTimer();
  }
}

// ---------------------------------------------------------------- hosts

namespace {

class Vst2EditorHost : public EditorHost {
 public:
  // Without a resizeRequest set, the plug-in's size requests are refused.
  Vst2EditorHost() {
    fx_.Start(44100.0f, 512);
    fx_.host.sizeWindow = [this](int w, int h) { return resizeRequest && resizeRequest(w, h); };
  }
  ~Vst2EditorHost() override { Close(); }
  const char* Name() const override { return "VST2"; }
  bool AnnouncesEditor() override {
    if (!fx_.effect || !(fx_.effect->flags & effFlagsHasEditor)) return false;
    ERect* rect = nullptr;
    // The editor must report its rect at the origin with exactly the editor's default size.
    if (fx_.Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) return false;
    return rect->top == 0 && rect->left == 0 && rect->right == kEditorWidth &&
           rect->bottom == kEditorHeight;
  }
  bool Open(XWindow parent) override {
    // Success is a return of 1; anything else leaves the host closed.
    open_ = fx_.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)) == 1;
    return open_;
  }
  void Close() override {
    if (open_) fx_.Dispatch(effEditClose);
    open_ = false;
  }
  // Idle goes to the plug-in whether or not the editor is open.
  void Pump() override { fx_.Dispatch(effEditIdle); }
  bool ReportedSize(int* width, int* height) override {
    ERect* rect = nullptr;
    if (fx_.Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) return false;
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
    return true;
  }
  double Param(int index) override { return fx_.GetParameter(index); }
  void SetParam(int index, double v) override { fx_.SetParameter(index, static_cast<float>(v)); }
  // Hosts without the plug-in's chunk set each parameter; with it they
  // hand the chunk back.
  void RestoreState(const std::array<double, kNumEffectParams>& normalized) override {
    for (int i = 0; i < kNumEffectParams; ++i) SetParam(i, normalized[i]);
    // The chunk the plug-in gives after the parameters are set goes back to it. The bytes are
    // copied first, so effSetChunk reads a buffer the host owns.
    if (fx_.effect->flags & effFlagsProgramChunks) {
      void* data = nullptr;
      const VstIntPtr size = fx_.Dispatch(effGetChunk, 0, 0, &data);
      if (size > 0 && data) {
        std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        fx_.Dispatch(effSetChunk, 0, size, chunk.data());
      }
    }
  }
  int Notices() override {
    // Automation, begin-edit and end-edit callbacks all count.
    return fx_.host.Count(audioMasterAutomate) + fx_.host.Count(audioMasterBeginEdit) +
           fx_.host.Count(audioMasterEndEdit);
  }

 private:
  HostedEffect fx_;
  bool open_ = false;
};

class Vst3EditorHost : public EditorHost {
 public:
  // The frame isn't owned. The destructor clears its resize callback before anything else, since
  // the callback captures this host.
  explicit Vst3EditorHost(RunLoopFrame* frame) : frame_(frame) {
    frame_->resize = [this](int w, int h) { return resizeRequest && resizeRequest(w, h); };
  }
  ~Vst3EditorHost() override {
    frame_->resize = nullptr;
    Close();
    if (view_) view_->release();
  }
  const char* Name() const override { return "VST3"; }
  bool AnnouncesEditor() override {
    if (!View()) return false;
    vst3::ViewRect r{};
    // X11 embedding must be supported and HWND refused, with the default size at the origin.
    return view_->isPlatformTypeSupported("X11EmbedWindowID") == vst3::kResultOk &&
           view_->isPlatformTypeSupported("HWND") == vst3::kResultFalse &&
           view_->getSize(&r) == vst3::kResultOk && r.left == 0 && r.top == 0 &&
           r.right == kEditorWidth && r.bottom == kEditorHeight;
  }
  bool Open(XWindow parent) override {
    if (!View()) return false;
    // The frame is set before attached, so the view can reach the run loop while attaching. On
    // failure it is taken back.
    view_->setFrame(frame_);
    open_ = view_->attached(reinterpret_cast<void*>(parent), "X11EmbedWindowID") == vst3::kResultOk;
    if (!open_) view_->setFrame(nullptr);
    return open_;
  }
  void Close() override {
    if (!open_) return;
    // The order of the format's example host: frame first, then removed.
    view_->setFrame(nullptr);
    view_->removed();
    open_ = false;
  }
  void Pump() override { frame_->Pump(); }
  bool ReportedSize(int* width, int* height) override {
    vst3::ViewRect r{};
    if (!View() || view_->getSize(&r) != vst3::kResultOk) return false;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return true;
  }
  void HostResized(int width, int height) override {
    vst3::ViewRect r{0, 0, width, height};
    if (View()) view_->onSize(&r);
  }
  double Param(int index) override {
    return session_.controller->getParamNormalized(static_cast<vst3::ParamID>(index));
  }
  void SetParam(int index, double v) override {
    session_.controller->setParamNormalized(static_cast<vst3::ParamID>(index), v);
  }
  // The host's order: the component's state, then the same bytes to the
  // controller.
  void RestoreState(const std::array<double, kNumEffectParams>& normalized) override {
    // The same bytes go to both, each through its own stream, so each reads from the start.
    const std::vector<uint8_t> bytes = SavedStateBytes(normalized);
    host::MemoryStream forComponent(bytes);
    session_.component->setState(&forComponent);
    host::MemoryStream forController(bytes);
    session_.controller->setComponentState(&forController);
  }
  int Notices() override { return handler_.calls; }

 private:
  // Created once, on first use, and released in the destructor. Null without a controller or when
  // createView fails.
  vst3::IPlugView* View() {
    if (!view_ && session_.controller) view_ = session_.controller->createView("editor");
    return view_;
  }
  host::PluginSession session_;
  host::ComponentHandler handler_;
  // Members initialize in declaration order, so session_ and handler_ already exist when the
  // handler is set here.
  bool handlerSet_ = session_.controller &&
                     session_.controller->setComponentHandler(&handler_) == vst3::kResultOk;
  RunLoopFrame* frame_;
  vst3::IPlugView* view_ = nullptr;
  bool open_ = false;
};

}  // namespace

// Each parameter's plain value as the eight raw bytes of a double, in host byte order, then four
// zero bytes; three parameters would make 28 bytes.
std::vector<uint8_t> SavedStateBytes(const std::array<double, kNumEffectParams>& normalized) {
  std::unique_ptr<IFxOffline> effect(CreatePluginInstance(nullptr));
  std::vector<uint8_t> bytes;
  for (int i = 0; i < kNumEffectParams; ++i) {
    const double plain = effect->GetParam(i)->PlainFromNormalized(normalized[i]);
    uint8_t raw[8];
    std::memcpy(raw, &plain, 8);
    bytes.insert(bytes.end(), raw, raw + 8);
  }
  bytes.insert(bytes.end(), 4, 0);
  return bytes;
}

std::unique_ptr<EditorHost> MakeVst2Host() { return std::make_unique<Vst2EditorHost>(); }
std::unique_ptr<EditorHost> MakeVst3Host(RunLoopFrame* frame) {
  return std::make_unique<Vst3EditorHost>(frame);
}

void PumpFor(EditorHost& host, HostDisplay& display, int ms) {
  // Runs at least one pass even for 0 ms. Each pass syncs the display, pumps the host and sleeps 2
  // ms.
  const int64_t end = NowMs() + ms;
  do {
    display.Sync();
    host.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (NowMs() < end);
}

// ---------------------------------------------------------------- reference

struct ReferenceEditor::Impl {
  std::unique_ptr<IFxOffline> fx{CreatePluginInstance(nullptr)};
  IGraphics* Editor() const { return static_cast<IGraphics*>(fx->GetEditor()); }
};

ReferenceEditor::ReferenceEditor() : impl_(std::make_unique<Impl>()) {
  // As the window shows it: with the resize grip in its corner.
  impl_->Editor()->SetGripShown(GripShown::Yes);
}
ReferenceEditor::~ReferenceEditor() = default;

std::array<double, kNumEffectParams> ReferenceEditor::Defaults() {
  std::array<double, kNumEffectParams> out{};
  for (int i = 0; i < kNumEffectParams; ++i) out[i] = impl_->fx->GetParam(i)->DefaultNormalized();
  return out;
}

// Sets every value, redraws the whole window, and copies the first three bytes of each pixel.
// RowSpan is the row stride in pixels.
std::vector<uint8_t> ReferenceEditor::Pixels(
    const std::array<double, kNumEffectParams>& normalized) {
  // The values go in as a host's would; the editor follows them.
  for (int i = 0; i < kNumEffectParams; ++i) impl_->fx->SetNormalizedValue(i, normalized[i]);
  IGraphics* editor = impl_->Editor();
  editor->RedrawWindowArea(IRect{0, 0, editor->WindowWidth(), editor->WindowHeight()});
  const PIX_SysBitmap* surface = editor->DrawSurface();
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(surface->Width()) * surface->Height() * 3);
  for (int y = 0; y < surface->Height(); ++y) {
    const Pixel32* row = surface->PixelData() + static_cast<size_t>(y) * surface->RowSpan();
    for (int x = 0; x < surface->Width(); ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(row + x);
      out.insert(out.end(), {p[0], p[1], p[2]});
    }
  }
  return out;
}

// Changes what the next Pixels call draws.
void ReferenceEditor::SetScale(double scale) { impl_->Editor()->SetEditorScale(scale); }

void ReferenceEditor::SetWindowSize(int width, int height) {
  impl_->Editor()->SetWindowSize(width, height);
}

void ReferenceEditor::ControlRect(int index, int* left, int* top, int* right, int* bottom) {
  // Index counts the editor's controls; the rect is in the editor's coordinates.
  const IRect& r = impl_->Editor()->GetControl(index)->Rect();
  *left = r.left, *top = r.top, *right = r.right, *bottom = r.bottom;
}

std::vector<uint8_t> ReadPngPixels(const std::string& path) {
  std::unique_ptr<PIX_IBitmap> image(PIX_DecodePngFile(path.c_str(), nullptr));
  std::vector<uint8_t> out;
  // Empty when the file can't be decoded. Otherwise the same layout as Pixels.
  if (!image) return out;
  for (int y = 0; y < image->Height(); ++y) {
    const Pixel32* row = image->PixelData() + static_cast<size_t>(y) * image->RowSpan();
    for (int x = 0; x < image->Width(); ++x) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(row + x);
      out.insert(out.end(), {p[0], p[1], p[2]});
    }
  }
  return out;
}

int CountDifferences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // -1 on a size mismatch; otherwise differing bytes, not pixels, so one pixel wrong in all three
  // bytes counts 3.
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}
