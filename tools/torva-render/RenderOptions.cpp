/*
 * Builds the torva-render command line with CLI11, parses it into a RenderOptions and turns the
 * outcome into an exit status. Plain options write straight into the struct's fields. The
 * --automate ramps, the --response-sweep text, the flags, --bits and the positional file list land
 * in locals first. They become fields only after app.parse succeeds, because they need further
 * parsing or checks that span several options. Help and version return CLI11's own status, every
 * bad option goes through Fail, and -1 tells the caller the options are ready to render.
 */
#include "tools/torva-render/RenderOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <memory>

#include "tools/common/BadOptions.h"
#include "tools/common/ParameterOptions.h"
#include "tools/common/ToolError.h"
#include "tools/common/ToolVersion.h"

namespace {

// An hour of tail or preroll is far more than any cabinet rings or any
// control needs to settle; more is a typo.
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
      double v = 0.0;
      // A non-empty return is CLI11's error message and an empty one accepts the value. Text that
      // is not a number, NaN, infinity or a negative value fails, and so does "1e4", since 10000 >
      // 3600.
      if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < 0.0 || v > 3600.0) {
        return "must be 0 to 3600 seconds, not " + text;
      }
      return std::string();
    },
    "SECONDS");

// The usage line names the optional INPUT before OUTPUT; both arrive through
// one positional list, which CLI11 would show as "OUTPUT(1x)".
class UsageFormatter : public CLI::Formatter {
 public:
  std::string make_option_usage(const CLI::Option* opt) const override {
    // Only the single positional, the OUTPUT list, gets this usage text; named options keep
    // CLI11's own.
    if (opt->get_positional()) return "[[INPUT] OUTPUT]";
    return CLI::Formatter::make_option_usage(opt);
  }
};

// The rates audio files and impulse-response loaders use; another number is
// more likely a slip of the keyboard than a wish.
constexpr int kImpulseRates[] = {8000,  11025,  16000,  22050,  32000,  44100,  48000, 88200,
                                 96000, 176400, 192000, 352800, 384000, 705600, 768000};

std::string ImpulseRateList() {
  std::string list;
  // The separator goes before every entry but the first, giving "8000, 11025, ..., 768000".
  for (int rate : kImpulseRates) list += (list.empty() ? "" : ", ") + std::to_string(rate);
  return list;
}

const CLI::Validator kImpulseRate(
    [](std::string& text) -> std::string {
      int rate = 0;
      // Text that is not an int, such as "44.1", gets the same message as an unlisted rate, so the
      // user always sees the accepted list.
      if (CLI::detail::lexical_cast(text, rate)) {
        for (int known : kImpulseRates) {
          if (rate == known) return std::string();
        }
      }
      return "unknown sample rate " + text + " Hz; one of " + ImpulseRateList();
    },
    "HZ");

// As long as the longest response the renderer measures.
const CLI::Validator kImpulseLength(
    [](std::string& text) -> std::string {
      double ms = 0.0;
      // Zero fails here, unlike in kSeconds. In the struct, 0 means "until it has decayed", and
      // that is reached only by leaving --length out.
      if (!CLI::detail::lexical_cast(text, ms) || !std::isfinite(ms) || ms <= 0.0 || ms > 10000.0) {
        return "must be more than 0 and at most 10000 milliseconds, not " + text;
      }
      return std::string();
    },
    "MS");

// ReportBadOptions' result is passed back as the exit status, so every caller can return it at
// once.
int Fail(const std::string& message) { return ReportBadOptions("torva-render", message); }

}  // namespace

