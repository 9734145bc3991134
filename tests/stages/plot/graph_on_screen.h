// A graph on the headless screen for the tests of the outputs: a known
// picture, GraphicsActive set, and the boxes that the outputs show over it,
// each caught as the frame looks while it waits and acknowledged with a key.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace plot_test {

using Frame = std::vector<uint8_t>;

// Stripes of every colour on the background (pixel value 0), light grey as
// a graph's background is.
inline void DrawPicture() {
  graphics::Init();
  graphics::SetBkColor(graphics::kLightGray);
  for (int y = 0; y < graphics::kHeight; ++y) {
    graphics::SetColor(y / 8 % 16);
    graphics::Line(y % 40, y, graphics::kWidth - 1 - y % 40, y);
  }
}

struct GraphOnScreen {
  GraphOnScreen() {
    DrawPicture();
    GraphicsActive = true;
  }
  ~GraphOnScreen() { GraphicsActive = false; }
  GraphOnScreen(const GraphOnScreen&) = delete;
  GraphOnScreen& operator=(const GraphOnScreen&) = delete;
};

// Scripts the acknowledgement of one box over the graph: once the box is
// drawn (the wait for a key has begun), the frame is added to `frames` and a
// key is pressed.
inline void AcknowledgeBox(headless::Session& s, std::vector<Frame>& frames) {
  auto caught = std::make_shared<bool>(false);
  s.Wait(10).KeyWhen(
      [&frames, caught] {
        if (!*caught) frames.push_back(graphics::FramePixels());
        *caught = true;
        return true;
      },
      'x');
}

// The frame while GraphMessage(text, 4) waits over the picture.
inline Frame BoxFrame(const std::string& text) {
  headless::Session s;
  std::vector<Frame> frames;
  AcknowledgeBox(s, frames);
  GraphOnScreen graph;
  GraphMessage(text, 4);
  return frames.empty() ? Frame{} : frames.front();
}

// The picture alone.
inline Frame PictureFrame() {
  DrawPicture();
  return graphics::FramePixels();
}

}  // namespace plot_test
