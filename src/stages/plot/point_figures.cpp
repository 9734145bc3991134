#include "stages/plot/point_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/base/float_traits.h"
#include "platform/graphics.h"

namespace {

namespace g = graphics;

constexpr Extended kPi = std::numbers::pi_v<Extended>;

int32_t Round(Extended v) { return PixelFromReal(v); }

// The point moved one pixel inside the box on each side where it lies on the
// border or beyond.
g::Point MovedIntoBox(const PlotState& st, g::Point p) {
  const PlotBoxRecord& b = st.PlotBox;
  const int right = st.MaxX - b.Right, bottom = st.MaxY - b.Bottom;
  if (p.x <= b.Left) p.x = b.Left + 1;
  if (p.x >= right) p.x = right - 1;
  if (p.y <= b.Top) p.y = b.Top + 1;
  if (p.y >= bottom) p.y = bottom - 1;
  return p;
}

void DrawPolyline(const std::vector<g::Point>& points) {
  if (!points.empty()) g::DrawPoly(points);
}

}  // namespace

int MarkerHalfSize(const PlotState& st) {
  const PlotBoxRecord& b = st.PlotBox;
  const Extended area = (Extended(st.MaxX - b.Left - b.Right) / (st.MaxX - 100)) *
                        (Extended(st.MaxY - b.Top - b.Bottom) / (st.MaxY - 30));
  return area > 0.4L ? 2 : 1;
}

void DrawPointMarker(int32_t x, int32_t y, int rx, int ry) {
  int xasp = 1, yasp = 1;
  g::GetAspectRatio(xasp, yasp);
  const Extended aspect = Extended(xasp) / yasp;
  std::vector<g::Point> vertices;
  Float angle = kPi / 4;
  for (int i = 0; i < 5; ++i) {
    angle = angle + kPi / 2;
    vertices.push_back({x + Round(rx * std::cos(Extended(angle))), y + Round(ry * std::sin(Extended(angle)) * aspect)});
  }
  g::DrawPoly(vertices);
}

void DrawErrorRectangle(const PlotState& st, int32_t xc, int32_t yc, int32_t hx, int32_t hy, bool no_clip) {
  // Start at the top right corner when it is not inside (so that an outline
  // cut at the box starts outside), else at the bottom left one.
  const bool top_right_outside = xc + hx >= st.MaxX - st.PlotBox.Right || yc - hy <= st.PlotBox.Top;
  Float angle = no_clip || top_right_outside ? -kPi / 4 : 3 * kPi / 4;
  // 1.41 rather than the square root of 2: the corners lie at 0.997 of the
  // half-sides, which rounds to the half-sides for every figure on a screen.
  const Float rx = 1.41L * hx, ry = 1.41L * hy;
  std::vector<g::Point> corners;
  bool started = false;
  for (int i = 1; i <= 5; ++i) {
    angle = angle + kPi / 2;
    const g::Point corner{xc + Round(rx * std::cos(Extended(angle))), yc - Round(ry * std::sin(Extended(angle)))};
    if (no_clip) {
      corners.push_back(corner);
    } else if (st.Inside(corner.x, corner.y)) {
      if (i == 1) started = true;
      if (started) {
        corners.push_back(corner);
      } else {
        // The first corner inside: go back to the one before it, which is
        // outside, so that the cut edge starts at the border.
        started = true;
        i -= 2;
        angle = angle - kPi;
      }
    } else if (started) {
      corners.push_back(MovedIntoBox(st, corner));
      if (corners.size() > 1) break;
    }
  }
  DrawPolyline(corners);
}

void DrawErrorEllipse(const PlotState& st, int32_t px, int32_t py, Float su, Float sv, Float phi, Float sx,
                      Float sy, bool no_clip) {
  const Extended cp = std::cos(Extended(phi)), sp = std::sin(Extended(phi));
  auto offset_x = [&](Extended t) { return Round(sx * (su * std::cos(t) * cp - sv * std::sin(t) * sp)); };
  auto offset_y = [&](Extended t) { return Round(sy * (su * std::cos(t) * sp + sv * std::sin(t) * cp)); };
  // The parameters of the extreme columns and rows give the extent.
  const Extended t0 = su == 0 ? -kPi / 2 : -std::atan((sv * sp / su) / cp);
  const Extended t1 = phi == 0 || su == 0 ? kPi / 2 : std::atan((sv * cp / su) / sp);
  const int32_t hx = std::abs(offset_x(t0)), hy = std::abs(offset_y(t1));
  const PlotBoxRecord& b = st.PlotBox;
  if (!no_clip && px - hx > b.Left && px + hx < st.MaxX - b.Right && py - hy > b.Top && py + hy < st.MaxY - b.Bottom)
    no_clip = true;

  std::vector<g::Point> vertices;
  size_t second_arc = 0;  // 1-based index of the first vertex of the second arc, 0 for none
  bool in = false;
  const Float dt = 2 * kPi / 100;
  Float t = 0;
  for (int k = 1; k <= 101; ++k) {
    t = t + dt;
    const g::Point v{px + offset_x(t), py - offset_y(t)};
    if (no_clip) {
      vertices.push_back(v);
    } else if (in) {
      if (st.Inside(v.x, v.y)) {
        vertices.push_back(v);
      } else {
        in = false;
        if (second_arc != 0) break;
        second_arc = vertices.size() + 1;
      }
    } else if (st.Inside(v.x, v.y)) {
      vertices.push_back(v);
      in = true;
    }
  }
  if (second_arc == 0) {
    DrawPolyline(vertices);
    return;
  }
  const auto split = vertices.begin() + static_cast<std::ptrdiff_t>(second_arc - 1);
  DrawPolyline(std::vector<g::Point>(vertices.begin(), split));
  if (vertices.end() - split > 1) DrawPolyline(std::vector<g::Point>(split, vertices.end()));
}
