// The picture file, byte by byte: the Windows bitmap layout (file header,
// BITMAPINFOHEADER, a 16-entry palette, bottom-up rows of 4-bit pixels).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "stages/plot/picture_file.h"

namespace {

uint32_t U16(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
int Byte(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }

// A frame whose every pixel tells where it is.
std::vector<uint8_t> PatternFrame() {
  std::vector<uint8_t> frame(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
  return frame;
}

TEST(PictureFile, HeaderFields) {
  const std::string b = PictureFileBytes(PatternFrame());
  // The header of a 640 x 480, 4-bit, uncompressed bitmap, by its offsets.
  ASSERT_EQ(b.size(), 153718u);
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(U32(b, 2), 153718u);  // file size
  EXPECT_EQ(U16(b, 6), 0u);
  EXPECT_EQ(U16(b, 8), 0u);
  EXPECT_EQ(U32(b, 10), 118u);  // 14 + 40 + 16 * 4
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U32(b, 18), 640u);
  EXPECT_EQ(U32(b, 22), 480u);  // positive: bottom row first
  EXPECT_EQ(U16(b, 26), 1u);
  EXPECT_EQ(U16(b, 28), 4u);
  for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(U32(b, at), 0u) << "offset " << at;
}

TEST(PictureFile, PaletteAsBlueGreenRedZero) {
  // The picture colours by number (red, green, blue).
  const int rgb[16][3] = {{255, 255, 255}, {0, 0, 84},      {0, 168, 0},     {0, 168, 168},
                          {168, 0, 0},     {168, 0, 168},   {128, 128, 0},   {240, 240, 240},
                          {168, 168, 168}, {0, 0, 255},     {0, 255, 0},     {0, 168, 168},
                          {255, 48, 48},   {220, 0, 220},   {200, 200, 0},   {255, 255, 255}};
  const std::string b = PictureFileBytes(PatternFrame());
  for (int c = 0; c < 16; ++c) {
    const size_t at = 54 + 4 * static_cast<size_t>(c);
    EXPECT_EQ(Byte(b, at), rgb[c][2]) << "colour " << c;
    EXPECT_EQ(Byte(b, at + 1), rgb[c][1]) << "colour " << c;
    EXPECT_EQ(Byte(b, at + 2), rgb[c][0]) << "colour " << c;
    EXPECT_EQ(Byte(b, at + 3), 0) << "colour " << c;
    EXPECT_EQ(PicturePalette()[static_cast<size_t>(c)], (graphics::Rgb{static_cast<uint8_t>(rgb[c][0]),
                                                                        static_cast<uint8_t>(rgb[c][1]),
                                                                        static_cast<uint8_t>(rgb[c][2])}));
  }
}

TEST(PictureFile, RowsBottomFirstTwoPixelsAByte) {
  const std::vector<uint8_t> frame = PatternFrame();
  const std::string b = PictureFileBytes(frame);
  // Screen row y is file row 479 - y; byte k holds columns 2k (high) and 2k + 1 (low).
  for (int y = 0; y < 480; ++y)
    for (int k = 0; k < 320; ++k) {
      const size_t at = 118 + static_cast<size_t>(479 - y) * 320 + static_cast<size_t>(k);
      const int expected = ((2 * k * 7 + y * 3) % 16) << 4 | ((2 * k + 1) * 7 + y * 3) % 16;
      ASSERT_EQ(Byte(b, at), expected) << "row " << y << " byte " << k;
    }
}

TEST(PictureFile, BackgroundIsWhiteAndCornersLandWhereTheyBelong) {
  graphics::Init();
  graphics::SetBkColor(graphics::kLightGray);  // shown light grey, stored as 0
  graphics::ClearDevice();
  graphics::PutPixel(0, 479, graphics::kLightRed);  // bottom left
  graphics::PutPixel(639, 0, graphics::kLightBlue);  // top right
  const std::string b = PictureFileBytes(graphics::FramePixels());
  EXPECT_EQ(Byte(b, 118), 0xC0);           // the first byte of the bottom row
  EXPECT_EQ(Byte(b, 153717), 0x09);        // the last byte of the top row
  EXPECT_EQ(Byte(b, 118 + 1), 0x00);       // background: colour 0 ...
  EXPECT_EQ(b.substr(54, 4), std::string("\xFF\xFF\xFF\0", 4));  // ... white
}

}  // namespace
