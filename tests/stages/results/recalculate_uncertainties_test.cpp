// The rescaling of all uncertainties ("Opt") on York's fit, object by object,
// in both storage forms with and without the adjusted-point covariances and
// in each of their memory modes: the multiplication, its reversal, what later
// builds and runs see, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/adj_point_cov.h"
#include "engine/common_state.h"
#include "engine/york_problems.h"
#include "platform/base/float_traits.h"
#include "stages/results/opt_stage.h"
#include "stages/results/result_stages.h"
#include "stages/run/run_fixture.h"
#include "stages/stage_actions.h"

namespace run_test {
namespace {

// The unit roundoff of Float: the relative error of one rounding to nearest.
Extended Unit() { return kFloatSize == 4 ? 0x1p-24L : kFloatSize == 6 ? 0x1p-40L : 0x1p-53L; }

// One case of the storage form: general or compact, the memory mode the plan
// chose, and whether the adjusted-point covariances were built.
struct Form {
  const char* name;
  bool general;
  MemoryMode memory_mode;
  bool built;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

const Form kForms[] = {
    {"CompactStoredCouplings", false, MemoryMode::kFull, true},
    {"CompactNotBuiltMode0", false, MemoryMode::kFull, false},
    {"CompactOnDemand", false, MemoryMode::kNoAdjPointMatrix, true},
    {"CompactNotBuiltMode1", false, MemoryMode::kNoAdjPointMatrix, false},
    {"GeneralStoredMatrix", true, MemoryMode::kFull, true},
    {"GeneralNotBuilt", true, MemoryMode::kFull, false},
    {"GeneralZeroMatrix", true, MemoryMode::kNoAdjPointMatrix, true},
};

// Every number a rescaling may touch, each list with the power of the factor
// F it must take: variances and covariances F, uncertainties F^(1/2), weights,
// couplings and chi^2 F^-1; the Jacobians and T = N A^T W of the on-demand
// form stay.
struct Entry {
  std::string name;
  int half_power;  // the power of F times 2
  bool derived;    // computed by Get from stored parts
  std::vector<Extended> values;
};
using Snapshot = std::vector<Entry>;

void AddStored(Snapshot& s, const std::string& name, int half_power, const FloatMatrix& a, int rows, int cols) {
  Entry e{name, half_power, false, {}};
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= cols; ++j) e.values.push_back(a.StoredGet(i, j));
  s.push_back(e);
}

void AddValues(Snapshot& s, const std::string& name, int half_power, const FloatVector& v, int count) {
  Entry e{name, half_power, false, {}};
  for (int h = 1; h <= count; ++h) e.values.push_back(v[static_cast<size_t>(h)]);
  s.push_back(e);
}

Snapshot Take(CommonState& st) {
  Snapshot s;
  const int d = st.d, nu = st.nUsed, e = st.EqCount, r = st.rUsed;
  s.push_back({"Chi2", -2, false, {st.Chi2}});
  s.push_back({"Chi2Prev", -2, false, {st.Chi2Prev}});
  AddStored(s, "PointCovBlocks", 2, st.PointCovBlocks, d, st.n);
  if (st.InputCovMatrix) AddStored(s, "InputCovMatrix", 2, *st.InputCovMatrix, st.n, st.n);
  if (st.UsedCovBlocks) AddStored(s, "UsedCovBlocks", 2, *st.UsedCovBlocks, d, nu);
  if (st.UsedCovMatrix) AddStored(s, "UsedCovMatrix", 2, *st.UsedCovMatrix, nu, nu);
  AddValues(s, "CoordSigmas", 1, st.CoordSigmas, nu);
  AddStored(s, "NormalInverse", 2, *st.NormalInverse, r, r);
  AddValues(s, "ParamSigmas", 1, st.ParamSigmas, r);
  AddValues(s, "ParamSigmaChanges", 1, st.ParamSigmaChanges, r);
  if (st.ParamJacobian) AddStored(s, "ParamJacobian", 0, *st.ParamJacobian, e, r);
  if (st.CoordJacobian) AddStored(s, "CoordJacobian", 0, *st.CoordJacobian, st.CoordJacobian->Rows(), nu);
  if (st.WeightMatrix) AddStored(s, "WeightMatrix", -2, *st.WeightMatrix, st.WeightMatrix->Rows(), e);
  if (st.AdjCovBlocks) AddStored(s, "AdjCovBlocks", 2, *st.AdjCovBlocks, d, nu);
  if (auto* fast = dynamic_cast<FastAdjPointCov*>(st.AdjCovMatrix.get())) {
    AddStored(s, "FastAdjPointCov couplings", -2, *fast, e, e);
  } else if (auto* slow = dynamic_cast<SlowAdjPointCov*>(st.AdjCovMatrix.get())) {
    AddStored(s, "SlowAdjPointCov T", 0, *slow, r, e);
    AddStored(s, "SlowAdjPointCov weights", -2, slow->WeightMatrix(), 1, e);
  }
  if (st.AdjCovMatrix) {
    // Read in row order, then element (1, 1) once more, so that the on-demand
    // form's caches hold the first pair of points when the snapshot is taken.
    Entry c{"AdjCovMatrix elements", 2, typeid(*st.AdjCovMatrix) != typeid(FloatMatrix), {}};
    for (int i = 1; i <= nu; ++i)
      for (int j = 1; j <= nu; ++j) c.values.push_back(st.AdjCovMatrix->Get(i, j));
    c.values.push_back(st.AdjCovMatrix->Get(1, 1));
    s.push_back(c);
  }
  return s;
}

// No difference allowed.
Extended Exactly(const Entry&, size_t, Extended) { return 0; }

// F^(half_power / 2).
Extended Power(Extended f, int half_power) { return std::pow(f, half_power / 2.0L); }

// got must equal want times F^(half power), within tol(value) for each value.
template <class Tol>
void ExpectScaled(const Snapshot& got, const Snapshot& want, Extended f, Tol tol, const std::string& step) {
  ASSERT_EQ(got.size(), want.size()) << step;
  for (size_t k = 0; k < want.size(); ++k) {
    const Entry& g = got[k];
    const Entry& w = want[k];
    ASSERT_EQ(g.name, w.name) << step;
    ASSERT_EQ(g.values.size(), w.values.size()) << step << ": " << w.name;
    for (size_t i = 0; i < w.values.size(); ++i) {
      const Extended expected = w.values[i] * Power(f, w.half_power);
      EXPECT_LE(std::fabs(g.values[i] - expected), tol(w, i, expected))
          << step << ": " << w.name << " [" << i << "] " << static_cast<double>(g.values[i]) << " want "
          << static_cast<double>(expected);
    }
  }
}

class Rescaling : public RunTest {
 protected:
  // York's fit as the run leaves it, with the memory mode the plan would have
  // chosen, the adjusted-point covariances built when asked for.
  void Fit(const Form& form) {
    ASSERT_TRUE(Load(form.general ? PearsonYorkWithCorrelatedPoints() : PearsonYork()));
    PrecisionFloat();
    ASSERT_TRUE(Run().run_ok) << S().ScreenText();
    ASSERT_EQ(State().CompactMode, !form.general);
    State().MemoryMode = form.memory_mode;
    if (form.built) BuildAdjustedPointCovariances();
  }

