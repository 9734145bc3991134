/*
 * Turns the computed results of a fit into text lines, shows them and saves them on request. One
 * function builds the block for both the screen and the file, so the two agree; only the outlier
 * list differs, since the screen wraps it and leaves out a long one. ShowGeneralResults runs the
 * sequence: compute, display, ask, find the directory, write.
 */
#include "stages/results/general_results.h"

#include <cmath>

#include "console/console.h"
#include "console/message_box.h"
#include "console/number_field.h"
#include "console/user_dir.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/setup/source_menu.h"
#include "text/number_text.h"
#include "text/uncertainty_format.h"

namespace {

// P at or below this confirms the hypothesis that the function does not fit.
constexpr Extended kSignificance = 0.05L;
// More outliers than this are listed in the file only.
constexpr int kMostOutliersOnScreen = 40;

const char kFileName[] = "GenInfo.dat";

}  // namespace

namespace general_results {

// Small values get more decimals, so that their leading digits stay visible. For q = 0.0123,
// -log10 q is 1.91, which gives 1 + 3 = 4 decimals and the text 0.0123, padded by one blank to 7
// characters. For q = 2e-8 the count is 7 + 3 = 10, so the scientific form is used.
std::string ProbabilityText(Extended q) {
  // Exactly 0 is kept away from the logarithm, which would be infinite and could not be converted
  // to int.
  const int decimals = q == 0 || q == 1 ? 9 : static_cast<int>(std::trunc(-std::log(q) / std::log(10.0L))) + 3;
  if (decimals > 9) return ScientificText(q, 12);
  std::string s = FixedText(q, decimals);
  if (static_cast<int>(s.size()) < decimals + 3) s.insert(0, static_cast<size_t>(decimals + 3) - s.size(), ' ');
  return s;
}

std::vector<std::string> BlockLines(const GeneralResults& g) {
  // The side follows from chi^2 against its expectation fd; equality counts as the upper side. The
  // same choice names the test in the verdict below.
  const bool lower = g.chi2 < g.fd;
  const std::string side = lower ? "<" : ">";
  const std::string side_text = lower ? "  (lower test)" : "  (upper test)";
  std::vector<std::string> l;
  l.push_back("     General approximation results:");
  l.push_back(" Chi^2 value:               chi^2= " + FormatByChange(g.chi2, g.chi2_change));
  l.push_back(" Expected value of chi^2, equal");
  l.push_back(" the number of freedom degrees: E= " + IntToStr(g.fd));
  // A chi^2 distribution with fd degrees of freedom has the variance 2 fd; fd = 50 gives D = 10.
  // It is formatted with the change of chi^2, like chi^2 itself.
  l.push_back(" Standard deviation of chi^2:   D= " + FormatByChange(Float(std::sqrt(2.0L * g.fd)), g.chi2_change));
  if (g.fd > 0) l.push_back(" Probability (x " + side + " chi^2):       P=" + ProbabilityText(g.p));
  l.push_back("");
  if (g.r) {
    const Float r = *g.r;
    // A blank takes the place of the minus sign, so that the digits of positive and negative
    // values line up.
    l.push_back(" Side-Correlation Coefficient:  r=" + std::string(r < 0 ? "" : " ") +
                FormatByChange(r, Float(r / 1000)));
    l.push_back(" (0 is the best, 1 is the worst (big point clusters on each side of the curve),");
    l.push_back("                -1 is the most suspicious)");
    if (g.fd > 2) l.push_back(" Standard deviation of r:      Dr= " + FormatByChange(g.dr, Float(g.dr / 1000)));
  }
  l.push_back(" ");

  // A probability of exactly 0.05 already goes to the other branch, where the poor fit is
  // confirmed.
  if (g.p > kSignificance) {
    // r supports the verdict unless it is far from 0 itself.
    const bool r_supports = g.r && !(std::fabs(Extended(*g.r)) / 2 > g.dr);
    // The limit is two standard deviations: with dr = 0.1, r = 0.15 is named as support and r =
    // 0.3 is not. Without r the text speaks of chi^2 alone.
    l.push_back(r_supports ? " Given the value of chi^2, and also the value of r," : " Given the value of chi^2,");
    l.push_back("  there are no premises to confirm the hypothesis on inappropriate fitting");
    l.push_back("  the approximating function to the measuring points (with the uncertainties).");
  } else {
    l.push_back(" Given the value of chi^2,");
    l.push_back("  the hypothesis on inappropriate fitting the approximating function");
    l.push_back("  to the measuring points (with the uncertainties)  is confirmed");
    l.push_back("  with the degree a=" + ProbabilityText(g.p) + side_text);
    l.push_back("                  a=" + ProbabilityText(g.a) + "  (two sided test)");
  }

  // This verdict is independent of the one on chi^2 and may follow either. With dr = 0.1, r = 0.25
  // gives "very probable" and r = 0.35 "highly probable"; negative values use the same limits with
  // the other text, and from -0.2 to 0.2 nothing is added.
  if (g.r) {
    const Extended r = *g.r;
    if (r > 2 * g.dr) {
      l.push_back(" Given the value of coefficient r, it is " + std::string(r > 3 * g.dr ? "highly " : "very ") +
                  "probable that the function");
      l.push_back("  does not fit to the points  (if different points are not correlated).");
    } else if (r < -2 * g.dr) {
      l.push_back(" Given the value of coefficient r, it is " + std::string(r < -3 * g.dr ? "highly " : "very ") +
                  "probable that the points");
      l.push_back("  has been created by human hands  (if different points are not correlated).");
    }
  }
  return l;
}

// The sentence is left open after "greater than", because the file and the screen each complete it
// in their own way.
std::vector<std::string> OutlierHeading(int d) {
  const std::string where = d <= 2 ? "curve " : d == 3 ? "surface " : "hypersurface ";
  return {" Caution! Outliers: ", "  The difference between measuring point coordinate and adequate coordinate",
          "  of adjusted point located on the " + where + "estimated is greater than"};
}

// The file names every outlier on one unwrapped line, however many there are. Outliers 3 and 17
// give " 3, 17, " with the last comma kept.
std::string FileText(const GeneralResults& g) {
  std::vector<std::string> lines = BlockLines(g);
  if (g.outliers.empty()) return fileio::JoinCrLf(lines);
  lines.push_back(" ");
  for (const std::string& l : OutlierHeading(g.d)) lines.push_back(l);
  lines.push_back("  the triple standard deviation  for point No:");
  std::string list = " ";
  for (int p : g.outliers) list += IntToStr(p) + ", ";
  return fileio::JoinCrLf(lines) + list;
}

}  // namespace general_results

