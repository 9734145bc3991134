// The state of one plot: what the stage hands over (PlotInput) and what the
// plot works out from it (PlotState): the graph range, the plot box, the
// scales, the curve ranges and the pixel positions of the points.
//
// Screen pixels: column 0 at the left, row 0 at the top, rows growing
// downwards; the user's y axis points upwards. Pixel positions are kept in 32
// bits and clamped far outside the screen (PixelFromReal), so a point beyond
// a typed range never wraps into the box.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "expr/instruction.h"
#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"

// What the "Plot" stage passes: before a fit the measuring points twice (and
// their covariance object twice), after a fit the used measuring points and
// the adjusted points with their covariance objects. Coordinates are
// point-major: x of point i is element 2i - 1, y element 2i. A covariance
// object is read only through Get: var x (2i-1, 2i-1), var y (2i, 2i),
// cov (2i-1, 2i). FunctionPoints row k lists the points of function k, ended
// by 0; a row that starts with 0 belongs to a function left out.
struct PlotInput {
  int m;
  int d;
  const FloatVector& measured;
  const FloatVector& adjusted;
  const FloatMatrix& measured_cov;
  const FloatMatrix& adjusted_cov;
  const IntMatrix& function_points;
  int nf;
  bool results;           // false before a fit, true after it
  std::string& user_dir;  // where a picture file goes (may be set by the save)
};

struct RangeRecord {
  Float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool operator==(const RangeRecord&) const = default;
};

// Margins in pixels from the left, right, top and bottom screen edges; the box
// spans the columns Left .. MaxX - Right and the rows Top .. MaxY - Bottom.
struct PlotBoxRecord {
  int Left = 0, Right = 0, Top = 0, Bottom = 0;
  bool operator==(const PlotBoxRecord&) const = default;
};

struct PlotState {
  RangeRecord GraphRange;
  PlotBoxRecord PlotBox;
  int MaxX = 639, MaxY = 479;  // largest pixel column and row
  Float aspect = 1;            // pixel height / pixel width
  std::array<RangeRecord, kMaxFunctions + 1> CurveBox{};     // 1..20
  std::array<bool, kMaxFunctions + 1> CurveRangeChosen{};   // 1..20
  bool NoPointsAutoRange = false;
  Float PixelsPerUnitX = 0, PixelsPerUnitY = 0;
  // Pixel positions of point i = 1..m (element 0 unused).
  std::vector<int32_t> MeasuredPixelX, MeasuredPixelY, AdjustedPixelX, AdjustedPixelY;
  bool UserMode = false;    // the user asked for the settings menus
  bool GraphSaved = false;  // a picture file of this graph has been written

  // The pixel arrays for m points, all 0.
  void AllocatePixels(int m);
  // Strictly inside the box: Left < x < MaxX - Right and Top < y < MaxY - Bottom.
  bool Inside(int32_t x, int32_t y) const;
};

// Pixel positions beyond this magnitude are stored as this magnitude: far
// outside any screen, small enough for any sum of two positions.
inline constexpr int32_t kFarPixel = 1 << 24;
// The nearest integer (halves to even), clamped to -kFarPixel .. kFarPixel; a
// NaN reads as kFarPixel.
int32_t PixelFromReal(Extended v);
