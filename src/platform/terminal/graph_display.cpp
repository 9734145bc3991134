#include "platform/terminal/graph_display.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <chafa.h>
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/graphics.h"
#include "platform/graphics_mode.h"

namespace terminal {
namespace {

constexpr int kFrameWidth = graphics::kWidth, kFrameHeight = graphics::kHeight;
// The cell size taken when the terminal does not tell its pixel size.
constexpr int kDefaultCellWidth = 10, kDefaultCellHeight = 20;
// The largest sixel picture xterm shows by default (its maxGraphicSize);
// a larger one is not shown at all.
constexpr int kSixelMaxSize = 1000;
// How long a terminal may take to answer the device attributes request.
constexpr int kAttributesTimeoutMs = 400;
// Removes every kitty image from the screen.
constexpr char kKittyDeleteAll[] = "\033_Ga=d\033\\";

bool WriteAll(std::string_view bytes) {
  std::fflush(stdout);
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd fd = {STDOUT_FILENO, POLLOUT, 0};
        ::poll(&fd, 1, 100);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

struct TerminalSize {
  int cols = 0, rows = 0;      // cells
  int width = 0, height = 0;   // pixels, 0 when not told
};

TerminalSize CurrentSize() {
  TerminalSize size;
  struct winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    size.cols = ws.ws_col, size.rows = ws.ws_row;
    size.width = ws.ws_xpixel, size.height = ws.ws_ypixel;
  }
  if (size.cols <= 0 || size.rows <= 0) getmaxyx(stdscr, size.rows, size.cols);
  return size;
}

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Asks the terminal for its primary device attributes (ESC [ c) and answers
// whether the reply lists feature 4, sixel graphics. Whatever else arrives
// meanwhile (keys typed) is handed back to curses unchanged.
bool AnswersSixel() {
  if (!WriteAll("\033[c")) return false;
  std::string got;
  size_t reply = std::string::npos, end = std::string::npos;
  const uint64_t deadline = NowMs() + kAttributesTimeoutMs;
  while (end == std::string::npos) {
    const uint64_t now = NowMs();
    if (now >= deadline) break;
    struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(deadline - now)) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) continue;
    got.append(buffer, static_cast<size_t>(n));
    reply = got.find("\033[?");
    if (reply != std::string::npos) end = got.find('c', reply);
  }
  bool sixel = false;
  std::string rest = got;
  if (end != std::string::npos) {
    // "ESC [ ? class ; feature ; ... c": the features follow the class.
    const std::string params = got.substr(reply + 3, end - reply - 3);
    size_t start = params.find(';');
    while (start != std::string::npos && !sixel) {
      const size_t next = params.find(';', start + 1);
      sixel = params.substr(start + 1, next == std::string::npos ? std::string::npos : next - start - 1) == "4";
      start = next;
    }
    rest = got.substr(0, reply) + got.substr(end + 1);
  }
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) ungetch(static_cast<unsigned char>(*it));
  return sixel;
}

