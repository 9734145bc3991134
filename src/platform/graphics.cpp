#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/segment_cut.h"

namespace graphics {
namespace {

struct State {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kWidth * kHeight, 0);
  int colour = kWhite;
  int background = kBlack;
  Viewport view;
  uint16_t line_pattern = kSolidLine;
  FillPattern fill_pattern = kSolidFill;
  int fill_colour = kWhite;
  int text_size = 1;
  HJustify hjust = HJustify::kLeft;
  VJustify vjust = VJustify::kTop;
  int pos_x = 0, pos_y = 0;
  uint64_t version = 0;
  struct MarkedBox {
    TextBox box;
    std::vector<uint8_t> pixels;  // the box's pixels when it was marked
  };
  std::vector<MarkedBox> boxes;
};

// At most this many boxes are kept (the oldest go first).
constexpr size_t kMaxTextBoxes = 16;

// The state is built on the first call, so drawing works even before Init.
State& G() {
  static State state;
  return state;
}

// Numbers outside 0..15 wrap instead of failing: 16 becomes 0, 17 becomes 1 and -1 becomes 15.
int Colour16(int c) { return c & 15; }

// Whether the absolute pixel may be drawn.
bool Drawable(int ax, int ay) {
  const State& g = G();
  // The screen bounds hold even with clipping off, because they keep the index into pixels valid.
  // Without clip a drawing may leave the viewport but not the screen.
  if (ax < 0 || ay < 0 || ax >= kWidth || ay >= kHeight) return false;
  if (g.view.clip && (ax < g.view.x1 || ax > g.view.x2 || ay < g.view.y1 || ay > g.view.y2)) return false;
  return true;
}

void Plot(int x, int y, int colour) {
  const int ax = x + G().view.x1, ay = y + G().view.y1;
  if (Drawable(ax, ay)) {
    G().pixels[ay * kWidth + ax] = static_cast<uint8_t>(Colour16(colour));
    ++G().version;
  }
}

// Takes absolute coordinates and ignores clipping; a point off the screen reads as 0.
int Read(int ax, int ay) {
  if (ax < 0 || ay < 0 || ax >= kWidth || ay >= kHeight) return 0;
  return G().pixels[ay * kWidth + ax];
}

// Lines that stay within this margin around the screen are drawn as they are;
// longer ones are cut at the margin's rectangle first.
constexpr int kLineMargin = 4096;

// Cuts the segment (viewport-relative) at the margin rectangle around the
// screen; false when nothing of it lies inside.
bool CutToMargin(int& x1, int& y1, int& x2, int& y2) {
  // Floating point keeps the differences of far-apart ends from overflowing: -2000000000 to
  // 2000000000 spans more than a 32-bit int holds.
  const long double ox = G().view.x1, oy = G().view.y1;
  // The margin is fixed to the screen, so its edges move against the viewport: with view.x1 at
  // 100, lo_x is -4196.
  const long double lo_x = -kLineMargin - ox, hi_x = kWidth + kLineMargin - ox;
  const long double lo_y = -kLineMargin - oy, hi_y = kHeight + kLineMargin - oy;
  auto within = [&](int x, int y) { return x >= lo_x && x <= hi_x && y >= lo_y && y <= hi_y; };
  // A segment wholly inside passes unchanged, so ordinary lines suffer no rounding of their ends.
  if (within(x1, y1) && within(x2, y2)) return true;
  long double t0, t1;
  if (!CutSegment(x1, y1, x2, y2, lo_x, lo_y, hi_x, hi_y, t0, t1)) return false;
  const long double dx = static_cast<long double>(x2) - x1, dy = static_cast<long double>(y2) - y1;
  // t0 and t1 are fractions of the way from the first end to the second. All four results are
  // computed before any is stored, since each formula needs the old ends.
  const int nx1 = static_cast<int>(std::lround(x1 + t0 * dx)), ny1 = static_cast<int>(std::lround(y1 + t0 * dy));
  const int nx2 = static_cast<int>(std::lround(x1 + t1 * dx)), ny2 = static_cast<int>(std::lround(y1 + t1 * dy));
  x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  return true;
}

// Bresenham; the pattern advances by one bit per pixel drawn.
void DrawLine(int x1, int y1, int x2, int y2, uint16_t pattern, int colour) {
  // Cutting first bounds the number of steps below and keeps the integer differences and 2 * err
  // small.
  if (!CutToMargin(x1, y1, x2, y2)) return;
  // dy is kept negative so that one error term serves both axes. From (0,0) to (4,2), dx is 4, dy
  // is -2 and err starts at 2; the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  // Each line starts again at the highest bit, so 0xF0F0 gives four pixels on, then four off. A
  // clear bit leaves the pixel as it was.
  int bit = 15;
  for (;;) {
    if (pattern & (1u << bit)) Plot(x1, y1, colour);
    bit = bit == 0 ? 15 : bit - 1;
    // The test follows the plotting, so both ends belong to the line and a line of zero length is
    // one pixel.
    if (x1 == x2 && y1 == y2) break;
    // Both comparisons must use the same e2, taken before err changes, or diagonal steps would go
    // wrong.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

int FillColourAt(int ax, int ay) {
  const State& g = G();
  // The pattern is anchored to the screen, not to the shape, so neighbouring fills join without a
  // seam. At ax 10, ay 3 it tests row 3 with mask 0x20. Clear bits paint colour 0; they are not
  // transparent.
  return (g.fill_pattern[ay & 7] & (0x80 >> (ax & 7))) ? g.fill_colour : 0;
}

// --- The stroked font ------------------------------------------------------------
// Each glyph is a list of strokes separated by blanks; a stroke is a run of
// points, two digits each (x, y) on a grid where capitals span y 0..6, the
// lower-case body y 2..6, descenders reach y 8. The advance is the widest x
// plus 2 units. At size n one unit is n/3 pixels.

const char* Glyph(uint8_t c) {
  switch (c) {
    // The first stroke runs from (0,0) to (0,4); the second goes from (0,6) to itself, which draws
    // a dot.
    case '!': return "0004 0606";
    case '"': return "0001 2021";
    case '#': return "1016 3036 0232 0434";
    case '$': return "413010010213334445361605 2026";
    case '%': return "0640 0011 3546";
    case '&': return "461302112031320405162644";
    case '\'': return "0001";
    case '(': return "10010516";
    case ')': return "00111506";
    case '*': return "2125 1234 3214";
    case '+': return "2125 0333";
    case ',': return "1607";
    case '-': return "0333";
    case '.': return "0606";
    case '/': return "0640";
    case '0': return "103041453616050110 4105";
    case '1': return "1120 2026 1636";
    case '2': return "01103041420646";
    case '3': return "01103041423323 334445361605";
    case '4': return "36300444";
    case '5': return "400002324345361605";
    case '6': return "30100105163645433202";
    case '7': return "004016";
    case '8': return "103041423313020110 1304051636454433";
    case '9': return "16364541301001031444";
    case ':': return "0202 0505";
    case ';': return "1212 1506";
    case '<': return "300336";
    case '=': return "0232 0434";
    case '>': return "003306";
    case '?': return "01103041422324 2626";
    case '@': return "343212144441301001051646";
    case 'A': return "062046 1333";
    case 'B': return "06003041423303 3344453606";
    case 'C': return "4130100105163645";
    case 'D': return "00304145360600";
    case 'E': return "40000646 0333";
    case 'F': return "400006 0333";
    case 'G': return "41301001051636454323";
    case 'H': return "0006 4046 0343";
    case 'I': return "0020 1016 0626";
    case 'J': return "4045361605";
    case 'K': return "0006 4004 1346";
    case 'L': return "000646";
    case 'M': return "0600234046";
    case 'N': return "06004640";
    case 'O': return "103041453616050110";
    case 'P': return "06003041423303";
    case 'Q': return "103041453616050110 2446";
    case 'R': return "06003041423303 2346";
    case 'S': return "413010010213334445361605";
    case 'T': return "0040 2026";
    case 'U': return "000516364540";
    case 'V': return "002640";
    case 'W': return "0016223640";
    case 'X': return "0046 4006";
    case 'Y': return "002340 2326";
    case 'Z': return "00400646";
    case '[': return "10000616";
    case '\\': return "0046";
    case ']': return "00101606";
    case '^': return "022042";
    case '_': return "0747";
    case '`': return "0011";
    case 'a': return "12324346 4414051646";
    case 'b': return "0006 0312324345361605";
    case 'c': return "4332120305163645";
    case 'd': return "4046 4332120305163645";
    case 'e': return "044443321203051646";
    case 'f': return "30201116 0232";
    case 'g': return "42473808 4332120304153544";
    case 'h': return "0006 0312324346";
    case 'i': return "0206 0000";
    case 'j': return "22271808 2020";
    case 'k': return "0006 3204 1336";
    case 'l': return "000516";
    case 'm': return "0206 03122326 23324346";
    case 'n': return "0206 0312324346";
    case 'o': return "123243453616050312";
    case 'p': return "0208 0312324345361605";
    case 'q': return "4248 4332120305163645";
    case 'r': return "0206 042232";
    case 's': return "4212031434453606";
    case 't': return "10152636 0232";
    case 'u': return "0205163645 4246";
    case 'v': return "022642";
    case 'w': return "0216233642";
    case 'x': return "0246 4206";
    case 'y': return "0226 4218";
    case 'z': return "02420646";
    case '{': return "20111203141526";
    case '|': return "0007";
    case '}': return "00111223141506";
    case '~': return "03123443";
    // This and the next three byte values are those of code page 437, so text holds one byte per
    // character; UTF-8 sequences would be looked up byte by byte.
    case 0xF1: return "2125 0333 0636";  // plus-minus
    case 0xF8: return "1021120110";      // degree
    case 0xFD: return "0010111202 0222";  // superscript two
    case 0xE6: return "0208 0205163645 4246";  // micro
    // Callers replace null by kUnknownGlyph. A space would end up here too, so they handle it
    // before the lookup.
    default: return nullptr;
  }
}

constexpr const char* kUnknownGlyph = "0030360600";  // a box
constexpr int kSpaceAdvance = 4;

// Advance of one character in font units.
int Advance(uint8_t c) {
  if (c == ' ') return kSpaceAdvance;
  const char* g = Glyph(c);
  if (g == nullptr) g = kUnknownGlyph;
  int max_x = 0;
  // Looks at the x digits only. For 'A' they are 0, 2, 4, 1 and 3, so the advance is 4 + 2 = 6.
  for (const char* p = g; *p; ++p) {
    if (*p == ' ') continue;
    max_x = std::max(max_x, *p - '0');
    // The check keeps a lone last digit from carrying p past the terminator.
    if (p[1]) ++p;  // skip the y digit
  }
  return max_x + 2;
}

// Font units to pixels at the current size, rounded.
int Scale(int units) { return (2 * units * G().text_size + 3) / 6; }

int WidthUnits(std::string_view text) {
  int units = 0;
  for (const char ch : text) units += Advance(static_cast<uint8_t>(ch));
  // The spacing after the last character is not part of the text.
  return text.empty() ? 0 : units - 1;
}

}  // namespace

void Init() {
  // The counter goes on across the reset; back at 0 it could equal a number a display remembers,
  // and the cleared frame would be missed.
  const uint64_t version = G().version;
  G() = State{};
  G().version = version + 1;
}

int GetMaxX() { return kWidth - 1; }
int GetMaxY() { return kHeight - 1; }
void GetAspectRatio(int& x, int& y) { x = y = 10000; }

void SetColor(int colour) { G().colour = Colour16(colour); }
int GetColor() { return G().colour; }
void SetBkColor(int colour) {
  // No pixel changes, but those of colour 0 are shown in the background colour, so the version
  // must still rise.
  G().background = Colour16(colour);
  ++G().version;
}
int GetBkColor() { return G().background; }

Rgb StandardRgb(int colour) {
  static constexpr Rgb kStandard[16] = {
      {0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},  {170, 0, 0},     {170, 0, 170},
      {170, 85, 0},    {170, 170, 170}, {85, 85, 85},    {85, 85, 255},  {85, 255, 85},   {85, 255, 255},
      {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255},
  };
  return kStandard[Colour16(colour)];
}

// Only the shown colour is replaced: with background 1, a pixel of 0 appears as (0, 0, 170), yet
// GetPixel and FloodFill still read 0.
Rgb DisplayRgb(int pixel) { return StandardRgb(Colour16(pixel) == 0 ? G().background : pixel); }
uint64_t FrameVersion() { return G().version; }
// This is the live frame, not a copy. Init gives the vector a new buffer, so pointers into the
// pixels must not be kept across it.
const std::vector<uint8_t>& FramePixels() { return G().pixels; }

void SetViewport(int x1, int y1, int x2, int y2, bool clip) {
  // A rectangle that is reversed or leaves the screen is ignored, and the old viewport and
  // position stay. ClearViewport relies on this, as it writes without testing bounds.
  if (x1 < 0 || y1 < 0 || x2 > GetMaxX() || y2 > GetMaxY() || x1 > x2 || y1 > y2) return;
  G().view = Viewport{x1, y1, x2, y2, clip};
  G().pos_x = G().pos_y = 0;
}

Viewport GetViewport() { return G().view; }

void ClearViewport() {
  State& g = G();
  // Both corners belong to the viewport, hence the + 1 in the width. The clip flag plays no part.
  for (int y = g.view.y1; y <= g.view.y2; ++y)
    std::fill_n(g.pixels.begin() + y * kWidth + g.view.x1, g.view.x2 - g.view.x1 + 1, uint8_t{0});
  g.pos_x = g.pos_y = 0;
  ++g.version;
}

void ClearDevice() {
  std::fill(G().pixels.begin(), G().pixels.end(), uint8_t{0});
  G().pos_x = G().pos_y = 0;
  ++G().version;
}

void PutPixel(int x, int y, int colour) { Plot(x, y, colour); }
// GetPixel counts from the viewport's corner, PixelAt from the screen's.
int GetPixel(int x, int y) { return Read(x + G().view.x1, y + G().view.y1); }
int PixelAt(int x, int y) { return Read(x, y); }

void SetLinePattern(uint16_t pattern) { G().line_pattern = pattern; }

void Line(int x1, int y1, int x2, int y2) { DrawLine(x1, y1, x2, y2, G().line_pattern, G().colour); }

void MoveTo(int x, int y) { G().pos_x = x, G().pos_y = y; }
void LineTo(int x, int y) {
  // The position moves to the end point even when the line is clipped away, so a chain of LineTo
  // calls keeps its shape.
  Line(G().pos_x, G().pos_y, x, y);
  MoveTo(x, y);
}
void LineRel(int dx, int dy) { LineTo(G().pos_x + dx, G().pos_y + dy); }
int GetX() { return G().pos_x; }
int GetY() { return G().pos_y; }

void Rectangle(int x1, int y1, int x2, int y2) {
  // Each side ends where the next begins, and each starts the line pattern afresh.
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void DrawPoly(const std::vector<Point>& points) {
  // Starting at 1 means that no points or a single one draw nothing. The outline is not closed:
  // the first point must be repeated at the end for that.
  for (size_t i = 1; i < points.size(); ++i) Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

void SetFillStyle(const FillPattern& pattern, int colour) {
  G().fill_pattern = pattern;
  G().fill_colour = Colour16(colour);
}

void Bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int ox = G().view.x1, oy = G().view.y1;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const int ax = x + ox, ay = y + oy;
      // Writes directly instead of through Plot, so the version rises once for the whole bar, even
      // if nothing of it was visible.
      if (Drawable(ax, ay)) G().pixels[ay * kWidth + ax] = static_cast<uint8_t>(FillColourAt(ax, ay));
    }
  ++G().version;
}

void FloodFill(int x, int y, int border) {
  // Stored pixels are 0..15, so an unmasked border such as 17 would match none of them and the
  // fill would run over its edge.
  border = Colour16(border);
  const int sx = x + G().view.x1, sy = y + G().view.y1;
  if (!Drawable(sx, sy) || Read(sx, sy) == border) return;
  // Scanline fill over absolute pixels; `seen` keeps a patterned fill from
  // running over what it has painted already.
  std::vector<uint8_t> seen(kWidth * kHeight, 0);
  auto open = [&](int ax, int ay) {
    // Drawable must be tested first, because it guards the index into seen.
    return Drawable(ax, ay) && !seen[ay * kWidth + ax] && Read(ax, ay) != border;
  };
  std::vector<Point> stack{{sx, sy}};
  while (!stack.empty()) {
    const Point p = stack.back();
    stack.pop_back();
    // A point can be painted through another run while it waits on the stack.
    if (!open(p.x, p.y)) continue;
    int left = p.x, right = p.x;
    while (open(left - 1, p.y)) --left;
    while (open(right + 1, p.y)) ++right;
    for (int ax = left; ax <= right; ++ax) {
      seen[p.y * kWidth + ax] = 1;
      G().pixels[p.y * kWidth + ax] = static_cast<uint8_t>(FillColourAt(ax, p.y));
    }
    ++G().version;
    // One point for each open run is enough, since popping it widens the run both ways: over 0..9
    // with a border pixel at 4, only 0 and 5 are pushed. Columns beyond left and right are not
    // looked at, so the fill does not slip through diagonal gaps.
    for (const int ny : {p.y - 1, p.y + 1}) {
      bool in_run = false;
      for (int ax = left; ax <= right; ++ax) {
        const bool o = open(ax, ny);
        if (o && !in_run) stack.push_back({ax, ny});
        in_run = o;
      }
    }
  }
}

size_t ImageSize(int x1, int y1, int x2, int y2) {
  const size_t w = static_cast<size_t>(std::abs(x2 - x1) + 1), h = static_cast<size_t>(std::abs(y2 - y1) + 1);
  // Corners count and may come in either order: (0,0) to (9,4) gives 4 + 10 * 5 = 54.
  return 4 + w * h;
}

void GetImage(int x1, int y1, int x2, int y2, Image& image) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  // The cast makes the product a size_t before it is computed. Parts of the area off the screen
  // are stored as 0.
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
  const int ox = G().view.x1, oy = G().view.y1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(Read(x1 + x + ox, y1 + y + oy));
}

void PutImage(int x, int y, const Image& image) {
  // Pixels of 0 are copied too and overwrite what is there. Going through Plot, the image is
  // clipped by the viewport, unlike the reading in GetImage.
  for (int iy = 0; iy < image.height; ++iy)
    for (int ix = 0; ix < image.width; ++ix) Plot(x + ix, y + iy, image.pixels[static_cast<size_t>(iy) * image.width + ix]);
}

void SetTextSize(int size) { G().text_size = std::clamp(size, 1, 10); }
void SetTextJustify(HJustify h, VJustify v) {
  G().hjust = h;
  G().vjust = v;
}

int TextWidth(std::string_view text) { return Scale(WidthUnits(text)); }
// From the top of the capitals to the lowest point of the descenders.
int TextHeight(std::string_view) { return Scale(8) + 1; }

void OutTextXY(int x, int y, std::string_view text) {
  const int w = TextWidth(text), h = TextHeight(text);
  int x0 = x, y0 = y;
  // Halves round down: a text 21 pixels wide starts 10 pixels left of x.
  if (G().hjust == HJustify::kCentre) x0 -= w / 2;
  if (G().hjust == HJustify::kRight) x0 -= w;
  if (G().vjust == VJustify::kCentre) y0 -= h / 2;
  if (G().vjust == VJustify::kBottom) y0 -= h;
  // The pen stays in font units and is scaled together with each point, so rounding errors do not
  // add up along the text.
  int pen = 0;  // font units from x0
  for (const char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    if (c != ' ') {
      const char* g = Glyph(c);
      if (g == nullptr) g = kUnknownGlyph;
      // Walk the strokes: digit pairs, a blank ends a stroke.
      bool have_prev = false;
      int px = 0, py = 0;
      for (const char* p = g; *p;) {
        if (*p == ' ') {
          have_prev = false;
          ++p;
          continue;
        }
        if (!p[1] || p[1] == ' ') {  // a lone digit: ignore
          ++p;
          continue;
        }
        const int ux = p[0] - '0', uy = p[1] - '0';
        // Stepping past the pair here lets the test below see whether the stroke ends with this
        // point.
        p += 2;
        const int nx = x0 + Scale(pen + ux), ny = y0 + Scale(uy);
        if (have_prev) {
          // Glyphs are drawn solid whatever line pattern is set.
          DrawLine(px, py, nx, ny, kSolidLine, G().colour);
        } else if (!*p || *p == ' ') {
          Plot(nx, ny, G().colour);  // a stroke of one point is a dot
        }
        px = nx, py = ny;
        have_prev = true;
      }
    }
    pen += Advance(c);
  }
}

namespace {

std::vector<uint8_t> BoxPixels(const TextBox& b) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1));
  for (int y = b.y1; y <= b.y2; ++y)
    for (int x = b.x1; x <= b.x2; ++x) out.push_back(static_cast<uint8_t>(Read(x, y)));
  return out;
}

}  // namespace

void MarkTextBox(int x1, int y1, int x2, int y2, std::string_view text, int colour, int fill) {
  State& g = G();
  TextBox b;
  b.x1 = std::max(0, std::min(x1, x2) + g.view.x1);
  b.y1 = std::max(0, std::min(y1, y2) + g.view.y1);
  b.x2 = std::min(kWidth - 1, std::max(x1, x2) + g.view.x1);
  b.y2 = std::min(kHeight - 1, std::max(y1, y2) + g.view.y1);
  if (b.x1 > b.x2 || b.y1 > b.y2) return;
  b.text = std::string(text);
  b.colour = Colour16(colour);
  b.fill = Colour16(fill);
  if (g.boxes.size() == kMaxTextBoxes) g.boxes.erase(g.boxes.begin());
  std::vector<uint8_t> pixels = BoxPixels(b);
  g.boxes.push_back({std::move(b), std::move(pixels)});
}

std::vector<TextBox> ShownTextBoxes() {
  State& g = G();
  std::erase_if(g.boxes, [](const State::MarkedBox& m) { return BoxPixels(m.box) != m.pixels; });
  std::vector<TextBox> out;
  for (const State::MarkedBox& m : g.boxes) out.push_back(m.box);
  return out;
}

}  // namespace graphics
