#include "view/highlight.h"

#include <algorithm>
#include <cstring>

namespace {

// A syntax file holds at most 65535 rules; the cap also ends a list that loops back on itself.
constexpr uint32_t kMaxRules = 65536;

// The first up-to-four bytes at p (n of them available), little-endian, zero-padded.
inline uint32_t Load4(const char* p, size_t n) {
  uint32_t v = 0;
  std::memcpy(&v, p, n < 4 ? n : 4);
  return v;
}

}  // namespace

void THighlighter::SetRules(const TTokenRule* head) {
  bytes_.clear();
  painted_.clear();
  delimiters_.clear();
  emptyDelimiter_ = false;
  std::fill(std::begin(delimiterFirst_), std::end(delimiterFirst_), false);
  std::fill(std::begin(delimiterLast_), std::end(delimiterLast_), false);

  uint32_t n = 0;
  for (const TTokenRule* r = head; r && n < kMaxRules; r = r->Next, ++n) {
    // Length is what counts; a record whose bytes fall short is taken as far as it goes.
    uint32_t len = std::min<uint32_t>(r->Length, static_cast<uint32_t>(r->Bytes.size()));
    bool paint = (r->Flags & rfPaint) && len != 0;
    bool delim = r->Flags & rfDelimiter;
    if (!paint && !delim) continue;
    uint32_t begin = static_cast<uint32_t>(bytes_.size());
    bytes_.append(r->Bytes.data(), len);
    if (paint) {
      Painted p;
      p.Begin = begin;
      p.Length = len;
      uint32_t k = std::min<uint32_t>(len, 4);
      p.Mask = k == 4 ? 0xFFFFFFFFu : (1u << (8 * k)) - 1;
      p.Prefix = Load4(r->Bytes.data(), k);
      p.Color = r->Color;
      p.Flags = r->Flags;
      painted_.push_back(p);
    }
    if (delim) {
      if (len == 0) {
        emptyDelimiter_ = true;
      } else {
        delimiters_.push_back({begin, len});
        delimiterFirst_[static_cast<uint8_t>(r->Bytes[0])] = true;
        delimiterLast_[static_cast<uint8_t>(r->Bytes[len - 1])] = true;
      }
    }
  }

  // Group the painted rules by first byte, keeping list order inside each group.
  uint32_t counts[257] = {};
  for (const Painted& p : painted_) ++counts[static_cast<uint8_t>(bytes_[p.Begin]) + 1];
  firstStart_[0] = 0;
  for (int b = 0; b < 256; ++b) firstStart_[b + 1] = firstStart_[b] + counts[b + 1];
  byFirst_.resize(painted_.size());
  uint32_t fill[256];
  std::copy(firstStart_, firstStart_ + 256, fill);
  for (uint32_t i = 0; i < painted_.size(); ++i)
    byFirst_[fill[static_cast<uint8_t>(bytes_[painted_[i].Begin])]++] = i;

  seen_.assign(painted_.size(), 0);
  pass_ = 0;
}

// True when a delimiter's text ends right before rest[end].
bool THighlighter::DelimiterEndsAt(std::string_view rest, uint32_t end) const {
  if (emptyDelimiter_) return true;
  if (end == 0 || !delimiterLast_[static_cast<uint8_t>(rest[end - 1])]) return false;
  for (const Delimiter& d : delimiters_)
    if (d.Length <= end &&
        std::memcmp(rest.data() + end - d.Length, bytes_.data() + d.Begin, d.Length) == 0)
      return true;
  return false;
}

// True when a delimiter's text starts at rest[begin].
bool THighlighter::DelimiterStartsAt(std::string_view rest, uint32_t begin) const {
  if (emptyDelimiter_) return true;
  if (begin >= rest.size() || !delimiterFirst_[static_cast<uint8_t>(rest[begin])]) return false;
  size_t room = rest.size() - begin;
  for (const Delimiter& d : delimiters_)
    if (d.Length <= room &&
        std::memcmp(rest.data() + begin, bytes_.data() + d.Begin, d.Length) == 0)
      return true;
  return false;
}

// The painted rule whose first occurrence in rest passes its tests at the smallest position, the
// earliest in the list on a tie; -1 when none. Walking rest left to right and trying at each byte
// only the rules that start with it finds the same rule as searching every rule's first occurrence
// in turn: the first rule that passes at the leftmost position is the one no other can displace.
int THighlighter::FindBest(std::string_view rest, bool atStart, uint32_t& bestPos) {
  const char* s = rest.data();
  const size_t n = rest.size();
  for (size_t q = 0; q < n; ++q) {
    uint8_t b = static_cast<uint8_t>(s[q]);
    uint32_t end = firstStart_[b + 1];
    for (uint32_t g = firstStart_[b]; g < end; ++g) {
      uint32_t i = byFirst_[g];
      if (seen_[i] == pass_) continue;
      const Painted& p = painted_[i];
      if (p.Length > n - q) {
        seen_[i] = pass_;  // too long for what is left: no occurrence from here on
        continue;
      }
      if ((Load4(s + q, n - q) & p.Mask) != p.Prefix ||
          std::memcmp(s + q, bytes_.data() + p.Begin, p.Length) != 0)
        continue;
      // This is the rule's first occurrence; it is a candidate here or nowhere in this pass.
      seen_[i] = pass_;
      if ((p.Flags & rfAtStart) && !((q == 0 && atStart) || DelimiterEndsAt(rest, q))) continue;
      if ((p.Flags & rfAtEnd) && q + p.Length != n && !DelimiterStartsAt(rest, q + p.Length))
        continue;
      bestPos = static_cast<uint32_t>(q);
      return static_cast<int>(i);
    }
  }
  return -1;
}

void THighlighter::Begin(std::string_view text) {
  text_ = text.substr(0, std::min<size_t>(text.size(), UINT32_MAX));
  offset_ = 0;
  atStart_ = true;
  havePending_ = false;
}

bool THighlighter::Next(THighlightPiece& piece) {
  if (havePending_) {
    havePending_ = false;
    piece = pending_;
    return true;
  }
  const uint32_t size = static_cast<uint32_t>(text_.size());
  if (offset_ >= size) return false;
  int best = -1;
  uint32_t q = 0;
  if (!painted_.empty()) {
    if (++pass_ == 0) {  // the marks wrapped: start them afresh
      std::fill(seen_.begin(), seen_.end(), 0);
      pass_ = 1;
    }
    best = FindBest(text_.substr(offset_), atStart_, q);
  }
  if (best < 0) {
    piece = {offset_, size - offset_, 0, false};
    offset_ = size;
    return true;
  }
  const Painted& p = painted_[static_cast<uint32_t>(best)];
  THighlightPiece painted{offset_ + q, p.Length, p.Color, true};
  if (q > 0) {
    piece = {offset_, q, 0, false};
    pending_ = painted;
    havePending_ = true;
  } else {
    piece = painted;
  }
  offset_ += q + p.Length;
  atStart_ = p.Flags & rfDelimiter;
  return true;
}

void THighlighter::Split(std::string_view text, std::vector<THighlightPiece>& pieces) {
  pieces.clear();
  Begin(text);
  THighlightPiece piece;
  while (Next(piece)) pieces.push_back(piece);
}
