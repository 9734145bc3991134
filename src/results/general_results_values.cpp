#include "results/general_results_values.h"

#include <cmath>

#include "platform/base/float_traits.h"
#include "results/chi_square_tail.h"
#include "results/side_correlation.h"

GeneralResults ComputeGeneralResults(int m_used, int eq_count, int r_used, int d, int nf, Float chi2,
                                     Float chi2_change, const std::vector<int>& point_list, const FloatVector& obs,
                                     const FloatVector& adj, const FloatVector& sigmas, const FloatMatrix& cov,
                                     const IntMatrix& function_points) {
  GeneralResults g;
  g.fd = eq_count - r_used;
  g.d = d;
  g.chi2 = chi2;
  g.chi2_change = chi2_change;
  if (g.fd > 0) {
    g.p = ChiSquareTail(chi2, g.fd);
    // The tail beyond the point mirrored in ln(chi^2/fd), on the other side.
    // Beyond the range of Float (and at an exact fit) that tail is 0: it lies
    // beyond the extended range as well.
    Extended mirrored_tail = 0;
    if (chi2 > 0) {
      const Extended mirrored = Extended(g.fd) * g.fd / chi2;
      if (mirrored <= kFloat.max_value) mirrored_tail = ChiSquareTail(mirrored, g.fd);
    }
    g.a = mirrored_tail + g.p;
  }
  if (chi2 == 0) {
    g.r = Float(0);  // an exact fit: no evidence of sides
  } else if (const std::optional<Float> sum = SideCorrelationSum(d, nf, obs, adj, cov, function_points)) {
    g.r = Float(*sum / chi2);
  }
  g.dr = SideCorrelationSD(eq_count);

  for (int p = 1; p <= m_used; ++p) {
    for (int i = (p - 1) * d + 1; i <= p * d; ++i) {
      const size_t c = static_cast<size_t>(i);
      if (std::fabs(adj[c] - obs[c]) > 3 * sigmas[c]) {
        g.outliers.push_back(point_list[static_cast<size_t>(p)]);
        break;
      }
    }
  }
  return g;
}
