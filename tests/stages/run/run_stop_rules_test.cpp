// The stop rules on problems that converge over several iterations: a new run
// of each precision rule makes one more iteration after the first one the
// rule, as stated, holds for, and stops after the next one it holds for; the
// changes it stops on meet the rule.
//
// The rules are evaluated here, from their statement, on the state of every
// iteration: iteration j of a run does not depend on its stop rule, so a run
// of exactly j iterations shows it. The problems are chosen so that each part
// of each rule is the one that decides (asserted below): a rule weakened in
// any part stops at another iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/common_state.h"
#include "engine/iteration.h"
#include "stages/program_main.h"
#include "stages/run/run_fixture.h"

namespace run_test {
namespace {

struct IterationState {
  std::vector<Extended> a, da, sigma;  // used parameters, their corrections and uncertainties
  Extended chi2 = 0, chi2_prev = 0;
  int fd = 0;
};

// How a rule stands after one iteration: each part, and the margin of each
// (the measured change over its limit: below 1 the part holds).
struct RuleVerdict {
  bool params = false, chi2 = false;
  Extended params_margin = 0, chi2_margin = 0;
  bool Holds() const { return params && chi2; }
};

// "0.1-uncertainty precision": every |da_s| <= StepScale sigma_s with
// StepScale = sqrt(chi^2 / fd) / 10 rounded to Float, and
// fd |chi^2 - chi^2_prev| / chi^2 <= 0.1 sqrt(fd) (chi^2 not 0).
RuleVerdict UncertaintyRule(const IterationState& it) {
  RuleVerdict v;
  const Extended scale = Float(std::sqrt(it.chi2 / it.fd) / 10);
  for (size_t s = 0; s < it.a.size(); ++s)
    v.params_margin = std::max(v.params_margin, std::fabs(it.da[s]) / (scale * it.sigma[s]));
  v.params = v.params_margin <= 1;
  v.chi2_margin = it.fd * std::fabs(it.chi2 - it.chi2_prev) / it.chi2 / (0.1L * std::sqrt(Extended(it.fd)));
  v.chi2 = it.chi2 != 0 && v.chi2_margin <= 1;
  return v;
}

// The Float precision p: every |da_s| <= p |a_s| and |chi^2 - chi^2_prev| <=
// p chi^2 (chi^2 not 0).
RuleVerdict FloatRule(const IterationState& it) {
  RuleVerdict v;
  const Extended p = TypePrecision;
  for (size_t s = 0; s < it.a.size(); ++s)
    v.params_margin = std::max(v.params_margin, std::fabs(it.da[s]) / (p * std::fabs(it.a[s])));
  v.params = v.params_margin <= 1;
  v.chi2_margin = std::fabs(it.chi2 - it.chi2_prev) / (p * it.chi2);
  v.chi2 = it.chi2 != 0 && v.chi2_margin <= 1;
  return v;
}

// The circle (x1-a1)^2 + (x2-a2)^2 = a3^2 through points at the given
// angles and distances from the origin, each coordinate with uncertainty sigma.
Problem CircleThrough(const std::vector<Extended>& angle, const std::vector<Extended>& radius, Extended sigma,
                      std::vector<Extended> initial) {
  Problem p;
  p.d = 2;
  p.r = 3;
  p.functions = {"(x1-a1)^2+(x2-a2)^2-a3^2"};
  for (size_t i = 0; i < angle.size(); ++i) {
    p.points.push_back({radius[i] * std::cos(angle[i]), radius[i] * std::sin(angle[i])});
    p.sigmas.push_back({sigma, sigma});
  }
  p.initial = std::move(initial);
  return p;
}

// A circle through eight points on three quarters of it, centre and radius
// started away from the solution: the corrections shrink by a factor of about
// 4 per iteration down to the Float precision, where the parameter part of
// the Float rule decides.
Problem SlowCircle() {
  return CircleThrough({0.0L, 0.6L, 1.2L, 1.8L, 2.4L, 3.0L, 3.6L, 4.2L},
                       {1.1L, 0.85L, 1.12L, 0.95L, 1.14L, 0.88L, 1.08L, 0.9L}, 0.25L, {0.3L, -0.3L, 1.4L});
}

// A circle through eight points on half of it, far from it for their
// uncertainties: the corrections shrink slowly, by a factor of about 1.3 over
// two iterations, and the parameter part of the 0.1-uncertainty rule decides.
Problem NoisyArc() {
  return CircleThrough({0.1L, 0.5L, 0.9L, 1.2L, 1.7L, 2.0L, 2.4L, 2.9L},
                       {1.3L, 0.6L, 1.5L, 0.8L, 1.4L, 0.5L, 1.3L, 0.7L}, 0.4L, {0.2L, -0.2L, 1.3L});
}

// Two functions without common points: a straight line through points with
// exact x (its parameters are found in the first iteration), and the fixed
// unit circle, without parameters, through seven points off it whose x and y
// differ in uncertainty, so that their adjustment converges linearly (the
// chi^2 change shrinks by a factor of about 2.5 per iteration). After the
// first iteration the parameters no longer change and the chi^2 part of both
// rules decides.
Problem LineAndFixedCircle() {
  Problem p;
  p.d = 2;
  p.r = 2;
  p.functions = {"a1+a2*x1-x2", "x1^2+x2^2-1"};
  const Extended y[] = {1.1L, 2.9L, 5.2L, 6.8L, 9.1L};
  for (int i = 0; i < 5; ++i) {
    p.points.push_back({Extended(i), y[i]});
    p.sigmas.push_back({0, 0.1L});
  }
  const Extended radius[] = {1.4L, 0.6L, 1.5L, 0.55L, 1.45L, 0.6L, 1.5L};
  for (int i = 0; i < 7; ++i) {
    const Extended angle = 0.2L + 0.9L * i;
    p.points.push_back({radius[i] * std::cos(angle), radius[i] * std::sin(angle)});
    p.sigmas.push_back({0.3L, 0.25L});
  }
  p.connections = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11, 12}};
  p.initial = {0, 1};
  return p;
}

