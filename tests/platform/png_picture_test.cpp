// The printed picture as a PNG: 4 bits a pixel with its palette, every pixel
// in its palette colour when libpng reads it back.
#include <gtest/gtest.h>

#include <string>

#include "platform/png_picture.h"
#include "support/png_decode.h"

namespace {

printer::Picture Pattern(int w, int h) {
  printer::Picture p;
  p.width = w;
  p.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.pixels.push_back(static_cast<uint8_t>((x + 3 * y) % 16));
  for (int c = 0; c < 16; ++c)
    p.palette[static_cast<size_t>(c)] = graphics::Rgb{static_cast<uint8_t>(16 * c), static_cast<uint8_t>(255 - 7 * c),
                                                      static_cast<uint8_t>(c * c)};
  return p;
}

uint32_t BigEndian32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

TEST(PngPicture, FourBitsAPixelWithThePalette) {
  const std::string png = printer::PngBytes(Pattern(640, 480));
  // The signature and the IHDR chunk, where the PNG format puts them.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(BigEndian32(png, 16), 640u);
  EXPECT_EQ(BigEndian32(png, 20), 480u);
  EXPECT_EQ(static_cast<int>(png[24]), 4);  // bit depth
  EXPECT_EQ(static_cast<int>(png[25]), 3);  // colour type: palette
}

TEST(PngPicture, ReadsBackAsThePaletteColours) {
  // An odd width: the last byte of a row holds one pixel.
  for (const int w : {640, 7}) {
    const printer::Picture p = Pattern(w, 5);
    const test_png::Rgb8Image image = test_png::Decode(printer::PngBytes(p));
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, 5);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
      const graphics::Rgb c = p.palette[p.pixels[i]];
      ASSERT_EQ(image.rgb[3 * i], c.r) << w << " pixel " << i;
      ASSERT_EQ(image.rgb[3 * i + 1], c.g) << w << " pixel " << i;
      ASSERT_EQ(image.rgb[3 * i + 2], c.b) << w << " pixel " << i;
    }
  }
}

TEST(PngPicture, APictureWithoutPixelsIsNotEncoded) {
  printer::Picture p = Pattern(4, 4);
  p.pixels.pop_back();
  EXPECT_TRUE(printer::PngBytes(p).empty());
  EXPECT_TRUE(printer::PngBytes(Pattern(0, 0)).empty());
}

}  // namespace
