/*
 * Reads the torva-snapshot command line into SnapshotOptions, then renders one run of the TORVA
 * editor. ParseSnapshotOptions must return -1 before TakeSnapshot is given its options.
 * TakeSnapshot creates the effect and sets each parameter as a host would. It draws the editor,
 * routes each scripted event with a redraw after it, and writes the drawing surface to a PNG. It
 * returns the parameter values as they stand after the events.
 */
#include "tools/torva-snapshot/Snapshot.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

#include "effect/TORVA.h"
#include "framework/graphics/IGraphics.h"
#include "pix/PIX_SysBitmap.h"
#include "tools/common/BadOptions.h"
#include "tools/common/ParameterOptions.h"
#include "tools/common/PendingOutput.h"
#include "tools/common/ToolError.h"
#include "tools/common/ToolVersion.h"
#include "tools/torva-snapshot/PngWriter.h"

namespace {
int Fail(const std::string& message) { return ReportBadOptions("torva-snapshot", message); }
}  // namespace

int ParseSnapshotOptions(int argc, char** argv, SnapshotOptions* options) {
  CLI::App app{
      "Draws the TORVA editor off-screen at the given parameter values, routes an optional\n"
      "script of mouse events into it, writes the editor's picture to OUTPUT (PNG) and\n"
      "prints the five parameter values after the events. Bad input exits with status 2.",
      "torva-snapshot"};
  app.set_version_flag("--version", ToolVersionText("torva-snapshot"));
  app.footer("Examples:\n"
             "  torva-snapshot editor.png\n"
             "      The editor at its default values.\n"
             "  torva-snapshot --mic 4 --size 8 --bypass 0 editor.png\n"
             "      At other values, bypassed.\n"
             "  torva-snapshot --scale 2 editor@2x.png\n"
             "      As a screen at 200 % shows it.\n"
             "  torva-snapshot --events \"down 300,200; drag 420,200; up 420,200\" editor.png\n"
             "      After dragging the microphone 120 pixels to the right.");
  AddParameterOptions(app, &options->settings);
  std::string script;
  app.add_option("--events", script,
                 "Mouse events separated by ';', e.g. \"down 300,200; drag 420,200; up "
                 "420,200; wheel 50,100 -1 ctrl; dblclick 40,20\". Events: down, up, drag, "
                 "dblclick, hover X,Y; wheel X,Y NOTCHES; key X,Y CODE; leave. Modifiers: "
                 "left, right, shift, ctrl, alt");
  app.add_option("--scale", options->scale,
                 "Draws the editor at this many screen pixels per editor pixel, 1 to 3 (1404 x 872 "
                 "at 2); event coordinates stay in editor pixels")
      ->check(CLI::Range(1.0, 3.0));
  std::string window;
  app.add_option("--window", window,
                 "Draws the editor as a window of WIDTHxHEIGHT screen pixels shows it: fitted in "
                 "at the largest scale, centred, with the resize grip (event coordinates stay in "
                 "editor pixels)")
      ->type_name("WxH");
  app.add_option("OUTPUT", options->outputPath, "The PNG file to write")
      ->type_name("FILE")
      ->required();
  // Help and version requests leave through app.exit with its status; every other parse error
  // leaves through Fail, with CLI11's message.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Fail(ParseErrorText(e));
  }
  if (options->outputPath.empty()) return Fail("OUTPUT must not be empty");
  if (!window.empty()) {
    int w = 0, h = 0;
    char tail = 0;
    // The trailing %c catches leftovers: "800x600" makes 2 conversions and passes, while
    // "800x600px" makes 3 and "800x" makes 1, so both are rejected.
    if (std::sscanf(window.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 8192 ||
        h > 8192) {
      return Fail("--window: WIDTHxHEIGHT, each 1 to 8192: " + window);
    }
    options->windowWidth = w;
    options->windowHeight = h;
  }
  std::string error;
  // This runs even when --events was not given; on failure `error` names the bad event and why.
  if (!ParseEventScript(script, StandardScriptVerbs(), &options->events, &error)) {
    return Fail("--events: " + error);
  }
  return -1;
}

std::string TakeSnapshot(const SnapshotOptions& options) {
  // The editor belongs to this effect instance, so it is used only while `fx` lives.
  std::unique_ptr<TORVA> fx(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  fx->Prepare(44100.0, 512, 2);
  // As a host setting each value; the editor follows by itself.
  for (int i = 0; i < TORVA::kNumParams; ++i) fx->SetPlainValue(i, options.settings.values[i]);
  IGraphics& editor = *static_cast<IGraphics*>(fx->GetEditor());
  editor.SetEditorScale(options.scale);
  // Window mode is keyed on the width alone, because the parser sets width and height together,
  // each at least 1.
  const bool window = options.windowWidth > 0;
  if (window) {
    editor.SetGripShown(GripShown::Yes);
    editor.SetWindowSize(options.windowWidth, options.windowHeight);
  }
  // This first pass draws the editor at the applied settings before any event changes it.
  editor.RedrawDirtyArea();
  for (const ScriptEvent& e : options.events) {
    RouteScriptEvent(editor, e);
    editor.RedrawDirtyArea();
  }
  // The last change of a value setter is drawn on a second tick.
  editor.RedrawDirtyArea();
  // In window mode the whole window is redrawn, so the panel around the fitted editor and the grip
  // are also in the picture.
  if (window) editor.RedrawWindowArea(IRect{0, 0, editor.WindowWidth(), editor.WindowHeight()});

  PendingOutput out(options.outputPath);
  // The PNG goes to a temporary path. If WritePngFile throws, Commit is never reached, so OUTPUT
  // is not written.
  WritePngFile(out.TemporaryPath(), *editor.DrawSurface());
  out.Commit();

  std::string values;
  // The values are read after the events, so a scripted drag shows up in this text as well as in
  // the picture.
  for (int i = 0; i < TORVA::kNumParams; ++i) {
    const IParamRecord* p = fx->GetParam(i);
    values += std::string(p->name) + ": " + p->FormatValueText(p->value, ParamValueForm::Plain) +
              "\n";
  }
  return values;
}
