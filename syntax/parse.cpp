// Placeholder until the reader and scanner land: an always-empty rule list.
#include "syntax/parse.h"

struct TParse::Impl {};

uint8_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 255;
}

uint16_t HexTextToBytes(const char*, uint8_t*, uint16_t) {
  return 0;
}

TParse::TParse() = default;
TParse::~TParse() {
  Clear();
}
void TParse::Clear() {}
bool TParse::LoadSyntax(const char*) {
  return false;
}
bool TParse::OpenSource(const char*) {
  return false;
}
void TParse::CloseSource() {}
uint8_t TParse::NextToken(uint8_t*, uint32_t*) {
  return srEnd;
}
double TParse::Progress() const {
  return FileSize ? double(Position) / FileSize : 1.0;
}
