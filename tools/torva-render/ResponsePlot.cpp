#include "tools/torva-render/ResponsePlot.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/common/ToolError.h"
#include "tools/torva-render/ImpulseResponse.h"

namespace {

constexpr int kFftSize = 65536;

struct FftConfigDeleter {
  void operator()(kiss_fftr_cfg cfg) const { kiss_fftr_free(cfg); }
};

std::string Format(const char* format, double a, double b = 0.0, double c = 0.0) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, a, b, c);
  return buffer;
}

}  // namespace

double MagnitudeResponse::DbAt(double hz) const {
  const double bin = hz * kFftSize / sampleRate;
  const size_t lower = static_cast<size_t>(bin);
  if (lower + 1 >= db.size()) return db.back();
  const double t = bin - static_cast<double>(lower);
  return db[lower] * (1.0 - t) + db[lower + 1] * t;
}

MagnitudeResponse MeasureResponse(const EffectSettings& settings, double sampleRate) {
  const ImpulseResponse measured = MeasureImpulseResponse(settings, sampleRate, kFftSize);
  std::vector<kiss_fft_scalar> impulseResponse(measured.left.begin(), measured.left.end());

  std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, FftConfigDeleter> cfg(
      kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr));
  if (!cfg) throw RenderFailure("out of memory for the FFT");
  std::vector<kiss_fft_cpx> spectrum(kFftSize / 2 + 1);
  kiss_fftr(cfg.get(), impulseResponse.data(), spectrum.data());

  MagnitudeResponse response;
  response.sampleRate = sampleRate;
  response.db.reserve(spectrum.size());
  for (const kiss_fft_cpx& c : spectrum) {
    const double magnitude = std::hypot(static_cast<double>(c.r), static_cast<double>(c.i));
    response.db.push_back(20.0 * std::log10(std::max(magnitude, 1e-12)));
  }
  return response;
}

namespace {

// Page and plot geometry, in SVG user units. The plot's top follows the
// legend's rows.
constexpr double kWidth = 900;
constexpr double kLeft = 70, kRight = 30, kBottom = 58;
constexpr double kLegendTop = 74, kLegendRow = 20, kLegendGap = 14;
constexpr double kPlotW = kWidth - kLeft - kRight;
constexpr double kPlotH = 404;
constexpr double kMinHz = 20.0, kMaxHz = 20000.0;
// Deep enough for the cabinet's roll-off above 5 kHz, shallow enough that the
// few dB of voicing in the pass band stay visible.
constexpr double kRangeDb = 70.0;
// What a character of the 13-unit legend text takes, on average, in the
// sans faces viewers pick; enough to keep entries apart.
constexpr double kCharWidth = 7.2;

const char* const kSettingsColour = "#c0392b";
const char* const kDefaultsColour = "#7f8c8d";

struct Axes {
  double top;  // of the plot area
  double topDb, bottomDb;
  double X(double hz) const {
    return kLeft + kPlotW * std::log10(hz / kMinHz) / std::log10(kMaxHz / kMinHz);
  }
  double Y(double db) const { return top + kPlotH * (topDb - db) / (topDb - bottomDb); }
};

// The frequency at column `px` of the plot.
double HzAtColumn(int px) { return kMinHz * std::pow(kMaxHz / kMinHz, px / kPlotW); }

struct CurveStyle {
  std::string colour;
  double width;
  const char* dash;  // nullptr: solid
};

std::string StrokeAttributes(const CurveStyle& style) {
  std::string a = "stroke=\"" + style.colour + "\" stroke-width=\"" + Format("%g", style.width) +
                  "\"";
  if (style.dash) a += std::string(" stroke-dasharray=\"") + style.dash + "\"";
  return a;
}

struct PlotPoint {
  double x, y;
};

// How far a dropped point may lie from the straight line drawn instead: far
// below what a screen or a printer shows.
constexpr double kFlatness = 0.1;

// The points of `run` a polyline needs to pass within kFlatness of all of
// them: a point stays only where the line from the last one kept to the
// next would miss a point in between.
std::vector<PlotPoint> Simplified(const std::vector<PlotPoint>& run) {
  if (run.size() <= 2) return run;
  std::vector<PlotPoint> kept = {run.front()};
  size_t anchor = 0;
  for (size_t end = 2; end < run.size(); ++end) {
    const PlotPoint a = run[anchor], b = run[end];
    bool straight = true;
    for (size_t i = anchor + 1; i < end && straight; ++i) {
      const double t = (run[i].x - a.x) / (b.x - a.x);
      straight = std::fabs(a.y + (b.y - a.y) * t - run[i].y) <= kFlatness;
    }
    if (!straight) {
      anchor = end - 1;
      kept.push_back(run[anchor]);
    }
  }
  kept.push_back(run.back());
  return kept;
}

// One curve as a path, measured at every horizontal unit and drawn with as
// few points as keep it that exact. Where it leaves the plot it runs to the
// edge and the pen lifts until it comes back, so that a curve below the range
// (a silent output, the roll-off near 20 kHz) never crawls along the frame.
std::string CurvePath(const MagnitudeResponse& r, const Axes& axes) {
  std::vector<std::vector<PlotPoint>> runs;
  bool penDown = false;
  bool previousOutside = false;
  double previousY = 0.0;
  for (int px = 0; px <= static_cast<int>(kPlotW); ++px) {
    const double db = r.DbAt(HzAtColumn(px));
    const double y = axes.Y(std::min(std::max(db, axes.bottomDb), axes.topDb));
    const double x = kLeft + px;
    if (db >= axes.bottomDb && db <= axes.topDb) {
      if (!penDown) runs.emplace_back();
      if (!penDown && previousOutside) runs.back().push_back({x - 1.0, previousY});
      runs.back().push_back({x, y});
      penDown = true;
      previousOutside = false;
    } else {
      if (penDown) runs.back().push_back({x, y});
      penDown = false;
      previousOutside = true;
    }
    previousY = y;
  }
  std::string d;
  for (const std::vector<PlotPoint>& run : runs) {
    const char* command = " M%.0f,%.1f";
    for (const PlotPoint& p : Simplified(run)) {
      d += Format(command, p.x, p.y);
      command = " L%.0f,%.1f";
    }
  }
  return d.empty() ? d : d.substr(1);
}

bool EntersPlot(const MagnitudeResponse& r, const Axes& axes) {
  for (int px = 0; px <= static_cast<int>(kPlotW); ++px) {
    const double db = r.DbAt(HzAtColumn(px));
    if (db >= axes.bottomDb && db <= axes.topDb) return true;
  }
  return false;
}

std::string Line(double x1, double y1, double x2, double y2, const char* stroke) {
  return Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" ", x1, y1, x2) +
         Format("y2=\"%.1f\" stroke=\"", y2) + stroke + "\"/>\n";
}

