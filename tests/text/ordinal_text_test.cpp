// Ordinal texts: "st", "nd", "rd" only for 1, 2 and 3 themselves.
#include <gtest/gtest.h>

#include "text/number_text.h"

// Compares the whole number, not its last digit, so 21 and -1 both take "-th"; the table ends with
// both int32_t limits, the lowest written as a difference to stay within int.
TEST(OrdinalText, SpecialFormsOnlyForOneTwoThree) {
  const struct {
    int32_t n;
    const char* text;
  } cases[] = {
      {1, "1-st"},    {2, "2-nd"},   {3, "3-rd"},   {4, "4-th"},     {0, "0-th"},
      {11, "11-th"},  {12, "12-th"}, {13, "13-th"}, {21, "21-th"},   {22, "22-th"},
      {23, "23-th"},  {-1, "-1-th"}, {-2, "-2-th"}, {100000, "100000-th"},
      {2147483647, "2147483647-th"}, {-2147483647 - 1, "-2147483648-th"},
  };
  for (const auto& c : cases) EXPECT_EQ(OrdinalText(c.n), c.text) << c.n;
}
