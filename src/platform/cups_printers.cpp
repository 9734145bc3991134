/*
 * Reads a printer's status bits and sends it a picture as a PNG job, both through CUPS. Each call
 * fetches the server's destinations anew, picks one by number and frees the list on return, so
 * nothing is kept between calls and a number may mean another printer once the server's list
 * changes. Status feeds three options of the destination to StatusFromAttributes, which needs no
 * server. Print encodes first, then creates the job, starts the document, writes it and finishes
 * it in that order.
 */
#include "platform/cups_printers.h"

#include <cups/cups.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/png_picture.h"

namespace printer {
namespace {

constexpr int kStateProcessing = 4;
constexpr int kStateStopped = 5;

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool EndsWith(std::string_view s, std::string_view tail) {
  // The size test comes first because the unsigned difference would wrap for a shorter s and make
  // substr throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The destinations of the server, fetched for one call and freed after it.
class Destinations {
 public:
  Destinations() { count_ = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_); }
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // Printer 1..3: the default first, then the others in the server's order.
  cups_dest_t* Printer(int number) {
    std::vector<cups_dest_t*> order;
    // Two passes keep the server's order behind the default: A, B (default), C become B, A, C.
    // Without a default, printer 1 is simply the first in the list.
    for (int i = 0; i < count_; ++i)
      if (dests_[i].instance == nullptr && dests_[i].is_default) order.push_back(&dests_[i]);
    for (int i = 0; i < count_; ++i)
      if (dests_[i].instance == nullptr && !dests_[i].is_default) order.push_back(&dests_[i]);
    if (number < 1 || number > static_cast<int>(order.size())) return nullptr;
    return order[static_cast<size_t>(number - 1)];
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_ = 0;
};

const char* Option(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  // Null becomes empty text, since callers hand the result to atoi and std::string, which do not
  // take null.
  return value ? value : "";
}

}  // namespace

uint8_t StatusFromAttributes(int printer_state, bool accepting, std::string_view reasons) {
  uint8_t status = 0;
  if (printer_state != kStateProcessing) status |= kNotBusy;
  if (printer_state != kStateStopped && accepting) status |= kSelected;
  while (!reasons.empty()) {
    const size_t comma = reasons.find(',');
    const std::string_view reason = reasons.substr(0, comma);
    // At the last entry comma is npos, and npos + 1 would wrap to 0 and repeat the same text
    // forever.
    reasons = comma == std::string_view::npos ? std::string_view{} : reasons.substr(comma + 1);
    if (StartsWith(reason, "media-empty") || StartsWith(reason, "media-needed")) {
      status |= kOutOfPaper;
    } else if (EndsWith(reason, "-error")) {
      status |= kIoError;
    }
  }
  return status;
}

uint8_t CupsPrinters::Status(int number) {
  Destinations dests;
  const cups_dest_t* dest = dests.Printer(number);
  if (dest == nullptr) return kNoPrinter;
  const int state = std::atoi(Option(dest, "printer-state"));
  const bool accepting = std::string(Option(dest, "printer-is-accepting-jobs")) == "true";
  return StatusFromAttributes(state, accepting, Option(dest, "printer-state-reasons"));
}

bool CupsPrinters::Print(int number, const Picture& picture) {
  Destinations dests;
  cups_dest_t* dest = dests.Printer(number);
  if (dest == nullptr) return false;
  // Encoding before the job exists means that a failed encoding leaves nothing on the server to
  // cancel.
  const std::string png = PngBytes(picture);
  if (png.empty()) return false;
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (info == nullptr) return false;
  int job = 0;
  bool ok = cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &job, "karvo24 graph", 0, nullptr) == IPP_STATUS_OK;
  if (ok) {
    const bool started = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, job, "graph.png", "image/png", 0,
                                               nullptr, 1) == HTTP_STATUS_CONTINUE;
    const bool written =
        started && cupsWriteRequestData(CUPS_HTTP_DEFAULT, png.data(), png.size()) == HTTP_STATUS_CONTINUE;
    // A started document is finished even after a failed write, so that the request ends.
    const bool finished = started && cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info) == IPP_STATUS_OK;
    ok = written && finished;
    // Cancelling keeps a job without a complete document from staying in the queue.
    if (!ok) cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, job);
  }
  cupsFreeDestInfo(info);
  return ok;
}

}  // namespace printer
