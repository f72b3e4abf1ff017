// Names and units of the tree view's property values: the colours and character sets that an
// image file writes as identifiers (and a font dialog offers by name), and the font size in
// points that a font dialog shows for a height in pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/tree_nodes.h"

constexpr TColor clNone = 0x1FFFFFFF;

struct TColorName {
  std::string_view Name;
  TColor Value;
};
struct TCharsetName {
  std::string_view Name;
  int32_t Value;
};

// The sixteen plain colours ("clBlack" ... "clWhite"), then the system colours 0x80000000 + i
// for i = 0 ... 24 ("clScrollBar" ... "clInfoBk"), then "clNone". No value appears twice.
std::span<const TColorName> ColorNames();
// "ANSI_CHARSET" 0 ... "OEM_CHARSET" 255, by value. No value appears twice.
std::span<const TCharsetName> CharsetNames();

// The identifier of a named value, or empty when the value has no name.
std::string_view ColorToIdent(TColor color);
std::string_view CharsetToIdent(int32_t charset);
// The value of an identifier, letter case ignored; false (out untouched) for an unknown name.
bool IdentToColor(std::string_view ident, TColor& out);
bool IdentToCharset(std::string_view ident, int32_t& out);

// The size in points that a height in pixels stands for at ppi pixels per inch: |height| × 72 /
// ppi, rounded half away from zero (negative heights are character heights, positive ones cell
// heights; both read as that many pixels), at most 1,000,000. A ppi of 0 or less counts as 96.
int32_t FontHeightToPoints(int32_t height, int32_t ppi);
// The character height (negative, in pixels) of a size in points: -(points × ppi / 72), rounded
// half away from zero; 14 points at 96 give -19. Held within ±1,000,000.
int32_t PointsToFontHeight(int32_t points, int32_t ppi);