  // "Opt" with the option of its question (the question is checked).
  void Opt(const std::string& question, int option) {
    S().KeyWhen([this, question] { return S().ScreenContains(question); }, option == 1 ? 13 : 24);
    for (int k = 3; k <= option; ++k) S().Key(24);
    if (option > 1) S().Enter();
    EXPECT_EQ(OptStageAction(flags_).outcome, StageOutcome::kCompleted);
    EXPECT_TRUE(S().ScriptDone()) << S().ScreenText();
  }
  void Multiply() { Opt("Do you want to multiply all uncertainties by", 2); }
  void Reverse() { Opt("Do you want to reverse the last multiplication", 2); }

  // A snapshot of the adjusted-point covariances of what the run left, built
  // now.
  Snapshot BuildAndTake() {
    BuildAdjustedPointCovariances();
    Snapshot all = Take(State());
    return {all.back()};
  }
};

class RescalingForms : public Rescaling, public ::testing::WithParamInterface<Form> {};

// chi^2 = 32 makes the factor 32/8 = 4: multiplying and dividing by 4 (and 2)
// only moves exponents, so every object, stored or computed from stored
// parts, must come out scaled exactly, and back exactly.
TEST_P(RescalingForms, EveryObjectTakesItsPowerOfAnExactFactorAndGivesItBack) {
  const Form form = GetParam();
  Fit(form);
  CommonState& st = State();
  st.Chi2 = 32;
  const Snapshot before = Take(st);

  Multiply();
  EXPECT_TRUE(st.UncertaintiesRescaled);
  EXPECT_EQ(Extended(st.VarianceFactor), 4.0L);
  EXPECT_EQ(Extended(st.Chi2), 8.0L) << "chi^2 = fd";
  ExpectScaled(Take(st), before, 4, Exactly, "multiplied");

  Reverse();
  EXPECT_FALSE(st.UncertaintiesRescaled);
  EXPECT_EQ(Extended(st.VarianceFactor), 4.0L) << "kept for the next multiplication";
  ExpectScaled(Take(st), before, 1, Exactly, "reversed");
}

// With the factor of the fit, F = 11.866353 / 8, a stored value is rounded
// once to Float when it is multiplied: |error| <= u |value| (u the unit
// roundoff), 2u for an uncertainty, which also takes the rounding of sqrt(F).
// The reversal with 1/F rounded brings it back within 5u: three roundings for
// a variance (x F, 1/F, x 1/F); for an uncertainty those of sqrt(F) and
// sqrt(1/F) and the products, plus half the error of 1/F, 4.5u in all.
//
// An element that Get computes from stored parts (fast and on-demand forms)
// is S_ij + g_i g_j F_pq, the coupling F_pq a sum of three terms. With
// g_i^2 W_p <= S_ii (Cauchy-Schwarz on g = S_p b_p^T, W_p = 1/(b_p S_p b_p^T)),
// and the coupling divided by sqrt(W_p W_q) a sum of terms of the projection
// I - W^1/2 A N A^T W^1/2 (each at most 1), every term of the element is at
// most sqrt(S_ii S_jj). Each term takes at most about nine roundings of its
// factors (S, b, W, the stored M and coupling) on the way there and back, so
// the element comes back within 32u sqrt(S_ii S_jj) (times F after the
// multiplication), however much its terms cancel.
TEST_P(RescalingForms, TheFactorOfTheFitComesBackWithinFloatRounding) {
  const Form form = GetParam();
  Fit(form);
  CommonState& st = State();
  const Snapshot before = Take(st);
  const Extended u = Unit();
  const int fd = st.EqCount - st.rUsed, nu = st.nUsed;
  FloatMatrix& s_used = st.CompactMode ? static_cast<FloatMatrix&>(*st.UsedCovBlocks) : *st.UsedCovMatrix;
  std::vector<Extended> input_variance(static_cast<size_t>(nu) + 1);
  for (int i = 1; i <= nu; ++i) input_variance[static_cast<size_t>(i)] = s_used.Get(i, i);
  const Extended chi2 = st.Chi2;

  Multiply();
  const Extended f = st.VarianceFactor;
  EXPECT_EQ(f, Extended(Float(chi2 / fd)));
  if (!form.general) {
    EXPECT_TRUE(Near(f, pearson_york::kChi2 / 8, 1e-6L));
  }
  EXPECT_LE(std::fabs(st.Chi2 - fd), 2 * u * fd) << "chi^2 / (chi^2 / fd) = fd";

  // Element `index` of the computed elements: (i, j) in row order, then (1, 1).
  const auto computed = [&](const Entry& e, size_t index, Extended want) {
    const size_t n = static_cast<size_t>(nu);
    const size_t i = index < n * n ? index / n + 1 : 1, j = index < n * n ? index % n + 1 : 1;
    const Extended c = e.values[index];
    const Extended scale = c == 0 ? 1 : want / c;
    return 32 * u * scale * std::sqrt(input_variance[i] * input_variance[j]);
  };
  ExpectScaled(Take(st), before, f,
               [&](const Entry& e, size_t i, Extended want) {
                 if (e.derived) return computed(e, i, want);
                 return (e.half_power == 1 ? 2 : 1) * u * std::fabs(want);
               },
               "multiplied");
  Reverse();
  ExpectScaled(Take(st), before, 1,
               [&](const Entry& e, size_t i, Extended want) {
                 return e.derived ? computed(e, i, want) : 5 * u * std::fabs(want);
               },
               "reversed");
}

INSTANTIATE_TEST_SUITE_P(Forms, RescalingForms, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<Form>& i) { return std::string(i.param.name); });

// Without the adjusted-point covariances the weights are scaled, so that a
// build afterwards (from A and B, which stay, and the scaled S, N and W) comes
// out scaled like one made before; with the exact factor 4, exactly.
class LaterBuild : public Rescaling, public ::testing::WithParamInterface<Form> {};

TEST_P(LaterBuild, FromTheScaledObjectsIsScaledAsWell) {
  const Form form = GetParam();
  Fit(form);
  const Snapshot unscaled = BuildAndTake();
  Fit(form);
  State().Chi2 = 32;
  Multiply();
  ExpectScaled(BuildAndTake(), unscaled, 4, Exactly, "built");
  Reverse();
  ExpectScaled({Take(State()).back()}, unscaled, 1, Exactly,
               "reversed");
}

const Form kNotBuilt[] = {
    {"CompactMode0", false, MemoryMode::kFull, false},
    {"CompactMode1", false, MemoryMode::kNoAdjPointMatrix, false},
    {"GeneralMode0", true, MemoryMode::kFull, false},
};
INSTANTIATE_TEST_SUITE_P(Forms, LaterBuild, ::testing::ValuesIn(kNotBuilt),
                         [](const ::testing::TestParamInfo<Form>& i) { return std::string(i.param.name); });

// Relative agreement of two converged runs in this build.
Extended RunTolerance() { return kFloatSize == 4 ? 2e-5L : kFloatSize == 6 ? 2e-8L : 1e-11L; }

// A run after the multiplication reads the rescaled point blocks and the
// rescaled kept matrix (the general case has covariances between points, which
// only the kept matrix holds): the same solution, chi^2 = fd, every
// uncertainty sqrt(F) times larger. A second "Opt" reverses with the factor of
// the first, although chi^2 / fd is now about 1.
class LaterRun : public Rescaling, public ::testing::WithParamInterface<bool> {};

TEST_P(LaterRun, UsesTheRescaledInputAndTheReversalTheFirstFactor) {
  const bool general = GetParam();
  Fit({"", general, MemoryMode::kFull, false});
  CommonState& st = State();
  const Extended a1 = st.ParamValues[1], a2 = st.ParamValues[2];
  const Extended s1 = st.ParamSigmas[1], s2 = st.ParamSigmas[2], chi2 = st.Chi2;
  Multiply();
  const Extended f = st.VarianceFactor, sf = std::sqrt(f);

  S().KeyWhen([this] { return S().ScreenContains("Next iterations until"); }, 24);
  S().Enter();  // the Float precision rule
  ASSERT_TRUE(Run().run_ok) << S().ScreenText();
  const Extended tol = RunTolerance();
  EXPECT_TRUE(Near(st.ParamValues[1], a1, tol));
  EXPECT_TRUE(Near(st.ParamValues[2], a2, tol));
  EXPECT_TRUE(Near(st.Chi2, st.EqCount - st.rUsed, tol)) << "chi^2 = fd";
  EXPECT_TRUE(Near(st.ParamSigmas[1], s1 * sf, tol));
  EXPECT_TRUE(Near(st.ParamSigmas[2], s2 * sf, tol));

  Reverse();
  EXPECT_EQ(Extended(st.VarianceFactor), f);
  EXPECT_FALSE(st.UncertaintiesRescaled);
  EXPECT_TRUE(Near(st.ParamSigmas[1], s1, tol));
  EXPECT_TRUE(Near(st.ParamSigmas[2], s2, tol));
  EXPECT_TRUE(Near(st.Chi2, chi2, tol));
  if (!general) {
    EXPECT_TRUE(Near(st.ParamSigmas[1], pearson_york::kSigmaA, std::max(tol, 5e-7L)));
    EXPECT_TRUE(Near(st.Chi2, pearson_york::kChi2, std::max(tol, 5e-7L)));
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, LaterRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "GeneralWithTheKeptMatrix" : "Compact");
                         });

