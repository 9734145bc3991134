// The pieces of the message box that do not touch the screen: splitting a
// list into its elementary strings, the box geometry and the colour schemes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace msgbox {

constexpr size_t kMaxItems = 10;
constexpr size_t kMaxItemLength = 76;
constexpr std::string_view kItemTooLong =
    "Error!!!: This elementary string is too long. Max. length of it is 76";
constexpr std::string_view kTooManyItems =
    "Error!: Starting string containes too many elementary strings";
constexpr std::string_view kQuitQuestion = "Do you realy want to quit the program ?";
// K chooses option 1, F option 2, in every box.
constexpr std::string_view kHotKeys = "KF";

// The ";"-separated pieces of a list (at most 10, each at most 76 characters;
// a final ";" adds nothing).
std::vector<std::string> SplitElementary(const std::string& list);

// The inner area of a box: columns left..left+width-1, rows top..top+height-1;
// the frame lies one cell around it.
struct BoxGeometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
BoxGeometry ComputeGeometry(const std::vector<std::string>& text,
                            const std::vector<std::string>& options);

struct ColourScheme {
  uint8_t frame, text, options, bar;
};
// By the absolute value of the box code: 1 blue frame, 2 red frame and text.
ColourScheme Scheme(int code);

}  // namespace msgbox
