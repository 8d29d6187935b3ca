/*
 * Hosts one plug-in instance's X11 editor for tests, as a Linux host would. AnnouncesEditor checks
 * the gui extension's offers and builds a throwaway editor to verify its size and resize hints.
 * Open and Close manage the real editor, tracked by created_. Pump stands in for the event loop,
 * serving timers, readable descriptors and flush requests.
 */
#include "tests/common/x11/ClapEditorHost.h"

#include <poll.h>

#include <algorithm>
#include <map>
#include <string>

using namespace claphost;

ClapEditorHost::ClapEditorHost(unsigned offers)
    : host_(offers), fx_(std::make_unique<ClapInstance>(host_)) {
  // Resize requests go to the test's callback and are refused when none is set.
  host_.requestResize = [this](uint32_t w, uint32_t h) {
    return resizeRequest && resizeRequest(static_cast<int>(w), static_cast<int>(h));
  };
}

void ClapEditorHost::DestroyPlugin() {
  fx_.reset();
  created_ = false;
}

ClapEditorHost::~ClapEditorHost() {
  if (fx_) Close();
}

bool ClapEditorHost::AnnouncesEditor() {
  const clap_plugin_gui* gui = fx_->Gui();
  if (!gui) return false;
  const char* api = nullptr;
  bool floating = true;
  // Only an embedded X11 preference passes; the next check also rejects floating X11 and embedded
  // win32 support.
  if (!gui->get_preferred_api(fx_->Plugin(), &api, &floating) || std::string(api) != "x11" ||
      floating) {
    return false;
  }
  if (!gui->is_api_supported(fx_->Plugin(), "x11", false) ||
      gui->is_api_supported(fx_->Plugin(), "x11", true) ||
      gui->is_api_supported(fx_->Plugin(), "win32", false)) {
    return false;
  }
  // While the real editor is open, the throwaway create/destroy check is skipped so it can't
  // destroy that editor.
  if (created_) return true;
  uint32_t w = 0, h = 0;
  // Resizable both ways at the editor's aspect ratio.
  clap_gui_resize_hints hints{false, false, false, 1, 1};
  const bool sized = gui->create(fx_->Plugin(), "x11", false) &&
                     gui->get_size(fx_->Plugin(), &w, &h) && gui->can_resize(fx_->Plugin()) &&
                     gui->get_resize_hints(fx_->Plugin(), &hints) &&
                     hints.can_resize_horizontally && hints.can_resize_vertically &&
                     hints.preserve_aspect_ratio && hints.aspect_ratio_width == kEditorWidth &&
                     hints.aspect_ratio_height == kEditorHeight;
  gui->destroy(fx_->Plugin());
  return sized && w == kEditorWidth && h == kEditorHeight;
}

bool ClapEditorHost::Open(XWindow parent) {
  const clap_plugin_gui* gui = fx_->Gui();
  if (!gui) return false;
  if (created_) Close();
  if (!gui->create(fx_->Plugin(), "x11", false)) return false;
  created_ = true;
  // No set_scale: like most Linux hosts this one leaves the scale to the
  // screen (Xft.dpi), which a host's scale would override.
  uint32_t w = 0, h = 0;
  clap_window window{"x11", {}};
  window.x11 = parent;
  if (!gui->get_size(fx_->Plugin(), &w, &h) || !gui->set_parent(fx_->Plugin(), &window) ||
      !gui->show(fx_->Plugin())) {
    // A failure after create destroys the editor again, so created_ is false on return.
    Close();
    return false;
  }
  return true;
}

void ClapEditorHost::Close() {
  if (!created_) return;
  fx_->Gui()->destroy(fx_->Plugin());
  created_ = false;
}

bool ClapEditorHost::Hide() { return fx_->Gui()->hide(fx_->Plugin()); }
bool ClapEditorHost::Show() { return fx_->Gui()->show(fx_->Plugin()); }

void ClapEditorHost::Pump() {
  const int64_t now = NowMs();
  auto* timers = fx_->Extension<clap_plugin_timer_support>(clap::kExtTimerSupport);
  // Iterates over a copy so on_timer may change the host's timers. A newly seen timer doesn't fire
  // but is scheduled one period later, then it fires when due and is rescheduled from now. For
  // example, a 50 ms timer first seen at 1000 fires at the first Pump at or after 1050.
  for (const auto& t : std::map<clap_id, uint32_t>(host_.timers)) {
    auto it = std::find_if(due_.begin(), due_.end(), [&](const std::pair<clap_id, int64_t>& d) {
      return d.first == t.first;
    });
    if (it == due_.end()) {
      due_.push_back({t.first, now + t.second});
      continue;
    }
    if (now < it->second) continue;
    it->second = now + t.second;
    timers->on_timer(fx_->Plugin(), t.first);
  }
  auto* fds = fx_->Extension<clap_plugin_posix_fd_support>(clap::kExtPosixFdSupport);
  for (int fd : std::vector<int>(host_.fds)) {
    // A zero timeout only checks readability, never waits.
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
      fds->on_fd(fx_->Plugin(), fd, clap::kPosixFdRead);
  }
  // All flush requests since the last answered one get a single flush, whose output events
  // accumulate in events.
  if (flushRequests == FlushRequests::Answered && host_.flushRequests > flushesDone_) {
    flushesDone_ = host_.flushRequests;
    OutputEvents out;
    fx_->Flush(InputEvents(), &out);
    events.insert(events.end(), out.events.begin(), out.events.end());
  }
}

double ClapEditorHost::Param(int index) {
  clap_param_info info;
  if (!fx_->Params()->get_info(fx_->Plugin(), static_cast<uint32_t>(index), &info)) return -1.0;
  // Maps the plain value onto 0..1 over the parameter's range; 5 in 0..20 gives 0.25. An unknown
  // index gives -1.
  return (fx_->Value(static_cast<clap_id>(index)) - info.min_value) /
         (info.max_value - info.min_value);
}

void ClapEditorHost::SetParam(int index, double normalized) {
  clap_param_info info;
  if (!fx_->Params()->get_info(fx_->Plugin(), static_cast<uint32_t>(index), &info)) return;
  InputEvents in;
  in.AddValue(0, static_cast<clap_id>(index),
              info.min_value + normalized * (info.max_value - info.min_value));
  fx_->Flush(in);
}

void ClapEditorHost::RestoreState(const std::array<double, kNumEffectParams>& normalized) {
  fx_->Load(SavedStateBytes(normalized));
}

int ClapEditorHost::Notices() {
  // Zero means the plug-in has requested no rescan or flush and produced no output events.
  return host_.rescans + host_.flushRequests + static_cast<int>(events.size());
}

bool ClapEditorHost::ReportedSize(int* width, int* height) {
  uint32_t w = 0, h = 0;
  // When no editor is open or no size is reported, the outputs stay untouched.
  if (!created_ || !fx_->Gui()->get_size(fx_->Plugin(), &w, &h)) return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// As a host whose user resized its window: the size adjusted first, then set.
void ClapEditorHost::HostResized(int width, int height) {
  uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const clap_plugin_gui* gui = fx_->Gui();
  gui->adjust_size(fx_->Plugin(), &w, &h);
  gui->set_size(fx_->Plugin(), static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}
