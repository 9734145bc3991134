// The "Func" stage and the listing of a function text.
#include "stages/setup/func_stage.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/message_box.h"
#include "console/user_dir.h"
#include "expr/code_gen.h"
#include "expr/eval_state.h"
#include "expr/function_text.h"
#include "platform/crt.h"
#include "platform/file_io.h"
#include "stages/setup/function_files.h"
#include "text/number_text.h"

namespace {

constexpr int kMaxTypedLine = 255;
constexpr int kMaxErasedLines = 24;
constexpr size_t kMaxPiece = 76;
const char* const kLastFunctionName = "LAST/function.";

const char* const kMenuOptions = "keyboard ?;previous data ?;function.i file ?    (i=1,2,...);any file;;any help?";
const char* const kHelpOptions = "keyboard ?;previous data ?;function.i file ?    (i=1,2,...);any file";

std::string HelpText(const std::string& q) {
  return "Each function must have all terms transferred to one side of an equation; without =0 part;"
         "Point coordinates: x1,x2,x3... (instead of x,y,z...);Parameters: a1,a2,a3...;"
         "Different functions may cover common points or parameters.;;Enter " +
         q + "function from:";
}

// A name as message lines of at most 76 characters each.
std::string NamePieces(const std::string& name) {
  if (name.empty()) return "";
  std::string out;
  for (size_t p = 0; p < name.size(); p += kMaxPiece) {
    if (p > 0) out += ";";
    out += name.substr(p, kMaxPiece);
  }
  return out;
}

// A file that could not be written is named with the system's reason; the
// data stay in memory.
void ReportWriteFailure(const std::string& name, const std::string& reason) {
  MessageBox("Error!!!;The file could not be written:;" + NamePieces(name) + ";" + reason +
                 ";The data are kept in memory.",
             "Continue", 2);
}

void SaveListing(const std::string& name, const std::string& text) {
  std::string reason;
  if (!WriteExpressionListing(name, text, text.size(), &reason)) ReportWriteFailure(name, reason);
}

// The folder "LAST" is made again when it has gone while the program runs.
void EnsureLastFolder() {
  if (fileio::Probe("LAST") == fileio::Kind::kMissing) fileio::MakeDirectory("LAST");
}

int WindowWidth() {
  int x1, y1, x2, y2;
  crt::GetWindow(x1, y1, x2, y2);
  return x2 - x1 + 1;
}

// Screen rows a line of `length` characters typed from column 1 takes,
// the line end included.
int RowsOfTypedLine(size_t length) { return static_cast<int>(length / static_cast<size_t>(WindowWidth())) + 1; }

// Lines typed until an empty one, joined without separators (a formula may go
// on in the next line). A text too long for the checks is not kept: `overlong`
// tells the caller to refuse it at once.
std::string ReadKeyboardText(const std::string& q, int& rows, bool& overlong) {
  const std::string prompt = " Enter the " + q + "function expression: (press double <Enter> at the end)";
  FlashWrite(prompt);
  NewLine();
  rows = RowsOfTypedLine(prompt.size());
  overlong = false;
  std::string text;
  for (;;) {
    std::string line = ReadTypedLine(kMaxTypedLine);
    rows += RowsOfTypedLine(line.size());
    if (line.empty()) break;
    if (overlong) continue;
    text += line;
    if (text.size() >= kMaxReferenceCheckLength) {
      overlong = true;
      text.clear();
    }
  }
  return text;
}

}  // namespace

bool WriteExpressionListing(const std::string& name, const std::string& text, size_t n, std::string* error) {
  const std::vector<std::string> lines = FunctionListingLines(text, n);
  if (name == "CON") {
    HideMouse();
    for (const std::string& line : lines) crt::WriteLn(line);
    ShowMouse();
    return true;
  }
  return fileio::WriteAtomic(name, fileio::JoinCrLf(lines), error);
}

bool EnterFunctions(int d, int nf, int r, std::array<IndexSet, kMaxFunctions + 1>& function_params,
                    std::string& user_dir) {
  NewLine();
  for (int i = 1; i <= nf; ++i) {
    const std::string q = nf > 1 ? OrdinalText(i) + " " : "";
    const std::string request = "Enter the " + q + "function from:";
    const std::string number = std::to_string(i);
    std::string title = request;
    int code = -1;

    for (;;) {  // attempts until the function compiles
      char answer = MessageBox(title, kMenuOptions, code);
      if (answer == '5' || answer == '6') answer = MessageBox(HelpText(q), kHelpOptions, code);
      if (answer == 'X') return false;

      bool failed = false;
      const bool keyboard = answer == '1';
      std::string source;  // the name chosen, before the function number is added
      if (answer == '2') {
        source = kLastFunctionName;
      } else if (answer == '3') {
        if (user_dir.empty()) {
          bool restart = false;
          EnterSourceDirectory(user_dir, restart);
          if (restart) {
            failed = true;
            title = request;
          }
        }
        source = PathInDirectory(user_dir, "function.");
      } else if (answer == '4') {
        HideMouse();
        crt::WriteLn(" Enter file name : ");
        ShowMouse();
        source = ReadTypedLine(kMaxTypedLine);
        NormalizeFileCase(source);
      }
      const std::string file = (!source.empty() && source.back() == '.') ? source + number : source;

      std::string raw;
      if (!keyboard && !failed) {
        if (!FileAvailable(file) || !ReadFunctionFile(file, raw)) {
          failed = true;
          title = request;
        }
      }
      function_params[i].Clear();
      int rows = 0;
      if (keyboard) {
        bool overlong = false;
        raw = ReadKeyboardText(q, rows, overlong);
        if (overlong) {
          failed = true;
          title = ExpressionTooLongMessage(FunctionTextSource{true, "", q});
        }
      }

      FunctionCompilation compiled;
      if (!failed) {
        FunctionTextSource from{keyboard, file, q};
        compiled = CompileFunctionText(raw, d, r, from, CompiledFunctions[i]);
        for (int p : compiled.parameters)
          if (p >= 1 && p <= r) function_params[i].Include(p);
        if (compiled.ok) {
          NoteCompiledFunction(i);
        } else {
          failed = true;
          title = compiled.message;
        }
      }
      EraseLines(1, std::min(rows, kMaxErasedLines));

      if (failed) {
        ReleaseCompiledFunction(CompiledFunctions[i]);
        code = -2;
        continue;
      }

      HideMouse();
      crt::WriteLn("  The " + q + "function expression:");
      ShowMouse();
      WriteExpressionListing("CON", raw, raw.size());
      if (!keyboard && i < nf) PressAnyKey();

      // Not offered when the text came from the user directory's own file.
      if (keyboard || user_dir.empty() || source != PathInDirectory(user_dir, "function.")) {
        if (MessageBox("Save the " + q + "function  (overwrite function." + number + " file) ?", "No;Yes", 1) ==
            '2') {
          if (user_dir.empty()) {
            NewLine();
            EnterUserDirectory(user_dir);
          }
          SaveListing(PathInDirectory(user_dir, "function." + number), raw);
        }
      }
      if (keyboard || source != kLastFunctionName) {
        EnsureLastFolder();
        SaveListing(kLastFunctionName + number, raw);
      }
      break;
    }
  }
  CutResultSlots();
  return true;
}