// The 4:3 picture inside an area of the given size in some unit, where one
// unit across is `aspect` times as wide as one unit down is high: the
// largest width and height in those units.
void FitFourThree(int area_w, int area_h, double aspect, int& w, int& h) {
  h = area_h;
  w = static_cast<int>(area_h * 4.0 / 3.0 / aspect + 0.5);
  if (w > area_w) {
    w = area_w;
    h = static_cast<int>(area_w * 3.0 / 4.0 * aspect + 0.5);
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
}

// Whether a pixel is widened: any drawn pixel but those of the dark-grey
// grid, which is dotted to stay faint and widened would cover the box.
bool Widens(uint8_t pixel) { return pixel != 0 && pixel != graphics::kDarkGray; }

// One pass of WidenedFrame along rows or along columns: every background
// pixel takes the colour of the nearest widened pixel at most `reach` pixels
// away along the pass (the earlier one on equal distances).
std::vector<uint8_t> WidenPass(const std::vector<uint8_t>& in, int reach, bool along_rows) {
  std::vector<uint8_t> out = in;
  if (reach <= 0) return out;
  const int length = along_rows ? kFrameWidth : kFrameHeight;
  const int lines = along_rows ? kFrameHeight : kFrameWidth;
  const size_t step = along_rows ? 1 : kFrameWidth;
  for (int line = 0; line < lines; ++line) {
    const size_t first = along_rows ? static_cast<size_t>(line) * kFrameWidth : static_cast<size_t>(line);
    for (int i = 0; i < length; ++i) {
      const size_t at = first + static_cast<size_t>(i) * step;
      if (in[at] != 0) continue;
      for (int d = 1; d <= reach; ++d) {
        if (i - d >= 0 && Widens(in[at - static_cast<size_t>(d) * step])) {
          out[at] = in[at - static_cast<size_t>(d) * step];
          break;
        }
        if (i + d < length && Widens(in[at + static_cast<size_t>(d) * step])) {
          out[at] = in[at + static_cast<size_t>(d) * step];
          break;
        }
      }
    }
  }
  return out;
}

// A copy of the frame for the block symbols. A cell shows the cell_w x
// cell_h frame pixels it covers in two colours, chosen for the most of them,
// so a line of one pixel leaves its cells in the background's colour: in the
// copy every line is widened by a quarter of a cell to each side, across and
// down (background pixels only, each taking the nearest drawn colour).
std::vector<uint8_t> WidenedFrame(double cell_w, double cell_h) {
  const int reach_x = static_cast<int>(cell_w / 4 + 0.5), reach_y = static_cast<int>(cell_h / 4 + 0.5);
  return WidenPass(WidenPass(graphics::FramePixels(), reach_x, true), reach_y, false);
}

// The frame (or a copy of it) as RGBA in its display colours, scaled to
// w x h by taking the nearest frame pixel (for an enlargement, which keeps
// every line sharp and every colour exact).
std::vector<uint8_t> FrameRgba(const std::vector<uint8_t>& frame, int w, int h) {
  graphics::Rgb colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = graphics::DisplayRgb(i);
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const int fy = y * kFrameHeight / h;
    for (int x = 0; x < w; ++x) {
      const int fx = x * kFrameWidth / w;
      const graphics::Rgb c = colours[frame[static_cast<size_t>(fy) * kFrameWidth + fx] & 15];
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  }
  return rgba;
}

// The colour sequence of the SGR code `ground` (38 the text, 48 the cell)
// for a standard colour in the canvas mode of the symbols.
std::string ColourSequence(int ground, int colour, int canvas_mode) {
  const graphics::Rgb c = graphics::DisplayRgb(colour);
  if (canvas_mode == CHAFA_CANVAS_MODE_TRUECOLOR)
    return "\033[" + std::to_string(ground) + ";2;" + std::to_string(c.r) + ";" + std::to_string(c.g) + ";" +
           std::to_string(c.b) + "m";
  if (canvas_mode == CHAFA_CANVAS_MODE_INDEXED_240 || canvas_mode == CHAFA_CANVAS_MODE_INDEXED_256) {
    // The nearest entry of the 6 x 6 x 6 cube or of the grey ramp.
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
      int best = 0;
      for (int i = 1; i < 6; ++i)
        if (std::abs(kLevels[i] - v) < std::abs(kLevels[best] - v)) best = i;
      return best;
    };
    const int r = level(c.r), g = level(c.g), b = level(c.b);
    auto distance = [&](int x, int y, int z) {
      return (x - c.r) * (x - c.r) + (y - c.g) * (y - c.g) + (z - c.b) * (z - c.b);
    };
    int index = 16 + 36 * r + 6 * g + b;
    int best = distance(kLevels[r], kLevels[g], kLevels[b]);
    for (int i = 0; i < 24; ++i) {
      const int v = 8 + 10 * i;
      if (distance(v, v, v) < best) best = distance(v, v, v), index = 232 + i;
    }
    return "\033[" + std::to_string(ground) + ";5;" + std::to_string(index) + "m";
  }
  // The standard colours in the terminal's order (red before blue).
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int base = kAnsi[colour & 7];
  if (colour >= 8 && canvas_mode == CHAFA_CANVAS_MODE_INDEXED_16)
    return "\033[" + std::to_string(ground == 38 ? 90 + base : 100 + base) + "m";
  return "\033[" + std::to_string(ground - 8 + base) + "m";
}

