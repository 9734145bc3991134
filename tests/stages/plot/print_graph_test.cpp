// Printing the graph: the best of three printers by the score of its status
// (8 not busy, 4 selected, 2 no input/output error, 1 paper), the message for
// a printer that is not ready, and the picture that goes to a ready one.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/scripted_printers.h"
#include "platform/printer.h"
#include "stages/plot/graph_on_screen.h"
#include "stages/plot/graph_output.h"
#include "stages/plot/picture_file.h"

using plot_test::Frame;

namespace {

// Status bytes of a parallel port and their scores.
constexpr uint8_t kReady = printer::kNotBusy | printer::kSelected;                                // 15
// A score adds up the weights of the conditions that hold, so losing only the paper costs 1: 8 + 4
// + 2 = 14.
constexpr uint8_t kNoPaper = kReady | printer::kOutOfPaper;                                       // 14
constexpr uint8_t kFault = kReady | printer::kIoError;                                            // 13
constexpr uint8_t kFaultNoPaper = kFault | printer::kOutOfPaper;                                  // 12
// Only the not-busy bit is set, so the 4 for being selected is missing: 8 + 2 + 1 = 11. The busy
// status below loses the 8 instead and gets 4 + 2 + 1 = 7.
constexpr uint8_t kOffline = printer::kNotBusy;                                                   // 11
constexpr uint8_t kBusy = printer::kSelected;                                                     // 7
constexpr uint8_t kAbsent = printer::kNoPrinter;                                                  // 0

struct PrintCase {
  const char* name;
  // Element 0 is the status of printer 1, while printed_on counts printers from 1.
  std::array<uint8_t, 3> statuses;
  int printed_on;       // 0: nothing printed
  std::string message;  // "" when none
};
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintGraphChoice : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintGraphChoice, PrintsOnTheReadyPrinterOrSaysWhatIsWrong) {
  const PrintCase& c = GetParam();
  Frame box;
  // Declared outside the block because its records of status reads and jobs are checked after the
  // session has ended.
  headless::ScriptedPrinters printers(c.statuses);
  {
    headless::Session s;
    std::vector<Frame> frames;
    // A box is scripted only where a message is expected. The ScriptDone check then fails if that
    // box never came up to use its answer.
    if (!c.message.empty()) plot_test::AcknowledgeBox(s, frames);
    plot_test::GraphOnScreen graph;
    PrintGraph();
    EXPECT_TRUE(s.ScriptDone());
    const Frame after = graphics::FramePixels();
    EXPECT_EQ(after, plot_test::PictureFrame()) << "the graph is not as it was";
    // Cases that print show no box, so frames may be empty and front() must not be called on it.
    if (!frames.empty()) box = frames.front();
  }
  // Printers 1, 2 and 3, then the chosen one once more.
  ASSERT_EQ(printers.status_reads.size(), 4u);
  EXPECT_EQ(printers.status_reads[0], 1);
  EXPECT_EQ(printers.status_reads[1], 2);
  EXPECT_EQ(printers.status_reads[2], 3);
  // With nothing printed the fourth status read must still have happened, but which printer it
  // asked is left open.
  if (c.printed_on == 0) {
    EXPECT_TRUE(printers.printed_on.empty());
    EXPECT_EQ(box, plot_test::BoxFrame(c.message));
  } else {
    EXPECT_EQ(printers.printed_on, std::vector<int>{c.printed_on});
    EXPECT_EQ(printers.status_reads[3], c.printed_on);
  }
}

// The highest score picks the printer, and that printer's state alone picks the message. In
// OutOfPaper the scores are 11, 14 and 13, so printer 2 wins and the paper message appears despite
// the fault on printer 3. In ErrorAndNoPaper the scores are 12, 0 and 0, and the error is reported
// ahead of the missing paper.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintGraphChoice,
    testing::Values(PrintCase{"FirstReady", {kReady, kReady, kReady}, 1, ""},
                    PrintCase{"SecondReadyFirstWithoutPaper", {kNoPaper, kReady, kAbsent}, 2, ""},
                    PrintCase{"ThirdReady", {kOffline, kBusy, kReady}, 3, ""},
                    PrintCase{"AllBusy", {kBusy, kBusy, kBusy}, 0, "Printer is not ready !"},
                    PrintCase{"NoPrinters", {kAbsent, kAbsent, kAbsent}, 0, "Printer is not ready !"},
                    PrintCase{"Offline", {kOffline, kBusy, kAbsent}, 0, "Printer is not selected !"},
                    PrintCase{"InputOutputError", {kFault, kOffline, kBusy}, 0, "Printer error !"},
                    PrintCase{"ErrorAndNoPaper", {kFaultNoPaper, kAbsent, kAbsent}, 0, "Printer error !"},
                    PrintCase{"OutOfPaper", {kOffline, kNoPaper, kFault}, 0,
                              "Insert at least a little sheet of paper into the printer!"}),
    [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

// The scores are 11, 15 and 15. Printer 3 only equals printer 2 and must not replace it, and the
// fourth status read goes to printer 2 again.
TEST(PrintGraph, AmongEqualScoresTheLowerNumberWins) {
  headless::ScriptedPrinters printers({kOffline, kReady, kReady});
  headless::Session s;
  plot_test::GraphOnScreen graph;
  PrintGraph();
  EXPECT_EQ(printers.printed_on, std::vector<int>{2});
  EXPECT_EQ(printers.status_reads, (std::vector<int>{1, 2, 3, 2}));
}

TEST(PrintGraph, ThePrinterGetsTheScreenInThePictureColours) {
  headless::ScriptedPrinters printers({kReady, kAbsent, kAbsent});
  headless::Session s;
  plot_test::GraphOnScreen graph;
  PrintGraph();
  // Stops the test here if no job came, since front() on an empty vector is undefined.
  ASSERT_EQ(printers.jobs.size(), 1u);
  const printer::Picture& job = printers.jobs.front();
  EXPECT_EQ(job.width, 640);
  EXPECT_EQ(job.height, 480);
  EXPECT_EQ(job.pixels, plot_test::PictureFrame());
  EXPECT_EQ(job.palette, PicturePalette());
}

TEST(PrintGraph, AJobThePrinterRefusesIsAPrinterError) {
  headless::ScriptedPrinters printers({kReady, kAbsent, kAbsent});
  // The status stays ready, so the choice succeeds and the failure appears only when the job is
  // handed over.
  printers.takes_jobs = false;
  Frame box;
  {
    headless::Session s;
    std::vector<Frame> frames;
    plot_test::AcknowledgeBox(s, frames);
    plot_test::GraphOnScreen graph;
    PrintGraph();
    EXPECT_TRUE(s.ScriptDone());
    ASSERT_EQ(frames.size(), 1u);
    box = frames.front();
  }
  // The attempt is recorded even though the job was refused, which proves that the error came from
  // the job and not from the status.
  EXPECT_EQ(printers.printed_on, std::vector<int>{1});
  EXPECT_EQ(box, plot_test::BoxFrame("Printer error !"));
}

}  // namespace
