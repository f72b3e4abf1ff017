// The token trie and its automaton.
#include "syntax/token_trie.h"

#include <algorithm>

void TTokenTrie::Clear() {
  nodes_.clear();
  values_.clear();
  links_.clear();
  longest_.reset();
  depth_ = reach_ = mask_ = 0;
  scanning_ = false;
  scanStart_ = scanEnd_ = state_ = 0;
}

void TTokenTrie::Build(std::vector<std::pair<std::string_view, uint32_t>>& tokens, uint32_t reach) {
  Clear();
  std::stable_sort(tokens.begin(), tokens.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  nodes_.emplace_back();
  values_.reserve(tokens.size());
  // Sorted tokens share their prefix with the one before: the path of that one is kept and
  // new nodes hang off it, each node's children in byte order, its values contiguous.
  std::vector<uint32_t> path{0};  // path[d]: the node after d bytes of the previous token
  std::vector<uint32_t> lastChild{0};
  std::string_view previous;
  for (const auto& [token, value] : tokens) {
    size_t common = 0;
    while (common < token.size() && common < previous.size() && token[common] == previous[common])
      ++common;
    path.resize(common + 1);
    lastChild.resize(common + 1);
    for (size_t d = common; d < token.size(); ++d) {
      const uint32_t node = uint32_t(nodes_.size());
      nodes_.emplace_back();
      nodes_[node].Byte = uint8_t(token[d]);
      const uint32_t parent = path[d];
      if (lastChild[d])
        nodes_[lastChild[d]].NextSibling = node;
      else
        nodes_[parent].FirstChild = node;
      lastChild[d] = node;
      path.push_back(node);
      lastChild.push_back(0);
    }
    TNode& end = nodes_[path[token.size()]];
    if (end.ValueCount == 0) end.FirstValue = uint32_t(values_.size());
    values_.push_back(value);
    ++end.ValueCount;
    previous = token;
    depth_ = std::max(depth_, uint32_t(token.size()));
  }
  if (depth_ > kWalkBudget) BuildLinks(reach);
}

void TTokenTrie::BuildLinks(uint32_t reach) {
  links_.assign(nodes_.size(), TLinks());
  // Breadth first: a node's failure link leads to a shallower node, whose links are set.
  std::vector<uint32_t> queue{0};
  queue.reserve(nodes_.size());
  for (size_t i = 0; i < queue.size(); ++i) {
    const uint32_t node = queue[i];
    for (uint32_t child = nodes_[node].FirstChild; child; child = nodes_[child].NextSibling) {
      TLinks& links = links_[child];
      links.Depth = links_[node].Depth + 1;
      links.Up = nodes_[node].ValueCount ? node : links_[node].Up;
      if (node != 0) {
        uint32_t fail = links_[node].Fail, next;
        while (!(next = Child(fail, nodes_[child].Byte)) && fail) fail = links_[fail].Fail;
        links.Fail = next;
      }
      links.Out = nodes_[child].ValueCount ? child : links_[links.Fail].Out;
      queue.push_back(child);
    }
  }
  // Notes are kept from the earliest place still asked about (a Position) to as far as the
  // automaton reads ahead of a place asked about: reach + 2 * depth_ (see Longest).
  uint32_t size = 1;
  while (size <= reach + 2 * depth_) size *= 2;
  // Left uncleared: a place's note is cleared when the automaton reads the place's byte, before
  // any is read, so untouched pages of a large one cost nothing.
  longest_.reset(new uint32_t[size]);
  mask_ = size - 1;
  reach_ = reach;
}

uint32_t TTokenTrie::Longest(const TScanPlace& place, uint32_t offset) {
  const uint32_t room = place.Size - offset, at = place.Position + offset;
  if (room == 0) return 0;
  auto withValues = [&](uint32_t node) { return nodes_[node].ValueCount ? node : links_[node].Up; };
  if (!(scanning_ && scanStart_ <= at && at + std::min(room, depth_) <= scanEnd_)) {
    // Most walks end after a few bytes: the automaton is needed only where one goes on.
    // (Beyond reach the notes could be overwritten before use: such a place is walked.)
    const uint8_t* p = place.Bytes + offset;
    const uint32_t budget = offset > reach_ ? room : kWalkBudget;
    uint32_t node = 0, depth = 0;
    for (; depth < room; ++depth) {
      if (depth == budget) break;
      const uint32_t child = Child(node, p[depth]);
      if (!child) return withValues(node);
      node = child;
    }
    if (depth == room) return withValues(node);
    // Reading on to twice the depth covers the places of the next depth_ bytes too.
    Advance(place, at + std::min(room, 2 * depth_));
  }
  uint32_t node = longest_[at & mask_];
  // A token that runs past the bytes this search sees does not begin here for it.
  while (node && links_[node].Depth > room) node = links_[node].Up;
  return node;
}

void TTokenTrie::Advance(const TScanPlace& place, uint32_t end) {
  // Bytes before Position are never asked about again: where the scan has moved past what was
  // read, reading starts afresh there.
  if (!scanning_ || scanEnd_ < place.Position) {
    scanning_ = true;
    scanStart_ = scanEnd_ = place.Position;
    state_ = 0;
  }
  uint32_t state = state_;
  for (uint32_t at = scanEnd_; at < end; ++at) {
    const uint8_t b = place.Bytes[at - place.Position];
    longest_[at & mask_] = 0;
    uint32_t next;
    while (!(next = Child(state, b)) && state) state = links_[state].Fail;
    state = next;
    // Every token that ends here: at its place it is longer than any found there before.
    for (uint32_t token = links_[state].Out; token; token = links_[links_[token].Fail].Out)
      longest_[(at + 1 - links_[token].Depth) & mask_] = token;
  }
  state_ = state;
  scanEnd_ = end;
}
