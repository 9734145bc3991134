// Code generation: the rewritten prefix text of a user function (every
// operation a call NAME(arguments), references X[i] and A[p]) read once from
// left to right into instructions and constants, and the whole road from the
// text as typed to a compiled function.
//
// Nothing here touches the screen: a refusal comes back as the message text
// that the function stage shows as the title of its source menu.
#pragma once

#include <string>
#include <vector>

#include "expr/function_text.h"
#include "expr/instruction.h"

// Compiles a text that CheckFunctionText accepted into f, which it first
// prepares (room for 1000 instructions and 1000 constants, Count = 1,
// ConstCount = 0). Returns "" when it compiled, else the refusal message; f is
// then incomplete. Does not trim f. Text after the complete expression is
// refused as a syntax error.
std::string GenerateCode(WorkText text, int d, int r, const FunctionTextSource& source, CompiledFunction& f);

struct FunctionCompilation {
  bool ok = false;
  std::string message;          // the refusal (the menu title), empty when ok
  // The parameter numbers the text names, in the order met (repeats kept);
  // filled as far as the reference check got, also when the text is refused.
  std::vector<int> parameters;
};

// From the text as typed (without the leading blank) to a compiled function
// for d coordinates and r parameters: checks, rewriting, code generation. On
// success f holds exactly Count instructions and ConstCount constants and the
// evaluators' form of them (exec_form.h); on a refusal f is released.
FunctionCompilation CompileFunctionText(const std::string& raw_text, int d, int r, const FunctionTextSource& source,
                                        CompiledFunction& f);

// A literal: at most this many characters of A..Z 0..9 _ + - .
inline constexpr size_t kMaxLiteralLength = 74;

// The number a literal stands for. An integer is an optional sign and digits
// within the signed 32-bit range; a real is an optional sign, digits with an
// optional point (at least a digit or the point) and an optional exponent
// E[sign]digits below 4999 in magnitude, not beyond the largest Float.
struct LiteralNumber {
  enum class Kind { kNone, kInteger, kReal } kind = Kind::kNone;
  Extended value = 0.0L;  // the decimal value rounded once to extended
  int32_t integer = 0;    // for an integer
};
LiteralNumber ParseNumberLiteral(const std::string& literal);
