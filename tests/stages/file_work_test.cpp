// Long file work on the screen: while a large "covars.dat" is read (the Errs
// stage, the run's read-back of "LAST") or a large "pntcovar.dat" written, the
// progress digit turns at the cursor, and the keys typed meanwhile are
// discarded: they do not answer the question that follows. The files are a
// few MiB, so that the work ticks several times.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "matrix/float_matrix.h"
#include "matrix/progress.h"
#include "platform/base/float_traits.h"
#include "platform/crt.h"
#include "platform/headless/headless.h"
#include "stages/results/covariance_files.h"
#include "stages/run/run_preparation.h"
#include "stages/screen_reports.h"
#include "stages/setup/covariance_matrix.h"
#include "stages/setup/setup_test_support.h"
#include "text/number_parse.h"
#include "support/generated_data.h"
#include "text/data_file_reader.h"
#include "text/exact_decimal.h"

namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

constexpr int kN = 600;  // 3.6 MB of "covars.dat", 5 to 8 MB of "pntcovar.dat"

// A symmetric matrix with a positive diagonal.
void Fill(FloatMatrix& m) {
  for (int i = 1; i <= kN; ++i) {
    for (int j = 1; j <= kN; ++j) {
      *m.ElemPtr(i, j) = i == j ? Extended(2 + i) : Extended(1) / (1 + i + j);
    }
  }
}

class LongFileWork : public ::testing::Test {
 protected:
  setup_test::TempDir dir_;
  headless::Session s_;
  const ScreenReports reports_;  // the turning digit and the keys taken, as in the program
  bool digit_seen_ = false;
  int cursor_x_ = 0, cursor_y_ = 0;

  // A key typed once the work has ticked and its digit stands at the cursor.
  void KeyDuringTheWork(uint8_t key) {
    const uint64_t ticks = ProgressTickCount;
    s_.KeyWhen(
        [this, ticks] {
          if (ProgressTickCount < ticks + 2) return false;
          cursor_x_ = crt::WhereX();
          cursor_y_ = crt::WhereY();
          digit_seen_ = std::isdigit(s_.CellAt(cursor_x_, cursor_y_).ch) != 0;
          return digit_seen_;
        },
        key);
  }
  void KeyWhenShown(const std::string& text, uint8_t key) {
    s_.KeyWhen([this, text] { return s_.ScreenContains(text); }, key);
  }
};

TEST_F(LongFileWork, KeysTypedWhileCovarsIsReadDoNotAnswerTheSaveQuestion) {
  FloatMatrix written(kN, kN);
  Fill(written);
  WriteFile("c.dat", CovarianceFileText(kN, written));
  fs::create_directories("data");
  std::string user_dir = "data";
  bool um = false, also = false;
  FloatMatrix m(kN, kN);
  setup_test::Choose(s_, 3).Wait(1).Line("c.dat");
  KeyDuringTheWork('F');  // would be "Yes" in the save question
  s_.Key('F');            // and a second one right behind it
  KeyWhenShown("Save it (overwrite covars.dat file) ?", 'K');  // "No"
  ASSERT_TRUE(EnterCovarianceMatrix(2, kN, m, um, also, user_dir));
  EXPECT_TRUE(digit_seen_);
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_FALSE(fs::exists("data/covars.dat"));  // the question was answered "No"
  EXPECT_EQ(ReadFile("LAST/covars.dat"), ReadFile("c.dat"));
  // The digit is gone once the work is done.
  EXPECT_EQ(s_.CellAt(cursor_x_, cursor_y_).ch, ' ');
}

TEST_F(LongFileWork, KeysTypedWhilePntcovarIsWrittenDoNotAnswerTheConfirmation) {
  FloatMatrix cov(kN, kN);
  Fill(cov);
  std::string dir = "OUT";
  fs::create_directory("OUT");
  KeyWhenShown("Save the calculated adjusted-point covariances?", 'F');  // "Yes"
  KeyDuringTheWork(13);  // would close the confirmation
  bool confirmed = false;
  s_.KeyWhen(
      [this, &confirmed] {
        confirmed = s_.ScreenContains("The adjusted-point covariance matrix has been saved in");
        return confirmed;
      },
      'K');
  SaveCovariances(2, kN / 2, cov, dir);
  EXPECT_TRUE(digit_seen_);
  EXPECT_TRUE(confirmed);
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_GT(fs::file_size("OUT/pntcovar.dat"), size_t{4} << 20);
}

