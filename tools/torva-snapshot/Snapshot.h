#pragma once
#include <string>
#include <vector>

#include "tools/common/EffectSettings.h"
#include "tools/torva-snapshot/EditorEventScript.h"

// What one torva-snapshot run is asked to do.
struct SnapshotOptions {
  EffectSettings settings;
  std::vector<ScriptEvent> events;
  std::string outputPath;
  // Screen pixels per editor pixel (1 to 3); event coordinates stay in editor
  // pixels.
  double scale = 1.0;
  // The editor as a window of this size shows it (the editor fitted in,
  // the panel around it, the resize grip in the corner); 0 x 0: the editor
  // alone.
  int windowWidth = 0;
  int windowHeight = 0;
};

// Parses the command line. Returns the exit status to leave with at once
// (0 after --help, 2 after bad options or a bad event script, with one line
// on stderr) or -1 when `options` is ready to run.
int ParseSnapshotOptions(int argc, char** argv, SnapshotOptions* options);

// Builds the effect with its editor off-screen, applies the settings, draws,
// routes each event (drawing after each as the editor's timer would) and
// writes the drawing surface to the output PNG. Returns the five parameters'
// value texts after the events, one "Name: value" line each. Throws
// RenderFailure when the file cannot be written; no file is left then.
std::string TakeSnapshot(const SnapshotOptions& options);
