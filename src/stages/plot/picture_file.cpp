/*
 * Builds the whole bitmap in memory as one string: header fields, palette, then packed rows.
 * Numbers go out low byte first through Put16 and Put32, whatever the machine's own byte order.
 */
#include "stages/plot/picture_file.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kPixelOffset = 118;  // 14 + 40 + 16 * 4
// 640 / 2 = 320 bytes, already a multiple of four, so the rows need no padding.
constexpr int kRowBytes = kWidth / 2;

void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

const std::array<graphics::Rgb, 16>& PicturePalette() {
  static constexpr std::array<graphics::Rgb, 16> kPalette = {{
      {255, 255, 255}, {0, 0, 84},     {0, 168, 0},   {0, 168, 168},  {168, 0, 0},   {168, 0, 168},
      {128, 128, 0},   {240, 240, 240}, {168, 168, 168}, {0, 0, 255},   {0, 255, 0},   {0, 168, 168},
      {255, 48, 48},   {220, 0, 220},   {200, 200, 0}, {255, 255, 255},
  }};
  return kPalette;
}

std::string PictureFileBytes(const std::vector<uint8_t>& pixels) {
  std::string out;
  out.reserve(kPictureFileSize);
  // File header.
  out += "BM";
  Put32(out, kPictureFileSize);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, kPixelOffset);
  // Information header.
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);  // positive: the bottom row first
  Put16(out, 1);        // planes
  Put16(out, 4);        // bits per pixel
  for (int field = 0; field < 6; ++field) Put32(out, 0);  // compression .. important colours
  for (const graphics::Rgb& c : PicturePalette()) {
    // The format stores blue first and ends each entry with a zero byte.
    out.push_back(static_cast<char>(c.b));
    out.push_back(static_cast<char>(c.g));
    out.push_back(static_cast<char>(c.r));
    out.push_back(0);
  }
  auto pixel = [&](int x, int y) -> uint8_t {
    const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
    // Pixels missing from a short frame become colour 0; the mask keeps each number within four
    // bits.
    return i < pixels.size() ? pixels[i] & 15 : 0;
  };
  // The left pixel takes the high four bits: colours 3 and 10 give 0x3A.
  for (int y = kHeight - 1; y >= 0; --y)
    for (int k = 0; k < kRowBytes; ++k) out.push_back(static_cast<char>(pixel(2 * k, y) << 4 | pixel(2 * k + 1, y)));
  return out;
}