// A text as it can stand in `room` cells: characters outside printable
// ASCII become "?", and a text too long keeps its start and its end.
std::string CellText(const std::string& text, int room) {
  std::string shown;
  for (const char ch : text) shown += ch >= ' ' && ch <= '~' ? ch : '?';
  const size_t n = static_cast<size_t>(std::max(room, 0));
  if (shown.size() <= n) return shown;
  if (n <= 3) return shown.substr(0, n);
  const size_t head = (n - 3) / 2, tail = n - 3 - head;
  return shown.substr(0, head) + "..." + shown.substr(shown.size() - tail);
}

}  // namespace

GraphDisplay::~GraphDisplay() {
  if (term_info_) chafa_term_info_unref(term_info_);
}

void GraphDisplay::Detect(int colours) {
  detected_ = true;
  char** env = g_get_environ();
  ChafaTermDb* db = chafa_term_db_get_default();
  term_info_ = chafa_term_db_detect(db, env);
  g_strfreev(env);

  if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
    pixels_ = Pixels::kKitty;
  } else if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE)) {
    pixels_ = Pixels::kIterm2;
  } else if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_BEGIN_SIXELS) || AnswersSixel()) {
    pixels_ = Pixels::kSixel;
  } else {
    pixels_ = Pixels::kSymbols;
  }

  if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    canvas_mode_ = CHAFA_CANVAS_MODE_TRUECOLOR;
  } else if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256) || colours >= 256) {
    canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_240;
  } else if (chafa_term_info_have_seq(term_info_, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16) || colours >= 16) {
    canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_16;
  } else {
    canvas_mode_ = CHAFA_CANVAS_MODE_INDEXED_8;
  }
  // A mode whose sequences the database lacks would print nothing.
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(db);
  chafa_term_info_supplement(term_info_, fallback);
  chafa_term_info_unref(fallback);
}

int GraphDisplay::Start(int colours) {
  // The screen cleared first, so that the attributes request is not mixed
  // into curses' output.
  curs_set(0);
  clear();
  refresh();
  if (!detected_) Detect(colours);
  if (!WriteAll("\033[H")) return graphics::kGraphicsIoError;
  active_ = true;
  drawn_cols_ = drawn_rows_ = 0;
  return 0;
}

void GraphDisplay::Stop() {
  if (!active_) return;
  active_ = false;
  if (pixels_ == Pixels::kKitty) WriteAll(kKittyDeleteAll);
}

void GraphDisplay::Present(bool& screen_valid) {
  if (!active_) return;
  const TerminalSize size = CurrentSize();
  const bool resized = size.cols != drawn_cols_ || size.rows != drawn_rows_ || size.width != drawn_width_ ||
                       size.height != drawn_height_;
  if (screen_valid && !resized && graphics::FrameVersion() == drawn_version_) return;
  // A kitty picture stays until it is deleted, under any new one.
  if (pixels_ == Pixels::kKitty) WriteAll(kKittyDeleteAll);
  if (!screen_valid || resized) {
    clear();
    refresh();
  }
  drawn_cols_ = size.cols, drawn_rows_ = size.rows, drawn_width_ = size.width, drawn_height_ = size.height;
  drawn_version_ = graphics::FrameVersion();
  screen_valid = true;
  Draw();
}

