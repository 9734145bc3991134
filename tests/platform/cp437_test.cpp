// The code page 437 table: known glyphs and the round trip of typed characters.
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace {

// Reference glyphs from the IBM PC character set (code page 437 chart).
TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t uni;
  } cases[] = {{0x00, U' '},    {0x01, U'\u263A'}, {0x11, U'\u25C4'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
               {'A', U'A'},     {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'},
               {0xBB, U'\u2557'}, {0xBC, U'\u255D'}, {0xC4, U'\u2500'}, {0xC8, U'\u255A'}, {0xC9, U'\u2554'},
               {0xCD, U'\u2550'}, {0xB9, U'\u2563'}, {0xCC, U'\u2560'}, {0xD9, U'\u2518'}, {0xDB, U'\u2588'},
               {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xF1, U'\u00B1'}, {0xF8, U'\u00B0'}, {0xFD, U'\u00B2'},
               {0xFF, U'\u00A0'}};
  for (const Case& c : cases) EXPECT_EQ(cp437::ToUnicode(c.byte), c.uni) << int(c.byte);
}

TEST(Cp437, PrintableBytesAreDistinctAndComeBackFromUnicode) {
  std::set<char32_t> seen;
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    const char32_t u = cp437::ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << b;
    uint8_t back = 0;
    ASSERT_TRUE(cp437::FromUnicode(u, back)) << b;
    EXPECT_EQ(back, b);
  }
  uint8_t byte = 0;
  EXPECT_FALSE(cp437::FromUnicode(U'\u20AC', byte));  // the euro sign is not in the code page
}

}  // namespace
