#include "stages/results/results_listing.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/data_saving.h"
#include "stages/setup/source_menu.h"
#include "text/number_text.h"
#include "text/uncertainty_format.h"

namespace results_listing {

namespace {

// The blanks after a number so that the numbers of a listing line up.
std::string Pad(int number, const std::string& wide) {
  // With wide = " " 7 gets two blanks, 42 one and 100 none; with wide empty 7 gets one and 42
  // none.
  if (number < 10) return " " + wide;
  if (number < 100) return wide;
  return "";
}

std::string ValueText(const FloatVector& values, const FloatVector& value_refs, int h) {
  return FormatValueAndUncertainty(values[static_cast<size_t>(h)], 0, value_refs[static_cast<size_t>(h)], 0).value;
}

}  // namespace

std::string TitleLine(bool points) {
  return points ? " Approximation result - the adjusted points and uncertainties:"
                : " Approximation result - the parameters :";
}

Layout PrepareLayout(int per_group, int groups, const std::vector<int>& numbers, const FloatVector& values,
                     const FloatVector& value_refs) {
  Layout l;
  l.points = groups > 0;
  l.per_group = per_group;
  l.groups = std::max(groups, 1);
  l.letter = l.points ? 'x' : 'a';
  // The last number stands for the largest, which holds only when the numbers ascend; a larger one
  // earlier would not widen the padding.
  const int last = l.points ? numbers[static_cast<size_t>(groups)] : numbers[static_cast<size_t>(per_group)];
  l.number_pad = last >= 100 ? " " : "";
  l.index_pad = per_group >= 100 ? " " : "";
  const int count = l.groups * per_group;
  int with_exponent = 0;
  for (int h = 1; h <= count; ++h)
    if (ValueText(values, value_refs, h).find('E') != std::string::npos) ++with_exponent;
  // Strictly fewer than one in twenty: of 40 values, one exponent gives 20 < 40 and the cut
  // applies, two give 40 < 40 and it does not.
  l.trimmed = 20 * with_exponent < count;
  int width = 0;
  // Only the first group is measured; ItemLine widens the layout when a later group has a longer
  // text.
  for (int h = 1; h <= per_group; ++h) width = std::max(width, static_cast<int>(ValueText(values, value_refs, h).size()));
  l.value_width = l.trimmed ? width - 4 : width;
  return l;
}

std::string ItemLine(Layout& l, int g, int s, const std::vector<int>& numbers, const FloatVector& values,
                     const FloatVector& value_refs, const FloatMatrix& cov, const FloatVector& unc_refs,
                     char plus_minus) {
  // Items are stored group after group: with 3 per group, g = 3 and s = 2 give h = 8.
  const int h = (g - 1) * l.per_group + s;
  const size_t hh = static_cast<size_t>(h);
  // A variance read as a tiny negative value through rounding shows as its magnitude.
  const Extended variance = cov.Get(h, h);
  ValueAndUncertaintyText t =
      FormatValueAndUncertainty(values[hh], std::sqrt(std::fabs(variance)), value_refs[hh], unc_refs[hh]);
  if (l.trimmed && t.value.find('E') == std::string::npos && t.value.size() >= 4) t.value.resize(t.value.size() - 4);
  // Must come before the padding below: the difference of width and size is unsigned there and
  // would wrap round to a huge count of blanks.
  if (static_cast<int>(t.value.size()) > l.value_width) l.value_width = static_cast<int>(t.value.size());

  std::string line = " ";
  int number;
  std::string wide;
  if (l.points) {
    const int point = numbers[static_cast<size_t>(g)];
    line += s == 1 ? " Point No " : " ..... .. ";
    line += IntToStr(point) + Pad(point, l.number_pad) + ": ";
    number = s;
    wide = l.index_pad;
  } else {
    number = numbers[hh];
    wide = l.number_pad;
  }
  line += l.letter;
  line += IntToStr(number) + Pad(number, wide) + " = ";
  line += std::string(static_cast<size_t>(l.value_width) - t.value.size(), ' ') + t.value;
  line += ' ';
  line += plus_minus;
  line += t.uncertainty;
  return line;
}

}  // namespace results_listing

namespace {

constexpr char kScreenPlusMinus = '\xF1';  // code page 437
constexpr char kFilePlusMinus = '\xB1';    // Latin-1

void WaitKeyOrClick() {
  crt::FlushKeys();
  for (;;) {
    if (crt::KeyPressed()) {
      crt::ReadKey();
      return;
    }
    if (AnyButtonDown()) {
      while (AnyButtonDown()) crt::Idle();
      return;
    }
    crt::Idle();
  }
}

}  // namespace

void ShowResults(int per_group, int groups, const std::vector<int>& numbers, const FloatVector& values,
                 const FloatVector& value_refs, const FloatMatrix& cov, const FloatVector& unc_refs,
                 std::string& dir) {
  using namespace results_listing;
  NewLine();
  bool on_screen = true;
  // Here '1' is No: the screen listing is skipped, but the question about saving still comes.
  if (groups > 100 &&
      MessageBox("There are many points.;Do you want to display so much point data?", "No;Yes", 1) == '1') {
    on_screen = false;
  }
  const bool points = groups > 0;
  if (on_screen) FlashWrite(TitleLine(points));
  NewLine();
  Layout layout = PrepareLayout(per_group, groups, numbers, values, value_refs);

  if (on_screen) {
    int page_lines = 1;
    bool window_changed = false;
    for (int g = 1; g <= layout.groups; ++g) {
      for (int s = 1; s <= per_group; ++s) {
        if (page_lines > 22) {
          FlashWrite(" Press any key...");
          crt::Window(1, 3, crt::kScreenCols, crt::kScreenRows);
          crt::GotoXY(29, 23);
          page_lines = 1;
          window_changed = true;
          WaitKeyOrClick();
          HideMouse();
          crt::GotoXY(1, crt::WhereY());
          crt::ClrEol();
          ShowMouse();
        }
        const std::string line = ItemLine(layout, g, s, numbers, values, value_refs, cov, unc_refs, kScreenPlusMinus);
        HideMouse();
        crt::WriteLn(line);
        ShowMouse();
        ++page_lines;
      }
    }
    PressAnyKey();
    if (window_changed) {
      const int screen_line = crt::WhereY() + 2;  // the window began on screen line 3
      crt::Window(1, 2, crt::kScreenCols, crt::kScreenRows);
      crt::GotoXY(1, screen_line - 1);
    }
  }

  const std::string name = points ? "aprxpnts.dat" : "aprxpars.dat";
  const std::string what = points ? "points" : "parameters";
  if (MessageBox("Save the computed values of " + what + "?;overwrite file;" + MessageLine(UserDirFile(dir, name)),
                 "No;Yes", 1) != '2') {
    return;
  }
  if (dir.empty()) {
    NewLine();
    EnterUserDirectory(dir);
  }
  std::vector<std::string> lines{TitleLine(points)};
  // Formed anew for the Latin-1 sign; a width that grew during the screen pass now holds from the
  // first line.
  for (int g = 1; g <= layout.groups; ++g)
    for (int s = 1; s <= per_group; ++s)
      lines.push_back(ItemLine(layout, g, s, numbers, values, value_refs, cov, unc_refs, kFilePlusMinus));
  WriteDataFile(dir + "/" + name, fileio::JoinCrLf(lines));
}
