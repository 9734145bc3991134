// The "Init" stage: only the used parameters are typed, all r are written,
// a value typed up to the right edge is asked for again on the next line,
// file errors, and the caller's values kept when the stage is given up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/float_vector.h"
#include "platform/headless/headless.h"
#include "stages/setup/initial_values.h"
#include "stages/setup/setup_test_support.h"

namespace {

using setup_test::Choose;
namespace fs = std::filesystem;
using test_files::ReadFile;
using test_files::WriteFile;

// The scientific form of the Float field width, written out by hand.
#if KARVO_FLOAT_SIZE == 4
const char* const k1_5 = " 1.500000E+0000";
const char* const kMinus200 = "-2.000000E+0002";
const char* const k7 = " 7.000000E+0000";
const char* const k0_25 = " 2.500000E-0001";
#elif KARVO_FLOAT_SIZE == 6
const char* const k1_5 = " 1.5000000000E+0000";
const char* const kMinus200 = "-2.0000000000E+0002";
const char* const k7 = " 7.0000000000E+0000";
const char* const k0_25 = " 2.5000000000E-0001";
#else
const char* const k1_5 = " 1.50000000000000E+0000";
const char* const kMinus200 = "-2.00000000000000E+0002";
const char* const k7 = " 7.00000000000000E+0000";
const char* const k0_25 = " 2.50000000000000E-0001";
#endif

class Init : public ::testing::Test {
 protected:
  setup_test::TempDir dir;
  headless::Session s;
  std::string user_dir;

  void KeyWhenShown(const std::string& text, uint8_t key) {
    s.KeyWhen([this, text] { return s.ScreenContains(text); }, key);
  }
  static FloatVector Values(int r, Extended fill) {
    FloatVector v = MakeFloatVector(r);
    for (int i = 1; i <= r; ++i) v[static_cast<size_t>(i)] = Float(fill);
    return v;
  }
};

TEST_F(Init, KeyboardAsksTheUsedParametersOnlyAndWritesAllR) {
  const std::vector<int> param_list{0, 2, 5, 0, 0, 0};
  FloatVector values = Values(5, 7);
  Choose(s, 1);
  s.Wait(1).Line("1.5");
  s.Wait(1).Line("-200");
  KeyWhenShown("Save the data (overwrite params.dat file)?", 13);  // "No"
  ASSERT_TRUE(EnterInitialValues(5, 2, param_list, values, user_dir));
  EXPECT_EQ(Extended(values[2]), 1.5L);
  EXPECT_EQ(Extended(values[5]), -200);
  EXPECT_EQ(Extended(values[1]), 7);  // not asked: as the caller put it
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_NE(screen.find("  Enter initial values of parameters:\n  a2=1.5  a5=-200\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("a1="), std::string::npos);
  const std::string l7 = std::string(k7) + "\r\n";
  EXPECT_EQ(ReadFile("LAST/params.dat"), l7 + k1_5 + "\r\n" + l7 + l7 + kMinus200 + "\r\n");
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Init, AValueTypedUpToTheRightEdgeIsAskedAgainOnTheNextLine) {
  // Nine items of 8 columns: the ninth starts at column 65, its label ends at
  // 70, and ten typed characters reach the edge.
  std::vector<int> param_list{0};
  for (int p = 1; p <= 9; ++p) param_list.push_back(p);
  FloatVector values = Values(9, 0);
  Choose(s, 1);
  for (int p = 1; p <= 8; ++p) s.Wait(1).Line("1.5");
  s.Wait(1).Text("1.23456789").Key('0');
  KeyWhenShown("The number exceeds the end of line.", 13);  // "Retry"
  s.Wait(1).Line("0.25");
  KeyWhenShown("Save the data", 13);
  ASSERT_TRUE(EnterInitialValues(9, 9, param_list, values, user_dir));
  EXPECT_EQ(Extended(values[9]), Extended(Float(0.25L)));
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_NE(screen.find("  a8=1.5\n  a9=0.25\n"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("1.23456789"), std::string::npos) << screen;  // the item was erased
  EXPECT_NE(ReadFile("LAST/params.dat").find(std::string(k0_25) + "\r\n"), std::string::npos);
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Init, FilesWithTheWrongCountOrFormAreRefused) {
  const std::vector<int> param_list{0, 1, 2, 3};
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"1 2 3 4", "does not fit to the number of parameters."},
      {"1 2", "does not fit to the number of parameters."},
      {"1 x", "Wrong data form in file"},  // too few as well: the form wins
  };
  for (const Case& c : cases) {
    WriteFile("p.dat", c.text);
    FloatVector values = Values(3, 9);
    Choose(s, 4).Wait(1).Line("p.dat");
    KeyWhenShown(c.message, 27);
    EXPECT_FALSE(EnterInitialValues(3, 3, param_list, values, user_dir)) << c.text;
    EXPECT_EQ(Extended(values[1]), 9);
    EXPECT_EQ(Extended(values[2]), 9);
    EXPECT_FALSE(fs::exists("LAST"));
    EXPECT_TRUE(s.ScriptDone());
  }
}

TEST_F(Init, ValuesFromLastAreListedAndNotCopiedBack) {
  const std::string text = std::string(k1_5) + "\r\n" + kMinus200 + "\r\n" + k7 + "\r\n";
  WriteFile("LAST/params.dat", text);
  const std::vector<int> param_list{0, 1, 3, 0};
  FloatVector values = Values(3, 0);
  Choose(s, 2);
  KeyWhenShown("Save the data (overwrite params.dat file)?", 13);
  ASSERT_TRUE(EnterInitialValues(3, 2, param_list, values, user_dir));
  EXPECT_EQ(Extended(values[1]), 1.5L);
  EXPECT_EQ(Extended(values[2]), -200);  // from the file: all r values
  EXPECT_EQ(Extended(values[3]), 7);
  const std::string screen = setup_test::TrimmedScreen(s);
  EXPECT_NE(screen.find("  The initial values of parameters:\n  a1= 1.5  a3= 7.0\n"), std::string::npos) << screen;
  EXPECT_EQ(ReadFile("LAST/params.dat"), text);
  EXPECT_TRUE(s.ScriptDone());
}

TEST_F(Init, RepeatInAFieldThenEscKeepsTheCallersValues) {
  const std::vector<int> param_list{0, 1, 2};
  FloatVector values = Values(2, 3);
  Choose(s, 1);
  s.Wait(1).Line("4");
  s.Wait(1).Line("abc");
  KeyWhenShown("Unsuitable data form !", 'F');  // "Repeat the stage ?"
  KeyWhenShown("Enter initial values of parameters from :", 27);
  EXPECT_FALSE(EnterInitialValues(2, 2, param_list, values, user_dir));
  EXPECT_EQ(Extended(values[1]), 3);  // the value typed before is not kept
  EXPECT_EQ(Extended(values[2]), 3);
  EXPECT_FALSE(s.ScreenContains("a1="));  // the lines of the entry were deleted
  EXPECT_FALSE(fs::exists("LAST"));
  EXPECT_TRUE(s.ScriptDone());
}

}  // namespace
