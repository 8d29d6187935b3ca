// The family plot read as a reader reads it: the legend names the curves
// asked for, and each curve, read back through the plot's own frame and axis
// labels, is the effect's magnitude response at its setting.
#include <cmath>
#include <complex>
#include <memory>
#include <regex>

#include "effect/TORVA.h"
#include "tests/effect/render/RenderCli.h"

namespace {

constexpr double kRate = 48000.0;

// The effect's settled impulse response, measured here with the effect
// itself: silence until every control rests, then a quiet impulse (the
// waveshaper linear), scaled back.
std::vector<double> SettledImpulseResponse(const double values[TORVA::kNumParams]) {
  constexpr int kBlock = 512, kFrames = 65536;
  constexpr double kHeight = 1.0 / 1024.0;
  std::unique_ptr<TORVA> fx(static_cast<TORVA*>(CreatePluginInstance(nullptr)));
  EXPECT_TRUE(fx->Prepare(kRate, kBlock, 2));
  for (int i = 0; i < TORVA::kNumParams; ++i) fx->SetPlainValue(i, values[i]);
  std::vector<double> l(kBlock), r(kBlock), h;
  double* io[2] = {l.data(), r.data()};
  for (int f = 0; f < 5 * static_cast<int>(kRate); f += kBlock) fx->Process(io, io, kBlock);
  for (int done = 0; done < kFrames; done += kBlock) {
    std::fill(l.begin(), l.end(), 0.0);
    std::fill(r.begin(), r.end(), 0.0);
    if (done == 0) l[0] = r[0] = kHeight;
    fx->Process(io, io, kBlock);
    for (double v : l) h.push_back(v / kHeight);
  }
  return h;
}

// |H(f)| in dB, by the DFT of `h` at f.
double DbAt(const std::vector<double>& h, double hz) {
  const std::complex<double> step = std::polar(1.0, -2.0 * M_PI * hz / kRate);
  std::complex<double> turn = 1.0, sum = 0.0;
  for (double v : h) {
    sum += v * turn;
    turn *= step;
  }
  return 20.0 * std::log10(std::abs(sum));
}

struct Point {
  double x, y;
};

struct Plot {
  double left = 0, top = 0, width = 0, height = 0;  // the frame
  double xAt100 = 0, xAt10k = 0;                    // frequency labels
  Point level[2] = {};                              // (y, dB) of two labelled grid lines
  struct Entry {
    std::string colour, text;
  };
  std::vector<Entry> legend;
  struct Curve {
    std::string colour, title;
    std::vector<std::vector<Point>> runs;  // each drawn from its first point on
  };
  std::vector<Curve> curves;

  double HzAt(double x) const { return 100.0 * std::pow(100.0, (x - xAt100) / (xAt10k - xAt100)); }
  double DbAt(double y) const {
    return level[0].y + (y - level[0].x) * (level[1].y - level[0].y) / (level[1].x - level[0].x);
  }
};

Plot ReadPlot(const std::string& svg) {
  Plot p;
  std::smatch m;
  if (std::regex_search(svg, m,
                        std::regex("<rect x=\"([-\\d.]+)\" y=\"([-\\d.]+)\" width=\"([\\d.]+)\" "
                                   "height=\"([\\d.]+)\" fill=\"none\""))) {
    p.left = std::stod(m[1]);
    p.top = std::stod(m[2]);
    p.width = std::stod(m[3]);
    p.height = std::stod(m[4]);
  }
  const std::regex label(
      "<text x=\"([\\d.]+)\" y=\"[\\d.]+\" text-anchor=\"middle\">([^<]+)</text>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it) {
    if ((*it)[2] == "100") p.xAt100 = std::stod((*it)[1]);
    if ((*it)[2] == "10k") p.xAt10k = std::stod((*it)[1]);
  }
  // A horizontal grid line followed by its label.
  const std::regex gridLine(
      "<line x1=\"[\\d.]+\" y1=\"([\\d.]+)\" x2=\"[\\d.]+\" y2=\"\\1\" stroke=\"#[0-9a-f]+\"/>\n"
      "<text [^>]*text-anchor=\"end\">([-+]?\\d+)</text>");
  std::vector<Point> levels;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), gridLine);
       it != std::sregex_iterator(); ++it) {
    levels.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  }
  if (levels.size() >= 2) {
    p.level[0] = levels.front();
    p.level[1] = levels.back();
  }
  const std::regex entry("<g class=\"legend\"><line [^>]*stroke=\"(#[0-9a-f]+)\"[^>]*/><text "
                         "[^>]*>([^<]*)</text></g>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), entry); it != std::sregex_iterator();
       ++it) {
    p.legend.push_back({(*it)[1], (*it)[2]});
  }
  const std::regex path("<path stroke=\"(#[0-9a-f]+)\"[^>]* d=\"([^\"]*)\"><title>([^<]*)</title>");
  const std::regex move("([ML])(-?[\\d.]+),(-?[\\d.]+)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator();
       ++it) {
    Plot::Curve c{(*it)[1], (*it)[3], {}};
    const std::string d = (*it)[2];
    for (auto pt = std::sregex_iterator(d.begin(), d.end(), move); pt != std::sregex_iterator();
         ++pt) {
      if ((*pt)[1] == "M") c.runs.emplace_back();
      c.runs.back().push_back({std::stod((*pt)[2]), std::stod((*pt)[3])});
    }
    p.curves.push_back(std::move(c));
  }
  return p;
}

