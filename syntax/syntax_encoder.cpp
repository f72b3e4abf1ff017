/*
 * Writes each rule as a fixed 40-character record of digits, then the token's raw bytes and three
 * filler bytes. EncodeSyntax checks a rule before writing its record, so a refusal leaves the
 * earlier records in out and callers must then discard it.
 */
#include "syntax/syntax_encoder.h"

namespace {
const char kHex[] = "0123456789ABCDEF";

void PutHexByte(std::string& out, uint8_t b) {
  out += kHex[b >> 4];
  out += kHex[b & 15];
}
char Bit(bool on) {
  return on ? '1' : '0';
}
}  // namespace

bool EncodeSyntax(const std::vector<TTokenRule>& rules, std::string& out, size_t* badRule) {
  out = "RMXC\r\n";  // byte 3 "C" selects the 40-byte layout
  for (size_t i = 0; i < rules.size(); ++i) {
    const TTokenRule& r = rules[i];
    int extras = !!(r.BeforeMask & emExtra) + !!(r.AfterMask & emExtra) + !!(r.CarryMask & emExtra);
    // Two bytes place emExtra, so "11" for BeforeMask plus CarryMask would look the same as
    // AfterMask alone.
    if (extras > 1 || (r.Flags & ~0x1F)) {
      if (badRule) *badRule = i;
      return false;
    }
    // Bytes 0 and 1 place emExtra: both for AfterMask, 0 alone for CarryMask, 1 alone for
    // BeforeMask.
    out += Bit((r.AfterMask | r.CarryMask) & emExtra);
    out += Bit((r.AfterMask | r.BeforeMask) & emExtra);
    out += Bit(r.CarryMask & emOpen);
    out += Bit(r.CarryMask & emClose);
    out += Bit(r.AfterMask & emOpen);
    out += Bit(r.AfterMask & emClose);
    out += Bit(r.BeforeMask & emOpen);
    out += Bit(r.BeforeMask & emClose);
    out += '0';
    for (int bit = 15; bit >= 0; --bit) out += Bit(r.Control & (1u << bit));
    out += '0';
    // Low byte first: colour 0x00563412 is written as "12345600".
    for (int k = 0; k < 4; ++k) PutHexByte(out, static_cast<uint8_t>(r.Color >> (8 * k)));
    out += static_cast<char>(0x30 | (r.Flags & 0x0F));
    out += static_cast<char>(0x30 | (r.Flags & rfAtStart ? 1 : 0) | (r.Flags & rfAtEnd ? 2 : 0) |
                             (r.Flags & rfDelimiter ? 4 : 0));
    // Length also goes low byte first, so 300 (0x012C) becomes "2C01". Bytes must hold at least
    // Length characters, or the record would announce more than follows.
    PutHexByte(out, static_cast<uint8_t>(r.Length & 0xFF));
    PutHexByte(out, static_cast<uint8_t>(r.Length >> 8));
    out.append(r.Bytes, 0, r.Length);
    out += "\r\n;";  // three bytes the reader skips
  }
  return true;
}
