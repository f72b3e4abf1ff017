// The primitives of the component stream that tree image files are made of: little-endian
// integers, short strings and tagged property values. The writer appends to a byte string; the
// reader walks a byte range and never reads past its end. No I/O, no Qt.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Value tags of a property entry.
enum TValueTag : uint8_t {
  vaNull = 0x00,  // ends a list (properties, child objects, set members)
  vaInt8 = 0x02,
  vaInt16 = 0x03,
  vaInt32 = 0x04,
  vaString = 0x06,
  vaIdent = 0x07,
  vaFalse = 0x08,
  vaTrue = 0x09,
  vaBinary = 0x0A,
  vaSet = 0x0B,
  vaLString = 0x0C,
};

inline void PutLE32(char* p, uint32_t v) {
  p[0] = char(v);
  p[1] = char(v >> 8);
  p[2] = char(v >> 16);
  p[3] = char(v >> 24);
}

inline uint32_t GetLE32(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Appends stream pieces to out.
class TStreamWriter {
 public:
  explicit TStreamWriter(std::string& out) : out_(out) {}

  void Byte(uint8_t b) { out_ += char(b); }
  void Bytes(std::string_view s) { out_ += s; }
  void Int32(uint32_t v);
  // Length byte, then the bytes; anything past 255 bytes is cut.
  void ShortString(std::string_view s);

  // Values, each its tag and payload.
  void Integer(int32_t v);          // the smallest of the three integer tags that holds v
  void String(std::string_view s);  // vaString under 256 bytes, vaLString otherwise
  void Ident(std::string_view name);
  void Boolean(bool v) { Byte(v ? vaTrue : vaFalse); }
  void SetBegin() { Byte(vaSet); }
  void SetMember(std::string_view name) { ShortString(name); }
  void SetEnd() { Byte(vaNull); }
  // Tag and length of a byte block; the caller appends the n bytes.
  void BinaryHeader(uint32_t n);

 private:
  std::string& out_;
};

// Reads stream pieces from a byte range. The first read that would pass the end fails the
// reader: it stays failed, every later read gives zeros and empty strings, and Ok() is false.
class TStreamReader {
 public:
  explicit TStreamReader(std::string_view bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  size_t Position() const { return pos_; }
  size_t Left() const { return bytes_.size() - pos_; }

  uint8_t Byte();
  uint32_t Int32();
  // n bytes as a view into the range (empty once failed).
  std::string_view Bytes(size_t n);
  std::string_view ShortString() { return Bytes(Byte()); }
  // Reads the next byte without taking it; 0 (and failed) at the end.
  uint8_t Peek();

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};
