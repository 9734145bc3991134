/*
 * Joins adapter detection and start-up to the console back end; without colours, DetectGraph
 * reports a pair that InitGraph refuses with -10.
 */
#include "platform/graphics_mode.h"

#include "platform/backend.h"
#include "platform/graphics.h"

namespace graphics {

void DetectGraph(int& adapter, int& mode) {
  const bool colours = crt::Current().ShowsColours();
  adapter = colours ? kVga : kNoAdapter;
  mode = colours ? kVgaHigh : 0;
}

int InitGraph(int adapter, int mode) {
  if (adapter != kVga || mode != kVgaHigh) return -10;  // an invalid mode for the adapter
  // A failed start has therefore already reset the drawing state.
  Init();
  return crt::Current().StartGraphics();
}

void CloseGraph() { crt::Current().StopGraphics(); }

}  // namespace graphics
