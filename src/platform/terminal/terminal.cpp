#include "platform/terminal/terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/base/exit_handler.h"
#include "platform/cp437.h"
#include "platform/system_memory.h"

namespace terminal {
namespace {

// --- Restoring the terminal ------------------------------------------------------
// The normal way is endwin() from the destructor. The emergency way (a second
// termination signal, std::terminate, exit) uses only what is safe there: the
// saved terminal modes and a fixed reset string written with write(2).

constexpr char kMouseOn[] = "\033[?1003h";
constexpr char kResetSequence[] = "\033[?1003l\033[?1002l\033[?1000l\033[?1006l\033[0m\033[?25h\033[?1049l\r\n";

struct termios g_saved_modes;
volatile sig_atomic_t g_have_modes = 0;
volatile sig_atomic_t g_open = 0;  // curses is running
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_break_pending = 0;

void EmergencyRestore() {
  if (!g_open) return;
  g_open = 0;
  ssize_t ignored = write(STDOUT_FILENO, kResetSequence, sizeof kResetSequence - 1);
  (void)ignored;
  if (g_have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

void OnStopSignal(int sig) {
  if (g_stop_signal != 0) {
    // The program did not come to a poll in time: restore and leave now.
    EmergencyRestore();
    _exit(128 + sig);
  }
  g_stop_signal = sig;
}

void OnInterrupt(int) { g_break_pending = 1; }

std::terminate_handler g_previous_terminate = nullptr;
void OnTerminate() {
  EmergencyRestore();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void InstallSignal(int sig, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

uint64_t SteadyMs() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

constexpr char kNotice[] = "Please enlarge the terminal to at least 80 x 25 characters.";

// Extended keys of the terminal to the scan codes of crt.h.
bool ScanCodeOf(int curses_key, uint8_t& scan) {
  using namespace crt::keys;
  switch (curses_key) {
    case KEY_UP: scan = kUp; return true;
    case KEY_DOWN: scan = kDown; return true;
    case KEY_LEFT: scan = kLeft; return true;
    case KEY_RIGHT: scan = kRight; return true;
    case KEY_HOME: case KEY_A1: scan = kHome; return true;
    case KEY_END: case KEY_C1: scan = kEnd; return true;
    case KEY_PPAGE: case KEY_A3: scan = kPgUp; return true;
    case KEY_NPAGE: case KEY_C3: scan = kPgDn; return true;
    case KEY_IC: scan = kIns; return true;
    case KEY_DC: scan = kDel; return true;
    case KEY_BTAB: scan = 15; return true;  // Shift+Tab
    default: break;
  }
  if (curses_key >= KEY_F(1) && curses_key <= KEY_F(10)) {
    scan = static_cast<uint8_t>(kF1 + (curses_key - KEY_F(1)));
    return true;
  }
  if (curses_key == KEY_F(11)) { scan = 133; return true; }
  // F12 and the Print key stand for Ctrl+PrtSc, which a terminal never sends.
  if (curses_key == KEY_F(12) || curses_key == KEY_PRINT) { scan = crt::keys::kPrint; return true; }
  return false;
}

}  // namespace

// --- Opening and closing -------------------------------------------------------------

Terminal::Terminal() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) throw std::runtime_error("needs a terminal to run in");
  // Only the user's character type (the terminal's encoding) is taken from
  // the locale: numbers are read and written with a decimal point, and the
  // system's reasons for a failed write are given in English, whatever the
  // locale says.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) {
    // The line drawing and the other code page 437 glyphs need a Unicode locale.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "en_US.UTF-8");
  }
  if (tcgetattr(STDIN_FILENO, &g_saved_modes) == 0) g_have_modes = 1;

  if (newterm(nullptr, stdout, stdin) == nullptr) throw std::runtime_error("cannot open the terminal");
  g_open = 1;
  g_previous_terminate = std::set_terminate(OnTerminate);
  std::atexit(EmergencyRestore);
  InstallSignal(SIGTERM, OnStopSignal);
  InstallSignal(SIGHUP, OnStopSignal);
  InstallSignal(SIGINT, OnInterrupt);

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  if (has_colors() && start_color() == OK) {
    colour_depth_ = DepthOf(COLORS, COLOR_PAIRS);
    pairs_ = PairTable(colour_depth_ == ColourDepth::kNone ? 0 : COLOR_PAIRS);
  }

  // Presses and releases only: asked for clicks too, curses would merge a
  // press and a release that arrive together into one click event.
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON2_PRESSED | BUTTON2_RELEASED | BUTTON3_PRESSED |
                BUTTON3_RELEASED | REPORT_MOUSE_POSITION,
            nullptr);
  // ncurses asks only for button reports; motion needs the any-event mode.
  std::fputs(kMouseOn, stdout);
  std::fflush(stdout);

