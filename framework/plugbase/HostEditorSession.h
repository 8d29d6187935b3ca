#pragma once
// One host-driven editor session, shared by the bindings whose host opens
// the editor inside its own window and may drive it (VST3's view, CLAP's gui
// extension): opening and closing the window with the plug-in's hooks, the
// host's timer and descriptor for an editor the host must drive (X11), and
// the editor's size as the host knows it. Each binding lends the host's side
// through EditorHostServices and keeps its format's answers.
//
// Threads: every call comes from the host's user-interface (main) thread; the
// session takes no lock (the editor's window work runs on that same thread).

class IFxBase;

// What the host offers a session, in the binding's terms.
class EditorHostServices {
 public:
  virtual ~EditorHostServices() = default;
  // A periodic call of HostEditorSession::OnTimer; false when refused.
  virtual bool StartTimer(int periodMs) = 0;
  virtual void StopTimer() = 0;
  // Calls of OnDescriptor when `fd` is readable; false when not offered.
  virtual bool WatchDescriptor(int fd) = 0;
  virtual void UnwatchDescriptor() = 0;
  // Asks the host to make the editor's window width x height: true when it
  // agreed (it may have resized it already, through the session's
  // HostResized).
  virtual bool RequestResize(int width, int height) = 0;
};

class HostEditorSession {
 public:
  explicit HostEditorSession(IFxBase& plugin) : plugin_(plugin) {}
  ~HostEditorSession() { Close(); }
  HostEditorSession(const HostEditorSession&) = delete;
  HostEditorSession& operator=(const HostEditorSession&) = delete;

  // Opens the editor in `parent`. An editor the host must drive gets the
  // timer (required: a window nobody drives is worse than none) and the
  // descriptor (optional). A window opens at the size the host last heard of
  // and the host is then asked for the size the editor wants, if that is
  // another (a host that learnt the scale after sizing its window). False,
  // with nothing open, when the window cannot be made or driven.
  bool Open(void* parent, EditorHostServices& host);
  // The plug-in's hook, the host's timer and descriptor, then the window.
  void Close();
  bool IsOpen() const { return host_ != nullptr; }

  // The host's timer and descriptor calls.
  void OnTimer();
  void OnDescriptor();

  // The size the editor wants, which the host is told (and now knows).
  // False without a window editor.
  bool ReportSize(int* width, int* height);
  // The host made (or will make) the window this size: the editor fits it,
  // and a size of the user's choosing becomes the zoom.
  bool HostResized(int width, int height);
  // The host agreed to a size it was asked for outside the session (while
  // the window opens): it knows it, so the session does not ask again.
  void HostKnowsSize(int width, int height) {
    knownWidth_ = width;
    knownHeight_ = height;
  }
  // The nearest size the editor can take.
  bool AdjustSize(int* width, int* height) const;
  // The editor's size changed (a scale, the grip): while open, the host is
  // asked for it when it does not know it; a host that agrees gets its
  // window fitted.
  void EditorSizeChanged();

 private:
  IFxBase& plugin_;
  EditorHostServices* host_ = nullptr;  // while open
  bool timer_ = false;
  bool descriptor_ = false;
  // The size the host last heard of or gave; 0 x 0 before it has.
  int knownWidth_ = 0;
  int knownHeight_ = 0;
};
