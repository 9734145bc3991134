// Checks of a user function text and its rewriting into prefix form.
//
// A function is typed as a formula in x1, x2, ... and a1, a2, ... with the
// operators ^ * / - + and calls of the keywords. Before it is compiled the text
// is checked and rewritten into a nest of calls: references become X[i] and
// A[p], letters become upper case and every operator becomes a call of P, MULT,
// DIV, SUB, NEG or ADD ("a1*x1^2" -> "MULT( A[1],P(X[1],2))").
//
// Nothing here touches the screen: a refusal comes back as the message text
// that the function stage shows as the title of its source menu.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where the text came from, for the wording of the messages.
struct FunctionTextSource {
  bool from_keyboard = true;
  std::string file_name;       // the full name of the file read (file source only)
  std::string ordinal_prefix;  // "" when there is one function, else e.g. "2-nd "
};

// The working text: position 1 is a blank put in front by the program,
// positions 2..L the text. Beyond L it reads as the filler character 255.
// It is a growing string, so no length can overflow it.
class WorkText {
 public:
  static constexpr char kFiller = '\xFF';

  WorkText() : text_(" ") {}
  // A blank, then the text as entered.
  explicit WorkText(const std::string& raw) : text_(" " + raw) {}

  size_t Length() const { return text_.size(); }  // L, counting the blank
  // The character at position p >= 1; the filler beyond the end.
  char At(size_t p) const { return p <= text_.size() ? text_[p - 1] : kFiller; }
  void Set(size_t p, char ch) { text_[p - 1] = ch; }
  // Inserts s in front of position p (p = L + 1 appends).
  void Insert(size_t p, const std::string& s) { text_.insert(p - 1, s); }
  // Positions from..to as a string (empty when to < from).
  std::string Slice(size_t from, size_t to) const {
    return to < from ? std::string() : text_.substr(from - 1, to - from + 1);
  }
  // Replaces positions from..to by s.
  void Replace(size_t from, size_t to, const std::string& s) { text_.replace(from - 1, to + 1 - from, s); }
  // Positions 1..L.
  const std::string& Str() const { return text_; }

 private:
  std::string text_;
};

// Limits of the working text (counting the blank at position 1).
inline constexpr size_t kMaxReferenceCheckLength = 5096;
inline constexpr size_t kMaxOperatorPassLength = 5095;

// Blank, ( ) * + , - / ^ and the filler: the characters that end a name.
bool IsTextDelimiter(char ch);

struct TextCheckResult {
  bool ok = false;
  std::string message;          // the refusal, empty when ok
  WorkText text;                // the rewritten text (complete only when ok)
  // The parameter numbers the text names, in the order met (repeats kept).
  // Holds what was found before a refusal too.
  std::vector<int> parameters;
};

// All checks and rewritings in their order: square brackets, parenthesis
// totals, references (d coordinates, r parameters), upper case, then one pass
// per operator ^ * / - +. Stops at the first refusal.
TextCheckResult CheckFunctionText(const std::string& raw_text, int d, int r, const FunctionTextSource& source);

// One operator pass over an upper-case text whose references are rewritten;
// operation is the keyword followed by the operator ("P^", "MULT*", "DIV/",
// "SUB-", "ADD+"). Returns "" or the refusal message.
std::string ConvertOperator(WorkText& text, const std::string& operation, const FunctionTextSource& source);

// The two "too long" messages are shared with the code generator.
std::string ExpressionTooLongMessage(const FunctionTextSource& source);
