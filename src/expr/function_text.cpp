#include "expr/function_text.h"

#include <cstring>

namespace {

constexpr char kFiller = WorkText::kFiller;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsBlankOrFiller(char ch) { return ch == ' ' || ch == kFiller; }
bool IsReferenceLetter(char ch) { return ch == 'x' || ch == 'X' || ch == 'a' || ch == 'A'; }

// "Enter the 2-nd function from:" and its variants.
std::string EnterAgain(const FunctionTextSource& source, const char* tail = "function from:") {
  return "Enter the " + source.ordinal_prefix + tail;
}

// A message whose keyboard form ends its statement with "." and whose file
// form names the file: head + kb_tail + ";Enter ..." or head + file_tail + F + ";Enter ...".
std::string Refusal(const FunctionTextSource& source, const std::string& head, const std::string& keyboard_tail,
                    const std::string& file_tail) {
  if (source.from_keyboard) return head + keyboard_tail + ";" + EnterAgain(source);
  return head + file_tail + source.file_name + ";" + EnterAgain(source);
}

std::string SquareBracketMessage(const FunctionTextSource& source) {
  if (source.from_keyboard) {
    return "Error!!!;The [ or ] parenthesis in the function expression.;" + EnterAgain(source, "function from :");
  }
  return Refusal(source, "Error!!!;The [ or ] parenthesis in the function expression", "", ";in file;");
}

std::string NotOpenedMessage(const FunctionTextSource& source) {
  return Refusal(source, "Error!!!;Not opened parenthesis is closed", ".", "  in file;");
}

std::string NotClosedMessage(const FunctionTextSource& source) {
  return Refusal(source, "Error!!!; The opened parenthesis is not closed", ".", "  in file;");
}

std::string ReferenceTooLongMessage(const FunctionTextSource& source) {
  return Refusal(source, "Error!!!;Function expression is too long", ".", "  in file;");
}

std::string ReferenceMessage(const FunctionTextSource& source) {
  return "Error!!!;Every parameter and coordinate must be denoted respectively:;ai , xj  ,   where:         ;"
         "i <= number of parameters,;j <= number of dimensions.;" +
         EnterAgain(source);
}

std::string RightOperandMessage(const FunctionTextSource& source) {
  if (source.from_keyboard) return "Error!!!; The parenthesis opened is not closed.;" + EnterAgain(source);
  return "Error!!!;The parenthesis opened is not closed in file;" + source.file_name + ";" + EnterAgain(source);
}

std::string LeftOperandMessage(const FunctionTextSource& source) {
  if (source.from_keyboard) return "Error!!!;The parenthesis not opened is closed.;" + EnterAgain(source);
  return "Error!!!; The parenthesis not opened is closed in file;" + source.file_name + ";" + EnterAgain(source);
}

// Square brackets are kept for the references written below.
bool HasSquareBracket(const WorkText& text) {
  for (size_t p = 2; p <= text.Length(); ++p) {
    if (text.At(p) == '[' || text.At(p) == ']') return true;
  }
  return false;
}

// (number of "(") - (number of ")").
long ParenthesisBalance(const WorkText& text) {
  long c = 0;
  for (size_t p = 2; p <= text.Length(); ++p) {
    if (text.At(p) == '(') ++c;
    if (text.At(p) == ')') --c;
  }
  return c;
}

// Finds the references x12, a3, ... (a letter after a delimiter, followed by up
// to four digits) and writes them as x[12], a[3]. A reference letter standing
// alone, a fifth digit, number 0, a coordinate beyond d or a parameter beyond r
// refuses the text. Parameter numbers go to parameters.
std::string RewriteReferences(WorkText& text, int d, int r, const FunctionTextSource& source,
                              std::vector<int>& parameters) {
  size_t j = 2;
  while (j <= text.Length()) {
    if (text.Length() > kMaxReferenceCheckLength) return ReferenceTooLongMessage(source);
    const char letter = text.At(j);
    if (IsReferenceLetter(letter) && IsTextDelimiter(text.At(j - 1))) {
      const char right = text.At(j + 1);
      if (IsTextDelimiter(right)) return ReferenceMessage(source);
      if (IsDigit(right)) {
        size_t k = j + 1;
        long n = 0;
        int digits = 0;
        while (digits < 4 && IsDigit(text.At(k))) {
          n = n * 10 + (text.At(k) - '0');
          ++k;
          ++digits;
        }
        if (IsDigit(text.At(k))) return ReferenceMessage(source);
        // Digits at j+1..k-1: put "]" after them and "[" before them.
        text.Insert(k, "]");
        text.Insert(j + 1, "[");
        const bool coordinate = letter == 'x' || letter == 'X';
        if (n == 0 || (coordinate && n > d) || (!coordinate && n > r)) return ReferenceMessage(source);
        if (!coordinate) parameters.push_back(static_cast<int>(n));
        j = k + 2;  // just after the "]"
        continue;
      }
    }
    ++j;
  }
  return "";
}

void ToUpperCase(WorkText& text) {
  for (size_t p = 1; p <= text.Length(); ++p) {
    const char ch = text.At(p);
    if (ch >= 'a' && ch <= 'z') text.Set(p, static_cast<char>(ch - 'a' + 'A'));
  }
}

// The operators that end an operand of the given operator (without the
// parenthesis that ends it on its side).
const char* StopSet(char op) {
  switch (op) {
    case '^': return "*+,-/^";
    case '*': return "*+,-/";
    case '/': return "+,-/";
    case '-': return "+,-";
    default: return "+,";
  }
}

bool InSet(const char* set, char ch) { return ch != '\0' && std::strchr(set, ch) != nullptr; }

}  // namespace

