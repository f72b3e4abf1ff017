// Hex text as the syntax files and the Settings write bytes: digit pairs, first digit high.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Value of one hex digit ("0"-"9", "A"-"F", "a"-"f"), 255 for any other byte.
uint8_t HexDigitValue(uint8_t c);
// Decodes up to count characters of text in pairs into out; returns the characters consumed. A
// non-digit first in a pair ends decoding; a non-digit or missing second character makes the byte
// the first digit's value alone.
uint16_t HexTextToBytes(const char* text, uint8_t* out, uint16_t count);

// text for a terminal or a message: every control byte (below 0x20, and 0x7F) as \xHH, other
// bytes as they are. text itself when it has none, else the result, kept in scratch.
std::string_view ControlEscaped(std::string_view text, std::string& scratch);
