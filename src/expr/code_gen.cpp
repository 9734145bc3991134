/*
 * Compiles the prefix text of a user function by recursive descent in one pass. A single cursor
 * moves through the text; the outermost call fills instruction 1 and each nested call takes the
 * next free number, so an operand's instruction always has a higher number than the one that uses
 * it. Scanning steps report trouble by setting a message, which their callers test before going
 * on. The text check comes before the pass, trimming and the evaluators' form after it, and a
 * refusal at either stage releases the function.
 */
#include "expr/code_gen.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>

#include "expr/exec_form.h"
#include "expr/op_codes.h"
#include "platform/base/float_traits.h"

namespace {

constexpr char kFiller = WorkText::kFiller;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsBlankOrFiller(char ch) { return ch == ' ' || ch == kFiller; }
// Signs and the point count as literal characters, so -2.5E+3 is read as one literal. This relies
// on the text holding its operations as calls: 2+3 would be read as a single literal, not as a
// sum.
bool IsLiteralChar(char ch) {
  return (ch >= 'A' && ch <= 'Z') || IsDigit(ch) || ch == '_' || ch == '+' || ch == '-' || ch == '.';
}

// Decimal conversion independent of the locale the program runs under.
Extended DecimalToExtended(const std::string& s) {
  // The locale object is made on the first call and kept. Under a locale with a decimal comma,
  // plain strtold would stop at the point and read 1.5 as 1.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtold_l(s.c_str(), nullptr, c_locale);
}

// How a literal can be used: its integer and real argument counts and its
// code. A number, A and X have code 0; their real count tells the kind.
struct OperandInfo {
  int int_count = 0;
  int real_count = 0;
  int opcode = 0;
};
// These kinds share real_count with true argument counts, so test the opcode first: a keyword
// taking one real argument also has the value 1 there.
constexpr int kKindNumber = 1;
constexpr int kKindParameter = 2;
constexpr int kKindCoordinate = 3;

class CodeGenerator {
 public:
  CodeGenerator(WorkText text, int d, int r, const FunctionTextSource& source, CompiledFunction& f)
      : text_(std::move(text)), d_(d), r_(r), source_(source), f_(f) {}

  std::string Run() {
    // A text that is not a call is made the one argument of IDEN.
    j_ = 1;
    long top_count = 0;
    SkipParentheses(top_count, 0, true);
    if (failed()) return message_;
    std::string lit = ReadLiteral(0);
    if (failed()) return message_;
    OperandInfo info;
    LiteralNumber number;
    if (!Classify(lit, 0, info, number)) return message_;
    if (info.opcode == kOpIden) {
      // The parenthesis overwrites position 1 instead of being inserted, so that position must
      // hold nothing of the expression. The cursor goes back to it because CompileCall expects the
      // call's opening parenthesis next.
      text_.Set(1, '(');
      text_.Insert(text_.Length() + 1, ")");
      j_ = 1;
      info = {0, 1, kOpIden};
    }
    CompileCall(1, info);
    if (failed()) return message_;
    SkipParentheses(top_count, 0, false);
    if (failed()) return message_;
    // Nothing may follow the complete expression.
    while (j_ <= text_.Length() && IsBlankOrFiller(text_.At(j_))) ++j_;
    if (j_ <= text_.Length()) SyntaxError(0);
    return message_;
  }

 private:
  bool failed() const { return !message_.empty(); }

  // --- Messages ---------------------------------------------------------------
  std::string Name(int c) const { return std::string(OperatorName(c)); }
  std::string EnterAgain() const { return "Enter the " + source_.ordinal_prefix + "function from:"; }
  // ";in file;F;Enter ..." or ";Enter ...".
  std::string Tail(const char* keyboard_end) const {
    if (source_.from_keyboard) return std::string(keyboard_end) + ";" + EnterAgain();
    return ";in file;" + source_.file_name + ";" + EnterAgain();
  }
  void Fail(std::string message) {
    // The first message wins, so a later failure cannot hide the cause.
    if (!failed()) message_ = std::move(message);
  }
  // Here and in the next messages c is the enclosing operation, 0 at the top level. Codes below
  // kOpSqr are not named in this one.
  void LiteralError(const char* what, const std::string& lit, int c) {
    const std::string g = c >= kOpSqr ? "as an argument of " + Name(c) + " function" : "";
    Fail("Error!!!;" + std::string(what) + ";" + lit + ";" + g + Tail(""));
  }
  void ParenthesisError(int c) {
    const std::string i = c >= kOpSqr ? " inside " + Name(c) + " function" : "";
    Fail("Error!!!;Unsuitable parenthesis" + i + Tail("."));
  }
  void ArgumentKindError(int c) { Fail("Error!!!;" + Name(c) + " function argument is not integer" + Tail(".")); }
  void SyntaxError(int c) {
    const std::string s = c != 0 ? " in " + Name(c) + " function" : "";
    Fail("Syntax error " + s + Tail("."));
  }
  void TooLong() { Fail(ExpressionTooLongMessage(source_)); }

