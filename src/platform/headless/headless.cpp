// The headless back end.
//
// The script is one queue of steps, consumed strictly in order:
// - a key step is taken by ReadKey (or FlushKeys); KeyPressed is true only
//   while the head of the script is a key (a KeyWhen key once its condition
//   holds), so keys never overtake a mouse or wait step before them;
// - a mouse step (move, or a new button state) is applied when the program
//   calls ReadMouse with it at the head, one step per call; a polling loop that
//   reads no mouse at all still lets it pass: Idle applies one mouse step when
//   ReadMouse was not called since the previous Idle;
// - a Wait(ms) step passes as virtual time goes by: Idle advances the clock by
//   10 ms, Delay(ms) by ms (neither sleeps).
// Idle on an empty script, or a long run of idles in which no step is
// consumed (a KeyWhen that never gets ready, a loop ignoring the head step),
// throws ScriptExhausted with a dump of the screen. Delay never throws.
// Tones are logged at NoSound (or at the next Sound) with the virtual time
// they sounded.
#include "platform/headless/headless.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "platform/backend.h"

namespace headless {

namespace {
constexpr uint64_t kIdleQuantumMs = 10;
constexpr int kStallLimit = 100000;  // idles without progress before giving up
constexpr uint32_t kStartTimeOfDay = 10u * 3600u * 100u;  // 10:00:00.00

enum class StepKind { kKey, kKeyWhen, kMouseMove, kMouseButtons, kWait };

struct Step {
  StepKind kind;
  crt::Key key{};
  int a = 0, b = 0;  // x, y / buttons / remaining ms
  std::function<bool()> ready;
};

std::string Dump(const crt::ConsoleState& s) {
  std::string out;
  for (int y = 0; y < crt::kScreenRows; ++y) {
    std::string row;
    for (const crt::Cell& c : s.cells[y]) row.push_back(static_cast<char>(c.ch));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += (y + 1 < 10 ? " " : "") + std::to_string(y + 1) + "|" + row + "\n";
  }
  out += "cursor at column " + std::to_string(s.cur_x) + ", row " + std::to_string(s.cur_y) + "\n";
  return out;
}
}  // namespace

ScriptExhausted::ScriptExhausted(const std::string& screen_dump)
    : std::runtime_error("the program waits for input the script no longer has; screen:\n" + screen_dump) {}

struct Session::Impl : public crt::Backend {
  std::deque<Step> script;
  crt::MouseState mouse;
  uint64_t now = 0;
  uint64_t free_memory = 64ull << 20;
  std::vector<Tone> tones;
  int sound_hz = 0;
  uint64_t sound_start = 0;
  bool mouse_read_since_idle = false;
  int stalled_idles = 0;
  crt::Backend* previous = nullptr;

  void Progress() { stalled_idles = 0; }

  // --- keyboard
  bool PeekKey(crt::Key& key) override {
    if (script.empty()) return false;
    Step& head = script.front();
    if (head.kind == StepKind::kKey || (head.kind == StepKind::kKeyWhen && head.ready && head.ready())) {
      key = head.key;
      return true;
    }
    return false;
  }
  void TakeKey() override {
    if (!script.empty() && (script.front().kind == StepKind::kKey || script.front().kind == StepKind::kKeyWhen)) {
      script.pop_front();
      Progress();
    }
  }

  // --- mouse
  bool ApplyMouseStep() {
    if (script.empty()) return false;
    const Step& head = script.front();
    if (head.kind == StepKind::kMouseMove) {
      mouse.x = head.a, mouse.y = head.b;
    } else if (head.kind == StepKind::kMouseButtons) {
      mouse.buttons = head.a;
    } else {
      return false;
    }
    script.pop_front();
    Progress();
    return true;
  }
  crt::MouseState ReadMouse() override {
    mouse_read_since_idle = true;
    ApplyMouseStep();
    return mouse;
  }
  void SetMousePos(int x, int y) override { mouse.x = x, mouse.y = y; }

  // --- sound
  void EndTone() {
    if (sound_hz > 0) tones.push_back(Tone{sound_hz, static_cast<int>(now - sound_start)});
    sound_hz = 0;
  }
  void Sound(int hz) override {
    EndTone();
    sound_hz = hz;
    sound_start = now;
  }
  void NoSound() override { EndTone(); }

