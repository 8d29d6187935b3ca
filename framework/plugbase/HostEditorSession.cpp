#include "framework/plugbase/HostEditorSession.h"

#include <algorithm>

#include "framework/plugbase/IEditorLink.h"
#include "framework/plugbase/IFxBase.h"
#include "framework/plugbase/IHostDrivenEditor.h"

bool HostEditorSession::Open(void* parent, EditorHostServices& host) {
  Close();
  IEditorLink* editor = plugin_.WindowEditor();
  if (!editor || !parent) return false;
  // Drawn in the window the host made for the size it heard of.
  if (knownWidth_ > 0 && knownHeight_ > 0) editor->SetWindowSize(knownWidth_, knownHeight_);
  if (!editor->OpenEditorWindow(parent)) return false;
  if (IHostDrivenEditor* driven = plugin_.DrivenEditor()) {
    if (!host.StartTimer(std::max(driven->RedrawPeriodMs(), 1))) {
      editor->CloseEditorWindow();
      return false;
    }
    timer_ = true;
    const int fd = driven->EventDescriptor();
    descriptor_ = fd >= 0 && host.WatchDescriptor(fd);
  }
  host_ = &host;
  plugin_.EditorOpened();
  // A host that heard of another size (before it learnt the scale) is
  // asked for this one; one that heard of none sizes its window from the
  // window itself.
  if (knownWidth_ > 0 && knownHeight_ > 0) EditorSizeChanged();
  return true;
}

void HostEditorSession::Close() {
  if (!host_) return;
  EditorHostServices& host = *host_;
  plugin_.EditorClosed();
  if (timer_) host.StopTimer();
  if (descriptor_) host.UnwatchDescriptor();
  timer_ = descriptor_ = false;
  host_ = nullptr;
  if (IEditorLink* editor = plugin_.WindowEditor()) editor->CloseEditorWindow();
}

// Xlib may hold events it read while talking to the server earlier; those
// never make the descriptor readable again, so the timer drains them too.
void HostEditorSession::OnTimer() {
  if (!host_) return;
  if (IHostDrivenEditor* driven = plugin_.DrivenEditor()) {
    driven->DispatchPendingEvents();
    driven->RedrawTick();
  }
}

void HostEditorSession::OnDescriptor() {
  if (!host_) return;
  if (IHostDrivenEditor* driven = plugin_.DrivenEditor()) driven->DispatchPendingEvents();
}

bool HostEditorSession::ReportSize(int* width, int* height) {
  IEditorLink* editor = plugin_.WindowEditor();
  if (!editor || !width || !height) return false;
  *width = knownWidth_ = editor->EditorWindowWidth();
  *height = knownHeight_ = editor->EditorWindowHeight();
  return true;
}

bool HostEditorSession::HostResized(int width, int height) {
  IEditorLink* editor = plugin_.WindowEditor();
  if (!editor || width <= 0 || height <= 0) return false;
  knownWidth_ = width;
  knownHeight_ = height;
  editor->ResizeFromHost(width, height);
  return true;
}

bool HostEditorSession::AdjustSize(int* width, int* height) const {
  IEditorLink* editor = plugin_.WindowEditor();
  return editor && editor->AdjustWindowSize(width, height);
}

void HostEditorSession::EditorSizeChanged() {
  IEditorLink* editor = plugin_.WindowEditor();
  if (!editor || !host_) return;
  const int width = editor->EditorWindowWidth(), height = editor->EditorWindowHeight();
  if (width == knownWidth_ && height == knownHeight_) return;
  if (!host_->RequestResize(width, height)) return;
  knownWidth_ = width;
  knownHeight_ = height;
  editor->SetWindowSize(width, height);
}