  // --- Scanning ---------------------------------------------------------------
  std::string ReadLiteral(int c) {
    const size_t length = text_.Length();
    while (j_ <= length && IsBlankOrFiller(text_.At(j_))) ++j_;
    std::string lit;
    // One character more than allowed is taken: a size of 75 already proves the literal too long,
    // without scanning to its end.
    while (j_ <= length && IsLiteralChar(text_.At(j_)) && lit.size() < kMaxLiteralLength + 1) {
      lit += text_.At(j_);
      ++j_;
    }
    if (lit.size() > kMaxLiteralLength) LiteralError("Literal too long", lit, c);
    return lit;
  }

  // Classifies a literal; false (with the message) when it is none of a
  // number, A, X or a keyword.
  bool Classify(const std::string& lit, int c, OperandInfo& info, LiteralNumber& number) {
    // This runs for keywords and references too and leaves their kind at kNone, by which
    // CompileCall refuses them as integer arguments.
    number = ParseNumberLiteral(lit);
    if (number.kind == LiteralNumber::Kind::kInteger) {
      // An integer is marked as a number as well, so that 3 can fill an integer slot in one
      // argument and a real slot in another.
      info = {1, kKindNumber, 0};
    } else if (number.kind == LiteralNumber::Kind::kReal) {
      info = {0, kKindNumber, 0};
    } else if (lit == "A") {
      info = {0, kKindParameter, 0};
    } else if (lit == "X") {
      info = {0, kKindCoordinate, 0};
    } else if (const int code = FindKeyword(lit); code > 0) {
      info = {kOperations[code].int_args, kOperations[code].real_args, code};
    } else {
      LiteralError("Unknown literal", lit, c);
      return false;
    }
    return true;
  }

  // Opening: counts the parentheses in front of an argument. Closing: takes
  // exactly as many after it.
  void SkipParentheses(long& count, int c, bool opening) {
    const char mine = opening ? '(' : ')';
    const char other = opening ? ')' : '(';
    while (j_ <= text_.Length()) {
      const char ch = text_.At(j_);
      if (IsBlankOrFiller(ch)) {
        ++j_;
      } else if (ch == mine && opening) {
        ++count;
        ++j_;
      } else if (ch == mine) {
        // With the count used up, the next closing parenthesis belongs to the enclosing call. In
        // ((X[1]))) with two opened before X, the third is left for ExpectChar.
        if (count == 0) break;
        --count;
        ++j_;
      } else if (ch == other) {
        ParenthesisError(c);
        return;
      } else {
        break;
      }
    }
    if (!opening && count != 0) ParenthesisError(c);
  }

  void ExpectChar(char ch, int c) {
    while (j_ < text_.Length() && IsBlankOrFiller(text_.At(j_))) ++j_;
    if (text_.At(j_) == ch) {
      ++j_;
    } else {
      SyntaxError(c);
    }
  }

  // A new constant slot; 0 when the pool is full (the text is refused).
  int NewConstant(const ConstantSlot& slot) {
    // Slots are numbered from 1, so 0 can mean none. Equal literals are not merged: each takes its
    // own slot and counts towards the limit.
    if (f_.ConstCount >= kMaxConstants) {
      TooLong();
      return 0;
    }
    ++f_.ConstCount;
    f_.Constants[static_cast<size_t>(f_.ConstCount)] = slot;
    return f_.ConstCount;
  }

