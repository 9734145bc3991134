// Reading and writing the function files.
#include "stages/setup/function_files.h"

#include "expr/function_text.h"
#include "platform/file_io.h"

namespace {

constexpr size_t kListingWidth = 76;
constexpr char kCtrlZ = 26;
// Enough of any file for the longest text, with a line end after every
// character; a larger file the user picked by mistake is not read as a whole.
constexpr size_t kMaxFileBytes = 64 * 1024;

}  // namespace

std::vector<std::string> FunctionListingLines(const std::string& text, size_t n) {
  if (n > text.size()) n = text.size();
  std::vector<std::string> lines;
  size_t p = 0;
  do {
    size_t w = n - p;
    if (w > kListingWidth) {
      w = kListingWidth;
      while (w > 0 && !IsTextDelimiter(text[p + w - 1])) --w;
      if (w == 0) w = kListingWidth;  // no delimiter to break at: cut the stretch
    }
    lines.push_back(text.substr(p, w));
    p += w;
  } while (p < n);
  lines.front() = " " + lines.front();
  return lines;
}

std::string PathInDirectory(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/' || dir.back() == '\\') return dir + name;
  return dir + "/" + name;
}

bool ReadFunctionFile(const std::string& name, std::string& text) {
  text.clear();
  std::string bytes;
  if (!fileio::ReadBytes(name, bytes, kMaxFileBytes)) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kCtrlZ) break;
    if (c == '\n') continue;
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += c;
    // One character beyond the room ends the reading and is dropped; one more
    // is kept than the checks accept, so an overlong text is refused, never cut.
    if (text.size() > kMaxFileTextLength + 1) break;
  }
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (text.size() > kMaxFileTextLength) text.resize(kMaxFileTextLength);
  return true;
}
