// The side-correlation tests' problem: user functions with fitted parameters
// and the observed and adjusted points of each function.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/evaluator.h"
#include "matrix/float_matrix.h"
#include "matrix/int_matrix.h"
#include "platform/base/exit_handler.h"
#include "platform/base/float_traits.h"
#include "results/side_correlation.h"
#include "support/eval_reset.h"

namespace side_correlation_test {

using Vec = std::vector<Extended>;

class SideCorrelation : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvalState(); }
  void TearDown() override { DiscardCompiledFunctions(); }

  // Functions 1..nf of d coordinates, the parameters a1, a2, ... in AVector.
  void Functions(int d, const std::vector<std::string>& texts, const Vec& a) {
    d_ = d;
    nf_ = static_cast<int>(texts.size());
    FunctionCount = nf_;
    for (int k = 1; k <= nf_; ++k) {
      const FunctionCompilation c = CompileFunctionText(texts[static_cast<size_t>(k - 1)], d, static_cast<int>(a.size()),
                                                        FunctionTextSource{}, CompiledFunctions[static_cast<size_t>(k)]);
      ASSERT_TRUE(c.ok) << texts[static_cast<size_t>(k - 1)] << ": " << c.message;
      NoteCompiledFunction(k);
    }
    CutResultSlots();
    for (size_t p = 0; p < a.size(); ++p) AVector[p + 1] = a[p];
  }

  // The next used point: observed and adjusted coordinates, uncertainties.
  void Point(const Vec& obs, const Vec& adj, const Vec& sigma) {
    obs_.push_back(obs);
    adj_.push_back(adj);
    sigma_.push_back(sigma);
  }

  // The rows of used-point numbers per function, then the sum.
  std::optional<Float> Sum(const std::vector<std::vector<int>>& rows) {
    const int m = static_cast<int>(obs_.size());
    const int n = m * d_;
    obs_v_ = FloatVector(static_cast<size_t>(n) + 1);
    adj_v_ = FloatVector(static_cast<size_t>(n) + 1);
    cov_ = std::make_unique<BlockDiagonalMatrix>(d_, n);
    for (int p = 1; p <= m; ++p) {
      for (int j = 1; j <= d_; ++j) {
        const int c = (p - 1) * d_ + j;
        obs_v_[static_cast<size_t>(c)] = obs_[static_cast<size_t>(p - 1)][static_cast<size_t>(j - 1)];
        adj_v_[static_cast<size_t>(c)] = adj_[static_cast<size_t>(p - 1)][static_cast<size_t>(j - 1)];
        const Extended s = sigma_[static_cast<size_t>(p - 1)][static_cast<size_t>(j - 1)];
        *cov_->ElemPtr(c, c) = s * s;
      }
    }
    points_.Init(nf_, m + 1);
    for (int k = 1; k <= nf_; ++k) {
      const std::vector<int>& row = rows[static_cast<size_t>(k - 1)];
      for (size_t i = 0; i < row.size(); ++i) *points_.ElemPtr(k, static_cast<int>(i) + 1) = static_cast<int16_t>(row[i]);
    }
    return SideCorrelationSum(d_, nf_, obs_v_, adj_v_, *cov_, points_);
  }

  // The normalised residual of used point p (1-based) with the gradient g at
  // its adjusted point, from the values as stored (rounded to Float).
  Extended Z(int p, const Vec& g) const {
    Extended num = 0, var = 0;
    for (int j = 1; j <= d_; ++j) {
      const size_t c = static_cast<size_t>((p - 1) * d_ + j);
      const Extended s = sigma_[static_cast<size_t>(p - 1)][static_cast<size_t>(j - 1)];
      num += (obs_v_[c] - adj_v_[c]) * g[static_cast<size_t>(j - 1)];
      var += Float(s * s) * g[static_cast<size_t>(j - 1)] * g[static_cast<size_t>(j - 1)];
    }
    return num / std::sqrt(var);
  }
  Extended Adj(int p, int j) const { return adj_v_[static_cast<size_t>((p - 1) * d_ + j)]; }

  // The sum of neighbour products of the points in this order, closed to a ring.
  static Extended Ring(const Vec& z) {
    Extended s = 0;
    for (size_t i = 0; i + 1 < z.size(); ++i) s += z[i] * z[i + 1];
    return s + z.back() * z.front();
  }

  // got within the digits of a Float result (and of the numeric gradient).
  static void ExpectSum(std::optional<Float> got, Extended want, const Vec& z) {
    ASSERT_TRUE(got.has_value());
    Extended scale = 0;
    for (Extended v : z) scale += v * v;
    const Extended tol = scale * (kFloatSize == 4 ? 4e-7L : 1e-9L);
    EXPECT_NEAR(static_cast<double>(Extended(*got)), static_cast<double>(want), static_cast<double>(tol));
  }

  int d_ = 2, nf_ = 1;
  std::vector<Vec> obs_, adj_, sigma_;
  FloatVector obs_v_, adj_v_;
  std::unique_ptr<BlockDiagonalMatrix> cov_;
  IntMatrix points_;
};

}  // namespace side_correlation_test