int ParseRenderOptions(int argc, char** argv, RenderOptions* options) {
  CLI::App app{
      "Runs INPUT (WAV, AIFF or FLAC; mono or stereo) through the TORVA cabinet and writes\n"
      "OUTPUT. Without INPUT an embedded guitar demo is rendered, and its dry signal is\n"
      "written beside OUTPUT as NAME-dry.wav. OUTPUT's file type follows its extension\n"
      "(.wav, .aif/.aiff, .flac), otherwise INPUT's; the sample format is INPUT's (the\n"
      "demo's: float, 24-bit in FLAC) unless --float or --double is given. With\n"
      "--response (a magnitude-response plot, or a family of them with --response-sweep)\n"
      "or --impulse-response (the cabinet as a WAV file for convolution loaders), OUTPUT\n"
      "may be left out. Bad input exits with status 2 and a failed write with status 1,\n"
      "each with one line on stderr; no partial file is left.",
      "torva-render"};
  app.formatter(std::make_shared<UsageFormatter>());
  app.footer("Examples:\n"
             "  torva-render --mic 3 --size 7 --character 6 guitar-di.wav guitar-cab.wav\n"
             "      A DI track through the cabinet at these settings.\n"
             "  torva-render --automate mic=0@0,10@4 --tail 0.5 --float in.flac out.wav\n"
             "      The microphone moving from 0 to 10 over four seconds.\n"
             "  torva-render --response plot.svg demo.wav\n"
             "      The embedded demo, and the response at the default settings.\n"
             "  torva-render --size 8 --response-sweep mic=0,5,10 --response mic.svg\n"
             "      Three curves, Mic Placement 0, 5 and 10, in one plot; no audio.\n"
             "  torva-render --mic 4 --impulse-response cab.wav --rate 44100 --normalize\n"
             "      The cabinet for a convolution loader at 44.1 kHz.");
  app.set_version_flag("--version", ToolVersionText("torva-render"));
  // Help shows each option's starting value from the field it is bound to. That is why --length
  // and OUTPUT set default_str("") further down to hide theirs.
  app.option_defaults()->always_capture_default();

  // The effect's parameter options are bound to options->settings, so they are filled during
  // app.parse like the plain options below.
  AddParameterOptions(app, &options->settings);
  app.add_option("--block", options->blockSize, "Frames per processing call")
      ->check(CLI::Range(1, 65536));
  // ParameterRamp::Parse and the duplicate check run after app.parse, because the check needs
  // every ramp.
  std::vector<std::string> ramps;
  // One ramp per occurrence, so that the files after it stay positionals.
  app.add_option("--automate", ramps,
                 "NAME=V@T,V@T,...: a linear ramp of plain values over time in seconds;\n"
                 "NAME is mic, size, character or output (repeatable)")
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all();
  // The flags are kept as Option pointers, and after parsing *asFloat tells whether the flag was
  // given. excludes makes CLI11 reject --float and --double together as a parse error.
  auto* asFloat = app.add_flag("--float", "Write 32-bit float samples");
  auto* asDouble = app.add_flag("--double", "Write 64-bit float samples");
  asFloat->excludes(asDouble);
  app.add_option("--tail", options->tailSeconds, "Seconds of silence processed after the input")
      ->check(kSeconds);
  app.add_option("--preroll", options->prerollSeconds,
                 "Seconds of silence processed (and dropped) before the input, so that\n"
                 "every control has settled at its starting value as in a host that ran\n"
                 "the effect before playback; 0 starts cold, fading the first 200 ms in")
      ->check(kSeconds);
  auto* response = app.add_option("--response", options->responsePath,
                                  "Also write a magnitude-response plot (SVG) at these settings\n"
                                  "(drawn over the defaults' curve)")
                       ->type_name("FILE");
  std::string sweep;
  // needs(response) turns --response-sweep without --response into a parse error.
  app.add_option("--response-sweep", sweep,
                 "NAME=V,V,...: the plot draws one curve per value of one control instead,\n"
                 "the others at their options' values; NAME is mic, size, character or\n"
                 "output (e.g. mic=0,2.5,5,7.5,10)")
      ->type_name("NAME=V,...")
      ->needs(response);
  RenderOptions::ImpulseResponseFile& ir = options->impulseResponse;
  auto* impulse =
      app.add_option("--impulse-response", ir.path,
                     "Also write the cabinet's impulse response at these settings, settled as\n"
                     "after the preroll, as a WAV file for convolution loaders: mono, or stereo\n"
                     "if the channels differ")
          ->type_name("FILE");
  // --rate, --length, --normalize and --bits each need --impulse-response, so giving any of them
  // alone is a parse error.
  app.add_option("--rate", ir.sampleRate, "The impulse response's sample rate in Hz")
      ->check(kImpulseRate)
      ->needs(impulse);
  // The help would otherwise show the 0.0 default, which means "until decayed" and which
  // kImpulseLength would reject if typed.
  app.add_option("--length", ir.lengthMs,
                 "The impulse response's length in milliseconds (default: until it has\n"
                 "fallen 120 dB below its peak)")
      ->default_str("")
      ->check(kImpulseLength)
      ->needs(impulse);
  auto* normalize = app.add_flag("--normalize",
                                 "Scale the impulse response's peak to -0.1 dBFS (otherwise it\n"
                                 "keeps the cabinet's true gain)")
                        ->needs(impulse);
  // Any value but 24 leaves Samples::Float, and IsMember lets only 32 or 24 through.
  int bits = 32;
  app.add_option("--bits", bits, "The impulse response's samples: 32 (float) or 24 (integer)")
      ->check(CLI::IsMember({32, 24}))
      ->needs(impulse);
  std::vector<std::string> files;
  // One positional is OUTPUT and two are INPUT OUTPUT. The list is not required, so none is also
  // accepted, and that case is handled after parsing.
  app.add_option("OUTPUT", files,
                 "[INPUT] OUTPUT: the file to process (none: the demo), then the file to write;\n"
                 "none when only --response or --impulse-response is wanted")
      ->type_name("FILE")
      ->default_str("")
      ->expected(1, 2);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help or version text and returns its status, which the header gives as
    // 0.
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // Every CLI11 parse error, including violated needs and excludes, becomes one message through
    // Fail.
    return Fail(ParseErrorText(e));
  }

  try {
    // seen is indexed by control, so the second of "--automate mic=0@0 --automate mic=5@1" fails,
    // while ramps for different controls pass.
    bool seen[TORVA::kNumParams] = {};
    for (const std::string& text : ramps) {
      ParameterRamp ramp = ParameterRamp::Parse(text);
      if (seen[ramp.ParamIndex()]) throw BadInput("--automate " + ramp.Name() + " is given twice");
      seen[ramp.ParamIndex()] = true;
      options->ramps.push_back(std::move(ramp));
    }
  } catch (const BadInput& e) {
    return Fail(e.what());
  }
  // An empty sweep means the option was absent, and responseSweep stays nullopt.
  if (!sweep.empty()) {
    try {
      options->responseSweep = ParameterSweep::Parse(sweep);
    } catch (const BadInput& e) {
      return Fail(e.what());
    }
  }
  // These conversions happen only after every parse step has succeeded, so a failed run leaves
  // these fields at their defaults.
  if (*normalize) ir.level = RenderOptions::ImpulseResponseFile::Level::PeakNormalized;
  if (bits == 24) ir.samples = RenderOptions::ImpulseResponseFile::Samples::Pcm24;
  if (*asFloat) options->sampleFormat = RenderOptions::SampleFormat::Float;
  if (*asDouble) options->sampleFormat = RenderOptions::SampleFormat::Double;
  // The option was given but as an empty string, such as --response "".
  if (*response && options->responsePath.empty()) return Fail("--response needs a file name");
  if (*impulse && ir.path.empty()) return Fail("--impulse-response needs a file name");
  if (files.empty()) {
    // With no positional but a plot or impulse response wanted, outputPath stays empty, which
    // RenderOptions reads as "only the plot or the impulse response".
    if (*response || *impulse) return -1;
    return Fail("OUTPUT is required (or --response, --impulse-response) (see --help)");
  }
  // The last entry is OUTPUT in both counts. The first is INPUT only when there are two, otherwise
  // inputPath stays empty and the demo is rendered.
  options->outputPath = files.back();
  if (files.size() == 2) options->inputPath = files.front();
  // Covers an empty positional such as "" given on the command line.
  if (options->outputPath.empty()) return Fail("OUTPUT must not be empty");
  if (files.size() == 2 && options->inputPath.empty()) return Fail("INPUT must not be empty");
  return -1;
}
