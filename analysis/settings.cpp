#include "analysis/settings.h"

#include <algorithm>

#include "syntax/parse.h"

std::string ReadHexSetting(std::string_view entry) {
  // The length is fixed by the entry's size; bytes after a decoding stop stay 0.
  std::string bytes((entry.size() + 1) / 2, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  // The hex helper counts in 16 bits; longer entries are decoded in whole chunks of it.
  constexpr size_t kChunk = 0xFFFE;
  for (size_t at = 0; at < entry.size(); at += kChunk) {
    uint16_t count = uint16_t(std::min(kChunk, entry.size() - at));
    uint16_t used = HexTextToBytes(entry.data() + at, out + at / 2, count);
    if (used < count) break;
  }
  return bytes;
}
