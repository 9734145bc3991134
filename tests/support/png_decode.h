// A PNG file decoded by libpng into 8-bit RGB, for tests of what is printed.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_png {

struct Rgb8Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // row by row from the top, 3 bytes a pixel
};

// Empty (width 0) when the bytes are no PNG.
inline Rgb8Image Decode(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  Rgb8Image out;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

}  // namespace test_png