std::string FrequencyGrid(const Axes& axes) {
  std::string svg;
  const double bottom = axes.top + kPlotH;
  // Every 1-2-...-9 step of each decade; the 1, 2 and 5 steps are labelled.
  for (double decade = 10.0; decade <= 10000.0; decade *= 10.0) {
    for (int step = 1; step <= 9; ++step) {
      const double hz = decade * step;
      if (hz < kMinHz || hz > kMaxHz) continue;
      const bool labelled = step == 1 || step == 2 || step == 5;
      const double x = axes.X(hz);
      svg += Line(x, axes.top, x, bottom, labelled ? "#d0d0d0" : "#ececec");
      if (!labelled) continue;
      char label[16];
      if (hz >= 1000.0) {
        std::snprintf(label, sizeof label, "%gk", hz / 1000.0);
      } else {
        std::snprintf(label, sizeof label, "%g", hz);
      }
      svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">", x, bottom + 18);
      svg += std::string(label) + "</text>\n";
    }
  }
  svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" fill=\"#333\">"
                "Frequency (Hz)</text>\n",
                kLeft + kPlotW / 2, bottom + kBottom - 14);
  return svg;
}

std::string LevelGrid(const Axes& axes) {
  std::string svg;
  for (double db = axes.bottomDb; db <= axes.topDb + 0.5; db += 10.0) {
    const double y = axes.Y(db);
    // 0 dB a little darker: it is the line the eye compares against.
    svg += Line(kLeft, y, kLeft + kPlotW, y, std::fabs(db) < 0.5 ? "#8a8a8a" : "#d0d0d0");
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">", kLeft - 8, y + 4);
    svg += Format(std::fabs(db) < 0.5 ? "0</text>\n" : "%+.0f</text>\n", db);
  }
  svg += Format("<text transform=\"translate(20 %.1f) rotate(-90)\" text-anchor=\"middle\" "
                "fill=\"#333\">Magnitude (dB)</text>\n",
                axes.top + kPlotH / 2);
  return svg;
}

// A curve to draw: its legend text, its name when pointed at, its look.
struct Curve {
  std::string legend;
  std::string name;
  const MagnitudeResponse* response;
  CurveStyle style;
};

// Legend entries left to right below the subtitle, wrapping into more rows
// when the page is full; `heading` (may be empty) goes first. Sets the row
// count's bottom edge in `bottom`.
std::string Legend(const std::string& heading, const std::vector<Curve>& curves,
                   const std::vector<bool>& drawn, double* bottom) {
  std::string svg;
  double x = kLeft, y = kLegendTop;
  if (!heading.empty()) {
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" fill=\"#333\">", x, y + 4) + heading + "</text>\n";
    x += kCharWidth * static_cast<double>(heading.size()) + 12;
  }
  for (size_t i = 0; i < curves.size(); ++i) {
    const std::string text = curves[i].legend + (drawn[i] ? "" : " (below the plot)");
    const double width = 28 + 6 + kCharWidth * static_cast<double>(text.size()) + 22;
    if (x + width > kWidth - kRight && x > kLeft + 1) {
      x = kLeft;
      y += kLegendRow;
    }
    svg += "<g class=\"legend\">";
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" ", x, y, x + 28);
    svg += Format("y2=\"%.1f\" ", y) + StrokeAttributes(curves[i].style) + "/>";
    svg += Format("<text x=\"%.1f\" y=\"%.1f\">", x + 34, y + 4) + text + "</text></g>\n";
    x += width;
  }
  *bottom = y;
  return svg;
}

