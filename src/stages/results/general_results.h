// The general results of a fit ("GInf"): chi^2 with its expectation and
// standard deviation, the probability of the observed chi^2 on its side of
// the distribution and the two-sided value, the side-correlation coefficient
// r with its standard deviation, the verdicts on the hypothesis that the
// function does not fit the points, and the outliers (points with a
// coordinate more than three standard deviations from its adjusted value).
// Shown on the screen and, after a question, saved as "GenInfo.dat" in the
// user directory (lines ended by CR LF).
#pragma once

#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "matrix/int_matrix.h"
#include "platform/base/float.h"
#include "results/general_results_values.h"

// "  Wait...", the values, the block on the screen, then the question whether
// to save it as "GenInfo.dat" in dir (asked for first when none is named). A
// failed write is reported in a message box naming the file.
void ShowGeneralResults(int m_used, int eq_count, int r_used, int d, int nf, Float chi2, Float chi2_change,
                        const std::vector<int>& point_list, const FloatVector& obs, const FloatVector& adj,
                        const FloatVector& sigmas, const FloatMatrix& cov, const IntMatrix& function_points,
                        std::string& dir);

// The parts of the block that do not touch the screen, for tests.
namespace general_results {

// A probability with the decimals that show it: 9 for exactly 0 or 1, else
// the integer part of -log10 q plus 3, in fixed form right-aligned in that
// many plus 3 characters; beyond 9 decimals the scientific text in 12
// characters (4 significant digits).
std::string ProbabilityText(Extended q);

// The lines from the title to the verdicts, alike on the screen and in the file.
std::vector<std::string> BlockLines(const GeneralResults& g);

// The outlier heading lines up to the one naming the curve, surface or
// hypersurface.
std::vector<std::string> OutlierHeading(int d);

// The whole content of "GenInfo.dat".
std::string FileText(const GeneralResults& g);

}  // namespace general_results
