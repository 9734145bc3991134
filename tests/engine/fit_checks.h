// Checks of a converged fit: closeness of Extended values, the agreement a
// converged run reaches in this build, and York's published solution.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/common_state.h"
#include "platform/base/float_traits.h"
#include "support/pearson_york.h"

namespace run_test {

// Extended value close to want within rel * max(|want|, floor).
inline ::testing::AssertionResult Near(Extended got, Extended want, Extended rel, Extended floor = 0) {
  const Extended tol = rel * std::max(std::fabs(want), floor);
  if (std::fabs(got - want) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << static_cast<double>(got) << ", want "
                                       << static_cast<double>(want) << " (tolerance " << static_cast<double>(tol)
                                       << ")";
}

// Relative agreement of a converged fit with published values, by the
// precision of Float (and of the published digits).
inline Extended FitTolerance() { return kFloatSize == 4 ? 2e-5L : kFloatSize == 6 ? 2e-8L : 1e-11L; }

// The published line, its uncertainties and chi^2 (support/pearson_york.h).
inline void ExpectPearsonYork(const CommonState& st) {
  const Extended tol = FitTolerance();
  EXPECT_TRUE(Near(st.ParamValues[1], pearson_york::kA, std::max(tol, 1e-8L)));
  EXPECT_TRUE(Near(st.ParamValues[2], pearson_york::kB, std::max(tol, 1e-8L)));
  EXPECT_TRUE(Near(st.ParamSigmas[1], pearson_york::kSigmaA, std::max(tol, 5e-7L)));
  EXPECT_TRUE(Near(st.ParamSigmas[2], pearson_york::kSigmaB, std::max(tol, 5e-6L)));
  EXPECT_TRUE(Near(st.Chi2, pearson_york::kChi2, std::max(tol, 5e-8L)));
}

}  // namespace run_test