void GraphDisplay::Draw() {
  const int cols = drawn_cols_, rows = drawn_rows_;
  const bool told = drawn_width_ > 0 && drawn_height_ > 0;
  const int cell_w = told ? std::max(1, drawn_width_ / cols) : kDefaultCellWidth;
  const int cell_h = told ? std::max(1, drawn_height_ / rows) : kDefaultCellHeight;

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);  // it merges the 16 colours
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  int canvas_w = 0, canvas_h = 0;  // cells
  std::vector<uint8_t> rgba;
  int image_w = kFrameWidth, image_h = kFrameHeight;
  if (pixels_ == Pixels::kSymbols) {
    FitFourThree(cols, rows, static_cast<double>(cell_w) / cell_h, canvas_w, canvas_h);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_canvas_mode(config, static_cast<ChafaCanvasMode>(canvas_mode_));
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols,
                                 static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    rgba = FrameRgba(WidenedFrame(static_cast<double>(kFrameWidth) / canvas_w,
                                  static_cast<double>(kFrameHeight) / canvas_h),
                     image_w, image_h);
  } else {
    // The last row stays free: a picture that reached it would scroll the screen.
    int w = 0, h = 0;
    int area_w = cols * cell_w, area_h = (rows - 1) * cell_h;
    if (pixels_ == Pixels::kSixel) area_w = std::min(area_w, kSixelMaxSize), area_h = std::min(area_h, kSixelMaxSize);
    FitFourThree(area_w, area_h, 1.0, w, h);
    canvas_w = std::max(1, w / cell_w);
    canvas_h = std::max(1, h / cell_h);
    chafa_canvas_config_set_cell_geometry(config, cell_w, cell_h);
    chafa_canvas_config_set_pixel_mode(config, pixels_ == Pixels::kSixel   ? CHAFA_PIXEL_MODE_SIXELS
                                               : pixels_ == Pixels::kKitty ? CHAFA_PIXEL_MODE_KITTY
                                                                           : CHAFA_PIXEL_MODE_ITERM2);
    // A sixel picture draws with the colour registers of a palette. libchafa's
    // own palette, built from a sample of the picture, gives a colour that few
    // pixels have (the markers) a mixed register of its neighbours; the fixed
    // palette of 240 colours holds each of the 16 within 10 of every channel.
    chafa_canvas_config_set_canvas_mode(config, pixels_ == Pixels::kSixel ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                          : CHAFA_CANVAS_MODE_TRUECOLOR);
    // An enlargement is made here, pixel by pixel; a reduction is left to
    // libchafa, whose averaging keeps thin lines visible.
    if (canvas_w * cell_w >= kFrameWidth && canvas_h * cell_h >= kFrameHeight) {
      image_w = canvas_w * cell_w;
      image_h = canvas_h * cell_h;
    }
    rgba = FrameRgba(graphics::FramePixels(), image_w, image_h);
  }
  chafa_canvas_config_set_geometry(config, canvas_w, canvas_h);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), image_w, image_h, image_w * 4);
  GString* printed = chafa_canvas_print(canvas, term_info_);
  chafa_canvas_unref(canvas);

  const std::string_view text(printed->str, printed->len);
  if (pixels_ == Pixels::kSymbols) {
    // Row by row at the left edge, so that no line end can scroll the screen.
    size_t start = 0;
    for (int row = 1; start <= text.size(); ++row) {
      const size_t nl = text.find('\n', start);
      const size_t length = nl == std::string_view::npos ? std::string_view::npos : nl - start;
      const std::string_view line = text.substr(start, length);
      if (!WriteAll("\033[" + std::to_string(row) + ";1H") || !WriteAll(line)) break;
      if (nl == std::string_view::npos) break;
      start = nl + 1;
    }
    WriteAll("\033[0m");
    DrawTextBoxes(canvas_w, canvas_h);
  } else {
    if (WriteAll("\033[H")) WriteAll(text);
  }
  WriteAll("\033[0m");
  g_string_free(printed, TRUE);
}

// The boxes over the graph as text cells: the symbols cannot show the small
// font, so the box's own words are written on the row of its middle,
// centred on it, in its colours; a box over an earlier one hides it.
void GraphDisplay::DrawTextBoxes(int canvas_w, int canvas_h) {
  const std::vector<graphics::TextBox> boxes = graphics::ShownTextBoxes();
  const int cols = drawn_cols_;
  std::vector<std::vector<bool>> taken(static_cast<size_t>(std::max(canvas_h, 1)),
                                       std::vector<bool>(static_cast<size_t>(std::max(cols, 1)), false));
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it) {
    const graphics::TextBox& b = *it;
    const int row = std::clamp((b.y1 + b.y2) / 2 * canvas_h / kFrameHeight, 0, canvas_h - 1);
    const std::string text = " " + CellText(b.text, cols - 2) + " ";
    const int width = static_cast<int>(text.size());
    const int middle = (b.x1 + b.x2) / 2 * canvas_w / kFrameWidth;
    const int left = std::clamp(middle - width / 2, 0, std::max(cols - width, 0));
    std::vector<bool>& cells = taken[static_cast<size_t>(row)];
    bool free = true;
    for (int c = left; c < left + width && c < cols; ++c) free = free && !cells[static_cast<size_t>(c)];
    if (!free) continue;
    for (int c = left; c < left + width && c < cols; ++c) cells[static_cast<size_t>(c)] = true;
    WriteAll("\033[" + std::to_string(row + 1) + ";" + std::to_string(left + 1) + "H" +
             ColourSequence(38, b.colour, canvas_mode_) + ColourSequence(48, b.fill, canvas_mode_) + text +
             "\033[0m");
  }
}

}  // namespace terminal
