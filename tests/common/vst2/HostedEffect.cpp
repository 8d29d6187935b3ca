/*
 * Drives one effect instance of the built module through its dispatcher and parameter calls, with
 * a RecordingHost answering the effect's callbacks. TorvaModule loads the library once and
 * resolves both entry symbols. The constructor creates the instance, Start runs the usual opening
 * sequence, and Close or the destructor sends effClose only while an effect is held.
 */
#include "tests/common/vst2/HostedEffect.h"

#include <cstring>

#include "tests/common/DeliverableDir.h"

#ifdef _WIN32
#define TORVA_VST2_MODULE_FILE "TORVA.dll"
#else
#define TORVA_VST2_MODULE_FILE "TORVA.so"
#endif

const TorvaModuleEntries& TorvaModule() {
  // Loaded on first use and kept for the whole run, as a host keeps a
  // module while it has instances.
  static const ModuleLibrary library(DeliverableDir() + "/" + TORVA_VST2_MODULE_FILE);
  static const TorvaModuleEntries entries{
      &library, reinterpret_cast<VstEntryProc>(library.Symbol("VSTPluginMain")),
      reinterpret_cast<VstEntryProc>(library.Symbol("main"))};
  return entries;
}

HostedEffect::HostedEffect(VstEntryProc entry) {
  if (entry) effect = host.Create(entry);
}

HostedEffect::~HostedEffect() { Close(); }

VstIntPtr HostedEffect::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

std::string HostedEffect::Text(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) {
  char buffer[256];
  // The marker fill lets a test tell bytes the effect wrote from untouched ones; strnlen caps the
  // text at 256 characters when no NUL was written.
  std::memset(buffer, kUnwritten, sizeof buffer);
  Dispatch(opcode, index, value, buffer, opt);
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

void HostedEffect::Start(float sampleRate, VstIntPtr blockSize) {
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  Dispatch(effSetBlockSize, 0, blockSize);
  Dispatch(effMainsChanged, 0, 1);
}

void HostedEffect::Close() {
  if (!effect) return;
  Dispatch(effClose);
  // Clearing the pointer makes a later Close, including the destructor's, do nothing.
  effect = nullptr;
}
