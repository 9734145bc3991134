// The list syntax of the function-point connections: tokens, the row rules for
// typed and file lines, repetitions, the sort and the file text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/connection_rules.h"
#include "matrix/int_matrix.h"
#include "stages/setup/connections.h"

namespace {

struct RowCase {
  const char* line;
  RowCheck typed;
  RowCheck file;
  std::vector<int> entries;  // when accepted
};

// m = 10 throughout.
const RowCase kRows[] = {
    {"1 3 5-8 10", RowCheck::kOk, RowCheck::kOk, {1, 3, 5, 6, 7, 8, 10}},
    {"1,3 , 5 - 8", RowCheck::kOk, RowCheck::kOk, {1, 3, 5, 6, 7, 8}},
    {"1-10", RowCheck::kOk, RowCheck::kOk, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"4 ,, ", RowCheck::kOk, RowCheck::kOk, {4}},  // trailing separators
    {"+2 3", RowCheck::kOk, RowCheck::kOk, {2, 3}},
    {"8-5", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"5-5", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"5--8", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"5 8-", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"-5", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"3 x", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"3 4.0", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"3 40000", RowCheck::kFormError, RowCheck::kFormError, {}},  // not a 16-bit integer
    {", 3", RowCheck::kOk, RowCheck::kOk, {3}},                 // separators before the first number
    {"0 0 0", RowCheck::kOk, RowCheck::kOk, {}},                 // not taken into account
    {"0", RowCheck::kOk, RowCheck::kOk, {}},
    {"0 4", RowCheck::kFormError, RowCheck::kFormError, {}},
    {"3 0 4", RowCheck::kConditionsError, RowCheck::kOk, {3, 4}},  // a 0 dropped from a file line
    {"11", RowCheck::kConditionsError, RowCheck::kConditionsError, {}},
    {"1-11", RowCheck::kConditionsError, RowCheck::kConditionsError, {}},
    {"2 3 4 5 6 7 8 9 10 1 2", RowCheck::kConditionsError, RowCheck::kConditionsError, {}},  // 11 numbers
    {"1 2 2", RowCheck::kOk, RowCheck::kOk, {1, 2, 2}},  // syntax only: the repetition is checked apart
};

TEST(ConnectionRows, AcceptedAndRefusedLinesTypedAndFromFile) {
  for (const RowCase& c : kRows) {
    const std::string line = c.line;
    for (bool typed : {true, false}) {
      std::vector<int> entries{99};
      const RowCheck got = ApplyRowRules(line, 10, typed, entries);
      EXPECT_EQ(got, typed ? c.typed : c.file) << "\"" << line << "\" typed=" << typed;
      if (got == RowCheck::kOk) {
        EXPECT_EQ(entries, c.entries) << line;
      }
      EXPECT_LE(entries.size(), 10u) << line;
    }
  }
}

TEST(ConnectionRows, RangeThatWouldPassMNumbersIsAConditionsError) {
  // The range's start is the number stored before the dash.
  std::vector<int> entries;
  EXPECT_EQ(ApplyRowRules("1 2 3-10", 10, false, entries), RowCheck::kOk);
  EXPECT_EQ(entries.size(), 10u);
  EXPECT_EQ(ApplyRowRules("9 1 2-10", 10, false, entries), RowCheck::kConditionsError);  // 11 numbers
  EXPECT_LE(entries.size(), 10u);
}

// Rows of megabytes: a file line of zeros after the first number (each
// dropped), then one wide row of the program's own form. A parser that looks
// at the whole line again for every token needs hours for these (ctest's
// timeout stops it); one pass over the line takes milliseconds.
TEST(ConnectionRows, LinesOfMegabytesAreParsedInOnePass) {
  std::string zeros = "5";
  for (int i = 0; i < 1 << 20; ++i) zeros += " 0";  // 2 MiB
  std::vector<int> entries;
  EXPECT_EQ(ApplyRowRules(zeros, 10, false, entries), RowCheck::kOk);
  EXPECT_EQ(entries, std::vector<int>{5});
  EXPECT_EQ(ApplyRowRules(zeros + " -", 10, false, entries), RowCheck::kFormError);  // found at the very end

  std::string wide;
  for (int rep = 0; rep < 60; ++rep)
    for (int p = 1; p <= 10000; ++p) wide += " " + std::to_string(p);  // 2.9 MB
  EXPECT_EQ(ApplyRowRules(wide, 10000, false, entries), RowCheck::kConditionsError);  // more than m numbers
  EXPECT_EQ(entries.size(), 10000u);
}

TEST(ConnectionRows, RepetitionsInARow) {
  EXPECT_TRUE(HasRepetition({1, 2, 2}));
  EXPECT_TRUE(HasRepetition({5, 1, 2, 3, 4, 5}));
  EXPECT_FALSE(HasRepetition({1, 3, 5, 6, 7, 8, 10}));
  EXPECT_FALSE(HasRepetition({}));
}

TEST(ConnectionTokens, KindsAndPositions) {
  const std::string line = "12 , 3 -4";
  int pos = 0;  // below 1 counts as 1
  int kind = -1;
  EXPECT_EQ(NextConnectionToken(line, pos, kind), 12);
  EXPECT_EQ(kind, kTokenNumber);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(NextConnectionToken(line, pos, kind), 3);
  EXPECT_EQ(kind, kTokenNumber);
  EXPECT_EQ(NextConnectionToken(line, pos, kind), 4);
  EXPECT_EQ(kind, kTokenRangeEnd);
  EXPECT_EQ(NextConnectionToken(line, pos, kind), 0);
  EXPECT_EQ(kind, kTokenLineEnd);

  // The line ends at its NUL character.
  const std::string with_nul("7\0 8", 4);
  pos = 1;
  EXPECT_EQ(NextConnectionToken(with_nul, pos, kind), 7);
  EXPECT_EQ(NextConnectionToken(with_nul, pos, kind), 0);
  EXPECT_EQ(kind, kTokenLineEnd);

  pos = 1;
  EXPECT_EQ(NextConnectionToken(std::string("3 - - 4"), pos, kind), 3);
  EXPECT_EQ(NextConnectionToken(std::string("3 - - 4"), pos, kind), 0);
  EXPECT_EQ(kind, kTokenError);
  pos = 2;
  EXPECT_EQ(NextConnectionToken(std::string("3 -"), pos, kind), 0);
  EXPECT_EQ(kind, kTokenError);
  pos = 1;
  EXPECT_EQ(NextConnectionToken(std::string("32767"), pos, kind), 32767);
  pos = 1;
  NextConnectionToken(std::string("32768"), pos, kind);
  EXPECT_EQ(kind, kTokenError);
}

TEST(ConnectionRows, SortOrdersEachRowUpToItsZero) {
  IntMatrix fp;
  fp.Init(3, 6);
  const int rows[3][6] = {{7, 1, 5, 0, 0, 0}, {4, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 6; ++j) *fp.ElemPtr(k, j) = static_cast<int16_t>(rows[k - 1][j - 1]);
  *fp.ElemPtr(1, 5) = 3;  // beyond the 0: not part of the row
  SortConnectionRows(3, fp);
  EXPECT_EQ(fp.Get(1, 1), 1);
  EXPECT_EQ(fp.Get(1, 2), 5);
  EXPECT_EQ(fp.Get(1, 3), 7);
  EXPECT_EQ(fp.Get(1, 4), 0);
  EXPECT_EQ(fp.Get(1, 5), 3);
  EXPECT_EQ(fp.Get(2, 1), 4);
  EXPECT_EQ(fp.Get(3, 1), 0);

  // A reversed full row.
  IntMatrix big;
  big.Init(1, 101);
  for (int j = 1; j <= 100; ++j) *big.ElemPtr(1, j) = static_cast<int16_t>(101 - j);
  SortConnectionRows(1, big);
  for (int j = 1; j <= 100; ++j) ASSERT_EQ(big.Get(1, j), j);
  EXPECT_EQ(big.Get(1, 101), 0);
}

TEST(ConnectionFile, TextOfTheRows) {
  IntMatrix fp;
  fp.Init(2, 11);
  const int row[] = {1, 3, 5, 6, 7, 8, 10};
  for (int j = 0; j < 7; ++j) *fp.ElemPtr(1, j + 1) = static_cast<int16_t>(row[j]);
  const std::string text = ConnectionFileText(2, fp);
  EXPECT_EQ(text, " 1 3 5 6 7 8 10 0\r\n 0\r\n");
  EXPECT_EQ(text.find("\r\n"), 17u);  // 17 characters before the line end
}

}  // namespace
