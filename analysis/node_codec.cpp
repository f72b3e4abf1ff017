#include "analysis/node_codec.h"

#include "syntax/parse.h"

namespace {

bool IsHex(char c) {
  return HexDigitValue(uint8_t(c)) != 255;
}

// Output never grows while unescaping, so it is done in place with one read and one write index.
void Unescape(std::string& text) {
  size_t n = text.size(), out = 0, i = 0;
  while (i < n) {
    char c = text[i];
    if (c == '\\' && i + 1 < n) {
      if (text[i + 1] == 'x' && i + 3 < n && IsHex(text[i + 2]) && IsHex(text[i + 3])) {
        text[out++] =
            char(HexDigitValue(uint8_t(text[i + 2])) * 16 + HexDigitValue(uint8_t(text[i + 3])));
        i += 4;
        continue;
      }
      if (text[i + 1] == '\\') {
        text[out++] = '\\';
        i += 2;
        continue;
      }
    }
    text[out++] = c;
    ++i;
  }
  text.resize(out);
}

void Escape(std::string& text) {
  size_t extra = 0;
  for (unsigned char c : text) extra += c == '\\' ? 1 : c < 0x20 ? 3 : 0;
  if (extra == 0) return;
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() + extra);
  for (unsigned char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20) {
      out += "\\x";
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += char(c);
    }
  }
  text.swap(out);
}

}  // namespace

void TrimBytes(std::string& text, std::string_view set) {
  if (set.empty() || text.empty()) return;
  bool member[256] = {};
  for (unsigned char c : set) member[c] = true;
  // Repeating the per-byte passes until nothing changes removes exactly the edge bytes that
  // belong to the set, so one scan from each end gives the same result.
  size_t begin = 0, end = text.size();
  while (begin < end && member[uint8_t(text[begin])]) ++begin;
  while (end > begin && member[uint8_t(text[end - 1])]) --end;
  if (begin == 0 && end == text.size()) return;
  text.erase(end);
  text.erase(0, begin);
}

void ConvertNodeText(std::string& text, bool load, unsigned steps, const TSettings& settings) {
  if (!load && (steps & ctEscape)) Unescape(text);
  if (steps & ctTrim) TrimBytes(text, load ? settings.LoadTrimChars : settings.SaveTrimChars);
  if (load && (steps & ctEscape)) Escape(text);
}
