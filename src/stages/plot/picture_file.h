// The picture file of a graph: a 640 x 480 bitmap of 16 colours in the
// Windows device-independent bitmap layout, 153718 bytes, and its palette,
// which the printed graph uses as well.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"

// Colour number -> (red, green, blue) of the picture; colour 0, the screen's
// background, is white.
const std::array<graphics::Rgb, 16>& PicturePalette();

constexpr size_t kPictureFileSize = 153718;

// The bytes of the picture file of a frame of 640 x 480 colour numbers (row
// by row from the top, as graphics::FramePixels() holds them): the headers,
// the palette, then the rows from the bottom one up, two pixels a byte.
std::string PictureFileBytes(const std::vector<uint8_t>& pixels);
