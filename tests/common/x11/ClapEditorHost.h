#pragma once
// The CLAP module's editor in the X11 test host: the gui extension opened
// the way the format's hosts open an embedded editor, driven by the host's
// timers (at their periods) and descriptor callbacks, and the plug-in's
// requests for a flush answered with one (unless the test says otherwise),
// whose output events are kept.
#include <memory>
#include <vector>

#include "tests/common/clap/ClapTestHost.h"
#include "tests/common/x11/X11TestHost.h"

class ClapEditorHost : public EditorHost {
 public:
  explicit ClapEditorHost(unsigned offers = claphost::kOfferAll);
  ~ClapEditorHost() override;
  const char* Name() const override { return "CLAP"; }
  bool AnnouncesEditor() override;
  // create, get_size, set_parent, show; a refusal at any step
  // destroys what was created.
  bool Open(XWindow parent) override;
  // gui.destroy, while shown.
  void Close() override;
  // Due timers, readable descriptors, then a flush if one was requested.
  void Pump() override;
  bool ReportedSize(int* width, int* height) override;
  void HostResized(int width, int height) override;
  double Param(int index) override;
  void SetParam(int index, double normalized) override;
  // The state through the state extension.
  void RestoreState(const std::array<double, kNumEffectParams>& normalized) override;
  // Requests to read values again or to flush, and events flushed out.
  int Notices() override;

  bool Hide();
  bool Show();
  claphost::TestHost& Host() { return host_; }
  claphost::ClapInstance& Instance() { return *fx_; }
  // The plug-in's destroy, whatever its editor is doing; the host calls
  // nothing on it afterwards.
  void DestroyPlugin();
  // Output events of every flush so far.
  std::vector<claphost::OutEvent> events;
  // A host may leave the plug-in's requests for a flush unanswered until
  // its engine runs again (Qtractor with the transport stopped).
  enum class FlushRequests { Answered, Ignored };
  FlushRequests flushRequests = FlushRequests::Answered;

 private:
  claphost::TestHost host_;
  std::unique_ptr<claphost::ClapInstance> fx_;
  bool created_ = false;
  int flushesDone_ = 0;
  std::vector<std::pair<clap_id, int64_t>> due_;
};
