// Saving the graph: the name search over the current and the user directory,
// the file written, the box that names it, and a write that fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "stages/plot/graph_on_screen.h"
#include "stages/plot/graph_output.h"
#include "stages/plot/picture_file.h"
#include "stages/plot/picture_name.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using plot_test::Frame;

namespace {

using test_files::Entries;

// Three is a minimum width and not a limit: 12 is padded to 012, while 1000 keeps its four digits.
TEST(PictureName, AtLeastThreeDigits) {
  EXPECT_EQ(PictureName(1), "plot001.bmp");
  EXPECT_EQ(PictureName(12), "plot012.bmp");
  EXPECT_EQ(PictureName(123), "plot123.bmp");
  EXPECT_EQ(PictureName(1000), "plot1000.bmp");
}

// The paths are relative to the current directory. An empty user_dir means that the picture goes
// to the current directory itself.
struct SearchCase {
  const char* name;
  std::vector<std::string> files;  // created before the search
  std::vector<std::string> dirs;
  std::string user_dir;
  std::string expected;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class PictureSearch : public testing::TestWithParam<SearchCase> {};

TEST_P(PictureSearch, TakesTheFirstFreeNumber) {
  test_files::TempDir tmp;
  const SearchCase& c = GetParam();
  // The user directory has to exist even in cases that put no file into it.
  if (!c.user_dir.empty()) fs::create_directories(c.user_dir);
  for (const std::string& f : c.files) test_files::WriteFile(f, "old");
  for (const std::string& d : c.dirs) fs::create_directories(d);
  EXPECT_EQ(NextPicturePath(c.user_dir), c.expected);
}

// A number is taken when a file of that name exists in either directory, whatever its letter case:
// with 001 and 002 in pics and 003 in the current directory, the answer is pics/plot004.bmp. A
// directory of that name blocks the number only at the very path to be written. The lowest free
// number wins, so a gap between 001 and 003 gives 002.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureSearch,
    testing::Values(
        SearchCase{"NothingYet", {}, {}, "", "plot001.bmp"},
        SearchCase{"AfterTwoInTheUserDirectory", {"pics/plot001.bmp", "pics/plot002.bmp"}, {}, "pics",
                   "pics/plot003.bmp"},
        SearchCase{"SkipsANumberTakenInTheCurrentDirectory",
                   {"pics/plot001.bmp", "pics/plot002.bmp", "plot003.bmp"}, {}, "pics", "pics/plot004.bmp"},
        SearchCase{"AGapIsFilled", {"plot001.bmp", "plot003.bmp"}, {}, "", "plot002.bmp"},
        SearchCase{"LetterCaseOfAnExistingFile", {"PLOT001.BMP"}, {}, "", "plot002.bmp"},
        SearchCase{"ADirectoryElsewhereDoesNotCount", {}, {"plot001.bmp"}, "pics", "pics/plot001.bmp"},
        SearchCase{"ADirectoryAtThePathIsPassedOver", {}, {"pics/plot001.bmp"}, "pics", "pics/plot002.bmp"}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// All three-digit names are used up, so the search has to go on into four digits instead of
// stopping or starting over.
TEST(PictureSearch, TheThousandthPicture) {
  test_files::TempDir tmp;
  for (int i = 1; i <= 999; ++i) test_files::WriteFile(PictureName(i), "");
  EXPECT_EQ(NextPicturePath(""), "plot1000.bmp");
}

// Saves with the graph on the screen; answers the result and the box shown.
bool Save(std::string& user_dir, Frame& box) {
  headless::Session s;
  std::vector<Frame> frames;
  // The answer to the box must be scripted before the save, which waits for it. The frame is
  // collected in the same step for the caller to compare.
  plot_test::AcknowledgeBox(s, frames);
  plot_test::GraphOnScreen graph;
  const bool saved = SaveGraphBmp(user_dir);
  EXPECT_TRUE(s.ScriptDone());
  const Frame after = graphics::FramePixels();
  EXPECT_EQ(after, plot_test::PictureFrame()) << "the graph is not as it was";
  // Without a box an empty frame is returned, which fails the caller's comparison instead of
  // reading from an empty vector.
  box = frames.empty() ? Frame{} : frames.front();
  return saved;
}

TEST(SaveGraphBmp, WritesThePictureOfTheScreenAndNamesIt) {
  test_files::TempDir tmp;
  std::string user_dir;
  Frame box;
  ASSERT_TRUE(Save(user_dir, box));
  EXPECT_EQ(box, plot_test::BoxFrame("Graph saved in plot001.bmp"));
  const std::string file = test_files::ReadFile("plot001.bmp");
  EXPECT_EQ(file.size(), kPictureFileSize);
  EXPECT_EQ(file, PictureFileBytes(plot_test::PictureFrame()));
  // The finished picture is the only entry, so no working file may remain beside it.
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"plot001.bmp"}));
}

