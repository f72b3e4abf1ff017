// Test inputs for long tokens that share a long prefix: the prefix, and bytes that repeat it
// whole and cut, with tokens and near misses of them at every place.
#pragma once

#include <random>
#include <string>
#include <vector>

// At least `least` bytes, most of them 'a', a few 'b'.
inline std::string SharedPrefix(std::mt19937& rng, size_t least) {
  std::string prefix(least + rng() % 100, 'a');
  for (uint32_t n = rng() % 4; n > 0; --n) prefix[1 + rng() % (prefix.size() - 1)] = 'b';
  return prefix;
}

// At least size bytes of pieces: the prefix, whole or cut, a token, or a token with one byte
// changed, now and then with a separator after it.
inline std::string SharedPrefixText(std::mt19937& rng, const std::string& prefix,
                                    const std::vector<std::string>& tokens, size_t size) {
  std::string text;
  while (text.size() < size) {
    std::string piece = tokens[rng() % tokens.size()];
    switch (rng() % 4) {
      case 0:
        piece = prefix;
        break;
      case 1:
        piece = prefix.substr(0, rng() % prefix.size());
        break;
      case 2:
        piece[rng() % piece.size()] = "abc "[rng() % 4];
        break;
    }
    text += piece;
    if (rng() % 4 == 0) text += "abc \n"[rng() % 5];
  }
  return text;
}
