/*
 * Turns node bytes into characters, typed characters back into bytes, and cuts long texts for
 * display. Utf8SequenceAt does the UTF-8 checking: ShownCharacters walks the bytes with it, taking
 * a single code page 1251 character where it finds no sequence, BytesToDisplay writes that list as
 * UTF-16, and ShownPart asks it whether a cut splits a character. On the way back, DisplayToBytes
 * fails in UTF-8 mode on the lone surrogates that FirstUnitWithoutBytes locates. No state is kept
 * between calls.
 */
#include "platform/shown_text.h"

#include "platform/code_page.h"

namespace {

void AppendUtf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600: the high ten bits 0x3D give 0xD83D, the low ten 0x200 give 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsHigh(char16_t u) {
  return u >= 0xD800 && u < 0xDC00;
}
bool IsLow(char16_t u) {
  return u >= 0xDC00 && u < 0xE000;
}
}  // namespace

size_t Utf8SequenceAt(std::string_view bytes, size_t at, char32_t& code) {
  if (at >= bytes.size()) return 0;
  const auto b0 = static_cast<uint8_t>(bytes[at]);
  size_t length;
  char32_t c;
  char32_t least;
  if (b0 < 0x80) {
    code = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1F, least = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // Ensures that the loop below stays inside bytes; the subtraction cannot wrap, as at is below
  // the size.
  if (bytes.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(bytes[at + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // The bit patterns alone admit overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that
  // three bytes must reach.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  code = c;
  return length;
}

std::vector<TShownChar> ShownCharacters(std::string_view bytes, TTextMode mode) {
  std::vector<TShownChar> out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    TShownChar ch;
    ch.Offset = static_cast<uint32_t>(i);
    char32_t code = 0;
    size_t length = mode == TTextMode::Utf8 ? Utf8SequenceAt(bytes, i, code) : 0;
    // Consuming exactly one byte keeps the walk moving and lets a valid sequence start at the very
    // next byte.
    if (length == 0) {
      ch.Length = 1;
      ch.Code = Cp1251ToUnicode(static_cast<uint8_t>(bytes[i]));
      ch.Invalid = mode == TTextMode::Utf8;
    } else {
      ch.Length = static_cast<uint8_t>(length);
      ch.Code = code;
    }
    out.push_back(ch);
    i += ch.Length;
  }
  return out;
}

std::u16string BytesToDisplay(std::string_view bytes, TTextMode mode, std::vector<bool>* invalid,
                              std::vector<uint32_t>* unitAt) {
  if (mode == TTextMode::Cp1251 && !invalid && !unitAt) return Cp1251ToUtf16(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  if (invalid) invalid->clear();
  if (unitAt) unitAt->assign(bytes.size() + 1, 0);
  size_t at = 0;
  for (const TShownChar& ch : ShownCharacters(bytes, mode)) {
    // Offsets inside the previous character get the index of this one: for D0 BF 61 the entries
    // become 0, 1, 1, 2.
    if (unitAt)
      for (; at <= ch.Offset; ++at) (*unitAt)[at] = static_cast<uint32_t>(out.size());
    AppendUtf16(ch.Code, out);
    // Only the units just appended take the flag, since resize leaves earlier entries alone.
    if (invalid) invalid->resize(out.size(), ch.Invalid);
  }
  // Fills the offsets inside the last character and the end offset; for empty bytes, the single
  // entry 0.
  if (unitAt)
    for (; at <= bytes.size(); ++at) (*unitAt)[at] = static_cast<uint32_t>(out.size());
  return out;
}

size_t FirstUnitWithoutBytes(std::u16string_view text, TTextMode mode) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    if (mode == TTextMode::Cp1251) {
      uint8_t b;
      if (!UnicodeToCp1251(u, b)) return i;
    } else if (IsHigh(u) && i + 1 < text.size() && IsLow(text[i + 1])) {
      ++i;
    } else if (IsHigh(u) || IsLow(u)) {
      return i;  // half of a pair has no code point
    }
  }
  return std::u16string_view::npos;
}

bool DisplayToBytes(std::u16string_view text, TTextMode mode, std::string& out) {
  if (mode == TTextMode::Cp1251) return Utf16ToCp1251(text, out);
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (IsHigh(text[i]) || IsLow(text[i])) {
      return false;
    }
    AppendUtf8(c, out);
  }
  return true;
}

std::string_view ShownPart(std::string_view text, TTextMode mode, size_t most) {
  if (text.size() <= most) return text;
  size_t cut = most;
  if (mode == TTextMode::Utf8) {
    // Back to the first byte of a valid character that runs past the cut; invalid bytes show one
    // by one, so a cut among them changes nothing.
    auto continuation = [&](size_t i) { return (uint8_t(text[i]) & 0xC0) == 0x80; };
    // A sequence has at most three continuation bytes, so its first byte is at most three back.
    size_t k = cut;
    while (k > 0 && cut - k < 3 && continuation(k)) --k;
    char32_t code;
    // Looks at the whole text, past the cut: for 61 62 D0 BF cut at 3, k is 2 and the length 2
    // exceeds 1, so the cut moves to 2.
    if (k < cut && !continuation(k) && Utf8SequenceAt(text, k, code) > cut - k) cut = k;
  }
  // An escape starts at a backslash that follows an even run of backslashes.
  for (size_t j = cut; j-- > 0 && cut - j <= 3;) {
    if (text[j] != '\\') continue;
    size_t run = 0;
    while (run < j && text[j - run - 1] == '\\') ++run;
    // An odd run makes this backslash the second half of a doubled one; the search goes on to the
    // first half.
    if (run % 2 != 0) continue;
    // Reading text[j + 1] is in range because j is below cut and the text is longer than cut. With
    // "ab\x0Acd" cut at 5, j is 2 and 2 + 4 passes 5, so the cut moves to 2.
    const size_t length = text[j + 1] == '\\' ? 2 : text[j + 1] == 'x' ? 4 : 1;
    if (j + length > cut) cut = j;
    break;
  }
  // The result points into the caller's bytes and lives no longer than they do.
  return text.substr(0, cut);
}