std::string PlotSvg(const std::string& title, const std::string& subtitle,
                    const std::string& legendHeading, const std::vector<Curve>& curves) {
  // The top grid line a few dB above the highest curve's peak.
  double peak = -200.0;
  for (double hz = kMinHz; hz <= kMaxHz; hz *= 1.01) {
    for (const Curve& c : curves) peak = std::max(peak, c.response->DbAt(hz));
  }
  Axes axes;
  axes.topDb = std::ceil((peak + 3.0) / 10.0) * 10.0;
  axes.bottomDb = axes.topDb - kRangeDb;

  // The legend says which curves never enter the plot (a silent output).
  std::vector<bool> drawn;
  for (const Curve& c : curves) drawn.push_back(EntersPlot(*c.response, axes));
  double legendBottom = kLegendTop;
  const std::string legend = Legend(legendHeading, curves, drawn, &legendBottom);
  axes.top = legendBottom + kLegendGap;
  const double height = axes.top + kPlotH + kBottom;

  std::string svg;
  svg += Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" ", kWidth,
                height);
  svg += Format("viewBox=\"0 0 %.0f %.0f\" font-family=\"Helvetica, Arial, sans-serif\" "
                "font-size=\"13\">\n",
                kWidth, height);
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += Format("<text x=\"%.1f\" y=\"30\" font-size=\"18\" font-weight=\"bold\">", kLeft) + title +
         "</text>\n";
  svg += Format("<text x=\"%.1f\" y=\"52\" fill=\"#555\">", kLeft) + subtitle + "</text>\n";
  svg += legend;

  svg += FrequencyGrid(axes);
  svg += LevelGrid(axes);
  svg += "<g fill=\"none\" stroke-linejoin=\"round\">\n";
  for (const Curve& c : curves) {
    svg += "<path " + StrokeAttributes(c.style) + " d=\"" + CurvePath(*c.response, axes) +
           "\"><title>" + c.name + "</title></path>\n";
  }
  svg += "</g>\n";
  svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" ", kLeft, axes.top, kPlotW);
  svg += Format("height=\"%.1f\" fill=\"none\" stroke=\"#333\"/>\n", kPlotH);
  svg += "</svg>\n";
  return svg;
}

// Colours for a family in order, from cool (the control's low values) to
// warm (its high ones), dark enough on white to read as thin lines.
std::string FamilyColour(size_t i, size_t count) {
  static const unsigned char kAnchors[][3] = {{0x1b, 0x3a, 0x6b}, {0x2e, 0x7b, 0xbf},
                                              {0x1f, 0x9e, 0x89}, {0x7a, 0xa8, 0x2a},
                                              {0xe0, 0x8e, 0x0b}, {0xc0, 0x39, 0x2b}};
  constexpr size_t kLast = sizeof kAnchors / sizeof kAnchors[0] - 1;
  const double at = count > 1 ? static_cast<double>(i) * kLast / static_cast<double>(count - 1) : 0;
  const size_t a = std::min(static_cast<size_t>(at), kLast - 1);
  const double t = at - static_cast<double>(a);
  char colour[8];
  int rgb[3];
  for (int k = 0; k < 3; ++k) {
    rgb[k] = static_cast<int>(std::lround(kAnchors[a][k] * (1.0 - t) + kAnchors[a + 1][k] * t));
  }
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return colour;
}

}  // namespace

std::string ResponseSvg(const MagnitudeResponse& atSettings, const MagnitudeResponse& atDefaults,
                        const std::string& settingsText) {
  const std::vector<Curve> curves = {
      {"default settings", "default settings", &atDefaults, {kDefaultsColour, 1.6, "6 4"}},
      {"these settings", "these settings", &atSettings, {kSettingsColour, 2.5, nullptr}}};
  return PlotSvg("TORVA magnitude response", settingsText, std::string(), curves);
}

std::string ResponseFamilySvg(const std::string& controlName,
                              const std::vector<FamilyCurve>& curves,
                              const std::string& settingsText) {
  std::vector<Curve> drawn;
  for (size_t i = 0; i < curves.size(); ++i) {
    drawn.push_back({curves[i].valueText,
                     controlName + " " + curves[i].valueText,
                     &curves[i].response,
                     {FamilyColour(i, curves.size()), 2.0, nullptr}});
  }
  return PlotSvg("TORVA magnitude response: " + controlName, settingsText, controlName + ":",
                 drawn);
}
