// Base data, points, uncertainties and coefficients taken from the files of a
// user directory, saved again, re-read from "LAST": the same values and
// byte-identical files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "matrix/float_matrix.h"
#include "matrix/float_vector.h"
#include "platform/headless/headless.h"
#include "stages/setup/base_stage.h"
#include "stages/setup/errors_dialog.h"
#include "stages/setup/points_stage.h"
#include "stages/setup/setup_test_support.h"
#include "stages/setup/table_dialog.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

TEST(SetupFilesRoundTrip, UserDirectoryFilesSavedAgainAndReReadFromLast) {
  setup_test::TempDir dir;
  headless::Session s;
  // Free-format files as a user writes them (LF lines, tabs, odd spacing).
  WriteFile("data/basedata.dat", "2 4\n1 2\n");
  WriteFile("data/points.dat", "1.5\t1200\n-0.25 0\n10  3E-5\n  0.1 -7\n");
  WriteFile("data/errors.dat", "0.01 5\n0.02 5\n0.5E-1 5\n1 1\n");
  WriteFile("data/correls.dat", "0.5 -0.25 0 1\n");

  // Base: the standard file of a user directory not named yet.
  std::string user_dir;
  int m = 0, n = 0, r = 0, nf = 0;
  Choose(s, 3);
  s.Wait(1).Line("data");  // the source directory
  ASSERT_TRUE(EnterBaseData(m, n, r, nf, user_dir));
  EXPECT_EQ(m, 4);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(nf, 1);
  EXPECT_EQ(r, 2);
  EXPECT_EQ(user_dir, "data");  // as typed
  EXPECT_EQ(ReadFile("LAST/basedata.dat"), "2 4 1 2");
  EXPECT_EQ(ReadFile("data/basedata.dat"), "2 4\n1 2\n");  // read from there: not asked, not rewritten

  // Points from the user directory: copied to LAST, the source left alone.
  FloatVector coords;
  Choose(s, 3);
  ASSERT_TRUE(EnterPoints(m, n, coords, user_dir));
  const std::string points_text =
      " 1.5     1.2E+3\r\n"
      "-2.5E-1    0   \r\n"
      " 1.0E+1  3.0E-5\r\n"
      " 1.0E-1 -7.0   \r\n";
  EXPECT_EQ(ReadFile("LAST/points.dat"), points_text);
  EXPECT_EQ(ReadFile("data/points.dat"), "1.5\t1200\n-0.25 0\n10  3E-5\n  0.1 -7\n");

  // Uncertainties, then coefficients; the files are written once both are done.
  BlockDiagonalMatrix blocks(2, n);
  bool mode = false;
  TableSave errors_save, correls_save;
  Choose(s, 3);
  ASSERT_TRUE(EnterUncertainties(m, n, blocks, mode, user_dir, errors_save));
  ASSERT_TRUE(mode);
  EXPECT_FALSE(fs::exists("LAST/errors.dat"));
  Choose(s, 3);
  ASSERT_TRUE(EnterCorrelations(m, n, blocks, mode, user_dir, correls_save));
  SaveTable(errors_save, user_dir);
  SaveTable(correls_save, user_dir);
  const std::string errors_text =
      " 1.0E-2  5.0\r\n"
      " 2.0E-2  5.0\r\n"
      " 5.0E-2  5.0\r\n"
      " 1.0     1.0\r\n";
  EXPECT_EQ(ReadFile("LAST/errors.dat"), errors_text);
  EXPECT_EQ(ReadFile("LAST/correls.dat"), " 5.0E-1\r\n-2.5E-1\r\n   0   \r\n 1.0   \r\n");
  EXPECT_EQ(Extended(blocks.Get(7, 7)), 1);
  EXPECT_EQ(Extended(blocks.Get(3, 4)), -0.25L);
  EXPECT_TRUE(s.ScriptDone());

  // Saved again: the previous data from LAST, "Yes" to the user directory.
  FloatVector coords_again;
  Choose(s, 2);
  Choose(s, 2);  // "Save the coordinates ... ?" Yes
  ASSERT_TRUE(EnterPoints(m, n, coords_again, user_dir));
  BlockDiagonalMatrix blocks_again(2, n);
  TableSave save_again;
  Choose(s, 2);
  ASSERT_TRUE(EnterUncertainties(m, n, blocks_again, mode, user_dir, save_again));
  Choose(s, 2);  // "Save the uncertainties ... ?" Yes
  SaveTable(save_again, user_dir);
  EXPECT_EQ(ReadFile("data/points.dat"), points_text);
  EXPECT_EQ(ReadFile("data/errors.dat"), errors_text);
  EXPECT_EQ(ReadFile("LAST/points.dat"), points_text);  // read from there: not rewritten

  // The values are the same from every source.
  ASSERT_EQ(coords_again.size(), coords.size());
  for (int g = 1; g <= n; ++g) {
    EXPECT_EQ(Extended(coords_again[g]), Extended(coords[g])) << g;
    EXPECT_EQ(Extended(blocks_again.Get(g, g)), Extended(blocks.Get(g, g))) << g;
  }

  // Re-read the user directory's new files: identical values, no question.
  FloatVector coords_third;
  Choose(s, 3);
  ASSERT_TRUE(EnterPoints(m, n, coords_third, user_dir));
  for (int g = 1; g <= n; ++g) EXPECT_EQ(Extended(coords_third[g]), Extended(coords[g])) << g;
  EXPECT_EQ(ReadFile("LAST/points.dat"), ReadFile("data/points.dat"));
  EXPECT_EQ(ReadFile("LAST/errors.dat"), ReadFile("data/errors.dat"));
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
