// The message shown over a graph: a box on the graphics screen and the wait
// for a key or the left mouse button.
#include "console/console.h"
#include "console/message_box.h"
#include "platform/crt.h"

namespace {

// Discards waiting keys, waits (checking every 100 ms) for a key or the left
// button, discards the keys again and waits (every 50 ms) for the release.
void WaitAcknowledged() {
  crt::FlushKeys();
  while (!crt::KeyPressed() && !MouseButtonDown(1)) {
    crt::Delay(100);
    crt::Idle();
  }
  crt::FlushKeys();
  while (MouseButtonDown(1)) {
    crt::Delay(50);
    crt::Idle();
  }
}

}  // namespace

void GraphMessage(const std::string& /*text*/, int /*char_size*/) { WaitAcknowledged(); }