  clear();
  previous_ = crt::Install(this);
  Present();
}

Terminal::~Terminal() {
  if (&crt::Current() == this) crt::Install(previous_);
  if (!g_open) return;
  graph_.Stop();
  mousemask(0, nullptr);
  std::fputs("\033[?1003l", stdout);
  std::fflush(stdout);
  curs_set(1);
  endwin();
  g_open = 0;
  std::set_terminate(g_previous_terminate);
}

// --- Output ---------------------------------------------------------------------------

bool Terminal::DrawCell(int row, int col, crt::Cell c) {
  const int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
  CellLook look = LookOf(colour_depth_, fg, bg);
  short pair = 0;
  bool coloured = true;
  if (look.coloured) {
    const PairTable::Choice choice = pairs_.For(look.fg, look.bg, [this](std::vector<bool>& shown) {
      for (const auto& line : shown_pair_)
        for (const short p : line) shown[static_cast<size_t>(p)] = true;
    });
    if (choice.pair == 0) {
      look = LookOf(ColourDepth::kNone, fg, bg);
      coloured = false;
    } else {
      if (choice.define) init_pair(choice.pair, look.fg, look.bg);
      pair = choice.pair;
    }
  }
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  if (c.attr & 0x80) attrs |= A_BLINK;
  wchar_t text[2] = {static_cast<wchar_t>(cp437::ToUnicode(c.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvadd_wch(row, col, &cc);
  shown_pair_[static_cast<size_t>(row)][static_cast<size_t>(col)] = pair;
  return coloured;
}

void Terminal::Present() {
  int rows = 0, cols = 0;
  getmaxyx(stdscr, rows, cols);
  if (rows < crt::kScreenRows || cols < crt::kScreenCols) {
    if (!notice_) {
      erase();
      attrset(A_NORMAL);
      mvaddnstr(0, 0, kNotice, std::max(cols, 1));
      curs_set(0);
      cursor_visibility_ = 0;
      refresh();
      notice_ = true;
      shown_valid_ = false;
    }
    return;
  }
  if (notice_) {
    clear();
    notice_ = false;
    shown_valid_ = false;
  }
  if (graph_.Active()) return PresentGraph();
  const crt::ConsoleState& s = state;
  // No pointer before the terminal has reported where the mouse is.
  const bool pointer = pointer_shown_ && mouse_reported_;
  const crt::MouseState at = mouse_.Newest();
  const int px = pointer ? std::clamp(at.x / 8, 0, crt::kScreenCols - 1) : -1;
  const int py = pointer ? std::clamp(at.y / 8, 0, crt::kScreenRows - 1) : -1;
  if (shown_valid_ && s.version == shown_version_ && px == shown_pointer_x_ && py == shown_pointer_y_) return;
  last_present_ms_ = SteadyMs();
  // The screen is blank when it is drawn anew: no cell shows a pair.
  if (!shown_valid_) shown_pair_ = {};
  for (int y = 0; y < crt::kScreenRows; ++y) {
    for (int x = 0; x < crt::kScreenCols; ++x) {
      crt::Cell c = s.cells[y][x];
      // The mouse pointer is the cell with its colours inverted, as on a PC.
      if (x == px && y == py) c.attr = static_cast<uint8_t>(c.attr ^ 0x77);
      if (shown_valid_ && c == shown_[y][x] && !without_pair_[y][x]) continue;
      without_pair_[y][x] = !DrawCell(y, x, c);
      shown_[y][x] = c;
    }
  }
  shown_valid_ = true;
  shown_version_ = s.version;
  shown_pointer_x_ = px, shown_pointer_y_ = py;
  const int visibility = (s.cursor_start & 0x20) ? 0 : (s.cursor_start <= 1 ? 2 : 1);
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
  move(std::clamp(s.cur_y, 1, crt::kScreenRows) - 1, std::clamp(s.cur_x, 1, crt::kScreenCols) - 1);
  refresh();
}

// --- Input ------------------------------------------------------------------------------

void Terminal::CheckSignals() {
  if (g_stop_signal != 0) {
    const int sig = g_stop_signal;
    throw ProgramExit{128 + sig};
  }
  if (g_break_pending) {
    g_break_pending = 0;
    keys_.push_back(crt::Key{3, 0});
  }
}

void Terminal::ReadInput() {
  // Keys and clicks while the terminal is too small to show the screen are
  // dropped: they must not answer a box the user cannot see. Ctrl+C still
  // ends the program; a button released then still counts as released.
  auto too_small = [] {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    return rows < crt::kScreenRows || cols < crt::kScreenCols;
  };
  bool hidden = too_small();
  const size_t keys_before = keys_.size();
  struct Report {
    int x, y, pressed, released;
  };
  std::vector<Report> reports;
  // A bounded pass: enough for a burst of typing or mouse motion, never endless.
  for (int i = 0; i < 256; ++i) {
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES) {
      uint8_t scan = 0;
      if (ch == KEY_MOUSE) {
        // One KEY_MOUSE stands for every report that had arrived; curses
        // hands them out newest first.
        const size_t first = reports.size();
        MEVENT event;
        while (getmouse(&event) == OK) {
          mouse_reported_ = true;
          Report r{std::clamp(event.x, 0, crt::kScreenCols - 1) * 8, std::clamp(event.y, 0, crt::kScreenRows - 1) * 8,
                   0, 0};
          if (event.bstate & BUTTON1_PRESSED) r.pressed |= 1;
          if (event.bstate & BUTTON1_RELEASED) r.released |= 1;
          if (event.bstate & BUTTON3_PRESSED) r.pressed |= 2;
          if (event.bstate & BUTTON3_RELEASED) r.released |= 2;
          if (event.bstate & BUTTON2_PRESSED) r.pressed |= 4;
          if (event.bstate & BUTTON2_RELEASED) r.released |= 4;
          reports.push_back(r);
        }
        std::reverse(reports.begin() + static_cast<std::ptrdiff_t>(first), reports.end());
      } else if (ch == KEY_RESIZE) {
        clear();
        shown_valid_ = false;
        notice_ = false;
        hidden = hidden || too_small();
      } else if (ch == KEY_BACKSPACE) {
        keys_.push_back(crt::Key{8, 0});
      } else if (ch == KEY_ENTER) {
        keys_.push_back(crt::Key{13, 0});
      } else if (ScanCodeOf(static_cast<int>(ch), scan)) {
        keys_.push_back(crt::Key{0, scan});
      }
      continue;
    }
    if (ch == 127) {
      keys_.push_back(crt::Key{8, 0});  // the Backspace key of most terminals
    } else if (ch == '\n') {
      keys_.push_back(crt::Key{13, 0});
    } else if (ch < 0x80) {
      keys_.push_back(crt::Key{static_cast<uint8_t>(ch), 0});
    } else {
      uint8_t byte = 0;
      if (cp437::FromUnicode(static_cast<char32_t>(ch), byte)) keys_.push_back(crt::Key{byte, 0});
    }
  }
  if (hidden) {
    const bool ctrl_c = std::any_of(keys_.begin() + static_cast<std::ptrdiff_t>(keys_before), keys_.end(),
                                    [](const crt::Key& k) { return k.code == 3; });
    keys_.resize(keys_before);
    if (ctrl_c) keys_.push_back(crt::Key{3, 0});
  }
  for (const Report& r : reports) mouse_.Report(r.x, r.y, hidden ? 0 : r.pressed, r.released);
}

void Terminal::Poll(bool force) {
  CheckSignals();
  const uint64_t now = SteadyMs();
  if (!force && now == last_poll_ms_) return;  // at most once per millisecond
  last_poll_ms_ = now;
  // A long computation polls the keyboard but never idles: show its progress
  // a few times a second.
  if (state.version != shown_version_ && now - last_present_ms_ >= 50) Present();
  ReadInput();
  CheckSignals();
}

bool Terminal::PeekKey(crt::Key& key) {
  if (keys_.empty()) Poll(false);
  if (keys_.empty()) return false;
  key = keys_.front();
  return true;
}

void Terminal::TakeKey() {
  if (!keys_.empty()) keys_.pop_front();
}

// Each reading takes the next state the terminal reported, so a loop that
// reads the mouse sees every press and release in turn.
crt::MouseState Terminal::ReadMouse() {
  Poll(false);
  mouse_read_since_idle_ = true;
  return mouse_.Take();
}

void Terminal::SetMousePos(int x, int y) {
  mouse_.MoveTo(std::clamp(x, 0, crt::kScreenCols * 8 - 1), std::clamp(y, 0, crt::kScreenRows * 8 - 1));
}

void Terminal::PointerVisibility(bool shown) { pointer_shown_ = shown; }

// --- Sound ---------------------------------------------------------------------------------
// A terminal has no speaker: a signal of many tones rings the bell once, at the
// first tone no earlier than 2 s after the last bell.

void Terminal::Bell() {
  const uint64_t now = SteadyMs();
  if (bell_rung_ && now - last_bell_ms_ < 2000) return;
  beep();
  bell_rung_ = true;
  last_bell_ms_ = now;
}

void Terminal::Sound(int) { Bell(); }
void Terminal::NoSound() {}
void Terminal::Beep() { Bell(); }

// --- Time ------------------------------------------------------------------------------------

void Terminal::Delay(int ms) {
  Present();
  const uint64_t end = SteadyMs() + static_cast<uint64_t>(std::max(ms, 0));
  for (;;) {
    CheckSignals();
    const uint64_t now = SteadyMs();
    if (now >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(end - now, 20)));
  }
}

void Terminal::Idle() {
  // A loop that waits for keys alone lets the mouse states pass, one each
  // time, so that old clicks are not kept for a later box.
  if (!mouse_read_since_idle_) mouse_.Take();
  mouse_read_since_idle_ = false;
  Present();
  Poll(true);
  if (!keys_.empty()) return;
  // Sleep a little, but wake at once when the terminal sends something.
  struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
  ::poll(&fd, 1, 8);
  Poll(true);
}

uint64_t Terminal::MonotonicMs() { return SteadyMs(); }

uint32_t Terminal::TimeOfDayHundredths() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto centis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + centis);
}

uint64_t Terminal::FreeMemory() { return sysmem::FreeMemory(); }

}  // namespace terminal
