// York's fit through the stage bar, then "Opt" multiplies every uncertainty by
// sqrt(chi^2/fd): "Params" shows the parameter uncertainties that much larger
// and "GInf" chi^2 equal to fd with its probability near the middle; a second
// "Opt" offers the reversal, and "Params" shows the published uncertainties
// again.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/york_problems.h"
#include "platform/base/float_traits.h"
#include "scenarios/scenario_fixture.h"
#include "stages/program_main.h"

namespace scenario {
namespace {

// Relative agreement of a converged run in this build.
Extended Tolerance() { return kFloatSize == 4 ? 2e-5L : kFloatSize == 6 ? 2e-8L : 1e-11L; }

// A parameter as a listing line on the screen shows it: "a1  = value ±u"
// (the plus-minus sign of code page 437), with the unit of the last digit of
// the uncertainty shown.
struct Shown {
  bool found = false;
  Extended uncertainty = 0;
  Extended last_digit = 0;
};

Shown ParseUncertainty(const std::string& row) {
  Shown s;
  const size_t pm = row.find('\xF1');
  if (pm == std::string::npos) return s;
  std::string text = row.substr(pm + 1);
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  s.found = true;
  s.uncertainty = std::strtold(text.c_str(), nullptr);
  const size_t e = text.find('E'), point = text.find('.');
  const size_t mantissa_end = e == std::string::npos ? text.size() : e;
  const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa_end - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  s.last_digit = std::pow(10.0L, exponent - decimals);
  return s;
}

class RescalingThroughTheBar : public ProgramScenario {
 protected:
  // "Params": the lowest rows of a1 and a2 noted when the listing waits for a
  // key, then neither file saved.
  void Params(Shown& a1, Shown& a2, const std::function<void()>& note = [] {}) {
    AtBar('a', note);
    s_.KeyWhen([this, &a1, &a2] {
      if (!s_.ScreenContains("Press any key...")) return false;
      for (int row = 2; row <= 25; ++row) {
        const std::string text = s_.Row(row);
        if (text.find(" a1  = ") != std::string::npos) a1 = ParseUncertainty(text);
        if (text.find(" a2  = ") != std::string::npos) a2 = ParseUncertainty(text);
      }
      return true;
    }, 'k');
    Choose("Save the computed values of parameters?", 1);
    Choose("Save the calculated parameter covariances?", 1);
  }
};

// The shown uncertainty against want: within half its last digit, the
// published digits and the run's agreement.
void ExpectShown(const Shown& got, Extended want, const char* what) {
  ASSERT_TRUE(got.found) << what;
  const Extended tol = got.last_digit / 2 + (6e-8L + Tolerance()) * 1.25L;
  EXPECT_LE(std::fabs(got.uncertainty - want), tol)
      << what << ": " << static_cast<double>(got.uncertainty) << " want " << static_cast<double>(want);
}

TEST_F(RescalingThroughTheBar, PearsonYorkMultipliedAndReversed) {
  pearson_york::PutFiles("data");
  EnterProblemFromUserDirectory("data");
  Press("Base  Func", 'r');
  Choose("Iterate until", 2);
  AtBar('o');
  Choose("Do you want to multiply all uncertainties by", 2);
  Extended chi2 = 0;
  int fd = 0;
  Shown scaled1, scaled2, back1, back2;
  Params(scaled1, scaled2, [&] {
    chi2 = State().Chi2;
    fd = State().EqCount - State().rUsed;
  });
  std::string chi2_line, p_line;
  AtBar('g');
  Choose("Save the final information?", 1);
  // The block as it stays on the screen once the question has gone.
  AtBar('o', [&] {
    for (int row = 2; row <= 25; ++row) {
      const std::string text = s_.Row(row);
      if (text.find(" Chi^2 value:") == 0) chi2_line = text;
      if (text.find(" Probability (x ") == 0) p_line = text;
    }
  });
  Choose("Do you want to reverse the last multiplication", 2);
  Params(back1, back2);
  AtBar('q');
  s_.Enter();
  EXPECT_EQ(ProgramMain(), 0);
  EXPECT_TRUE(s_.ScriptDone()) << s_.ScreenText();

  // chi^2 divided by chi^2 / fd.
  EXPECT_EQ(fd, 8);
  EXPECT_LE(std::fabs(chi2 - fd), fd * 4 * kFloat.type_precision);
  // GInf after the multiplication: chi^2 = 8 = fd, so the upper tail (x > chi^2)
  // of the chi-square distribution with 8 degrees of freedom at its mean:
  // scipy.stats.chi2.sf(8, 8) = 0.43347012036670896, shown as 0.433.
  EXPECT_NE(chi2_line.find("chi^2= 8.0"), std::string::npos) << chi2_line;
  EXPECT_EQ(p_line.substr(0, p_line.find_last_not_of(' ') + 1), " Probability (x > chi^2):       P= 0.433");

  // The published unscaled uncertainties times sqrt(11.866353 / 8).
  const Extended factor = std::sqrt(pearson_york::kChi2 / 8);
  ExpectShown(scaled1, pearson_york::kSigmaA * factor, "a1 multiplied");
  ExpectShown(scaled2, pearson_york::kSigmaB * factor, "a2 multiplied");
  ExpectShown(back1, pearson_york::kSigmaA, "a1 reversed");
  ExpectShown(back2, pearson_york::kSigmaB, "a2 reversed");
}

}  // namespace
}  // namespace scenario
