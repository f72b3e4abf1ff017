// Single-byte text <-> Unicode through code page 1251, for display only. Every one of the 256
// byte values has a character (the unassigned 0x98 maps to U+0098), so the round trip is exact.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The character that byte b stands for.
char16_t Cp1251ToUnicode(uint8_t b);
// The byte for character c; false when code page 1251 has no such character.
bool UnicodeToCp1251(char16_t c, uint8_t& out);

std::u16string Cp1251ToUtf16(std::string_view bytes);
// False (and `out` incomplete) at the first character that has no byte.
bool Utf16ToCp1251(std::u16string_view text, std::string& out);
