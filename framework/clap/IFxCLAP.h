#pragma once
// The CLAP binding: an IFxBase that a CLAP host reaches through the
// clap_plugin record it gets from the factory. The effect class derives from
// it; ClapEntry.cpp creates the effect and hands the record to the host.
//
// Threads, as CLAP names them: the host's main thread (set-up, parameter
// queries, state, the editor and its timer and descriptor callbacks) and its
// audio thread (process, flush while active). Main-thread calls may run while
// the audio thread processes; both hold the instance's processing lock for
// every access to live values, as the other bindings do. Where the host
// offers thread-check, a call on the wrong thread gets the format's failure
// answer and changes nothing.
#include <array>
#include <chrono>
#include <cstdint>

#include "framework/clap/ClapAbi.h"
#include "framework/plugbase/HostEditorSession.h"
#include "framework/plugbase/IFxBase.h"

class IFxCLAP : public IFxBase, private EditorHostServices {
 public:
  // The host record create_plugin received; kept, never called before init.
  using HostArgument = const clap_host*;

  // Constructor thread, under the module's creation lock. Calls nothing on
  // the host.
  IFxCLAP(HostArgument host, const PluginIdentity& identity, const PluginShape& shape);
  ~IFxCLAP() override;

  // The record handed to the host; lives until its destroy.
  const clap_plugin* Plugin() const { return &plugin_; }

  // ---- Hooks of the core ----
  // Main thread (the editor's): queued as output events for the host, which
  // is asked for a flush when it is not processing.
  void BeginParameterEdit(int index) override;
  void InformHostOfParameterChange(int index, double normalized) override;
  void EndParameterEdit(int index) override;
  // Main thread (the editor's): the editor wants another size (a scale, the
  // user's grip); an open editor asks the host (gui.request_resize).
  void UpdateEditorSize(int, int) override { editorSession_.EditorSizeChanged(); }

  // The channel count of the main ports in the selected configuration.
  int PortChannels() const { return portChannels_; }

 private:
  // Where the instance is in the format's life cycle.
  enum class Stage { Created, Inactive, Active, Processing };
  enum class ThreadRole { Main, Audio };
  enum class GestureKind : uint16_t { Begin, Value, End };
  struct PendingEdit {
    GestureKind kind;
    int index;
    double value;
  };
  // The host's tables, one struct per concern, each in its own file.
  friend struct ClapPluginCallbacks;
  friend struct ClapPortCallbacks;
  friend struct ClapParamCallbacks;
  friend struct ClapStateCallbacks;
  friend struct ClapGuiCallbacks;

  // The host's answer where it offers thread-check, true otherwise.
  bool OnThread(ThreadRole role) const;

  // ---- clap_plugin ----
  bool Init();
  bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  void Reset();
  clap_process_status Process(const clap_process* process);

  // ---- process ----
  // Lock held. Points the channel records at the block's main buffers from
  // frame `offset` on and runs `frames` frames.
  template <class Sample>
  void RenderSpan(const clap_process& process, int offset, int frames);
  void RenderSpan(const clap_process& process, int offset, int frames);
  // Lock held. A core-space value event for one of the effect's parameters
  // goes through the one way in; everything else is skipped.
  void ApplyEvent(const clap_event_header* event);
  // Lock held. Every queued editor edit into `out`, in order, at time 0.
  void PushPendingEdits(const clap_output_events* out);
  // Lock held. Whether the host runs blocks now: started, and a block (or
  // the start) within the last idleAfter_. Qtractor keeps an instance
  // started while its transport is stopped but calls neither process nor
  // flush then, not even after request_flush.
  bool HostRunsBlocks();
  // What an editor edit tells a host that runs no blocks.
  enum class IdleNotice { None, Flush, FlushAndValues };
  // Main thread, lock not held (the host may call back at once). Asks for
  // the flush the format provides and, for a new value, tells the host to
  // read the values again: a host that answers the flush only once it runs
  // blocks again still shows the editor's value now.
  void NotifyIdleHost(IdleNotice notice);

  // ---- params ----
  bool ParamInfo(uint32_t index, clap_param_info* info);
  bool ParamValue(clap_id id, double* value);
  bool ValueToText(clap_id id, double value, char* buffer, uint32_t capacity);
  bool TextToValue(clap_id id, const char* text, double* value);
  void Flush(const clap_input_events* in, const clap_output_events* out);

  // ---- state ----
  bool SaveState(const clap_ostream* stream);
  bool LoadState(const clap_istream* stream);

  // ---- audio ports and their configurations ----
  bool PortInfo(uint32_t index, bool isInput, clap_audio_port_info* info) const;
  bool ConfigInfo(uint32_t index, clap_audio_ports_config* config) const;
  bool SelectConfig(clap_id id);

  // ---- gui ----
  bool GuiCreate(const char* api, bool floating);
  void GuiDestroy();
  bool GuiSetParent(const clap_window* window);
  bool GuiShow();
  bool GuiHide();
  void OnTimer(clap_id id);
  void OnFd(int fd);
  // Opens the editor in the parent window through the session.
  bool OpenEditor();
  void CloseEditor();

  // ---- EditorHostServices: the host's timer-support, posix-fd-support and
  // gui (main thread, while the editor is open) ----
  bool StartTimer(int periodMs) override;
  void StopTimer() override;
  bool WatchDescriptor(int fd) override;
  void UnwatchDescriptor() override;
  bool RequestResize(int width, int height) override;

  clap_plugin plugin_;
  const clap_host* host_;
  // Host extensions, looked up in init; each may be missing.
  const clap_host_params* hostParams_ = nullptr;
  const clap_host_timer_support* hostTimers_ = nullptr;
  const clap_host_posix_fd_support* hostFds_ = nullptr;
  const clap_host_gui* hostGui_ = nullptr;
  const clap_host_thread_check* hostThreads_ = nullptr;

  Stage stage_ = Stage::Created;
  int portChannels_ = 2;

  // Editor edits waiting for the next process or flush; processing lock.
  std::array<PendingEdit, 256> pending_{};
  int numPending_ = 0;
  // When the audio thread last ran a block or was started, and how long
  // after it the host counts as idle (longer than a block at the activated
  // size and rate); processing lock.
  std::chrono::steady_clock::time_point lastBlock_{};
  std::chrono::steady_clock::duration idleAfter_ = std::chrono::milliseconds(200);
  // Whether the host holds any parameter value of this instance: it read
  // one, sent one, or was sent one. Until then a loaded state changes
  // nothing the host knows, so it is told of no values to read again (a
  // host restoring a session, Qtractor, would take that as a change by the
  // user and mark the session modified); processing lock.
  enum class HostValues { Unknown, Held };
  HostValues hostValues_ = HostValues::Unknown;
  // An edit queued while the host ran blocks, which then stopped before
  // taking it: the editor's next timer tick tells the host; processing lock.
  bool editAwaitingBlock_ = false;

  // Editor state, main thread only.
  enum class GuiStage { None, Created, Shown };
  GuiStage gui_ = GuiStage::None;
  void* parentWindow_ = nullptr;
  clap_id timerId_ = clap::kInvalidId;
  int registeredFd_ = -1;
  // Declared last: closed before the host records above are forgotten.
  HostEditorSession editorSession_{*this};
};

// Defined by the effect: creates the one plug-in class of this module.
IFxCLAP* CreatePluginInstance(IFxCLAP::HostArgument host);
