// The CLAP binding's editor: the gui extension and the host's timer and
// descriptor that drive an editor the host runs.
#include <cstdint>
#include <cstring>

#include "framework/clap/ClapCallbacks.h"
#include "framework/clap/IFxCLAP.h"
#include "framework/plugbase/IEditorLink.h"

struct ClapGuiCallbacks : ClapCallbackBase {
  // ---- gui ----
  static bool TORVA_CLAP_API gui_is_api_supported(const clap_plugin* p, const char* api,
                                                  bool floating) {
    return Call(p, false, [&](IFxCLAP& s) {
      return !floating && api && std::strcmp(api, clap::kWindowApiThisSystem) == 0 &&
             s.WindowEditor();
    });
  }
  static bool TORVA_CLAP_API gui_get_preferred_api(const clap_plugin* p, const char** api,
                                                   bool* floating) {
    return Call(p, false, [&](IFxCLAP& s) {
      if (!api || !floating || !s.WindowEditor()) return false;
      *api = clap::kWindowApiThisSystem;
      *floating = false;
      return true;
    });
  }
  static bool TORVA_CLAP_API gui_create(const clap_plugin* p, const char* api, bool floating) {
    return Call(p, false, [&](IFxCLAP& s) { return s.GuiCreate(api, floating); });
  }
  static void TORVA_CLAP_API gui_destroy(const clap_plugin* p) {
    Run(p, [](IFxCLAP& s) { s.GuiDestroy(); });
  }
  // The host's scale overrides the screen's (the editor draws at 1 to 3);
  // hosts call it after create and read the size in pixels from get_size.
  static bool TORVA_CLAP_API gui_set_scale(const clap_plugin* p, double scale) {
    return Call(p, false, [&](IFxCLAP& s) {
      IEditorLink* editor = s.WindowEditor();
      if (!editor || s.gui_ == IFxCLAP::GuiStage::None || !(scale > 0.0 && scale < 1e6)) {
        return false;
      }
      // An open editor asks the host for its new size.
      if (editor->SetEditorScale(scale)) s.editorSession_.EditorSizeChanged();
      return true;
    });
  }
  // The size the editor asks for, in pixels; the host now knows it.
  static bool TORVA_CLAP_API gui_get_size(const clap_plugin* p, uint32_t* width, uint32_t* height) {
    return Call(p, false, [&](IFxCLAP& s) {
      int w = 0, h = 0;
      if (!width || !height || s.gui_ == IFxCLAP::GuiStage::None ||
          !s.editorSession_.ReportSize(&w, &h)) {
        return false;
      }
      *width = static_cast<uint32_t>(w);
      *height = static_cast<uint32_t>(h);
      return true;
    });
  }
  // Resizable at the editor's aspect ratio, 0.75 to 3 times its size at the
  // host's scale.
  static bool TORVA_CLAP_API gui_can_resize(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.gui_ != IFxCLAP::GuiStage::None; });
  }
  static bool TORVA_CLAP_API gui_get_resize_hints(const clap_plugin* p,
                                                  clap_gui_resize_hints* hints) {
    return Call(p, false, [&](IFxCLAP& s) {
      IEditorLink* editor = s.WindowEditor();
      if (!hints || !editor || s.gui_ == IFxCLAP::GuiStage::None) return false;
      *hints = clap_gui_resize_hints{true, true, true, static_cast<uint32_t>(editor->EditorWidth()),
                                     static_cast<uint32_t>(editor->EditorHeight())};
      return true;
    });
  }
  static bool TORVA_CLAP_API gui_adjust_size(const clap_plugin* p, uint32_t* width,
                                             uint32_t* height) {
    return Call(p, false, [&](IFxCLAP& s) {
      if (!width || !height || s.gui_ == IFxCLAP::GuiStage::None) return false;
      int w = SideOf(*width), h = SideOf(*height);
      if (!s.editorSession_.AdjustSize(&w, &h)) return false;
      *width = static_cast<uint32_t>(w);
      *height = static_cast<uint32_t>(h);
      return true;
    });
  }
  // Any size is taken: the editor fits itself into it. One of the user's
  // choosing is where the next editor opens.
  static bool TORVA_CLAP_API gui_set_size(const clap_plugin* p, uint32_t width, uint32_t height) {
    return Call(p, false, [&](IFxCLAP& s) {
      if (s.gui_ == IFxCLAP::GuiStage::None || width == 0 || height == 0) return false;
      return s.editorSession_.HostResized(SideOf(width), SideOf(height));
    });
  }
  // A host's 32-bit size as a side the editor can take (huge ones are
  // refused by the editor).
  static int SideOf(uint32_t v) { return v > 1000000u ? 1000000 : static_cast<int>(v); }
  static bool TORVA_CLAP_API gui_set_parent(const clap_plugin* p, const clap_window* window) {
    return Call(p, false, [&](IFxCLAP& s) { return s.GuiSetParent(window); });
  }
  static bool TORVA_CLAP_API gui_set_transient(const clap_plugin*, const clap_window*) {
    return false;
  }
  static void TORVA_CLAP_API gui_suggest_title(const clap_plugin*, const char*) {}
  static bool TORVA_CLAP_API gui_show(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.GuiShow(); });
  }
  static bool TORVA_CLAP_API gui_hide(const clap_plugin* p) {
    return Call(p, false, [](IFxCLAP& s) { return s.GuiHide(); });
  }
  static void TORVA_CLAP_API on_timer(const clap_plugin* p, clap_id id) {
    Run(p, [&](IFxCLAP& s) { s.OnTimer(id); });
  }
  static void TORVA_CLAP_API on_fd(const clap_plugin* p, int fd, uint32_t) {
    Run(p, [&](IFxCLAP& s) { s.OnFd(fd); });
  }
};

