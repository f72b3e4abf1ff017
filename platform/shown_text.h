// How node texts (bytes) are shown and typed: through code page 1251 or as UTF-8. The bytes never
// change by being shown; only the characters on screen and the bytes a typed character becomes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum class TTextMode : uint8_t { Cp1251, Utf8 };

// Whether no byte of text has its high bit set (it reads the same in every mode): the bytes OR-ed
// together 16 (or 8) at a time with no branch but the loop's, the last load overlapping the one
// before.
inline bool IsAsciiText(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16));
    for (size_t i = 0; i + 16 < n; i += 16)
      any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    return _mm_movemask_epi8(any) == 0;
  }
#endif
  uint64_t any = 0;
  if (n >= 8) {
    uint64_t word;
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&word, p + i, 8);
      any |= word;
    }
    std::memcpy(&word, p + n - 8, 8);
    any |= word;
  } else if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    any = first | last;
  } else {
    for (size_t i = 0; i < n; ++i) any |= static_cast<uint8_t>(p[i]);
  }
  return (any & 0x8080808080808080u) == 0;
}

// Length of the valid UTF-8 sequence that starts at bytes[at] (1..4), with its code point in
// `code`; 0 when the byte there starts none (a stray continuation byte, an overlong form, a
// surrogate, a value past U+10FFFF, or a sequence cut short).
size_t Utf8SequenceAt(std::string_view bytes, size_t at, char32_t& code);

// One shown character: its bytes and whether it stands for a single byte that is not valid UTF-8
// (shown as the code page 1251 character of that byte, marked).
struct TShownChar {
  uint32_t Offset = 0;
  uint8_t Length = 0;
  bool Invalid = false;
  char32_t Code = 0;
};

// The characters the bytes show as in `mode`, in order; they cover every byte once.
std::vector<TShownChar> ShownCharacters(std::string_view bytes, TTextMode mode);

// The text as UTF-16 in `mode`; `invalid`, when given, gets one flag per UTF-16 unit (true for
// units that stand for an invalid byte) and `unitAt` one entry per byte offset 0..size: the index
// of the first unit of the first character that starts at or after that offset. A piece of bytes
// [a, b) is drawn as the units [unitAt[a], unitAt[b]): a character belongs to the piece that holds
// its first byte, so a piece boundary inside a character never splits it.
std::u16string BytesToDisplay(std::string_view bytes, TTextMode mode,
                              std::vector<bool>* invalid = nullptr,
                              std::vector<uint32_t>* unitAt = nullptr);

// The most bytes of a node text that the tree shows: several times the widest screen in the
// narrowest font, so that a row costs what can be seen of it, however long its line (a node may
// hold megabytes). Editing and copying take the whole text.
inline constexpr size_t kShownTextBytes = 64 * 1024;

// The beginning of text that is shown: all of it up to `most` bytes, else at most `most` bytes,
// cut before a character that would not be whole in `mode` and before an escape of the node text
// codec (a doubled backslash, or a backslash, "x" and two hex digits) that would not, so that the
// part shows as the same characters as the beginning of the whole text.
std::string_view ShownPart(std::string_view text, TTextMode mode, size_t most = kShownTextBytes);

// Index of the first UTF-16 unit of `text` that has no bytes in `mode`, or npos.
size_t FirstUnitWithoutBytes(std::u16string_view text, TTextMode mode);

// Typed text to bytes; false (and `out` incomplete) when a character has no bytes in `mode`.
bool DisplayToBytes(std::u16string_view text, TTextMode mode, std::string& out);
