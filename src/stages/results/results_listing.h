// The listings of the fitted parameters ("Params") and of the adjusted points
// ("AdjPnts"): every value with its uncertainty, formatted to the digits that
// the last iteration still changed, in pages of 22 lines on the screen, and
// then, after a question, as "aprxpars.dat" or "aprxpnts.dat" in the user
// directory (lines ended by CR LF).
#pragma once

#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"

// Groups = 0: the parameters (PerGroup = rUsed items, numbers = ParamList);
// otherwise Groups used points of PerGroup = d coordinates (numbers =
// PointList). Item h has the value values[h], its reference value_refs[h], the
// uncertainty sqrt(cov.Get(h, h)) and that uncertainty's reference
// unc_refs[h]. numbers, values and the references are 1-based. dir is the
// user directory; it is asked for when the file is to be saved and none is
// named yet.
void ShowResults(int per_group, int groups, const std::vector<int>& numbers, const FloatVector& values,
                 const FloatVector& value_refs, const FloatMatrix& cov, const FloatVector& unc_refs,
                 std::string& dir);

// The parts of a listing that do not touch the screen, for tests.
namespace results_listing {

struct Layout {
  bool points = false;       // Groups > 0
  int per_group = 0;
  int groups = 1;            // max(Groups, 1)
  char letter = 'a';
  std::string number_pad;    // " " when the largest listed number is 100 or more
  std::string index_pad;     // " " when PerGroup is 100 or more
  bool trimmed = false;      // fewer than one value text in twenty has an exponent
  int value_width = 0;
};

// The layout decided before anything is written.
Layout PrepareLayout(int per_group, int groups, const std::vector<int>& numbers, const FloatVector& values,
                     const FloatVector& value_refs);

// The line of item (g, s) (1-based), with the plus-minus sign given; grows
// layout.value_width when the value text is wider.
std::string ItemLine(Layout& layout, int g, int s, const std::vector<int>& numbers, const FloatVector& values,
                     const FloatVector& value_refs, const FloatMatrix& cov, const FloatVector& unc_refs,
                     char plus_minus);

std::string TitleLine(bool points);

}  // namespace results_listing