  // The call of instruction n, whose keyword was read last.
  void CompileCall(int n, OperandInfo info) {
    const int c = info.opcode;
    Instruction& in = f_.Code[static_cast<size_t>(n)];
    in = Instruction{};
    in.Opcode = static_cast<uint8_t>(c);
    // The cursor stays right behind the keyword, so the parenthesis in PI() is refused by the
    // caller's SkipParentheses.
    if (info.int_count + info.real_count == 0) return;  // PI, RANDOM: no parentheses

    ExpectChar('(', c);
    if (failed()) return;
    long paren_count = 0;
    // The largest integer argument the operation reads as a 16-bit number.
    const long int_limit = c == kOpRand ? 65535 : 32767;
    int32_t int_args[2] = {0, 0};
    for (int k = 0; k < info.int_count; ++k) {
      if (k > 0) {
        if (paren_count != 0) return SyntaxError(c);
        ExpectChar(',', c);
        if (failed()) return;
      }
      SkipParentheses(paren_count, c, true);
      if (failed()) return;
      const std::string lit = ReadLiteral(c);
      if (failed()) return;
      OperandInfo arg;
      LiteralNumber number;
      if (!Classify(lit, c, arg, number)) return;
      // A value beyond 32 bits was classified as real and is refused here too. 32768 passes only
      // where the limit is 65535.
      if (number.kind != LiteralNumber::Kind::kInteger || number.integer < 0 || number.integer > int_limit) {
        return ArgumentKindError(c);
      }
      int_args[k] = NewConstant(ConstantSlot::Integer(number.integer));
      if (failed()) return;
      SkipParentheses(paren_count, c, false);
      if (failed()) return;
    }
    // These are slot numbers in the constant pool, not the integers themselves; 0 stands where the
    // operation has no such argument.
    f_.Code[static_cast<size_t>(n)].IntArg1 = int_args[0];
    f_.Code[static_cast<size_t>(n)].IntArg2 = int_args[1];

    for (int k = 0; k < info.real_count; ++k) {
      if (k > 0 || info.int_count > 0) {
        if (paren_count != 0) return SyntaxError(c);
        ExpectChar(',', c);
        if (failed()) return;
      }
      SkipParentheses(paren_count, c, true);
      if (failed()) return;
      const std::string lit = ReadLiteral(c);
      if (failed()) return;
      OperandInfo arg;
      LiteralNumber number;
      if (!Classify(lit, c, arg, number)) return;
      OperandRef ref;
      if (arg.opcode != 0) {
        // Room is tested before Count grows, so Count cannot pass the limit. The number is taken
        // before the recursion, which raises Count further: if the first of two call arguments
        // itself contains a call, the first gets 2, the inner one 3 and the second 4.
        if (f_.Count >= kMaxInstructions) return TooLong();
        ++f_.Count;
        const int m = f_.Count;
        ref = OperandRef::Result(m);
        CompileCall(m, arg);
      } else if (arg.real_count == kKindNumber) {
        const int slot = NewConstant(ConstantSlot::Real(number.value));
        ref = OperandRef::Constant(slot);
      } else {
        ref = ReadReference(arg.real_count == kKindCoordinate, c);
      }
      // A failed step may have returned slot 0 or an empty reference, so this test must come
      // before the operand is stored.
      if (failed()) return;
      Instruction& target = f_.Code[static_cast<size_t>(n)];
      (k == 0 ? target.Arg1 : k == 1 ? target.Arg2 : target.Arg3) = ref;
      SkipParentheses(paren_count, c, false);
      if (failed()) return;
    }
    ExpectChar(')', c);
  }

  // "[index]" after X or A.
  OperandRef ReadReference(bool coordinate, int c) {
    ExpectChar('[', c);
    if (failed()) return {};
    const std::string index = ReadLiteral(c);
    if (failed()) return {};
    // The reference check wrote one to four digits within 1..d or 1..r.
    long n = 0;
    // Four digits keep n within 9999, so it cannot overflow. Leading zeros are accepted (0012 is
    // 12); a sign or an index of 0 is refused.
    bool digits = !index.empty() && index.size() <= 4;
    for (char ch : index) {
      digits = digits && IsDigit(ch);
      if (digits) n = n * 10 + (ch - '0');
    }
    if (!digits || n < 1 || n > (coordinate ? d_ : r_)) {
      SyntaxError(c);
      return {};
    }
    ExpectChar(']', c);
    const int32_t i = static_cast<int32_t>(n);
    return coordinate ? OperandRef::Coordinate(i) : OperandRef::Parameter(i);
  }

