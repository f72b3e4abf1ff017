/*
 * Writes tagged values to a string and reads primitives back under one lasting failure flag. Each
 * read checks that flag and the bytes left before touching the data, so a caller can read several
 * pieces and test Ok() once.
 */
#include "platform/component_stream.h"

void TStreamWriter::Int32(uint32_t v) {
  char b[4];
  PutLE32(b, v);
  out_.append(b, 4);
}

void TStreamWriter::ShortString(std::string_view s) {
  if (s.size() > 255) s = s.substr(0, 255);
  Byte(uint8_t(s.size()));
  out_ += s;
}

void TStreamWriter::Integer(int32_t v) {
  if (v >= -128 && v <= 127) {
    Byte(vaInt8);
    Byte(uint8_t(v));
  } else if (v >= -32768 && v <= 32767) {
    Byte(vaInt16);
    // The low byte goes first: 300 is 0x012C, so 2C and then 01 follow the tag.
    Byte(uint8_t(v));
    Byte(uint8_t(uint32_t(v) >> 8));
  } else {
    Byte(vaInt32);
    Int32(uint32_t(v));
  }
}

void TStreamWriter::String(std::string_view s) {
  if (s.size() < 256) {
    Byte(vaString);
    ShortString(s);
  } else {
    Byte(vaLString);
    Int32(uint32_t(s.size()));
    out_ += s;
  }
}

void TStreamWriter::Ident(std::string_view name) {
  Byte(vaIdent);
  ShortString(name);
}

void TStreamWriter::BinaryHeader(uint32_t n) {
  Byte(vaBinary);
  Int32(n);
}

uint8_t TStreamReader::Byte() {
  if (!ok_ || pos_ >= bytes_.size()) {
    ok_ = false;
    return 0;
  }
  return uint8_t(bytes_[pos_++]);
}

uint8_t TStreamReader::Peek() {
  if (!ok_ || pos_ >= bytes_.size()) {
    ok_ = false;
    return 0;
  }
  return uint8_t(bytes_[pos_]);
}

uint32_t TStreamReader::Int32() {
  if (!ok_ || Left() < 4) {
    ok_ = false;
    return 0;
  }
  uint32_t v = GetLE32(bytes_.data() + pos_);
  pos_ += 4;
  return v;
}

std::string_view TStreamReader::Bytes(size_t n) {
  // Comparing n with what is left, instead of adding it to pos_, keeps a huge n from wrapping
  // around.
  if (!ok_ || Left() < n) {
    ok_ = false;
    return {};
  }
  std::string_view s = bytes_.substr(pos_, n);
  pos_ += n;
  return s;
}
