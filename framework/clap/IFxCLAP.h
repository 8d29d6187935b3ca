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
#include <cstdint>

#include "framework/clap/ClapAbi.h"
#include "framework/plugbase/IFxBase.h"

class IFxCLAP : public IFxBase {
 public:
  // The host record create_plugin received; kept, never called before init.
  using HostArgument = const clap_host*;

  // Constructor thread, under the module's creation lock. Calls nothing on
  // the host.
  IFxCLAP(HostArgument host, const char* effectName, const char* productName, const char* makerName,
          uint32_t version, uint32_t uniqueId, uint32_t makerCode, const char* channelConfig,
          int numParams, int numPresets, bool doesMidi, bool doesStateChunks, bool isInstrument);
  ~IFxCLAP() override;

  // The record handed to the host; lives until its destroy.
  const clap_plugin* Plugin() const { return &plugin_; }

  // ---- Hooks of the core ----
  // Main thread (the editor's): queued as output events for the host, which
  // is asked for a flush when it is not processing.
  void BeginParameterEdit(int index) override;
  void InformHostOfParameterChange(int index, double normalized) override;
  void EndParameterEdit(int index) override;
  // Hosts read the size from get_size after create and set_scale; nothing
  // to request here.
  void UpdateEditorSize(int, int) override {}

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
  // Opens the editor in the parent window and, for an editor the host must
  // drive, puts it on the host's timer (and descriptor, when offered).
  bool OpenEditor();
  void CloseEditor();

  clap_plugin plugin_;
  const clap_host* host_;
  // Host extensions, looked up in init; each may be missing.
  const clap_host_params* hostParams_ = nullptr;
  const clap_host_timer_support* hostTimers_ = nullptr;
  const clap_host_posix_fd_support* hostFds_ = nullptr;
  const clap_host_thread_check* hostThreads_ = nullptr;

  Stage stage_ = Stage::Created;
  int portChannels_ = 2;
  // The current block's channel pointers, sized at construction.
  HostChannelPointerSet hostPointers_;

  // Editor edits waiting for the next process or flush; processing lock.
  std::array<PendingEdit, 256> pending_{};
  int numPending_ = 0;

  // Editor state, main thread only.
  enum class GuiStage { None, Created, Shown };
  GuiStage gui_ = GuiStage::None;
  void* parentWindow_ = nullptr;
  bool windowOpen_ = false;
  clap_id timerId_ = clap::kInvalidId;
  int registeredFd_ = -1;
};

// Defined by the effect: creates the one plug-in class of this module.
IFxCLAP* CreatePluginInstance(IFxCLAP::HostArgument host);
