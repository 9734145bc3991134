// The example user directories of the source tree hold the problem's files
// exactly as karvo24 (the 6-byte build) writes them: each file read back with
// the program's reader and written again with its writer gives the same
// bytes. (Their numbers are checked by the fits in the scenario tests.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "matrix/int_matrix.h"
#include "platform/base/float_traits.h"
#include "platform/file_io.h"
#include "stages/setup/base_stage.h"
#include "stages/setup/connections.h"
#include "stages/setup/function_files.h"
#include "stages/setup/initial_values.h"
#include "stages/setup/table_dialog.h"
#include "support/test_files.h"
#include "text/data_file_reader.h"

namespace {

namespace fs = std::filesystem;
using test_files::ReadFile;

class ExampleFiles : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (kFloatSize != 6) GTEST_SKIP() << "the examples are written by the 6-byte build";
    dir_ = fs::path(KARVO_SOURCE_DIR) / "examples" / GetParam();
  }
  std::string File(const std::string& name) const { return ReadFile(dir_ / name); }
  fs::path dir_;
};

TEST_P(ExampleFiles, AreWhatTheProgramWrites) {
  std::vector<int> base;
  ASSERT_EQ(ReadInt16Values(File("basedata.dat"), 4, base), ReadOutcome::kOk);
  const int d = base[0], m = base[1], nf = base[2], r = base[3];
  ASSERT_EQ(nf, 1);
  EXPECT_EQ(File("basedata.dat"), BaseDataFileText(d, m, nf, r));

  std::string text;
  ASSERT_TRUE(ReadFunctionFile((dir_ / "function.1").string(), text));
  EXPECT_EQ(File("function.1"), fileio::JoinCrLf(FunctionListingLines(text, text.size())));

  for (const char* name : {"points.dat", "errors.dat"}) {
    std::vector<Float> values;
    ASSERT_EQ(ReadFloatValues(File(name), int64_t{m} * d, values), ReadOutcome::kOk) << name;
    EXPECT_EQ(File(name), TableFileText(m, d, values)) << name;
  }

  std::vector<Float> initial;
  ASSERT_EQ(ReadFloatValues(File("params.dat"), r, initial), ReadOutcome::kOk);
  FloatVector values = MakeFloatVector(r);
  for (int k = 1; k <= r; ++k) values[static_cast<size_t>(k)] = initial[static_cast<size_t>(k - 1)];
  EXPECT_EQ(File("params.dat"), ParamsFileText(r, values));

  // One function through every point.
  IntMatrix rows;
  rows.Init(1, m + 1);
  for (int p = 1; p <= m; ++p) *rows.ElemPtr(1, p) = static_cast<int16_t>(p);
  EXPECT_EQ(File("whichpnt.dat"), ConnectionFileText(1, rows));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleFiles, ::testing::Values("york", "ellipse"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
