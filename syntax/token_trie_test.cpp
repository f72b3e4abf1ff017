// The token trie: over a trie deeper than a walk goes, what the automaton finds at each place is
// what a walk finds there.
#include "syntax/token_trie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tests/shared_prefix.h"

namespace {

using TFound = std::vector<uint32_t>;

// The values a search reports, in order.
template <class Search>
TFound Found(Search search) {
  TFound found;
  search([&](const uint32_t* values, uint32_t count) {
    found.insert(found.end(), values, values + count);
    return false;
  });
  std::sort(found.begin(), found.end());
  return found;
}

// Tokens that share a long prefix (some of them cut short, some alike), and bytes that repeat
// it whole and cut, the tokens and near misses of them. The places asked about move forward by
// small steps and large jumps, each with a window of its own size and an offset into it, as the
// scanner asks for tokens at a step and for delimiters after a token.
TEST(TokenTrieTest, FindsWhatAWalkFindsAtEveryPlace) {
  for (uint32_t seed = 1; seed <= 60 && !testing::Test::HasFailure(); ++seed) {
    std::mt19937 rng(seed);
    const std::string prefix = SharedPrefix(rng, TTokenTrie::kWalkBudget + 1);
    std::vector<std::string> tokens;
    for (uint32_t n = 1 + rng() % 30; n > 0; --n) {
      std::string t = prefix.substr(0, rng() % 3 ? prefix.size() : 1 + rng() % prefix.size());
      for (uint32_t k = rng() % 3; k > 0; --k) t += "abc"[rng() % 3];
      tokens.push_back(t);
    }
    std::vector<std::pair<std::string_view, uint32_t>> list;
    uint32_t longest = 0;
    for (uint32_t i = 0; i < tokens.size(); ++i) {
      list.emplace_back(tokens[i], i);
      longest = std::max(longest, uint32_t(tokens[i].size()));
    }
    const uint32_t reach = rng() % 2 ? longest : 0;
    TTokenTrie trie;
    trie.Build(list, reach);

    const std::string text = SharedPrefixText(rng, prefix, tokens, 3000);
    for (uint32_t position = 0; position < text.size();) {
      const uint32_t left = uint32_t(text.size()) - position;
      const uint32_t size = std::min(left, 1 + uint32_t(rng() % (2 * longest)));
      // A copy: nothing outside the window may be read.
      const std::string window = text.substr(position, size);
      const TScanPlace place{reinterpret_cast<const uint8_t*>(window.data()), size, position};
      // The tokens of the step first, then delimiters after tokens of the step.
      const uint32_t asks = 1 + rng() % 3;
      for (uint32_t k = 0; k < asks; ++k) {
        const uint32_t offset = k == 0 ? 0 : std::min(size - 1, uint32_t(rng() % (reach + 1)));
        ASSERT_EQ(Found([&](auto f) { trie.Find(place, offset, f); }),
                  Found([&](auto f) { trie.Walk(place.Bytes + offset, size - offset, f); }))
            << "seed " << seed << ", place " << position << "+" << offset << ", window " << size;
      }
      position += rng() % 10 ? 1 + rng() % 3 : 1 + rng() % (3 * longest);
    }
  }
}

}  // namespace
