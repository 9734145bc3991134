// The graph of the "Plot" stage in the frame buffer, driven through the stage
// bar: York's straight line after its fit with the default settings (every
// element in its colour and place, the curve on the published line from edge
// to edge, the picture file of the first Esc, the text screen afterwards), the
// same data before the fit, and a closed implicit ellipse fitted by the
// program. Where the elements stand is derived here from the data, the
// published solutions and the layout rules, never read back from the program.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/common_state.h"
#include "platform/base/float_traits.h"
#include "platform/graphics.h"
#include "scenarios/plot_scenario.h"
#include "stages/plot/curve_pixels.h"
#include "stages/plot/frame_snapshot.h"
#include "stages/program_main.h"
#include "support/pearson_york.h"

namespace scenario {
namespace {

namespace g = graphics;
using curve_test::ScreenSamples;
using plot_test::Frame;

int Round(long double v) { return static_cast<int>(std::nearbyint(v)); }

// A graph box and range as the layout rules give them.
struct Layout {
  int left, right, top, bottom;
  long double xmin, xmax, ymin, ymax;

  long double PixelsPerUnitX() const { return (639.0L - left - right) / (xmax - xmin); }
  long double PixelsPerUnitY() const { return (479.0L - top - bottom) / (ymax - ymin); }
  int Column(long double x) const { return left + Round(PixelsPerUnitX() * (x - xmin)); }
  int Row(long double y) const { return top + Round(PixelsPerUnitY() * (ymax - y)); }
  // The state the curve checks map the true curve with.
  PlotState State() const {
    PlotState st;
    st.PlotBox = {left, right, top, bottom};
    st.GraphRange = {Float(xmin), Float(xmax), Float(ymin), Float(ymax)};
    st.PixelsPerUnitX = Float(PixelsPerUnitX());
    st.PixelsPerUnitY = Float(PixelsPerUnitY());
    return st;
  }
};

// York's data after the fit. The automatic range holds every measuring point
// with its error bars 1/sqrt(w) and every adjusted point with the square roots
// of its variances (pearson_york::Compute): x from the adjusted point 1,
// -0.000202 - 0.031619 = -0.031821, to the adjusted point 10, 8.274700 +
// 0.445519 = 8.720219; y from the measuring point 10, 1.5 - 0.044721 =
// 1.455279, to the measuring point 1, 5.9 + 1 = 6.9.
// The axes round it to ticks: x spans 8.752 (in (1, 10], no power of ten), so
// the step is 0.5; the middle 4.344 becomes 4.5, and the steps outwards end at
// -0.5 (10 intervals) and 9.0 (9 more). y spans 5.445, step 0.5; the middle
// 4.178 becomes 4.0, the bounds 1.0 and 7.0. (The step is 0.5 + 1E-10, so the
// bounds are these within 1E-9.) The box of 539 x 449 pixels keeps the ratio
// of the scales: ratio = (9.5 * 5.445 / 8.752) / 6.0 = 0.98501 < 1, so its
// width becomes Round(539 * 0.98501) = Round(530.92) = 531 and the 108 freed
// columns are shared 75 : 25, Left = 81, Right = 27; Top 10, Bottom 20 stay.
constexpr Layout kYorkAfterFit{81, 27, 10, 20, -0.5L, 9.0L, 1.0L, 7.0L};

// The same data before the fit: the measuring points alone, x -0.031623 ..
// 8.4, y 1.455279 .. 6.9. x spans 8.432: the middle 4.184 becomes 4.0, the
// bounds -0.5 and 8.5; y as above, 1.0 .. 7.0. ratio = (9.0 * 5.445 / 8.432)
// / 6.0 = 0.96863, the width Round(522.09) = 522, the 117 freed columns
// shared 75 : 25: Left = Round(87.75) = 88, Right = 29.
constexpr Layout kYorkBeforeFit{88, 29, 10, 20, -0.5L, 8.5L, 1.0L, 7.0L};

// The 3 x 3 outline of a marker centred at (x, y).
std::vector<int> Ring(const Frame& f, int x, int y) {
  std::vector<int> colours;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0) colours.push_back(f.At(x + dx, y + dy));
  return colours;
}
std::vector<int> All(int colour) { return std::vector<int>(8, colour); }

std::set<int> Colours(const Frame& f) {
  std::set<int> found;
  for (int y = 0; y < g::kHeight; ++y)
    for (int x = 0; x < g::kWidth; ++x) found.insert(f.At(x, y));
  return found;
}

// The pixels of the outline of a rectangle (absolute, inclusive corners).
bool OnOutline(int x, int y, int x1, int y1, int x2, int y2) {
  const bool in_x = x >= x1 && x <= x2, in_y = y >= y1 && y <= y2;
  return ((x == x1 || x == x2) && in_y) || ((y == y1 || y == y2) && in_x);
}

// The distance of pixel (x, y) from the segment (ax, ay) - (bx, by).
double SegmentDistance(int x, int y, int ax, int ay, int bx, int by) {
  const double vx = bx - ax, vy = by - ay, len2 = vx * vx + vy * vy;
  const double t = len2 == 0 ? 0 : std::clamp(((x - ax) * vx + (y - ay) * vy) / len2, 0.0, 1.0);
  return std::hypot(x - (ax + t * vx), y - (ay + t * vy));
}

// The samples of a true curve that do not lie under a marker of an adjusted
// point (drawn over the curve): farther than 2 pixels from its centre.
ScreenSamples AwayFromMarkers(const ScreenSamples& samples, const std::vector<std::pair<int, int>>& markers) {
  ScreenSamples out;
  for (const auto& s : samples) {
    bool under = false;
    for (const auto& [x, y] : markers) under = under || (std::fabs(s.first - x) <= 2 && std::fabs(s.second - y) <= 2);
    if (!under) out.push_back(s);
  }
  return out;
}

class PlotPicture : public PlotScenario {
 protected:
  // The graph as it stood while the program waited on it.
  void NoteGraph(uint8_t key) {
    AtGraph(key, [this] { frame_.emplace(); });
  }
  std::optional<Frame> frame_;
};

TEST_F(PlotPicture, YorksLineAfterTheFitWithTheDefaultSettings) {
  EnterYork();
  Fit();
  OutputWindow before, after;
  std::vector<uint8_t> graph;
  DefaultPlot(before);
  SaveAndEnd(graph);
  AtBar('q', [this, &after] {
    after = Window();
    EXPECT_FALSE(GraphicsActive);
    EXPECT_FALSE(s_.GraphicsShown());
  });
  s_.Enter();  // "Yes"
  ASSERT_EQ(ProgramMain(), 0);
  ASSERT_TRUE(s_.ScriptDone()) << s_.ScreenText();
  ASSERT_EQ(graph.size(), size_t{640 * 480});
  const Frame f(graph);
  const Layout& L = kYorkAfterFit;
  using namespace pearson_york;
  const Independent ref = Compute();

  // The light-red frame 75, 10, 25 and 20 pixels outside the box.
  const int fx1 = L.left - 75, fy1 = L.top - 10, fx2 = 639 - L.right + 25, fy2 = 479 - L.bottom + 20;
  ASSERT_EQ(fx1, 6);
  ASSERT_EQ(fx2, 637);
  for (int x = fx1; x <= fx2; ++x) {
    EXPECT_EQ(f.At(x, fy1), g::kLightRed) << x;
    EXPECT_EQ(f.At(x, fy2), g::kLightRed) << x;
  }
  for (int y = fy1; y <= fy2; ++y) {
    EXPECT_EQ(f.At(fx1, y), g::kLightRed) << y;
    EXPECT_EQ(f.At(fx2, y), g::kLightRed) << y;
  }
  EXPECT_EQ(f.At(fx1 - 1, 240), 0);
  EXPECT_EQ(f.At(fx2 + 1, 240), 0);

  // The blue axes along the left and bottom sides of the box, with arrow
  // heads; the curve crosses the y axis at row 10 + 74.83 * (7 - 5.7202) =
  // 105.8.
  const int xe = 639 - L.right, yb = 479 - L.bottom;
  for (int x = L.left; x <= xe; ++x) EXPECT_EQ(f.At(x, yb), g::kBlue) << x;
  for (int y = L.top; y <= yb; ++y)
    EXPECT_TRUE(f.At(L.left, y) == g::kBlue || (y >= 104 && y <= 108)) << y;
  for (const auto& [x, y] : {std::pair{xe - 6, yb - 2}, {xe - 6, yb + 2}, {xe - 3, yb - 1},
                             {L.left - 2, L.top + 5}, {L.left + 2, L.top + 5}})
    EXPECT_EQ(f.At(x, y), g::kBlue) << x << "," << y;

  // The measuring points, their error rectangles (half-sides Round(55.89 s_x)
  // and Round(74.83 s_y); the corners at 1.41 cos 45 = 0.997 of them round to
  // the same) and the adjusted points.
  std::vector<std::pair<int, int>> measured, adjusted;
  struct Rect {
    int x1, y1, x2, y2;
  };
  std::vector<Rect> rects;
  for (int i = 0; i < 10; ++i) {
    measured.emplace_back(L.Column(kX[i]), L.Row(kY[i]));
    adjusted.emplace_back(L.Column(ref.adjusted[2 * i]), L.Row(ref.adjusted[2 * i + 1]));
    const int hx = Round(L.PixelsPerUnitX() / std::sqrt(kWx[i])), hy = Round(L.PixelsPerUnitY() / std::sqrt(kWy[i]));
    const auto [x, y] = measured.back();
    rects.push_back({x - hx, y - hy, x + hx, y + hy});
  }
  ASSERT_EQ(measured[9], (std::pair{523, 422}));  // 81 + 55.89 * 7.9 = 522.6, 10 + 74.83 * 5.5 = 421.6
  ASSERT_EQ(adjusted[9], (std::pair{571, 421}));
  // Light red: the frame and the rectangles' outlines, and more than half of
  // each outline (the ellipses, connections and markers lie over them).
  for (const auto& [x, y] : f.PixelsOf(g::kLightRed)) {
    bool on = OnOutline(x, y, fx1, fy1, fx2, fy2);
    for (const Rect& r : rects) on = on || OnOutline(x, y, r.x1, r.y1, r.x2, r.y2);
    EXPECT_TRUE(on) << "light red at " << x << "," << y;
  }
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    int shown = 0, all = 0;
    for (int y = r.y1; y <= r.y2; ++y)
      for (int x = r.x1; x <= r.x2; ++x)
        if (OnOutline(x, y, r.x1, r.y1, r.x2, r.y2)) {
          ++all;
          shown += f.At(x, y) == g::kLightRed;
        }
    EXPECT_GT(shown, all / 2) << "rectangle " << i + 1;
  }
  // Light green: the error ellipses, each within the extent of its adjusted
  // point's standard deviations.
  for (const auto& [x, y] : f.PixelsOf(g::kLightGreen)) {
    bool inside = false;
    for (int i = 0; i < 10; ++i) {
      const long double hx = L.PixelsPerUnitX() * std::sqrt(ref.C[2 * i][2 * i]) + 1.5L;
      const long double hy = L.PixelsPerUnitY() * std::sqrt(ref.C[2 * i + 1][2 * i + 1]) + 1.5L;
      inside = inside || (std::fabs(x - adjusted[i].first) <= hx && std::fabs(y - adjusted[i].second) <= hy);
    }
    EXPECT_TRUE(inside) << "light green at " << x << "," << y;
  }
  for (int i = 0; i < 10; ++i)
    EXPECT_GT(f.Count(g::kLightGreen, {adjusted[i].first - 40, adjusted[i].second - 40, adjusted[i].first + 40,
                                       adjusted[i].second + 40}),
              3)
        << "ellipse " << i + 1;
  // Yellow: the dotted connections from each measuring point to its adjusted
  // point; the one of point 10 runs 48 pixels to the right, every other pixel.
  for (const auto& [x, y] : f.PixelsOf(g::kYellow)) {
    double nearest = 1e9;
    for (int i = 0; i < 10; ++i)
      nearest = std::min(nearest, SegmentDistance(x, y, measured[i].first, measured[i].second, adjusted[i].first,
                                                  adjusted[i].second));
    EXPECT_LE(nearest, 1.0) << "yellow at " << x << "," << y;
  }
  const int dots = f.Count(g::kYellow, {525, 419, 569, 424});
  EXPECT_GE(dots, 20);
  EXPECT_LE(dots, 24);
  // Magenta markers of the measuring points, green ones of the adjusted points.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Ring(f, measured[i].first, measured[i].second), All(g::kMagenta)) << "point " << i + 1;
    EXPECT_EQ(Ring(f, adjusted[i].first, adjusted[i].second), All(g::kGreen)) << "point " << i + 1;
  }
  // The light-blue curve: every pixel within 1 pixel of the published line,
  // which it follows from the left side of the box to the right one.
  const PlotState st = L.State();
  const ScreenSamples line = curve_test::SampleCurve(
      st, [](Extended x) { return curve_test::XY{x, kA + kB * x}; }, -0.5L, 9.0L, 20000);
  EXPECT_GT(f.Count(g::kLightBlue), 500);
  EXPECT_EQ(curve_test::PixelsOffTheCurve(line, graph), 0);
  EXPECT_EQ(curve_test::SamplesNotCovered(AwayFromMarkers(line, adjusted), 0, 0, 639, 479, graph), 0);
  const plot_test::Ink curve = f.InkOf(g::kLightBlue);
  EXPECT_EQ(curve.x1, L.left);
  EXPECT_EQ(curve.x2, xe);
  // Nothing else: the background and the dark grey grid.
  EXPECT_EQ(Colours(f), (std::set<int>{0, g::kBlue, g::kGreen, g::kMagenta, g::kDarkGray, g::kLightBlue,
                                       g::kLightGreen, g::kLightRed, g::kYellow}));

  // The first Esc saved the graph in the user directory.
  const std::string file = Get("data/plot001.bmp");
  ASSERT_EQ(file.size(), 153718u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  auto u32 = [&file](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(file[at])) | static_cast<uint32_t>(static_cast<uint8_t>(file[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24;
  };
  EXPECT_EQ(u32(2), 153718u);
  EXPECT_EQ(u32(10), 118u);
  EXPECT_EQ(u32(18), 640u);
  EXPECT_EQ(u32(22), 480u);
  // The palette by colour number, as blue, green, red, 0; colour 0 (the
  // background) white.
  const uint8_t rgb[16][3] = {{255, 255, 255}, {0, 0, 84},   {0, 168, 0},    {0, 168, 168},
                              {168, 0, 0},     {168, 0, 168}, {128, 128, 0},  {240, 240, 240},
                              {168, 168, 168}, {0, 0, 255},   {0, 255, 0},    {0, 168, 168},
                              {255, 48, 48},   {220, 0, 220}, {200, 200, 0},  {255, 255, 255}};
  for (int c = 0; c < 16; ++c) {
    const std::string entry = file.substr(54 + 4 * static_cast<size_t>(c), 4);
    EXPECT_EQ(entry, std::string({static_cast<char>(rgb[c][2]), static_cast<char>(rgb[c][1]),
                                  static_cast<char>(rgb[c][0]), 0}))
        << "colour " << c;
  }
  // The bottom row first: the x axis (row 459) is the 21st row of the file,
  // two blue pixels in each of its bytes from column 82 to 611.
  EXPECT_EQ(static_cast<uint8_t>(file[118 + 20 * 320 + 100]), 0x11);
  EXPECT_EQ(static_cast<uint8_t>(file[118 + 20 * 320 + 305]), 0x11);
  // Every pixel as the graph showed it, two a byte, the left one high.
  int differing = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const uint8_t byte = static_cast<uint8_t>(file[118 + static_cast<size_t>(479 - y) * 320 + x / 2]);
      differing += (x % 2 == 0 ? byte >> 4 : byte & 15) != f.At(x, y);
    }
  EXPECT_EQ(differing, 0);

  // The text screen as it was before the plot, cell by cell.
  EXPECT_EQ(after, before);
}

TEST_F(PlotPicture, BeforeTheFitOnlyAxesFrameAndMeasuringPoints) {
  EnterYork();
  OutputWindow before;
  DefaultPlot(before);
  NoteGraph(' ');
  Quit();
  ASSERT_EQ(ProgramMain(), 0);
  ASSERT_TRUE(s_.ScriptDone()) << s_.ScreenText();
  ASSERT_TRUE(frame_.has_value());
  const Frame& f = *frame_;
  const Layout& L = kYorkBeforeFit;

  EXPECT_EQ(Colours(f), (std::set<int>{0, g::kBlue, g::kMagenta, g::kDarkGray, g::kLightRed}));
  EXPECT_EQ(f.At(L.left - 75, 240), g::kLightRed);
  EXPECT_EQ(f.At(639 - L.right + 25, 240), g::kLightRed);
  EXPECT_EQ(f.At(L.left, 300), g::kBlue);
  EXPECT_EQ(f.At(400, 479 - L.bottom), g::kBlue);
  for (int i = 0; i < 10; ++i) {
    const int x = L.Column(pearson_york::kX[i]), y = L.Row(pearson_york::kY[i]);
    EXPECT_EQ(Ring(f, x, y), All(g::kMagenta)) << "point " << i + 1;
  }
  // Point 10, (7.4, 1.5), at 88 + 58 * 7.9 = 546.2 and 421.6, with its
  // rectangle of half-sides 58 and Round(74.83 * 0.0447) = 3.
  EXPECT_EQ(Ring(f, 546, 422), All(g::kMagenta));
  EXPECT_EQ(f.At(546 + 58, 422), g::kLightRed);
  EXPECT_EQ(f.At(546, 422 - 3), g::kLightRed);
}

// The implicit ellipse a3 (x1-a1)^2 + 2 a4 (x1-a1)(x2-a2) + a5 (x2-a2)^2 = 1
// through 16 points spread around all of it, unit uncertainties. Its
// least-squares solution (every point moved to the nearest point of the
// ellipse, the sum of the squared distances least; scipy.optimize.least_squares
// over the exact distances, two starts agreeing to 12 digits):
constexpr long double kEllipse[] = {-1.005411496454L, -2.944829352584L, 0.083604553109L, 0.010092131328L,
                                    0.082116136854L};
constexpr long double kEllipseChi2 = 0.0143436582449L;
const char kEllipsePoints[] =
    "2.51 -2.93\n2.16 -1.8\n1.37 -0.69\n0.17 0.16\n-1.16 0.54\n-2.37 0.44\n-3.51 -0.16\n-4.32 -1.47\n"
    "-4.42 -3.06\n-4.01 -4.33\n-3.37 -5.24\n-2.43 -5.95\n-1.05 -6.43\n0.56 -6.29\n1.71 -5.44\n2.26 -4.36\n";

curve_test::XY EllipseAt(Extended t) {
  const Extended c = std::cos(t), s = std::sin(t);
  const Extended r = 1 / std::sqrt(kEllipse[2] * c * c + 2 * kEllipse[3] * c * s + kEllipse[4] * s * s);
  return {kEllipse[0] + r * c, kEllipse[1] + r * s};
}

// Its automatic range: the measuring points with their bars of 1, x -5.42 ..
// 3.51, y -7.43 .. 1.54 (the adjusted points with their standard deviations,
// at most 1 and small across the curve, reach only x -5.02 .. 3.01, y -7.01 ..
// 1.12). The axes: x spans 8.93, step 0.5, the middle -0.955 becomes -1.0, the
// bounds -5.5 and 4.0; y spans 8.97, the middle -2.945 becomes -3.0, the
// bounds -7.5 and 2.0. ratio = (9.5 * 8.97 / 8.93) / 9.5 = 1.00448 > 1: the
// height becomes Round(449 / 1.00448) = Round(447.00) = 447 and the 32 freed
// rows are shared 20 : 10, Bottom = Round(21.33) = 21, Top = 11.
constexpr Layout kEllipseLayout{75, 25, 11, 21, -5.5L, 4.0L, -7.5L, 2.0L};

TEST_F(PlotPicture, AnImplicitEllipseTracedAsAnyCurveCloses) {
  Put("data/basedata.dat", "2 16 1 5\n");
  Put("data/function.1", " a3*(x1-a1)^2+2*a4*(x1-a1)*(x2-a2)+a5*(x2-a2)^2-1\r\n");
  Put("data/points.dat", kEllipsePoints);
  std::string errors;
  for (int i = 0; i < 16; ++i) errors += "1 1\n";
  Put("data/errors.dat", errors);
  Put("data/params.dat", "-1 -3 0.09 0.02 0.08\n");
  EnterProblemFromUserDirectory("data");
  Fit();
  std::vector<Extended> fitted;
  Extended chi2 = 0;
  std::vector<std::pair<int, int>> adjusted;
  const Layout& L = kEllipseLayout;
  AtBar('l', [&] {
    const CommonState& st = State();
    fitted.clear();
    adjusted.clear();
    for (int s = 1; s <= 5; ++s) fitted.push_back(st.ParamValues[s]);
    chi2 = st.Chi2;
    for (int i = 1; i <= 16; ++i)
      adjusted.emplace_back(L.Column(Extended(st.AdjCoords[static_cast<size_t>(2 * i - 1)])),
                            L.Row(Extended(st.AdjCoords[static_cast<size_t>(2 * i)])));
  });
  script_.Choose("Graph with :", 1);
  NoteGraph(' ');
  Quit();
  ASSERT_EQ(ProgramMain(), 0);
  ASSERT_TRUE(s_.ScriptDone()) << s_.ScreenText();

  // The program's fit is the independent one.
  const Extended tol = kFloatSize == 4 ? 2e-5L : 1e-8L;
  ASSERT_EQ(fitted.size(), 5u);
  for (int s = 0; s < 5; ++s) EXPECT_NEAR(static_cast<double>(fitted[s]), static_cast<double>(kEllipse[s]),
                                          static_cast<double>(tol)) << "a" << s + 1;
  EXPECT_NEAR(static_cast<double>(chi2), static_cast<double>(kEllipseChi2), static_cast<double>(tol));

  ASSERT_TRUE(frame_.has_value());
  const Frame& f = *frame_;
  // The blue axes of the box derived above.
  EXPECT_EQ(f.At(300, 479 - L.bottom), g::kBlue);
  EXPECT_EQ(f.At(L.left, 479 - L.bottom - 100), g::kBlue);
  EXPECT_EQ(f.At(300, 479 - L.bottom + 1), 0);
  // Every light-blue pixel within 1 pixel of the fitted ellipse, and the
  // ellipse drawn all round.
  const std::vector<uint8_t>& graph = f.Pixels();
  const ScreenSamples ellipse = curve_test::SampleCurve(L.State(), EllipseAt, 0, 2 * 3.14159265358979323846L, 40000);
  EXPECT_GT(f.Count(g::kLightBlue), 800);
  EXPECT_EQ(curve_test::PixelsOffTheCurve(ellipse, graph), 0);
  EXPECT_EQ(curve_test::SamplesNotCovered(AwayFromMarkers(ellipse, adjusted), 0, 0, 639, 479, graph), 0);
}

}  // namespace
}  // namespace scenario
