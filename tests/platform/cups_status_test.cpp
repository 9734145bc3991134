// The status bits of a CUPS printer: not busy unless it is printing, selected
// when not stopped and accepting jobs, out of paper for a media-empty or
// media-needed reason, an input/output error for any other "-error" reason.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/cups_printers.h"

namespace {

using printer::kIoError;
using printer::kNotBusy;
using printer::kOutOfPaper;
using printer::kSelected;

struct StatusCase {
  const char* name;
  int state;  // 3 idle, 4 processing, 5 stopped
  bool accepting;
  std::string reasons;
  uint8_t status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class CupsStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(CupsStatus, Bits) {
  const StatusCase& c = GetParam();
  EXPECT_EQ(printer::StatusFromAttributes(c.state, c.accepting, c.reasons), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CupsStatus,
    testing::Values(StatusCase{"IdleAndReady", 3, true, "none", kNotBusy | kSelected},
                    StatusCase{"Printing", 4, true, "none", kSelected},
                    StatusCase{"Stopped", 5, true, "paused", kNotBusy},
                    StatusCase{"NotAccepting", 3, false, "none", kNotBusy},
                    StatusCase{"MediaEmptyError", 3, true, "media-empty-error", kNotBusy | kSelected | kOutOfPaper},
                    StatusCase{"MediaEmptyPlain", 3, true, "media-empty", kNotBusy | kSelected | kOutOfPaper},
                    StatusCase{"MediaNeededWarning", 4, true, "media-needed-warning", kSelected | kOutOfPaper},
                    StatusCase{"OtherError", 3, true, "cover-open-error", kNotBusy | kSelected | kIoError},
                    StatusCase{"AWarningIsNoError", 3, true, "toner-low-warning", kNotBusy | kSelected},
                    StatusCase{"SeveralReasons", 5, true, "paused,media-jam-error,media-needed",
                               kNotBusy | kOutOfPaper | kIoError},
                    StatusCase{"NoReasonsAtAll", 3, true, "", kNotBusy | kSelected}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

}  // namespace