TEST(SaveGraphBmp, IntoTheUserDirectory) {
  test_files::TempDir tmp;
  test_files::WriteFile("pics/plot001.bmp", "first");
  std::string user_dir = "pics";
  Frame box;
  ASSERT_TRUE(Save(user_dir, box));
  EXPECT_EQ(box, plot_test::BoxFrame("Graph saved in pics/plot002.bmp"));
  EXPECT_EQ(test_files::ReadFile("pics/plot001.bmp"), "first");
  EXPECT_EQ(test_files::ReadFile("pics/plot002.bmp").size(), kPictureFileSize);
  EXPECT_EQ(user_dir, "pics");
}

TEST(SaveGraphBmp, ALongPathKeepsItsEndInTheBox) {
  test_files::TempDir tmp;
  // A user directory of 76 characters, near the longest there may be.
  const std::string dir = "picture1/picture2/picture3/picture4/picture5/picture6/picture7/picture8/last";
  // Eight parts of nine characters and "last" make 76, and the file name with its slash adds 12.
  fs::create_directories(dir);
  std::string user_dir = dir;
  Frame box;
  ASSERT_TRUE(Save(user_dir, box));
  // The widest text that fits the screen (8 pixels of the box around it).
  graphics::SetTextSize(4);
  // The first pass swaps four characters for three dots. Every later pass drops the dots and one
  // more character, so the text gets one character shorter each time until it fits.
  std::string shown = dir + "/plot001.bmp";
  while (graphics::TextWidth("Graph saved in " + shown) + 8 > 639) shown = "..." + shown.substr(4);
  // Makes sure that the path really was too wide, as otherwise the test would not reach the
  // shortening at all.
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(box, plot_test::BoxFrame("Graph saved in " + shown));
}

// The box of a failed save: the path (its start cut to "..." when the line
// is wider than the screen) and the system's reason.
Frame FailureBox(const std::string& path, int error) {
  const std::string text = "Error!!! The graph could not be saved in ";
  const std::string reason = std::string(": ") + std::strerror(error);
  graphics::SetTextSize(4);
  std::string shown = path;
  while (graphics::TextWidth(text + shown + reason) + 8 > 639) shown = "..." + shown.substr(4);
  return plot_test::BoxFrame(text + shown + reason);
}

TEST(SaveGraphBmp, NoSuchDirectoryIsReportedAndTheGraphStays) {
  test_files::TempDir tmp;
  test_files::WriteFile("notadir", "a file where the user directory should be");
  std::string user_dir = "notadir";
  Frame box;
  EXPECT_FALSE(Save(user_dir, box));
  EXPECT_EQ(box, FailureBox("notadir/plot001.bmp", ENOTDIR));
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"notadir"}));
}

TEST(SaveGraphBmp, AFullDiskLeavesNoPartialFileAndALaterTrySaves) {
  test_files::TempDir tmp;
  test_files::WriteFile("pics/plot001.bmp", "old picture");
  std::string user_dir = "pics";
  Frame box;
  // The file size limit stands for a full disk, and holds for root as well.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool first = Save(user_dir, box);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(first);
  EXPECT_EQ(box, FailureBox("pics/plot002.bmp", EFBIG));
  EXPECT_EQ(Entries("pics"), (std::vector<std::string>{"plot001.bmp"}));
  EXPECT_EQ(test_files::ReadFile("pics/plot001.bmp"), "old picture");

  ASSERT_TRUE(Save(user_dir, box));
  EXPECT_EQ(box, plot_test::BoxFrame("Graph saved in pics/plot002.bmp"));
  EXPECT_EQ(test_files::ReadFile("pics/plot002.bmp").size(), kPictureFileSize);
}

}  // namespace
