#include "stages/plot/graph_output.h"

#include <new>

#include "console/message_box.h"
#include "platform/base/run_time_error.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "stages/plot/picture_file.h"
#include "stages/plot/picture_name.h"

namespace {

constexpr int kMessageSize = 4;

// 8 not busy, 4 selected, 2 no input/output error, 1 paper: 15 is ready.
int PrinterScore(uint8_t status) {
  return ((status & printer::kNotBusy) ? 8 : 0) + ((status & printer::kSelected) ? 4 : 0) +
         ((status & printer::kIoError) ? 0 : 2) + ((status & printer::kOutOfPaper) ? 0 : 1);
}

constexpr const char* kPrinterError = "Printer error !";

// What is wrong with the best printer, by its score below 15.
const char* PrinterTrouble(int best) {
  if (best < 8) return "Printer is not ready !";
  if (best < 12) return "Printer is not selected !";
  if (best < 14) return kPrinterError;
  return "Insert at least a little sheet of paper into the printer!";
}

// The box over the graph with `text`, the path and `after`; a path too long
// for the width of the screen keeps its end, the file's name.
void ShowPathBox(const std::string& text, const std::string& path, const std::string& after = "") {
  graphics::SetTextSize(kMessageSize);
  std::string shown = path;
  while (shown.size() > 4 && graphics::TextWidth(text + shown + after) + 8 > graphics::GetMaxX())
    shown = "..." + shown.substr(4);
  GraphMessage(text + shown + after, kMessageSize);
}

printer::Picture ScreenPicture() {
  printer::Picture picture;
  picture.width = graphics::kWidth;
  picture.height = graphics::kHeight;
  picture.pixels = graphics::FramePixels();
  picture.palette = PicturePalette();
  return picture;
}

}  // namespace

void PrintGraph() {
  int best = 0;
  int chosen = 1;
  auto consider = [&](int number) {
    const int score = PrinterScore(printer::Status(number));
    if (score > best) {
      best = score;
      chosen = number;
    }
  };
  for (int number = 1; number <= 3; ++number) consider(number);
  consider(chosen);
  if (best != 15) {
    GraphMessage(PrinterTrouble(best), kMessageSize);
    return;
  }
  // The graph goes to the printer that is ready; one that refuses the job
  // after all is reported as a printer fault.
  bool printed = false;
  try {
    printed = printer::Print(chosen, ScreenPicture());
  } catch (const std::bad_alloc&) {
    throw RunTimeError(kHeapOverflow);
  }
  if (!printed) GraphMessage(kPrinterError, kMessageSize);
}

bool SaveGraphBmp(std::string& user_dir) {
  const std::string path = NextPicturePath(user_dir);
  std::string bytes;
  try {
    bytes = PictureFileBytes(graphics::FramePixels());
  } catch (const std::bad_alloc&) {
    throw RunTimeError(kHeapOverflow);
  }
  // Written to a temporary name and renamed: a failed write leaves no part
  // of a picture behind, and the graph stays for another try.
  std::string reason;
  if (!fileio::WriteAtomic(path, bytes, &reason)) {
    ShowPathBox("Error!!! The graph could not be saved in ", path, reason.empty() ? "" : ": " + reason);
    return false;
  }
  ShowPathBox("Graph saved in ", path);
  return true;
}