// No factor to apply: the stage says why and changes nothing.
TEST_F(Rescaling, WithoutDegreesOfFreedomNothingChanges) {
  Problem p = PearsonYork();
  p.points.resize(2);
  p.sigmas.resize(2);
  ASSERT_TRUE(Load(p));
  PrecisionFloat();
  ASSERT_TRUE(Run().run_ok) << S().ScreenText();
  CommonState& st = State();
  ASSERT_EQ(st.EqCount, st.rUsed);
  const Snapshot before = Take(st);
  Opt("There are no degrees of freedom (fd = 0):", 1);
  EXPECT_FALSE(st.UncertaintiesRescaled);
  EXPECT_EQ(Extended(st.VarianceFactor), 1.0L);
  ExpectScaled(Take(st), before, 1, Exactly, "refused");
}

TEST_F(Rescaling, WithChiSquareZeroNothingChanges) {
  Fit(kForms[0]);
  CommonState& st = State();
  st.Chi2 = 0;
  const Snapshot before = Take(st);
  Opt("chi^2 = 0: a multiplication by sqrt(chi^2/fd)", 1);
  EXPECT_FALSE(st.UncertaintiesRescaled);
  EXPECT_EQ(Extended(st.VarianceFactor), 1.0L);
  ExpectScaled(Take(st), before, 1, Exactly, "refused");
}

