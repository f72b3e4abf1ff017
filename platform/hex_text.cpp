/*
 * Turns hex digits into bytes, and control bytes into visible hex escapes.
 */
#include "platform/hex_text.h"

uint8_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 255;
}

uint16_t HexTextToBytes(const char* text, uint8_t* out, uint16_t count) {
  if (!text || !out || count == 0) return 0;
  uint32_t i = 0;
  while (i < count) {
    uint8_t h = HexDigitValue(uint8_t(text[i]));
    if (h == 255) break;
    // The test against count comes first so that text is not read beyond it. With "1A2" and count
    // 3, the bytes are 0x1A and then 0x02.
    uint8_t l = i + 1 < count ? HexDigitValue(uint8_t(text[i + 1])) : 255;
    out[i / 2] = l != 255 ? uint8_t(h * 16 + l) : h;
    i += 2;
  }
  return uint16_t(i);
}

// The result views either text or scratch, so both must outlive its use; scratch is left untouched
// when nothing needs escaping.
std::string_view ControlEscaped(std::string_view text, std::string& scratch) {
  auto control = [](char c) { return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F; };
  size_t i = 0;
  while (i < text.size() && !control(text[i])) ++i;
  if (i == text.size()) return text;
  static const char kDigits[] = "0123456789ABCDEF";
  scratch.assign(text.substr(0, i));
  for (; i < text.size(); ++i) {
    const auto c = uint8_t(text[i]);
    if (!control(text[i])) {
      scratch += char(c);
      continue;
    }
    scratch += "\\x";
    // Byte 0x1B gives the digits 1 and B, so it is written as \x1B.
    scratch += kDigits[c >> 4];
    scratch += kDigits[c & 15];
  }
  return scratch;
}