class StopRules : public RunTest {
 protected:
  // The state after iteration j, for j = 1..n (runs of exactly j iterations).
  std::vector<IterationState> Trace(const Problem& p, int n) {
    std::vector<IterationState> trace;
    for (int j = 1; j <= n; ++j) {
      EXPECT_TRUE(Load(p));
      Iterations(j);
      EXPECT_TRUE(Run().run_ok);
      EXPECT_EQ(IterationCount, j);
      const CommonState& st = State();
      IterationState it;
      for (int s = 1; s <= st.rUsed; ++s) {
        it.a.push_back(st.ParamValues[static_cast<size_t>(s)]);
        it.da.push_back(st.ParamCorrections[static_cast<size_t>(s)]);
        it.sigma.push_back(st.ParamSigmas[static_cast<size_t>(s)]);
      }
      it.chi2 = st.Chi2;
      it.chi2_prev = st.Chi2Prev;
      it.fd = st.EqCount - st.rUsed;
      trace.push_back(it);
    }
    return trace;
  }

  // The first iteration (1-based) after `after` that the rule holds for, 0
  // when none does.
  template <class Rule>
  static int NextHolding(const std::vector<IterationState>& trace, Rule rule, int after = 0) {
    for (size_t j = static_cast<size_t>(after); j < trace.size(); ++j)
      if (rule(trace[j]).Holds()) return static_cast<int>(j) + 1;
    return 0;
  }

  // A new run under the rule (menu option 1 or 2): its iteration count, and
  // its chi^2 in `chi2`.
  int RunUnderRule(const Problem& p, int option, Extended& chi2) {
    EXPECT_TRUE(Load(p));
    Option(option);
    EXPECT_TRUE(Run().run_ok);
    EXPECT_TRUE(State().Converged);
    chi2 = State().Chi2;
    return IterationCount;
  }
};