constexpr clap_plugin_gui kClapGui = {ClapGuiCallbacks::gui_is_api_supported,
                                      ClapGuiCallbacks::gui_get_preferred_api,
                                      ClapGuiCallbacks::gui_create,
                                      ClapGuiCallbacks::gui_destroy,
                                      ClapGuiCallbacks::gui_set_scale,
                                      ClapGuiCallbacks::gui_get_size,
                                      ClapGuiCallbacks::gui_can_resize,
                                      ClapGuiCallbacks::gui_get_resize_hints,
                                      ClapGuiCallbacks::gui_adjust_size,
                                      ClapGuiCallbacks::gui_set_size,
                                      ClapGuiCallbacks::gui_set_parent,
                                      ClapGuiCallbacks::gui_set_transient,
                                      ClapGuiCallbacks::gui_suggest_title,
                                      ClapGuiCallbacks::gui_show,
                                      ClapGuiCallbacks::gui_hide};
constexpr clap_plugin_timer_support kClapTimerSupport = {ClapGuiCallbacks::on_timer};
constexpr clap_plugin_posix_fd_support kClapFdSupport = {ClapGuiCallbacks::on_fd};

// ---------------------------------------------------------------- gui

// An editor the host must drive needs the host's timer: without it nothing
// would ever paint, so such a host is refused here rather than shown a dead
// window. The descriptor is optional; the timer drains events too.
bool IFxCLAP::GuiCreate(const char* api, bool floating) {
  if (!OnThread(ThreadRole::Main) || gui_ != GuiStage::None) return false;
  if (floating || !api || std::strcmp(api, clap::kWindowApiThisSystem) != 0 || !WindowEditor())
    return false;
  if (DrivenEditor() &&
      (!hostTimers_ || !hostTimers_->register_timer || !hostTimers_->unregister_timer)) {
    return false;
  }
  gui_ = GuiStage::Created;
  return true;
}

void IFxCLAP::GuiDestroy() {
  if (!OnThread(ThreadRole::Main)) return;
  CloseEditor();
  parentWindow_ = nullptr;
  gui_ = GuiStage::None;
}

bool IFxCLAP::GuiSetParent(const clap_window* window) {
  if (!OnThread(ThreadRole::Main) || gui_ == GuiStage::None || !window) return false;
  if (window->api && std::strcmp(window->api, clap::kWindowApiThisSystem) != 0) return false;
#if defined(_WIN32)
  void* parent = window->win32;
#else
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window->x11));
#endif
  if (!parent) return false;
  CloseEditor();
  parentWindow_ = parent;
  // Hosts differ in whether show follows; the window is shown from here.
  if (!OpenEditor()) {
    parentWindow_ = nullptr;
    return false;
  }
  gui_ = GuiStage::Shown;
  return true;
}

bool IFxCLAP::GuiShow() {
  if (!OnThread(ThreadRole::Main) || gui_ == GuiStage::None || !parentWindow_) return false;
  if (!OpenEditor()) return false;
  gui_ = GuiStage::Shown;
  return true;
}

// Hiding closes the window (and its connection, timer and descriptor); show
// opens it again in the same parent.
bool IFxCLAP::GuiHide() {
  if (!OnThread(ThreadRole::Main) || gui_ == GuiStage::None) return false;
  CloseEditor();
  gui_ = GuiStage::Created;
  return true;
}

bool IFxCLAP::OpenEditor() {
  if (!parentWindow_) return false;
  if (editorSession_.IsOpen()) return true;
  return editorSession_.Open(parentWindow_, *this);
}

void IFxCLAP::CloseEditor() { editorSession_.Close(); }

bool IFxCLAP::StartTimer(int periodMs) {
  clap_id id = clap::kInvalidId;
  if (!hostTimers_ || !hostTimers_->register_timer ||
      !hostTimers_->register_timer(host_, static_cast<uint32_t>(periodMs), &id)) {
    return false;
  }
  timerId_ = id;
  return true;
}

void IFxCLAP::StopTimer() {
  if (timerId_ != clap::kInvalidId && hostTimers_) hostTimers_->unregister_timer(host_, timerId_);
  timerId_ = clap::kInvalidId;
}

bool IFxCLAP::WatchDescriptor(int fd) {
  if (!hostFds_ || !hostFds_->register_fd || !hostFds_->unregister_fd ||
      !hostFds_->register_fd(host_, fd, clap::kPosixFdRead)) {
    return false;
  }
  registeredFd_ = fd;
  return true;
}

void IFxCLAP::UnwatchDescriptor() {
  if (registeredFd_ >= 0 && hostFds_ && hostFds_->unregister_fd) {
    hostFds_->unregister_fd(host_, registeredFd_);
  }
  registeredFd_ = -1;
}

// A host without the gui extension is never asked; its window keeps its
// size and the editor fits itself in.
bool IFxCLAP::RequestResize(int width, int height) {
  return hostGui_ && hostGui_->request_resize &&
         hostGui_->request_resize(host_, static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height));
}

// An edit made while the host ran blocks, which then stopped before taking
// it (a switch clicked just as the transport stops), is told the idle
// host's way from here.
void IFxCLAP::OnTimer(clap_id id) {
  if (id != timerId_) return;
  editorSession_.OnTimer();
  IdleNotice notice = IdleNotice::None;
  {
    ProcessLockGuard guard(Lock());
    if (editAwaitingBlock_ && !HostRunsBlocks()) {
      editAwaitingBlock_ = false;
      notice = IdleNotice::FlushAndValues;
    }
  }
  NotifyIdleHost(notice);
}

void IFxCLAP::OnFd(int fd) {
  if (fd == registeredFd_) editorSession_.OnDescriptor();
}
