// Byte strings <-> QString at the widget boundary, through code page 1251 (lossless).
#pragma once

#include <QLocale>
#include <QString>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/shown_text.h"

inline QString ToQString(std::string_view bytes) {
  std::u16string u = Cp1251ToUtf16(bytes);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

// Index of the first character of text that has no byte, or -1 when every one has a byte.
inline qsizetype FirstCharacterWithoutByte(const QString& text) {
  uint8_t b;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (!UnicodeToCp1251(text[i].unicode(), b)) return i;
  return -1;
}

// False when the text holds a character that code page 1251 cannot hold.
inline bool FromQString(const QString& text, std::string& out) {
  return Utf16ToCp1251(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                           static_cast<size_t>(text.size())),
                       out);
}

// For texts known to be representable (captions of our own); unmappable characters become '?'.
inline std::string ToBytes(const QString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    uint8_t b;
    out.push_back(UnicodeToCp1251(c.unicode(), b) ? static_cast<char>(b) : '?');
  }
  return out;
}

// Node texts and what is named or found among them (source and bookmark captions, find and
// replace texts, bookmark names) go through the mode of their source (source_encoding.h) instead.
inline QString ShownQString(std::string_view bytes, TTextMode mode) {
  std::u16string u = BytesToDisplay(bytes, mode);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

// A file name as the file system gives it (UTF-8), its invalid bytes as their code page 1251
// characters; the bytes themselves are kept wherever the name is.
inline QString FileNameQString(std::string_view bytes) {
  return ShownQString(bytes, TTextMode::Utf8);
}

inline std::u16string_view Utf16Of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())};
}

// Index of the first character of typed text that has no bytes in the mode, or -1.
inline qsizetype FirstTypedCharacterWithoutBytes(const QString& text, TTextMode mode) {
  size_t i = FirstUnitWithoutBytes(Utf16Of(text), mode);
  return i == std::u16string_view::npos ? -1 : static_cast<qsizetype>(i);
}

// False when the text holds a character that has no bytes in the mode.
inline bool TypedBytes(const QString& text, TTextMode mode, std::string& out) {
  return DisplayToBytes(Utf16Of(text), mode, out);
}

// A number of bytes in words, its digits grouped as the locale groups them: "1 байт", "2 байта",
// "5 байт".
inline QString ByteCountText(uint64_t bytes) {
  const uint64_t last = bytes % 10, lastTwo = bytes % 100;
  const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
  return QLocale().toString(qulonglong(bytes)) +
         (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
}
