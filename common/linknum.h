// Numbers in linker syntax: the one reader of the numbers in the linker's
// and the hex converter's options and in class range and memory-space text.
//
// number := ["0x" | "0X"] hexdigit {hexdigit} ["H" | "h" | "O" | "o" | "Q" | "q"]
//
// A radix letter after the digits decides the radix (16 for H, 8 for O and
// Q), even after "0x", and is consumed.  Without one the radix is 16 after
// "0x", else 10, and then a last digit d or D of the run is a decimal suffix
// (consumed, not a digit; a run that is only the letter d reads as 0).  A
// digit not valid in the radix makes the number bad, as does a first
// character (after "0x") that is no hex digit.  Values accumulate in unsigned
// 32 bits and wrap.
#pragma once

#include <cstdint>

// Reads a number at the cursor: true with the value and the cursor moved
// past the number and its radix letter; false (cursor unchanged) when the
// number is bad.
bool linknum_read(const char *&cursor, uint32_t &value);

// The same, and `fits` tells whether the number's value fits in 32 bits
// (false when the value kept wrapped).
bool linknum_readChecked(const char *&cursor, uint32_t &value, bool &fits);

// The value of a hex digit (either case), -1 for any other character.
int linknum_hexDigit(char c);

// The whole text is one number.
bool linknum_readWhole(const char *text, uint32_t &value);
