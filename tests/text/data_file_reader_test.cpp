// The counting rules of the data-file reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/data_file_reader.h"

namespace {

// Feeds short in-memory texts to the two readers and checks the outcome they return together with
// the vector they fill. The first test walks a table of texts, requested counts and expected
// outcomes; the later ones look at the values themselves. ReadFloatValues wants exactly the
// requested count, while ReadInt16Values tolerates a missing fourth number and ignores what
// follows it.
struct CountCase {
  const char* name;
  const char* text;
  int count;
  ReadOutcome outcome;
};

TEST(ReadFloatValues, CountAndFormRules) {
  // A bad token among the first four wins over a wrong count: "1 x 3" is a form error although a
  // value is missing too. What stands after the fourth value only counts as surplus, so "1 2 3 4
  // x" is a count error.
  const CountCase cases[] = {
      {"exact, LF lines", "1 2\n3 4\n", 4, ReadOutcome::kOk},
      {"exact, CR LF lines", "1 2\r\n3 4\r\n", 4, ReadOutcome::kOk},
      {"tabs and blank lines", "\t1\t2\r\n\r\n3\n 4  \n\n", 4, ReadOutcome::kOk},
      {"line structure unused", "1\n2 3 4", 4, ReadOutcome::kOk},
      {"one too few", "1 2 3", 4, ReadOutcome::kCountError},
      {"one too many", "1 2 3 4 5", 4, ReadOutcome::kCountError},
      {"empty file", "", 4, ReadOutcome::kCountError},
      {"a letter", "1 2 x 4", 4, ReadOutcome::kFormError},
      {"a letter and one too few", "1 x 3", 4, ReadOutcome::kFormError},
      {"a letter and one too many", "1 x 3 4 5", 4, ReadOutcome::kFormError},
      {"a letter beyond the values read", "1 2 3 4 x", 4, ReadOutcome::kCountError},
      {"glued garbage", "1 2 3 4abc", 4, ReadOutcome::kFormError},
      {"out of range", "1 2 3 1E999", 4, ReadOutcome::kFormError},
  };
  for (const CountCase& c : cases) {
    std::vector<Float> v;
    EXPECT_EQ(ReadFloatValues(c.text, c.count, v), c.outcome) << c.name;
    // The vector has the requested size whatever the outcome, so it can be indexed even after an
    // error.
    EXPECT_EQ(v.size(), static_cast<size_t>(c.count)) << c.name;
  }
}

TEST(ReadFloatValues, ValuesInOrderAndMissingOnesReadAsZero) {
  std::vector<Float> v;
  ASSERT_EQ(ReadFloatValues("1.5 -2\r\n3E2\r\n", 3, v), ReadOutcome::kOk);
  EXPECT_EQ(Extended(v[0]), 1.5L);
  EXPECT_EQ(Extended(v[1]), -2);
  EXPECT_EQ(Extended(v[2]), 300);
  // v still holds 1.5, -2 and 300 here, so the 0 expected in v[2] shows that old values do not
  // survive a new read.
  ASSERT_EQ(ReadFloatValues("7", 3, v), ReadOutcome::kCountError);
  EXPECT_EQ(Extended(v[0]), 7);
  EXPECT_EQ(Extended(v[2]), 0);
}

TEST(ReadInt16Values, BaseDataRules) {
  std::vector<int> v;
  // Three numbers: r reads as 0 (the range check refuses it later).
  ASSERT_EQ(ReadInt16Values("2 10 1", 4, v), ReadOutcome::kOk);
  EXPECT_EQ(v, (std::vector<int>{2, 10, 1, 0}));
  // A fifth number, even a word, is ignored.
  ASSERT_EQ(ReadInt16Values("2 10 1 3 99", 4, v), ReadOutcome::kOk);
  EXPECT_EQ(v, (std::vector<int>{2, 10, 1, 3}));
  EXPECT_EQ(ReadInt16Values("2 10 1 3 junk", 4, v), ReadOutcome::kOk);
  // Beyond 16 bits, fractions, signs only, letters: form errors.
  EXPECT_EQ(ReadInt16Values("2 65538 1 3", 4, v), ReadOutcome::kFormError);
  EXPECT_EQ(ReadInt16Values("2 -32769 1 3", 4, v), ReadOutcome::kFormError);
  EXPECT_EQ(ReadInt16Values("2 10.0 1 3", 4, v), ReadOutcome::kFormError);
  EXPECT_EQ(ReadInt16Values("2 ten 1 3", 4, v), ReadOutcome::kFormError);
  ASSERT_EQ(ReadInt16Values("-2 32767 +1 3", 4, v), ReadOutcome::kOk);
  EXPECT_EQ(v, (std::vector<int>{-2, 32767, 1, 3}));
}

}  // namespace
