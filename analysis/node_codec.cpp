#include "analysis/node_codec.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/hex_text.h"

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

// Index of the first byte below 0x20 or backslash, or the size; sixteen bytes at a time where
// the processor has the instructions, else eight.
size_t FirstToEscape(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i top = _mm_set1_epi8(0x1F), slash = _mm_set1_epi8('\\');
    auto hits = [&](size_t at) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(x, top), x);  // x <= 0x1F
      return unsigned(_mm_movemask_epi8(_mm_or_si128(below, _mm_cmpeq_epi8(x, slash))));
    };
    for (; i + 16 <= n; i += 16)
      if (unsigned m = hits(i)) return i + __builtin_ctz(m);
    if (i == n) return n;
    // The rest: one load that ends at the end, less the bytes already looked at.
    unsigned m = hits(n - 16) >> (16 - (n - i));
    return m ? i + __builtin_ctz(m) : n;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    uint64_t below = (x - kOnes * 0x20) & ~x & kHighs;  // some byte < 0x20
    uint64_t y = x ^ (kOnes * '\\');
    uint64_t slash = (y - kOnes) & ~y & kHighs;  // some byte == backslash
    if (below | slash) break;
  }
  while (i < n && uint8_t(p[i]) >= 0x20 && p[i] != '\\') ++i;
  return i;
}

}  // namespace

std::string_view TrimmedView(std::string_view text, std::string_view set) {
  if (set.empty() || text.empty()) return text;
  // Repeating the per-byte passes until nothing changes removes exactly the edge bytes that
  // belong to the set, so one scan from each end gives the same result. Sets are a few bytes;
  // the usual one and two byte sets are tested without a call.
  size_t begin = 0, end = text.size();
  auto trim = [&](auto inSet) {
    while (begin < end && inSet(text[begin])) ++begin;
    while (end > begin && inSet(text[end - 1])) --end;
  };
  if (set.size() == 1)
    trim([a = set[0]](char c) { return c == a; });
  else if (set.size() == 2)
    trim([a = set[0], b = set[1]](char c) { return c == a || c == b; });
  else
    trim([&](char c) { return std::memchr(set.data(), c, set.size()) != nullptr; });
  return text.substr(begin, end - begin);
}

void TrimBytes(std::string& text, std::string_view set) {
  std::string_view kept = TrimmedView(text, set);
  if (kept.size() == text.size()) return;
  size_t begin = kept.data() - text.data();
  text.erase(begin + kept.size());
  text.erase(0, begin);
}

namespace {

// EscapedView of a text whose first byte to escape is at `first`. Apart, so that the common case
// (nothing to escape) pays no entry and exit of this longer body.
[[gnu::noinline]] std::string_view EscapedFrom(std::string_view text, size_t first,
                                               std::string& scratch) {
  size_t extra = 0;
  for (size_t i = first; i < text.size(); ++i) {
    unsigned char c = uint8_t(text[i]);
    extra += c == '\\' ? 1 : c < 0x20 ? 3 : 0;
  }
  static const char kDigits[] = "0123456789ABCDEF";
  scratch.resize(text.size() + extra);
  char* out = scratch.data();
  std::memcpy(out, text.data(), first);
  out += first;
  for (size_t i = first; i < text.size(); ++i) {
    unsigned char c = uint8_t(text[i]);
    if (c == '\\') {
      *out++ = '\\';
      *out++ = '\\';
    } else if (c < 0x20) {
      *out++ = '\\';
      *out++ = 'x';
      *out++ = kDigits[c >> 4];
      *out++ = kDigits[c & 15];
    } else {
      *out++ = char(c);
    }
  }
  return scratch;
}

}  // namespace

std::string_view EscapedView(std::string_view text, std::string& scratch) {
  // Most lines need nothing: find the first byte that does before counting.
  const size_t first = FirstToEscape(text);
  return first == text.size() ? text : EscapedFrom(text, first, scratch);
}

std::string_view UnescapedView(std::string_view text, std::string& scratch) {
  // Only a backslash starts an escape; most texts have none. An empty view may have no data.
  if (text.empty() || !std::memchr(text.data(), '\\', text.size())) return text;
  scratch.assign(text);
  Unescape(scratch);
  return scratch;
}

void ConvertNodeText(std::string& text, bool load, unsigned steps, const TSettings& settings) {
  if (!load && (steps & ctEscape)) Unescape(text);
  if (steps & ctTrim) TrimBytes(text, load ? settings.LoadTrimChars : settings.SaveTrimChars);
  if (load && (steps & ctEscape)) {
    std::string scratch;
    if (EscapedView(text, scratch).size() != text.size()) text.swap(scratch);
  }
}
