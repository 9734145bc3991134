// In the compact form the equation of used point p is equation p, whatever
// order the functions list their points in.
#include <gtest/gtest.h>

#include "engine/common_state.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

class CompactNumbering : public RunTest {
 protected:
  struct Result {
    Extended a[4];
    Extended chi2;
    Extended adjusted[8];
  };
  // Two lines: one through points 3 and 4 and one through points 1 and 2,
  // listed as functions 1 and 2, or the other way round.
  Result Fit(bool swapped) {
    Problem p;
    p.d = 2;
    p.r = 4;
    const std::string upper = "a1+a2*x1-x2", lower = "a3+a4*x1-x2";
    p.functions = swapped ? std::vector<std::string>{lower, upper} : std::vector<std::string>{upper, lower};
    p.points = {{0, 0.125L}, {1, 0.875L}, {2, 5.25L}, {3, 6.625L}};
    p.sigmas = {{0.25L, 0.5L}, {0.5L, 0.25L}, {0.25L, 0.25L}, {0.5L, 0.5L}};
    p.connections = swapped ? std::vector<std::vector<int>>{{1, 2}, {3, 4}}
                            : std::vector<std::vector<int>>{{3, 4}, {1, 2}};
    p.initial = {1, 2, 0, 1};
    EXPECT_TRUE(Load(p));
    Iterations(4);
    EXPECT_TRUE(Run().run_ok);
    const CommonState& st = State();
    EXPECT_TRUE(st.CompactMode);
    Result r{};
    for (int s = 1; s <= 4; ++s) r.a[s - 1] = st.ParamValues[s];
    r.chi2 = st.Chi2;
    for (int u = 1; u <= 8; ++u) r.adjusted[u - 1] = st.AdjCoords[u];
    // The equation of point 3 is row 3 of A: its parameters are a1 and a2.
    EXPECT_NE(static_cast<Extended>(st.ParamJacobian->Get(3, 1)), 0.0L);
    EXPECT_EQ(static_cast<Extended>(st.ParamJacobian->Get(3, 3)), 0.0L);
    EXPECT_EQ(static_cast<Extended>(st.ParamJacobian->Get(1, 1)), 0.0L);
    return r;
  }
};

TEST_F(CompactNumbering, ResultsDoNotDependOnTheOrderOfTheFunctions) {
  const Result a = Fit(false);
  const Result b = Fit(true);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(a.a[s], b.a[s]) << "a" << s + 1;
  EXPECT_EQ(a.chi2, b.chi2);
  for (int u = 0; u < 8; ++u) EXPECT_EQ(a.adjusted[u], b.adjusted[u]) << u + 1;
}

}  // namespace
}  // namespace run_test