TEST_F(LongFileWork, KeysTypedWhileTheRunReadsCovarsBackAreDiscarded) {
  FloatMatrix written(kN, kN);
  Fill(written);
  WriteFile("LAST/covars.dat", CovarianceFileText(kN, written));
  KeyDuringTheWork(' ');
  s_.Text("ab");
  StopRequest = false;
  std::vector<Float> values;
  ASSERT_TRUE(runprep::ReadLastFile(runprep::kCovarsFile, int64_t{kN} * kN, "coordinates n", "", values));
  EXPECT_TRUE(digit_seen_);
  EXPECT_TRUE(s_.ScriptDone());
  EXPECT_FALSE(crt::KeyPressed());
  // A Space typed while a file is read asks no run to stop.
  EXPECT_FALSE(StopRequest);
  EXPECT_EQ(Extended(values[kN + 1]), Extended(Float(4)));  // (2, 2)
}

// The texts of the large files are made with the quick decimal digits; the
// same files made the exact way only must have the same bytes.
class ExactWay {
 public:
  ExactWay() { decimal_digits::detail::QuickFirst = false; }
  ~ExactWay() { decimal_digits::detail::QuickFirst = true; }
};

// Values of every magnitude the build holds, of both signs, zeros, values of
// few binary digits (exact decimal ties at some width) and their neighbours.
void FillMixed(FloatMatrix& m, uint64_t seed) {
  Noise noise(seed);
  // (a factor e inside the range, so that no text rounds beyond it)
  const Extended lo = std::log(static_cast<double>(kFloat.min_normal)) + 1;
  const Extended hi = std::log(static_cast<double>(kFloat.max_value)) - 1;
  for (int i = 1; i <= m.Rows(); ++i) {
    for (int j = 1; j <= m.Cols(); ++j) {
      const double u = noise.Uniform();
      Extended v = 0;
      if (u < 0.6) {
        v = std::exp(lo + (hi - lo) * noise.Uniform());
      } else if (u < 0.8) {
        v = std::ldexp(static_cast<Extended>(noise.rng() % 4096), -static_cast<int>(noise.rng() % 16));
      } else if (u < 0.9) {
        v = Round6(std::exp(20 * noise.Uniform() - 10));
      }
      if (noise.Uniform() < 0.5) v = -v;
      *m.ElemPtr(i, j) = v;
    }
  }
}

TEST(LargeFileBytes, CovarsAndPntcovarTextsAreTheExactOnes) {
  setup_test::TempDir dir;
  FloatMatrix m(400, 400);
  FillMixed(m, 5);
  const std::string covars = CovarianceFileText(400, m);
  auto item = [&m](int i, int j) { return Extended(m.Get(i, j)); };
  ASSERT_TRUE(WriteItemFile("quick.dat", " title", 400, 400, item));
  {
    const ExactWay exact;
    EXPECT_TRUE(covars == CovarianceFileText(400, m));
    ASSERT_TRUE(WriteItemFile("exact.dat", " title", 400, 400, item));
  }
  const std::string quick_bytes = ReadFile("quick.dat");
  EXPECT_GT(quick_bytes.size(), size_t{2} << 20);
  EXPECT_TRUE(quick_bytes == ReadFile("exact.dat"));
  // And the values read back are those written, the quick way or the exact one.
  std::vector<Float> values;
  ASSERT_EQ(ReadFloatValues(covars, 400 * 400, values), ReadOutcome::kOk);
  FloatMatrix back(400, 400);
  ASSERT_EQ(ReadCovarianceValues(covars, 400, back), ReadOutcome::kOk);
  for (int i = 1; i <= 400; ++i) {
    for (int j = 1; j <= 400; ++j) {
      Float exact = 0;
      const size_t k = static_cast<size_t>((i - 1) * 400 + (j - 1));
      const std::string text = CovarianceValueText(m.Get(i, j));
      ASSERT_TRUE(file_float::Exact(text.substr(text.find_first_not_of(' ')), exact)) << text;
      ASSERT_EQ(Extended(values[k]), Extended(exact)) << i << "," << j;
      ASSERT_EQ(Extended(back.Get(i, j)), Extended(exact)) << i << "," << j;
    }
  }
}

}  // namespace