struct FamilyCase {
  std::vector<std::string> options;    // besides --response and --response-sweep
  double settings[TORVA::kNumParams];  // the same, as plain values
  const char* sweep;
  int param;
  const char* name;
  std::vector<double> values;
  std::vector<std::string> legend;  // as the plot shows the values
};

TEST_F(RenderCli, FamilyPlotHoldsEachSettingsMeasuredResponse) {
  const FamilyCase cases[] = {
      {{},
       {0, 5, 5, 5, 1},
       "mic=0,2.5,5,7.5,10",
       TORVA::kMic,
       "Mic Placement",
       {0, 2.5, 5, 7.5, 10},
       {"0.0", "2.5", "5.0", "7.5", "10.0"}},
      {{"--mic", "6", "--character", "2"},
       {6, 5, 2, 5, 1},
       "size=10,0,3.25",
       TORVA::kSize,
       "Cabinet Size",
       {10, 0, 3.25},
       {"10.0", "0.0", "3.25"}},
      // A silent output never enters the plot; the legend says so.
      {{"--size", "8"},
       {0, 8, 5, 5, 1},
       "output=0,5,10",
       TORVA::kOutput,
       "Output",
       {0, 5, 10},
       {"0.0 (below the plot)", "5.0", "10.0"}},
  };
  int n = 0;
  for (const FamilyCase& c : cases) {
    SCOPED_TRACE(c.sweep);
    const std::string name = "plot" + std::to_string(n++) + ".svg";
    std::vector<std::string> args = c.options;
    for (const char* a : {"--response", "--response-sweep"}) args.push_back(a);
    args.insert(args.end() - 1, Path(name));
    args.push_back(c.sweep);
    const RunResult r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Entries().size(), static_cast<size_t>(n));  // the plot alone

    const std::string svg = ReadFile(Path(name));
    EXPECT_NE(svg.find(std::string(c.name) + ":</text>"), std::string::npos);
    const Plot plot = ReadPlot(svg);
    ASSERT_GT(plot.width, 0.0);
    ASSERT_LT(plot.xAt100, plot.xAt10k);
    ASSERT_NE(plot.level[0].x, plot.level[1].x);
    ASSERT_EQ(plot.curves.size(), c.values.size());
    ASSERT_EQ(plot.legend.size(), c.values.size());

    double settings[TORVA::kNumParams];
    std::copy(c.settings, c.settings + TORVA::kNumParams, settings);
    for (size_t i = 0; i < c.values.size(); ++i) {
      const Plot::Curve& curve = plot.curves[i];
      SCOPED_TRACE(curve.title);
      EXPECT_EQ(plot.legend[i].text, c.legend[i]);
      EXPECT_EQ(plot.legend[i].colour, curve.colour);  // the legend's line is the curve's
      const std::string shown = c.legend[i].substr(0, c.legend[i].find(' '));
      EXPECT_EQ(curve.title, std::string(c.name) + " " + shown);

      settings[c.param] = c.values[i];
      const std::vector<double> h = SettledImpulseResponse(settings);
      // The drawn line at every column it spans, between the points drawn.
      int compared = 0;
      double worst = 0.0;
      for (const std::vector<Point>& run : curve.runs) {
        for (size_t k = 1; k < run.size(); ++k) {
          const Point a = run[k - 1], b = run[k];
          // Where a curve leaves the plot it runs to the frame's edge.
          auto atEdge = [&](Point q) {
            return q.y <= plot.top + 0.05 || q.y >= plot.top + plot.height - 0.05;
          };
          if (atEdge(a) || atEdge(b)) continue;
          for (double x = a.x; x < b.x; x += 1.0) {
            const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
            worst = std::max(worst, std::fabs(plot.DbAt(y) - DbAt(h, plot.HzAt(x))));
            ++compared;
          }
        }
      }
      EXPECT_LT(worst, 0.06) << "dB off the measured response";
      if (c.values[i] == 0.0 && c.param == TORVA::kOutput) {
        EXPECT_EQ(curve.runs.size(), 0u);
      } else {
        EXPECT_GT(compared, 500);  // most of the 800 columns lie inside the plot
      }
    }
  }
}

// The README's pictures are the effect's: each family committed in docs/ is
// what the renderer draws today for the control and values its legend names.
TEST_F(RenderCli, TheReadmesFamiliesAreCurrent) {
  const struct {
    const char* file;
    const char* shortName;
  } pictures[] = {{"response-mic.svg", "mic"},
                  {"response-size.svg", "size"},
                  {"response-character.svg", "character"},
                  {"response-output.svg", "output"}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.file);
    const std::string committed = ReadFile(fs::path(TORVA_SOURCE_DIR) / "docs" / picture.file);
    const Plot plot = ReadPlot(committed);
    ASSERT_GE(plot.legend.size(), 2u);
    std::string sweep = std::string(picture.shortName) + "=";
    for (const Plot::Entry& e : plot.legend) {
      sweep += (sweep.back() == '=' ? "" : ",") + e.text.substr(0, e.text.find(' '));
    }
    const RunResult r = Run({"--response-sweep", sweep, "--response", Path(picture.file)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(Path(picture.file)) == committed)
        << "docs/" << picture.file << " is not what " << sweep << " draws now: copy dist/demo/"
        << picture.file << " there";
  }
}

}  // namespace