namespace {

// The outlier numbers after "point No: ", wrapped where a number no longer
// fits, each followed by a comma; the last comma is cleared again.
void WriteOutlierList(const std::vector<int>& outliers) {
  // The list must not be empty: the closing backspace counts on a comma standing before the
  // cursor. The caller returns early when there are no outliers.
  crt::Write("point No: ");
  for (int p : outliers) {
    bool shown = false;
    ShowIntegerIfRoom(p, shown);
    // A number that found no room is tried once more at the start of a new line.
    if (!shown) {
      crt::WriteLn();
      ShowIntegerIfRoom(p, shown);
    }
    crt::Write(",");
  }
  // The backspace puts the cursor on the last comma, and clearing to the end of the line erases
  // it.
  crt::Write("\b");
  crt::ClrEol();
  crt::WriteLn();
}

void WriteBlockOnScreen(const GeneralResults& g) {
  crt::WriteLn();
  for (const std::string& l : general_results::BlockLines(g)) crt::WriteLn(l);
  if (g.outliers.empty()) return;
  crt::WriteLn();
  for (const std::string& l : general_results::OutlierHeading(g.d)) crt::WriteLn(l);
  crt::Write("  the triple standard deviation  for ");
  // Exactly 40 outliers are still listed; from 41 on, the screen refers to the file.
  if (static_cast<int>(g.outliers.size()) > kMostOutliersOnScreen) {
    crt::WriteLn("many points (see GenInfo.dat file).");
  } else {
    WriteOutlierList(g.outliers);
  }
}

}  // namespace

void ShowGeneralResults(int m_used, int eq_count, int r_used, int d, int nf, Float chi2, Float chi2_change,
                        const std::vector<int>& point_list, const FloatVector& obs, const FloatVector& adj,
                        const FloatVector& sigmas, const FloatMatrix& cov, const IntMatrix& function_points,
                        std::string& dir) {
  WriteRed("  Wait...");
  const GeneralResults g = ComputeGeneralResults(m_used, eq_count, r_used, d, nf, chi2, chi2_change, point_list, obs,
                                                 adj, sigmas, cov, function_points);
  HideMouse();
  // Returning to the first column and clearing the line removes the waiting message before the
  // block is written.
  crt::GotoXY(1, crt::WhereY());
  crt::ClrEol();
  WriteBlockOnScreen(g);
  ShowMouse();

  if (MessageBox("Save the final information?;overwrite file;" + MessageLine(UserDirFile(dir, kFileName)), "No;Yes",
                 1) != '2') {
    return;
  }
  if (dir.empty()) {
    NewLine();
    EnterUserDirectory(dir);
  }
  // The file name is worked out again, since dir may have been entered after the question showed
  // it.
  WriteDataFile(UserDirFile(dir, kFileName), general_results::FileText(g));
}