  WorkText text_;
  // The 1-based position of the next unread character, shared by all scanning steps and the nested
  // calls.
  size_t j_ = 1;
  int d_;
  int r_;
  const FunctionTextSource& source_;
  CompiledFunction& f_;
  std::string message_;
};

}  // namespace

LiteralNumber ParseNumberLiteral(const std::string& lit) {
  LiteralNumber out;
  size_t p = 0;
  const size_t n = lit.size();
  if (p < n && (lit[p] == '+' || lit[p] == '-')) ++p;
  const size_t int_start = p;
  while (p < n && IsDigit(lit[p])) ++p;
  const size_t int_digits = p - int_start;

  if (p == n && int_digits > 0) {
    // Sign and digits: an integer when it fits 32 bits.
    long long v = 0;
    bool fits = true;
    for (size_t q = int_start; q < n && fits; ++q) {
      v = v * 10 + (lit[q] - '0');
      // The bound is one above the largest 32-bit integer, to let -2147483648 through; without the
      // minus the same digits go on below and become a real. Stopping there also keeps v from
      // overflowing on long digit strings.
      fits = v <= 2147483648LL;
    }
    const bool negative = lit[0] == '-';
    if (fits && (negative || v <= 2147483647LL)) {
      out.kind = LiteralNumber::Kind::kInteger;
      out.integer = static_cast<int32_t>(negative ? -v : v);
      out.value = static_cast<Extended>(out.integer);
      return out;
    }
  }

  size_t frac_digits = 0;
  bool point = false;
  if (p < n && lit[p] == '.') {
    point = true;
    ++p;
    const size_t frac_start = p;
    while (p < n && IsDigit(lit[p])) ++p;
    frac_digits = p - frac_start;
  }
  // Without a digit or a point the literal is no number. This keeps E5 from being taken for a bare
  // exponent.
  if (int_digits == 0 && !point) return out;
  if (p < n && lit[p] == 'E') {
    ++p;
    if (p < n && (lit[p] == '+' || lit[p] == '-')) ++p;
    const size_t exp_start = p;
    long e = 0;
    while (p < n && IsDigit(lit[p])) {
      // The exponent stops growing once it reaches 100000, so a long run of digits cannot overflow
      // it. The limit below ignores the sign: 1E-4999 is refused, 1E-4998 is not.
      if (e < 100000) e = e * 10 + (lit[p] - '0');
      ++p;
    }
    if (p == exp_start || e >= 4999) return out;
  }
  if (p != n) return out;

  // "." alone (no digit at all) reads as 0.
  const Extended value = int_digits + frac_digits == 0 ? 0.0L : DecimalToExtended(lit);
  // A conversion that overflows gives infinity and is refused here as well.
  if (!(std::fabs(value) <= kFloat.max_value)) return out;
  out.kind = LiteralNumber::Kind::kReal;
  out.value = value;
  return out;
}

std::string GenerateCode(WorkText text, int d, int r, const FunctionTextSource& source, CompiledFunction& f) {
  // Must come before Run: it sets Count to 1, which reserves instruction 1 for the outermost call.
  PrepareCompiledFunction(f);
  CodeGenerator generator(std::move(text), d, r, source, f);
  return generator.Run();
}

FunctionCompilation CompileFunctionText(const std::string& raw_text, int d, int r, const FunctionTextSource& source,
                                        CompiledFunction& f) {
  FunctionCompilation result;
  TextCheckResult checked = CheckFunctionText(raw_text, d, r, source);
  // Moved out before the verdict is tested, so that the caller gets the parameter numbers of a
  // refused text too.
  result.parameters = std::move(checked.parameters);
  if (!checked.ok) {
    result.message = std::move(checked.message);
    ReleaseCompiledFunction(f);
    return result;
  }
  result.message = GenerateCode(std::move(checked.text), d, r, source, f);
  if (!result.message.empty()) {
    ReleaseCompiledFunction(f);
    return result;
  }
  // Trimming comes first, so that the evaluators' form is built from the arrays f keeps.
  TrimCompiledFunction(f);
  BuildExecForm(f);
  result.ok = true;
  return result;
}
