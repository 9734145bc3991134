// Code page 437, the character set of the screen cells, and its Unicode
// counterparts (the glyphs of the control codes included, as a PC shows them).
#pragma once

#include <cstdint>

namespace cp437 {

// The Unicode character shown for a screen byte (0 is a blank).
char32_t ToUnicode(uint8_t byte);
// The byte of a Unicode character typed at the keyboard; false when code
// page 437 has no such character.
bool FromUnicode(char32_t ch, uint8_t& byte);

}  // namespace cp437
