/*
 * Polls the keyboard and the mouse until one of them ends the display. HandleKey's answer to each
 * key becomes the loop's end flag, and graph_saved carries the state of the save from one key to
 * the next.
 */
#include "stages/plot/graph_wait_loop.h"

#include "console/console.h"
#include "platform/crt.h"

namespace {

constexpr uint8_t kEsc = 27;

// True when the key ends the display.
bool HandleKey(const crt::Key& key, bool& graph_saved, std::string& user_dir, const GraphOutputs& outputs) {
  if (key.extended()) {
    if (key.scan != kPrintGraphKey) return true;
    outputs.print();
    return false;
  }
  const uint8_t code = key.code;
  const bool control = (code >= 1 && code <= 9) || (code >= 14 && code <= 31);
  if (!control) return true;
  if (!graph_saved) {
    // A failed save leaves the flag false, so the next control key, Esc included, tries again.
    graph_saved = outputs.save(user_dir);
    return false;
  }
  return code == kEsc;
}

}  // namespace

void WaitOnGraph(bool& graph_saved, std::string& user_dir, const GraphOutputs& outputs) {
  ShowMouse();
  crt::FlushKeys();
  bool ended = false;
  while (!ended) {
    if (crt::KeyPressed()) ended = HandleKey(crt::ReadKey(), graph_saved, user_dir, outputs);
    crt::FlushKeys();
    if (!ended) ended = MouseDoubleClick();
    if (!ended) crt::Idle();
  }
  HideMouse();
}
