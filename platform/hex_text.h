// Hex text as the syntax files and the Settings write bytes: digit pairs, first digit high.
#pragma once

#include <cstdint>

// Value of one hex digit ("0"-"9", "A"-"F", "a"-"f"), 255 for any other byte.
uint8_t HexDigitValue(uint8_t c);
// Decodes up to count characters of text in pairs into out; returns the characters consumed. A
// non-digit first in a pair ends decoding; a non-digit or missing second character makes the byte
// the first digit's value alone.
uint16_t HexTextToBytes(const char* text, uint8_t* out, uint16_t count);
