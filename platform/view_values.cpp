/*
 * Constant tables pair each name with its value, and two linear scans serve both of them: one from
 * value to name, one from name to value. The public lookups only choose the table. The font
 * conversions share one rounding division in 64 bits, and clamp what goes in or comes out so that
 * any 32-bit input gives a defined result.
 */
#include "platform/view_values.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The high bit marks a system colour and the low bits hold its index, so entry 24 is 0x80000018.
constexpr TColor kSys = 0x80000000;
// Plain values keep red in the lowest byte: clRed is 0x0000FF and clBlue 0xFF0000.
constexpr TColorName kColors[] = {
    {"clBlack", 0x000000},          {"clMaroon", 0x000080},
    {"clGreen", 0x008000},          {"clOlive", 0x008080},
    {"clNavy", 0x800000},           {"clPurple", 0x800080},
    {"clTeal", 0x808000},           {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},         {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},           {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},           {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},           {"clWhite", 0xFFFFFF},
    {"clScrollBar", kSys + 0},      {"clBackground", kSys + 1},
    {"clActiveCaption", kSys + 2},  {"clInactiveCaption", kSys + 3},
    {"clMenu", kSys + 4},           {"clWindow", kSys + 5},
    {"clWindowFrame", kSys + 6},    {"clMenuText", kSys + 7},
    {"clWindowText", kSys + 8},     {"clCaptionText", kSys + 9},
    {"clActiveBorder", kSys + 10},  {"clInactiveBorder", kSys + 11},
    {"clAppWorkSpace", kSys + 12},  {"clHighlight", kSys + 13},
    {"clHighlightText", kSys + 14}, {"clBtnFace", kSys + 15},
    {"clBtnShadow", kSys + 16},     {"clGrayText", kSys + 17},
    {"clBtnText", kSys + 18},       {"clInactiveCaptionText", kSys + 19},
    {"clBtnHighlight", kSys + 20},  {"cl3DDkShadow", kSys + 21},
    {"cl3DLight", kSys + 22},       {"clInfoText", kSys + 23},
    {"clInfoBk", kSys + 24},        {"clNone", clNone},
};

constexpr TCharsetName kCharsets[] = {
    {"ANSI_CHARSET", 0},     {"DEFAULT_CHARSET", 1},      {"SYMBOL_CHARSET", 2},
    {"MAC_CHARSET", 77},     {"SHIFTJIS_CHARSET", 128},   {"HANGEUL_CHARSET", 129},
    {"JOHAB_CHARSET", 130},  {"GB2312_CHARSET", 134},     {"CHINESEBIG5_CHARSET", 136},
    {"GREEK_CHARSET", 161},  {"TURKISH_CHARSET", 162},    {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178}, {"BALTIC_CHARSET", 186},     {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},   {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// Folds ASCII letters only, so the result doesn't depend on the locale. The sizes are compared
// first because std::equal takes b's length on trust.
bool SameIdent(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The view returned points into a string literal of the table, so it stays valid for the whole
// run.
template <typename Table, typename V>
std::string_view NameOf(const Table& table, V value) {
  for (const auto& e : table)
    if (e.Value == value) return e.Name;
  return {};
}

template <typename Table, typename V>
bool ValueOf(const Table& table, std::string_view ident, V& out) {
  for (const auto& e : table)
    if (SameIdent(e.Name, ident)) {
      out = e.Value;
      return true;
    }
  return false;
}

// a × b / c rounded half away from zero, for c > 0.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  // The product must fit in 64 bits. The largest operands passed here are 2^31 × 72 and 1,000,000
  // × 2^31, both far below the limit.
  int64_t p = a * b;
  // Division truncates, so half of c is added to the magnitude first and the sign is put back
  // afterwards. For 19 × 72 / 96: (1368 + 48) / 96 gives 14.
  int64_t q = (std::llabs(p) + c / 2) / c;
  return p < 0 ? -q : q;
}

}  // namespace

std::span<const TColorName> ColorNames() {
  return kColors;
}
std::span<const TCharsetName> CharsetNames() {
  return kCharsets;
}

std::string_view ColorToIdent(TColor color) {
  return NameOf(kColors, color);
}
std::string_view CharsetToIdent(int32_t charset) {
  return NameOf(kCharsets, charset);
}
bool IdentToColor(std::string_view ident, TColor& out) {
  return ValueOf(kColors, ident, out);
}
bool IdentToCharset(std::string_view ident, int32_t& out) {
  return ValueOf(kCharsets, ident, out);
}

int32_t FontHeightToPoints(int32_t height, int32_t ppi) {
  if (ppi <= 0) ppi = 96;
  // The height is widened before its sign is dropped, as INT32_MIN has no positive 32-bit
  // counterpart. The cap comes before the narrowing cast.
  return static_cast<int32_t>(
      std::min<int64_t>(MulDiv(std::llabs(int64_t{height}), 72, ppi), 1'000'000));
}

int32_t PointsToFontHeight(int32_t points, int32_t ppi) {
  if (ppi <= 0) ppi = 96;
  // Clamping the points keeps the product in range; 14 points at 96 give (1344 + 36) / 72 = 19,
  // returned as -19.
  int64_t h = MulDiv(std::clamp<int64_t>(points, -1'000'000, 1'000'000), ppi, 72);
  // The result needs its own clamp, since a ppi above 72 enlarges it: 1,000,000 points at 96 would
  // give 1,333,333.
  return static_cast<int32_t>(-std::clamp<int64_t>(h, -1'000'000, 1'000'000));
}
