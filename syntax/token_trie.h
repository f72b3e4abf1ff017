// The token trie of the rule index: the tokens that begin the bytes at a place, found in one
// walk, or by an automaton where walks would go deep.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// The bytes a rule search looks at: the window from Position on, with Position itself, so that
// what was learnt about the bytes at a place serves the steps that come there later.
struct TScanPlace {
  const uint8_t* Bytes;
  uint32_t Size;
  uint32_t Position;
};

// Tokens in a trie, for first bytes that many rules share or that begin long tokens: the tokens
// that begin the bytes at some place are found in one walk along them, whatever the number of
// rules. A walk can go as deep as the longest token at every place (long tokens that share a
// long prefix, over bytes that repeat it), so a trie deeper than kWalkBudget also has failure
// links: an automaton that reads each byte of the source once and notes, for every place, the
// longest token that begins there.
class TTokenTrie {
 public:
  void Clear();
  // Adds the tokens in a list sorted by their bytes; each token's value goes to its end node.
  // reach: the furthest Find is asked beyond a place's Position (offset), which sizes the notes.
  void Build(std::vector<std::pair<std::string_view, uint32_t>>& tokens, uint32_t reach);
  bool Empty() const { return nodes_.size() <= 1; }
  // Calls found(values, count) for each token that begins the n bytes at p, shortest first,
  // with the values of that token in the order added; stops when found returns true (and
  // returns true then).
  template <class F>
  bool Walk(const uint8_t* p, uint32_t n, F&& found) const {
    uint32_t node = 0;
    for (uint32_t depth = 0; depth < n; ++depth) {
      const uint32_t child = Child(node, p[depth]);
      if (!child) return false;
      node = child;
      const TNode& at = nodes_[node];
      if (at.ValueCount && found(values_.data() + at.FirstValue, at.ValueCount)) return true;
    }
    return false;
  }
  // What Walk finds over the bytes offset bytes into place (offset at most reach): the same
  // tokens, each once, in no set order (longest first over a deep trie). No call may ask about
  // a place before an earlier call's Position.
  template <class F>
  bool Find(const TScanPlace& place, uint32_t offset, F&& found) {
    if (links_.empty()) return Walk(place.Bytes + offset, place.Size - offset, found);
    for (uint32_t node = Longest(place, offset); node; node = links_[node].Up)
      if (found(values_.data() + nodes_[node].FirstValue, nodes_[node].ValueCount)) return true;
    return false;
  }
  // How deep a walk goes before the automaton takes over; tries no deeper have no automaton.
  static constexpr uint32_t kWalkBudget = 64;

 private:
  struct TNode {
    uint32_t FirstChild = 0, NextSibling = 0;  // 0: none (node 0 is the root)
    uint32_t FirstValue = 0, ValueCount = 0;
    uint8_t Byte = 0;
  };
  // The automaton's part of a node.
  struct TLinks {
    uint32_t Depth = 0;
    uint32_t Fail = 0;  // the longest proper suffix of the node's bytes that is a node
    uint32_t Out = 0;   // the node or, failing that, the nearest on its failure chain, with values
    uint32_t Up = 0;    // the nearest proper ancestor with values
  };
  uint32_t Child(uint32_t node, uint8_t b) const {
    uint32_t child = nodes_[node].FirstChild;
    while (child && nodes_[child].Byte != b) child = nodes_[child].NextSibling;
    return child;
  }
  void BuildLinks(uint32_t reach);
  // The node of the longest token that begins offset bytes into place and ends within it, 0
  // when none does.
  uint32_t Longest(const TScanPlace& place, uint32_t offset);
  // Runs the automaton over the bytes of place up to the position end.
  void Advance(const TScanPlace& place, uint32_t end);

  std::vector<TNode> nodes_;
  std::vector<uint32_t> values_;
  // The automaton, for a trie deeper than kWalkBudget: links_ beside nodes_, and the bytes
  // [scanStart_, scanEnd_) it has read, ending in node state_. longest_[p & mask_] is the node
  // of the longest token found so far that begins at p, for the latest places.
  std::vector<TLinks> links_;
  uint32_t depth_ = 0;  // of the deepest node
  uint32_t reach_ = 0;
  std::unique_ptr<uint32_t[]> longest_;
  uint32_t mask_ = 0;
  bool scanning_ = false;
  uint32_t scanStart_ = 0, scanEnd_ = 0, state_ = 0;
};
