// The "Which" stage: the points that each function passes, typed as lists of
// numbers and ranges ("1 3 5-8 10") or read from "whichpnt.dat", checked, and
// turned into the equation count and the lists of used points and parameters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "expr/eval_state.h"
#include "matrix/index_set.h"
#include "matrix/int_matrix.h"

// The parameter sets of the compiled functions, indexed 1..nf.
using FunctionParamSets = std::array<IndexSet, kMaxFunctions + 1>;

// Kinds of NextConnectionToken.
enum ConnectionTokenKind : int {
  kTokenNumber = 0,    // a number with no dash before it
  kTokenRangeEnd = 1,  // a number after one dash: the end of a range
  kTokenLineEnd = 2,   // nothing but separators left
  kTokenError = 3,     // two dashes, a dash at the end, or not a 16-bit integer
};

// Reads the next token of line from pos on (1-based; pos < 1 counts as 1; the
// line ends at its first NUL character or its end) and leaves pos after it.
// Answers the number (0 for kinds 2 and 3).
int NextConnectionToken(const std::string& line, int& pos, int& kind);

// Outcome of the row rules for one line.
enum class RowCheck { kOk, kFormError, kConditionsError };

// Applies the row rules to one line for a problem of m points: `entries`
// receives the point numbers of the row in the order given (ranges expanded;
// empty for a function not taken into account). A 0 after the first number is
// dropped in a file line and a conditions error in a typed one. Nothing beyond
// m numbers is ever kept.
RowCheck ApplyRowRules(const std::string& line, int m, bool typed, std::vector<int>& entries);

// True when a point stands twice in the entries.
bool HasRepetition(const std::vector<int>& entries);

// Reads one typed line at the cursor with echo (Backspace removes the last
// character); ends with Enter or at 255 characters. wraps counts the times
// the echo went on at a new line.
void ReadRawLine(std::string& s, int& wraps);

// The text of "whichpnt.dat": line k holds a blank and the number for every
// entry of row k up to and including its 0, lines ended with CR LF.
std::string ConnectionFileText(int nf, const IntMatrix& function_points);

// The listing of the accepted rows ("  Function No k passes the following
// points: 1-4 7 9 10").
void ListConnections(int nf, const IntMatrix& function_points);

// The "Which" stage. Lists are 1-based (element 0 unused): point_list of m,
// param_list of r entries. True when the connections were accepted (and
// offered for saving and copied to "LAST"); false when the user gave the stage
// up, with every argument as on entry.
bool EnterConnections(int m, int nf, int r, const FunctionParamSets& function_params,
                      std::vector<int>& param_list, int& eq_count, int& m_used, int& r_used,
                      IntMatrix& function_points, std::vector<int>& point_list, std::string& user_dir);