TEST_F(StopRules, ParameterPartOfTheUncertaintyRuleDecidesOnANoisyArc) {
  Extended chi2 = 0;
  const int count = RunUnderRule(NoisyArc(), 1, chi2);
  const std::vector<IterationState> trace = Trace(NoisyArc(), count);
  const int first = NextHolding(trace, UncertaintyRule);
  ASSERT_GE(first, 3) << "the problem converges too fast to show the rule";
  const int stop = NextHolding(trace, UncertaintyRule, first);
  ASSERT_GT(stop, first) << "the rule holds again by the run's last iteration";
  const RuleVerdict before = UncertaintyRule(trace[static_cast<size_t>(first) - 2]);
  EXPECT_FALSE(before.params) << "the parameter part decides";
  EXPECT_TRUE(before.chi2);
  // Within a factor of 1.5 of holding: a parameter test or a StepScale 1.5
  // times larger would hold an iteration earlier.
  EXPECT_LT(before.params_margin, 1.5);
  EXPECT_EQ(count, stop);
  EXPECT_EQ(chi2, trace[static_cast<size_t>(stop) - 1].chi2);
}

TEST_F(StopRules, ParameterPartOfTheFloatRuleDecidesOnASlowCircle) {
  Extended chi2_float = 0;
  const int count_float = RunUnderRule(SlowCircle(), 2, chi2_float);
  const std::vector<IterationState> trace = Trace(SlowCircle(), count_float);

  const int first_float = NextHolding(trace, FloatRule);
  ASSERT_GE(first_float, 3);
  const int stop_float = NextHolding(trace, FloatRule, first_float);
  ASSERT_GT(stop_float, first_float) << "the rule holds again by the run's last iteration";
  const RuleVerdict before_float = FloatRule(trace[first_float - 2]);
  EXPECT_FALSE(before_float.params) << "the parameter part decides";
  EXPECT_TRUE(before_float.chi2);
  EXPECT_LT(before_float.params_margin, 10) << "a parameter test 10 times looser would hold earlier";
  EXPECT_EQ(count_float, stop_float);
  EXPECT_EQ(chi2_float, trace[static_cast<size_t>(stop_float) - 1].chi2);
}

TEST_F(StopRules, ChiSquarePartsDecideWhenOnlyTheAdjustedPointsStillMove) {
  Extended chi2_01 = 0, chi2_float = 0;
  const int count01 = RunUnderRule(LineAndFixedCircle(), 1, chi2_01);
  const int count_float = RunUnderRule(LineAndFixedCircle(), 2, chi2_float);
  const std::vector<IterationState> trace = Trace(LineAndFixedCircle(), std::max(count01, count_float));
  ASSERT_EQ(trace[0].fd, 10);

  const int first01 = NextHolding(trace, UncertaintyRule);
  ASSERT_GE(first01, 3);
  const int stop01 = NextHolding(trace, UncertaintyRule, first01);
  ASSERT_GT(stop01, first01) << "the rule holds again by the run's last iteration";
  const RuleVerdict before01 = UncertaintyRule(trace[first01 - 2]);
  EXPECT_TRUE(before01.params);
  EXPECT_FALSE(before01.chi2) << "the chi^2 part decides";
  // fd |chi^2 change| / chi^2 is above 0.1 sqrt(fd), the change / chi^2 alone
  // is not: the rule without its factor fd would hold an iteration earlier.
  EXPECT_LT(before01.chi2_margin, trace[0].fd);
  EXPECT_EQ(count01, stop01);
  EXPECT_EQ(chi2_01, trace[static_cast<size_t>(stop01) - 1].chi2);

  const int first_float = NextHolding(trace, FloatRule);
  ASSERT_GT(first_float, first01);
  const int stop_float = NextHolding(trace, FloatRule, first_float);
  ASSERT_GT(stop_float, first_float) << "the rule holds again by the run's last iteration";
  const RuleVerdict before_float = FloatRule(trace[first_float - 2]);
  EXPECT_TRUE(before_float.params);
  EXPECT_FALSE(before_float.chi2) << "the chi^2 part decides";
  EXPECT_LT(before_float.chi2_margin, 1000) << "a chi^2 test 1000 times looser would hold earlier";
  EXPECT_EQ(count_float, stop_float);
  EXPECT_EQ(chi2_float, trace[static_cast<size_t>(stop_float) - 1].chi2);
}

}  // namespace
}  // namespace run_test
