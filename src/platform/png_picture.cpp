/*
 * Turns a picture of 16-colour pixel values into a 4-bit palette PNG held in a string. PngBytes
 * packs the pixels into rows, then libpng encodes them and hands the output to Append piece by
 * piece. An empty string means failure.
 */
#include "platform/png_picture.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace printer {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Must be passed even though empty: given a null flush, libpng may fall back to one that expects a
// FILE.
void Flush(png_structp) {}

}  // namespace

std::string PngBytes(const Picture& picture) {
  const size_t w = static_cast<size_t>(picture.width), h = static_cast<size_t>(picture.height);
  if (w == 0 || h == 0 || picture.pixels.size() != w * h) return {};
  // Two pixels a byte, the left one in the high four bits.
  const size_t row_bytes = (w + 1) / 2;
  std::vector<png_byte> rows(row_bytes * h, 0);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      const png_byte v = picture.pixels[y * w + x] & 15;
      // Neighbours 5 and 12 give 0x5C; with an odd width the last low half stays 0.
      rows[y * row_bytes + x / 2] |= static_cast<png_byte>(x % 2 == 0 ? v << 4 : v);
    }
  std::vector<png_bytep> row_pointers(h);
  // These point into rows, which must not be resized before png_write_png returns.
  for (size_t y = 0; y < h; ++y) row_pointers[y] = rows.data() + y * row_bytes;
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = png_color{picture.palette[i].r, picture.palette[i].g, picture.palette[i].b};

  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return {};
  png_infop info = png_create_info_struct(png);
  // A libpng error in the calls below jumps back here, and the partial output is dropped.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, 16);
  png_set_rows(png, info, row_pointers.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace printer
