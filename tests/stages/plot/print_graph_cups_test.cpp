// Printing the graph on a real CUPS server that the test starts for itself
// (private_cups.h): the ready queue receives the screen as a PNG in the
// picture colours, the states of a queue give the printer messages, and no
// server at all is a printer that is not ready. A server that cannot be
// started fails the test.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "stages/plot/graph_on_screen.h"
#include "stages/plot/graph_output.h"
#include "stages/plot/picture_file.h"
#include "stages/plot/private_cups.h"
#include "support/png_decode.h"

using plot_test::Frame;

namespace {

// PrintGraph with the graph on the screen; the frame of the box it showed,
// empty when it showed none.
Frame PrintWithGraphShown(bool expect_box) {
  headless::Session s;
  std::vector<Frame> frames;
  if (expect_box) plot_test::AcknowledgeBox(s, frames);
  plot_test::GraphOnScreen graph;
  PrintGraph();
  EXPECT_TRUE(s.ScriptDone());
  const Frame after = graphics::FramePixels();
  EXPECT_EQ(after, plot_test::PictureFrame()) << "the graph is not as it was";
  return frames.empty() ? Frame{} : frames.front();
}

TEST(PrintGraphOnCups, TheReadyQueueReceivesThePngOfTheScreen) {
  plot_test::PrivateCups cups;
  ASSERT_TRUE(cups.Started()) << "the private CUPS server did not start:\n" << cups.Log();
  ASSERT_TRUE(cups.AddQueue("graphs"));
  ASSERT_TRUE(cups.Admin("lpadmin -d graphs"));

  EXPECT_TRUE(PrintWithGraphShown(false).empty());
  const std::string job = cups.WaitForJob("graphs");
  ASSERT_FALSE(job.empty()) << cups.Log();
  const test_png::Rgb8Image png = test_png::Decode(job);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  const std::vector<uint8_t>& rgb = png.rgb;
  const Frame screen = plot_test::PictureFrame();
  for (size_t i = 0; i < screen.size(); ++i) {
    const graphics::Rgb c = PicturePalette()[screen[i]];
    ASSERT_EQ(rgb[3 * i], c.r) << "pixel " << i;
    ASSERT_EQ(rgb[3 * i + 1], c.g) << "pixel " << i;
    ASSERT_EQ(rgb[3 * i + 2], c.b) << "pixel " << i;
  }
}

struct QueueCase {
  const char* name;
  std::string command;  // puts the queue "graphs" in its state
  std::string message;
};
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.name; }

class PrintGraphOnCupsQueue : public testing::TestWithParam<QueueCase> {};

TEST_P(PrintGraphOnCupsQueue, SaysWhatIsWrongAndPrintsNothing) {
  const QueueCase& c = GetParam();
  plot_test::PrivateCups cups;
  ASSERT_TRUE(cups.Started()) << "the private CUPS server did not start:\n" << cups.Log();
  ASSERT_TRUE(cups.AddQueue("graphs"));
  ASSERT_TRUE(cups.Admin("lpadmin -d graphs"));
  ASSERT_TRUE(cups.Admin(c.command));

  const Frame box = PrintWithGraphShown(true);
  EXPECT_EQ(box, plot_test::BoxFrame(c.message));
  EXPECT_FALSE(std::filesystem::exists(cups.JobFile("graphs")));
}

INSTANTIATE_TEST_SUITE_P(
    States, PrintGraphOnCupsQueue,
    testing::Values(
        QueueCase{"Stopped", "cupsdisable graphs", "Printer is not selected !"},
        QueueCase{"NotAcceptingJobs", "cupsreject graphs", "Printer is not selected !"},
        QueueCase{"MediaEmpty", "lpadmin -p graphs -o printer-state-reasons=media-empty-error",
                  "Insert at least a little sheet of paper into the printer!"},
        QueueCase{"MediaNeeded", "lpadmin -p graphs -o printer-state-reasons=media-needed-warning",
                  "Insert at least a little sheet of paper into the printer!"},
        QueueCase{"AnotherError", "lpadmin -p graphs -o printer-state-reasons=cover-open-error",
                  "Printer error !"}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

TEST(PrintGraphOnCups, NoServerIsAPrinterThatIsNotReady) {
  test_files::TempDir tmp;
  cupsSetServer((tmp.path() / "no-server").c_str());
  const Frame box = PrintWithGraphShown(true);
  cupsSetServer(nullptr);
  EXPECT_EQ(box, plot_test::BoxFrame("Printer is not ready !"));
}

TEST(PrintGraphOnCups, TheDefaultDestinationIsPrinterOne) {
  plot_test::PrivateCups cups;
  ASSERT_TRUE(cups.Started()) << "the private CUPS server did not start:\n" << cups.Log();
  ASSERT_TRUE(cups.AddQueue("alpha"));
  ASSERT_TRUE(cups.AddQueue("zulu"));
  ASSERT_TRUE(cups.Admin("lpadmin -d zulu"));
  ASSERT_TRUE(cups.Admin("cupsdisable zulu"));
  // zulu, the default, is stopped; alpha comes second and is ready.
  EXPECT_EQ(printer::Status(1), printer::kNotBusy);
  EXPECT_EQ(printer::Status(2), printer::kNotBusy | printer::kSelected);
  EXPECT_EQ(printer::Status(3), printer::kNoPrinter);

  EXPECT_TRUE(PrintWithGraphShown(false).empty());
  EXPECT_FALSE(cups.WaitForJob("alpha").empty()) << cups.Log();
  EXPECT_FALSE(std::filesystem::exists(cups.JobFile("zulu")));
}

}  // namespace