  // --- time
  void Advance(uint64_t ms) {
    now += ms;
    while (ms > 0 && !script.empty() && script.front().kind == StepKind::kWait) {
      Step& head = script.front();
      const uint64_t take = std::min<uint64_t>(ms, static_cast<uint64_t>(head.a));
      head.a -= static_cast<int>(take);
      if (take > 0) Progress();
      ms -= take;
      if (head.a <= 0) {
        script.pop_front();
        Progress();
      }
    }
    // A wait step of 0 ms passes at once.
    while (!script.empty() && script.front().kind == StepKind::kWait && script.front().a <= 0) {
      script.pop_front();
      Progress();
    }
  }
  void Delay(int ms) override { Advance(static_cast<uint64_t>(ms)); }
  void Idle() override {
    if (script.empty()) throw ScriptExhausted(Dump(state));
    if (++stalled_idles > kStallLimit) throw ScriptExhausted(Dump(state));
    if (!mouse_read_since_idle) ApplyMouseStep();
    mouse_read_since_idle = false;
    Advance(kIdleQuantumMs);
  }
  uint64_t MonotonicMs() override { return now; }
  uint32_t TimeOfDayHundredths() override {
    return static_cast<uint32_t>((kStartTimeOfDay + now / 10) % 8640000u);
  }
  uint64_t FreeMemory() override { return free_memory; }

  // --- graphics screen
  bool shows_colours = true;
  int graphics_start_error = 0;
  bool graphics_shown = false;
  bool ShowsColours() override { return shows_colours; }
  int StartGraphics() override {
    graphics_shown = graphics_start_error == 0;
    return graphics_start_error;
  }
  void StopGraphics() override { graphics_shown = false; }

  void Push(Step step) { script.push_back(std::move(step)); }
};

Session::Session() : impl_(std::make_unique<Impl>()) { impl_->previous = crt::Install(impl_.get()); }

Session::~Session() { crt::Install(impl_->previous); }

Session& Session::Key(uint8_t code) {
  impl_->Push(Step{StepKind::kKey, crt::Key{code, 0}, 0, 0, {}});
  return *this;
}
Session& Session::Text(const std::string& keys) {
  for (const char c : keys) Key(static_cast<uint8_t>(c));
  return *this;
}
Session& Session::Line(const std::string& keys) { return Text(keys).Enter(); }
Session& Session::Enter() { return Key('\r'); }
Session& Session::Esc() { return Key(27); }
Session& Session::Ext(uint8_t scan) {
  impl_->Push(Step{StepKind::kKey, crt::Key{0, scan}, 0, 0, {}});
  return *this;
}
Session& Session::CtrlBreak() { return Key(3); }
Session& Session::MouseMove(int x, int y) {
  impl_->Push(Step{StepKind::kMouseMove, {}, x, y, {}});
  return *this;
}
Session& Session::MouseButtons(int buttons) {
  impl_->Push(Step{StepKind::kMouseButtons, {}, buttons, 0, {}});
  return *this;
}
Session& Session::Click(int col, int row) {
  return MouseMove((col - 1) * 8, (row - 1) * 8).MouseButtons(1).MouseButtons(0);
}
Session& Session::Wait(int ms) {
  impl_->Push(Step{StepKind::kWait, {}, ms < 0 ? 0 : ms, 0, {}});
  return *this;
}
Session& Session::KeyWhen(std::function<bool()> ready, uint8_t code) {
  Step step{StepKind::kKeyWhen, crt::Key{code, 0}, 0, 0, {}};
  step.ready = std::move(ready);
  impl_->Push(std::move(step));
  return *this;
}

Session& Session::KeyAfterLook(std::function<void()> look, uint8_t code) {
  return KeyWhen(
      [look = std::move(look)] {
        look();
        return true;
      },
      code);
}

std::string Session::Row(int row) const {
  std::string out;
  if (row < 1 || row > crt::kScreenRows) return std::string(crt::kScreenCols, ' ');
  for (const crt::Cell& c : impl_->state.cells[row - 1]) out.push_back(static_cast<char>(c.ch));
  return out;
}

std::string Session::ScreenText() const {
  std::string out;
  for (int y = 1; y <= crt::kScreenRows; ++y) {
    if (y > 1) out.push_back('\n');
    out += Row(y);
  }
  return out;
}

crt::Cell Session::CellAt(int col, int row) const {
  if (col < 1 || row < 1 || col > crt::kScreenCols || row > crt::kScreenRows) return crt::Cell{};
  return impl_->state.cells[row - 1][col - 1];
}

bool Session::ScreenContains(const std::string& text) const {
  for (int y = 1; y <= crt::kScreenRows; ++y)
    if (Row(y).find(text) != std::string::npos) return true;
  return false;
}

const std::vector<Tone>& Session::Tones() const { return impl_->tones; }
void Session::ClearTones() { impl_->tones.clear(); }
uint64_t Session::NowMs() const { return impl_->now; }
bool Session::ScriptDone() const { return impl_->script.empty(); }
int Session::MouseShowCount() const { return impl_->state.mouse_show_count; }
void Session::SetFreeMemory(uint64_t bytes) { impl_->free_memory = bytes; }
void Session::SetShowsColours(bool shows) { impl_->shows_colours = shows; }
void Session::SetGraphicsStartError(int code) { impl_->graphics_start_error = code; }
bool Session::GraphicsShown() const { return impl_->graphics_shown; }

}  // namespace headless