bool IsTextDelimiter(char ch) { return ch == kFiller || InSet(" ()*+,-/^", ch); }

std::string ExpressionTooLongMessage(const FunctionTextSource& source) {
  return Refusal(source, "Error!!!;Function expression is too long", ".", " in file;");
}

std::string ConvertOperator(WorkText& text, const std::string& operation, const FunctionTextSource& source) {
  const char op = operation.back();
  const std::string keyword = operation.substr(0, operation.size() - 1);
  const char* stops = StopSet(op);
  size_t j = 2;
  while (j <= text.Length()) {
    const size_t length = text.Length();
    if (length > kMaxOperatorPassLength) return ExpressionTooLongMessage(source);
    if (text.At(j) != op) {
      ++j;
      continue;
    }
    // The sign of an exponent (2E-3, 1E+5) is no operator.
    if ((op == '+' || op == '-') && text.At(j - 1) == 'E') {
      ++j;
      continue;
    }
    bool unary = false;
    if (op == '-') {
      size_t p = j - 1;
      while (p >= 1 && IsBlankOrFiller(text.At(p))) --p;
      unary = p == 0 || text.At(p) == '(' || text.At(p) == ',';
    }

    // Right operand j+1..e (empty when the operator ends the text).
    size_t e = j;
    if (j < length) {
      long depth = 0;
      auto count = [&depth](char ch) {
        if (ch == '(') ++depth;
        if (ch == ')') --depth;
      };
      e = j + 1;
      count(text.At(e));
      while (e < length && !(depth == 0 && (text.At(e + 1) == ')' || InSet(stops, text.At(e + 1))))) {
        ++e;
        count(text.At(e));
      }
      if (depth != 0) return RightOperandMessage(source);
    }

    // Left operand s..j-1: for a unary minus only the blanks before it.
    size_t s = j;
    if (unary) {
      while (s > 1 && IsBlankOrFiller(text.At(s - 1))) --s;
    } else {
      long depth = 0;
      auto count = [&depth](char ch) {
        if (ch == ')') ++depth;
        if (ch == '(') --depth;
      };
      s = j - 1;
      count(text.At(s));
      while (s > 1 && !(depth == 0 && (text.At(s - 1) == '(' || InSet(stops, text.At(s - 1))))) {
        --s;
        count(text.At(s));
      }
      if (depth != 0) return LeftOperandMessage(source);
    }

    // left OP right -> KEYWORD(left,right); -right -> NEG( right).
    const std::string call = (unary ? std::string("NEG") : keyword) + "(" + text.Slice(s, j - 1) +
                             (unary ? " " : ",") + text.Slice(j + 1, e) + ")";
    const size_t keyword_length = unary ? 3 : keyword.size();
    text.Replace(s, e, call);
    j += keyword_length + 2;  // the first character of the right operand
  }
  return "";
}

TextCheckResult CheckFunctionText(const std::string& raw_text, int d, int r, const FunctionTextSource& source) {
  TextCheckResult result;
  result.text = WorkText(raw_text);
  WorkText& text = result.text;

  auto refuse = [&result](std::string message) {
    result.message = std::move(message);
    result.ok = false;
    return result;
  };

  if (HasSquareBracket(text)) return refuse(SquareBracketMessage(source));
  const long balance = ParenthesisBalance(text);
  if (balance < 0) return refuse(NotOpenedMessage(source));
  if (balance > 0) return refuse(NotClosedMessage(source));

  std::string message = RewriteReferences(text, d, r, source, result.parameters);
  if (!message.empty()) return refuse(message);

  ToUpperCase(text);

  for (const char* operation : {"P^", "MULT*", "DIV/", "SUB-", "ADD+"}) {
    message = ConvertOperator(text, operation, source);
    if (!message.empty()) return refuse(message);
  }
  result.ok = true;
  return result;
}