// chi^2 is not 0, but chi^2/fd rounds to 0 in Float, or its reciprocal (the
// factor of a reversal) overflows: the stage says so, not "chi^2 = 0", and
// changes nothing. fd = 8 for York's ten points; the values by Float size
// (2^-151, 2^-130 and 2^-1076 written out to 7, 11 and 15 digits).
TEST_F(Rescaling, AFactorBeyondTheRangeOfFloatIsRefusedForWhatItIs) {
  struct Case {
    Extended chi2;
    const char* shown;  // chi^2/fd as the box writes it; nullptr: not checked
  };
#if KARVO_FLOAT_SIZE == 4
  const Case cases[] = {{0x1p-148L, "chi^2/fd = 3.503246E-46 is too small"}, {8E-40L, nullptr}};
#elif KARVO_FLOAT_SIZE == 6
  const Case cases[] = {{0x1p-127L, "chi^2/fd = 7.3468396926E-40 is too small"}, {3.2E-38L, nullptr}};
#else
  const Case cases[] = {{0x1p-1073L, "chi^2/fd = 1.23516411460312E-324 is too small"}, {8E-310L, nullptr}};
#endif
  Fit(kForms[0]);
  CommonState& st = State();
  ASSERT_EQ(st.EqCount - st.rUsed, 8);
  for (const Case& c : cases) {
    st.Chi2 = c.chi2;
    ASSERT_NE(Extended(st.Chi2), 0);
    const Snapshot before = Take(st);
    bool zero_named = true;
    bool value_shown = c.shown == nullptr;
    S().KeyWhen(
        [&] {
          if (!S().ScreenContains("the multiplication or of its reversal cannot be represented.")) return false;
          zero_named = S().ScreenContains("chi^2 = 0");
          if (c.shown != nullptr) value_shown = S().ScreenContains(c.shown);
          return true;
        },
        13);
    EXPECT_EQ(OptStageAction(flags_).outcome, StageOutcome::kCompleted);
    EXPECT_TRUE(S().ScriptDone()) << S().ScreenText();
    EXPECT_FALSE(zero_named) << static_cast<double>(c.chi2);
    EXPECT_TRUE(value_shown) << c.shown;
    EXPECT_FALSE(st.UncertaintiesRescaled);
    EXPECT_EQ(Extended(st.VarianceFactor), 1.0L);
    ExpectScaled(Take(st), before, 1, Exactly, "refused");
  }
}

// "No" changes nothing, and a reversal is offered only after a multiplication.
TEST_F(Rescaling, NoLeavesEverythingAsItWas) {
  Fit(kForms[0]);
  CommonState& st = State();
  const Snapshot before = Take(st);
  Opt("Do you want to multiply all uncertainties by", 1);
  EXPECT_FALSE(st.UncertaintiesRescaled);
  ExpectScaled(Take(st), before, 1, Exactly, "no");
  Multiply();
  Opt("Do you want to reverse the last multiplication", 1);
  EXPECT_TRUE(st.UncertaintiesRescaled);
}

}  // namespace
}  // namespace run_test
