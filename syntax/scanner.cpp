// The source scanner half of TParse: one step per call over a buffered view of the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "platform/file_access.h"
#include "syntax/parse.h"
#include "syntax/source_view.h"

TStatus TSourceView::Open(const char* fileName, uint64_t* size) {
  Close();
  // Non-blocking, so that a FIFO without a writer cannot hang the open, and it stays so: a
  // "regular" file whose read waits (/proc/kmsg) fails the read instead. Only a regular file is
  // read: a FIFO or device could block a read or never end (a caller that takes streams reads
  // them into memory first, see OpenSourceBytes).
  int fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return TStatus::FromOpenErrno(errno);
  struct stat st {};
  const bool statFailed = ::fstat(fd, &st) != 0;
  if (statFailed || !S_ISREG(st.st_mode)) {
    int err = statFailed ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    ::close(fd);
    if (err == 0) return TStatus(TStatusKind::skNotRegular, "not a regular file");
    return TStatus::FromOpenErrno(err);
  }
  if (!block_) block_.reset(new (std::nothrow) uint8_t[kBlock]);
  if (!block_) {
    ::close(fd);
    return TStatus(TStatusKind::skOutOfMemory, "out of memory");
  }
  fd_ = fd;
  data_ = block_.get();
  blockStart_ = 0;
  blockLength_ = 0;
  eof_ = false;
  readError_ = 0;
  readErrorAt_ = 0;
  size_ = uint64_t(st.st_size);
  *size = size_;
  lineBreak_ = kNoBreak;
  searchedTo_ = 0;
  crLast_ = false;
  return TStatus::Ok();
}

void TSourceView::OpenBytes(const uint8_t* data, uint32_t size) {
  Close();
  memory_ = true;
  data_ = data;
  blockLength_ = size;
  eof_ = true;  // nothing past the bytes: Refill is never needed
  readError_ = 0;
  readErrorAt_ = 0;
  lineBreak_ = kNoBreak;
  searchedTo_ = 0;
  crLast_ = false;
  FindLineBreak();
}

std::string_view TSourceView::LineBreak() const {
  static constexpr std::string_view kTexts[] = {"", "\n", "\r", "\r\n"};
  return kTexts[lineBreak_];
}

void TSourceView::FindLineBreak() {
  if (lineBreak_ != kNoBreak) return;
  const uint64_t end = blockStart_ + blockLength_;
  if (crLast_) {
    // The CR ended the bytes looked at: its next byte decides, if it was not skipped.
    if (blockStart_ <= searchedTo_ && searchedTo_ < end)
      lineBreak_ = data_[searchedTo_ - blockStart_] == '\n' ? kCrLf : kCr;
    else if (eof_ || blockStart_ > searchedTo_)
      lineBreak_ = kCr;
    return;
  }
  const uint64_t from = std::max(searchedTo_, blockStart_);
  if (from >= end) return;
  const uint8_t* bytes = data_ + (from - blockStart_);
  const size_t count = size_t(end - from);
  const auto* lf = static_cast<const uint8_t*>(std::memchr(bytes, '\n', count));
  const size_t beforeLf = lf ? size_t(lf - bytes) : count;
  if (const auto* cr = static_cast<const uint8_t*>(std::memchr(bytes, '\r', beforeLf))) {
    const size_t at = size_t(cr - bytes);
    if (at + 1 < count) {
      lineBreak_ = cr[1] == '\n' ? kCrLf : kCr;
    } else if (eof_) {
      lineBreak_ = kCr;
    } else {
      crLast_ = true;
      searchedTo_ = from + at + 1;
    }
    return;
  }
  if (lf) {
    lineBreak_ = kLf;
    return;
  }
  searchedTo_ = end;
}

void TSourceView::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  memory_ = false;
  data_ = block_.get();
  blockStart_ = 0;
  blockLength_ = 0;
  eof_ = false;
}

void TSourceView::Refill(uint32_t position) {
  if (memory_) return;  // the bytes are all there
  uint64_t end = blockStart_ + blockLength_;
  uint32_t keep = 0;
  if (position >= blockStart_ && position <= end) {
    keep = uint32_t(end - position);
    std::memmove(block_.get(), block_.get() + (position - blockStart_), keep);
  }
  blockStart_ = position;
  blockLength_ = keep;
  eof_ = readError_ != 0;  // after a failed read the file ends where the bytes read end
  while (!eof_ && blockLength_ < kBlock) {
    // Positions are 32-bit: nothing at or past the last one is read.
    // Only the bytes there were at the open: a file written meanwhile still ends.
    uint64_t at = blockStart_ + blockLength_;
    uint64_t room = std::min<uint64_t>(kBlock - blockLength_, size_ - std::min(at, size_));
    if (room == 0) {
      eof_ = true;
      break;
    }
    ssize_t got = FileAccess().Pread(fd_, block_.get() + blockLength_, room, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      readError_ = errno;
      readErrorAt_ = at;
    } else if (got == 0) {
      readError_ = kShrunk;  // cut while it was read: told as a read error
      readErrorAt_ = at;
    }
    if (got <= 0) {
      eof_ = true;
      break;
    }
    blockLength_ += uint32_t(got);
  }
  FindLineBreak();
}

namespace {

// Whether the rule at list index i may act in scan state `state`, entered by the rule at k.
bool PassesState(uint16_t state, uint16_t control, uint32_t i, uint32_t k) {
  if (control & rcAnyState) return true;
  if (state == ssNormal) return true;
  if ((state & control) == 0) return false;
  return (state == ssRegionB && i <= k) || (state == ssRegionA && i < k);
}

}  // namespace

void TRuleIndex::Reset() {
  candidates_.clear();
  delimiters_.clear();
  std::fill(std::begin(start_), std::end(start_), 0);
  std::fill(std::begin(delimiterStart_), std::end(delimiterStart_), 0);
  std::fill(std::begin(canStart_), std::end(canStart_), false);
  std::fill(std::begin(canStartInWord_), std::end(canStartInWord_), false);
  std::fill(std::begin(sure_), std::end(sure_), nullptr);
  std::fill(std::begin(sureQuiet_), std::end(sureQuiet_), nullptr);
  std::fill(std::begin(starts_), std::end(starts_), 0);
  std::fill(std::begin(delimiterStarts_), std::end(delimiterStarts_), 0);
  std::fill(std::begin(pairs_), std::end(pairs_), 0);
  regions_.clear();
  lastRegion_ = 0;
  lastStops_ = nullptr;
  candidateTrie_.Clear();
  delimiterTrie_.Clear();
}

void TRuleIndex::Build(TTokenRule* rules) {
  Reset();
  // An empty token would match everywhere without moving on, so such a rule takes no part.
  auto usable = [](const TTokenRule* r) { return r->Length > 0 && r->Bytes.size() >= r->Length; };
  uint32_t counts[256] = {}, delimiterCounts[256] = {};
  uint32_t longest = 0;  // of the scanning tokens
  for (const TTokenRule* r = rules; r; r = r->Next) {
    if (!usable(r)) continue;
    uint8_t b = uint8_t(r->Bytes[0]);
    const bool isLong = r->Length > TTokenTrie::kWalkBudget;
    if (r->Flags & rfScan) {
      ++counts[b];
      longest = std::max<uint32_t>(longest, r->Length);
      if (isLong) starts_[b] |= kInTrie;
      if (r->Length == 1) {
        starts_[b] |= kAlone;
      } else {
        const uint32_t pair = uint32_t(b) << 8 | uint8_t(r->Bytes[1]);
        pairs_[pair >> 6] |= uint64_t(1) << (pair & 63);
      }
    }
    if (r->Flags & rfDelimiter) {
      ++delimiterCounts[b];
      if (r->Length == 1) delimiterStarts_[b] |= kAlone;
      if (isLong) delimiterStarts_[b] |= kInTrie;
    }
    // A delimiter that needs a word start still marks what follows when it is rejected.
    if ((r->Flags & rfScan) && (!(r->Flags & rfAtStart) || (r->Flags & rfDelimiter)))
      canStartInWord_[b] = true;
  }
  for (int b = 0; b < 256; ++b) {
    start_[b + 1] = start_[b] + counts[b];
    delimiterStart_[b + 1] = delimiterStart_[b] + delimiterCounts[b];
    canStart_[b] = counts[b] != 0;
    if (counts[b] > kTrieFrom) starts_[b] |= kInTrie;
    if (delimiterCounts[b] > kTrieFrom) delimiterStarts_[b] |= kInTrie;
  }
  candidates_.resize(start_[256]);
  delimiters_.resize(delimiterStart_[256]);
  uint32_t fill[256], delimiterFill[256];
  std::copy(start_, start_ + 256, fill);
  std::copy(delimiterStart_, delimiterStart_ + 256, delimiterFill);
  uint32_t index = 0;
  for (TTokenRule* r = rules; r; r = r->Next, ++index) {
    if (!usable(r)) continue;
    uint8_t b = uint8_t(r->Bytes[0]);
    const bool quiet = !(r->Control & (rcEventBefore | rcEventAfter | rcClearOnEmit |
                                       rcClearBeforeCarry | rcPseudoClose | rcPseudoOpen)) &&
                       r->CarryMask == 0;
    if (r->Flags & rfScan) {
      TEntry& e = candidates_[fill[b]++];
      e = {r, index, quiet, r->Flags, r->Control, r->Length, 0, 0};
      const uint32_t head = std::min<uint32_t>(r->Length, 8);
      uint8_t mask[8] = {};
      std::memset(mask, 0xFF, head);
      std::memcpy(&e.Head, r->Bytes.data(), head);
      std::memcpy(&e.HeadMask, mask, 8);
    }
    if (r->Flags & rfDelimiter) delimiters_[delimiterFill[b]++] = r;
  }
  std::vector<std::pair<std::string_view, uint32_t>> tokens;
  for (uint32_t k = 0; k < candidates_.size(); ++k)
    if (CandidatesInTrie(uint8_t(candidates_[k].Rule->Bytes[0])))
      tokens.emplace_back(
          std::string_view(candidates_[k].Rule->Bytes).substr(0, candidates_[k].Rule->Length), k);
  if (!tokens.empty()) {
    candidateTrie_.Build(tokens, 0);
    // Sorted by token with list order kept: the rules of one token stand together.
    sameFlagsRun_.assign(candidates_.size(), 1);
    for (size_t i = tokens.size() - 1; i-- > 0;) {
      const uint32_t k = tokens[i].second, next = tokens[i + 1].second;
      if (tokens[i + 1].first == tokens[i].first &&
          candidates_[next].Rule->Flags == candidates_[k].Rule->Flags)
        sameFlagsRun_[k] = sameFlagsRun_[next] + 1;
    }
  }
  tokens.clear();
  for (uint32_t k = 0; k < delimiters_.size(); ++k) {
    if (delimiterStarts_[uint8_t(delimiters_[k]->Bytes[0])] & kInTrie)
      tokens.emplace_back(std::string_view(delimiters_[k]->Bytes).substr(0, delimiters_[k]->Length),
                          k);
  }
  // Delimiters are sought right after a scanning token.
  if (!tokens.empty()) delimiterTrie_.Build(tokens, longest);
  for (int b = 0; b < 256; ++b) {
    const TEntry* first = start_[b] < start_[b + 1] ? &candidates_[start_[b]] : nullptr;
    if (first && first->Length <= 8 && !(first->Flags & (rfAtStart | rfAtEnd))) {
      sure_[b] = first;
      if (first->Length == 1 && first->Quiet &&
          !(first->Control & (rcEnterA | rcLeaveA | rcToggleB | rcEnterB | rcLeaveB)))
        sureQuiet_[b] = first;
    }
  }
}

// Out of line: most rule sets have no such trie, and the word-end test is a hot path.
bool TRuleIndex::DelimiterInTrie(const TScanPlace& place, uint32_t offset) {
  return delimiterTrie_.Find(place, offset, [](const uint32_t*, uint32_t) { return true; });
}

const bool* TRuleIndex::FindRegionStops(uint32_t key) {
  for (const auto& region : regions_)
    if (region->Key == key) return region->Stops;
  if (regions_.size() >= kMaxRegions) return nullptr;
  auto region = std::make_unique<TRegion>();
  region->Key = key;
  const uint16_t state = uint16_t(key >> 16), k = uint16_t(key);
  for (int b = 0; b < 256; ++b) {
    region->Stops[b] = false;
    for (const TEntry* e = Begin(uint8_t(b)); e != End(uint8_t(b)); ++e)
      if (PassesState(state, e->Rule->Control, e->Index, k)) {
        region->Stops[b] = true;
        break;
      }
  }
  regions_.push_back(std::move(region));
  return regions_.back()->Stops;
}

namespace {

// Copies a token's bytes; short tokens, the common case, without a call.
inline void CopyToken(uint8_t* to, const uint8_t* from, uint32_t n) {
  switch (n) {
    case 1:
      to[0] = from[0];
      return;
    case 2:
      std::memcpy(to, from, 2);
      return;
    case 3:
      std::memcpy(to, from, 2);
      to[2] = from[2];
      return;
    case 4:
      std::memcpy(to, from, 4);
      return;
    default:
      std::memcpy(to, from, n);
  }
}

uint8_t EventFromBits(uint16_t bits) {
  static const uint8_t kEvents[4] = {srLine, srClose, srOpen, srToken};
  return kEvents[bits & 3];
}

}  // namespace

std::string_view TParse::SourceLineBreak() const {
  return impl_->View.LineBreak();
}

bool TParse::OpenSource(const char* fileName) {
  return OpenSourceFile(fileName).ok();
}

TStatus TParse::SourceStatus() const {
  const TSourceView& v = impl_->View;
  if (!v.ReadError()) return TStatus::Ok();
  if (v.ReadError() == TSourceView::kShrunk)
    return TStatus(TStatusKind::skReadFailed, "the file became shorter while it was read")
        .SetDone(v.ReadErrorAt());
  return TStatus::FromErrno(TStatusKind::skReadFailed, v.ReadError()).SetDone(v.ReadErrorAt());
}

void TParse::ResetScan() {
  CloseSource();
  FileSize = Position = 0;
  EventBits = 0;
  State = ssNormal;
  StateRuleIndex = 0;
  PendingRule = nullptr;
  AfterDelimiter = false;
}

TStatus TParse::OpenSourceFile(const char* fileName) {
  ResetScan();
  if (!fileName) return TStatus::FromOpenErrno(ENOENT);
  uint64_t size = 0;
  if (TStatus s = impl_->View.Open(fileName, &size); !s) return s;
  // Positions are 32-bit, and the last one ends a scan: a larger file is refused, never cut.
  if (size >= UINT32_MAX) {
    CloseSource();
    return TStatus(TStatusKind::skTooLarge, std::string(TParse::kSourceTooLarge));
  }
  FileSize = uint32_t(size);
  return IndexRules();
}

TStatus TParse::OpenSourceBytes(std::string_view bytes) {
  ResetScan();
  // Positions are 32-bit, and the last one ends a scan.
  if (bytes.size() >= UINT32_MAX)
    return TStatus(TStatusKind::skTooLarge, std::string(TParse::kSourceTooLarge));
  impl_->View.OpenBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  FileSize = uint32_t(bytes.size());
  return IndexRules();
}

TStatus TParse::IndexRules() {
  try {
    impl_->Index.Build(Rules);
  } catch (const std::bad_alloc&) {
    CloseSource();
    return TStatus(TStatusKind::skOutOfMemory, "out of memory");
  }
  return TStatus::Ok();
}

void TParse::CloseSource() {
  impl_->View.Close();
}

double TParse::Progress() const {
  return FileSize ? double(Position) / FileSize : 1.0;
}

inline void TParse::ApplyTransition(uint16_t control, uint32_t index) {
  if ((control & rcAnyState) && (State & control) == 0) return;
  if (control & (rcEnterA | rcLeaveA)) {
    bool leave = control & rcLeaveA;
    State = leave ? ssNormal : ssRegionA;
    StateRuleIndex = leave ? 0 : uint16_t(index);
  } else if (control & (rcToggleB | rcEnterB | rcLeaveB)) {
    bool leave = (control & rcLeaveB) || ((control & rcToggleB) && State != ssNormal);
    State = leave ? ssNormal : ssRegionB;
    StateRuleIndex = leave ? 0 : uint16_t(index);
  }
}

const TRuleEntry* TParse::FindRule(const uint8_t* window, uint32_t n) {
  TRuleIndex& index = impl_->Index;
  // The window's first eight bytes (those there are) as one word, for the heads of the tokens.
  uint64_t head = 0;
  if (n >= 8)
    std::memcpy(&head, window, 8);
  else
    std::memcpy(&head, window, n);
  if (const TRuleIndex::TEntry* sure = index.Sure(window[0]);
      sure && sure->Length <= n && ((head ^ sure->Head) & sure->HeadMask) == 0) {
    const uint16_t control = sure->Control;
    if (State == ssNormal || (control & rcAnyState)) {
      AfterDelimiter = sure->Flags & rfDelimiter;
      if (control & (rcEnterA | rcLeaveA | rcToggleB | rcEnterB | rcLeaveB))
        ApplyTransition(control, sure->Index);
      return sure;
    }
  }
  if (!index.MayStart(window, n)) return nullptr;
  if (index.CandidatesInTrie(window[0])) return FindRuleInTrie(window, n);
  const bool atWordStart = Position == 0;
  for (const TRuleIndex::TEntry* e = index.Begin(window[0]); e != index.End(window[0]); ++e) {
    const uint32_t length = e->Length;
    if (length > n || ((head ^ e->Head) & e->HeadMask) != 0) continue;
    if (length > 8 && std::memcmp(e->Rule->Bytes.data() + 8, window + 8, length - 8) != 0) continue;
    uint8_t f = e->Flags;
    if ((f & rfAtStart) && (atWordStart || AfterDelimiter)) f &= ~rfAtStart;
    // Every candidate leaves its mark, even one that is rejected below.
    AfterDelimiter = f & rfDelimiter;
    if ((f & rfAtEnd) && (length == n || index.DelimiterAt(window, n, Position, length)))
      f &= ~rfAtEnd;
    if (f & (rfAtStart | rfAtEnd)) continue;
    const uint16_t control = e->Control;
    if (State != ssNormal && !PassesState(State, control, e->Index, StateRuleIndex)) continue;
    if (control & (rcEnterA | rcLeaveA | rcToggleB | rcEnterB | rcLeaveB))
      ApplyTransition(control, e->Index);
    return e;
  }
  return nullptr;
}

// FindRule for a first byte that many rules share or that begins long tokens: the tokens that
// match are found in the trie at once, then taken in list order as the loop above takes them; the
// word-end test is answered once for each token length.
const TRuleEntry* TParse::FindRuleInTrie(const uint8_t* window, uint32_t n) {
  TRuleIndex& index = impl_->Index;
  const TScanPlace place{window, n, Position};
  // The rules of each matching token, in list order; usually there is one such token.
  std::vector<std::pair<const uint32_t*, uint32_t>>& groups = impl_->Groups;
  groups.clear();
  index.CandidateTrie().Find(place, 0, [&](const uint32_t* values, uint32_t count) {
    groups.emplace_back(values, count);
    return false;
  });
  std::vector<uint32_t>& merged = impl_->Matched;
  const uint32_t* order = nullptr;
  uint32_t count = 0;
  if (groups.size() == 1) {
    order = groups[0].first;
    count = groups[0].second;
  } else {
    merged.clear();
    for (const auto& [values, c] : groups) merged.insert(merged.end(), values, values + c);
    std::sort(merged.begin(), merged.end());
    order = merged.data();
    count = uint32_t(merged.size());
  }
  std::vector<std::pair<uint32_t, bool>>& atEnd = impl_->AtEnd;  // (length, delimiter follows)
  atEnd.clear();
  auto delimiterFollows = [&](uint32_t length) {
    for (const auto& [l, answer] : atEnd)
      if (l == length) return answer;
    const bool answer = index.DelimiterAt(window, n, Position, length);
    atEnd.emplace_back(length, answer);
    return answer;
  };
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t k = order[j];
    const TRuleIndex::TEntry* e = &index.Candidate(k);
    TTokenRule& r = *e->Rule;
    const uint32_t length = r.Length;
    const bool wasAfterDelimiter = AfterDelimiter;
    uint8_t f = r.Flags;
    if ((f & rfAtStart) && (Position == 0 || AfterDelimiter)) f &= ~rfAtStart;
    AfterDelimiter = f & rfDelimiter;
    if ((f & rfAtEnd) && (length == n || delimiterFollows(length))) f &= ~rfAtEnd;
    if (f & (rfAtStart | rfAtEnd)) {
      // The next rules of a lone token with these flags meet the same test: after this one
      // the after-delimiter mark is what this one left, so once it was so before, they fail
      // as this one did.
      if (groups.size() == 1 && wasAfterDelimiter == AfterDelimiter) j += index.SameFlagsRun(k) - 1;
      continue;
    }
    if (!PassesState(State, r.Control, e->Index, StateRuleIndex)) continue;
    if (r.Control & (rcEnterA | rcLeaveA | rcToggleB | rcEnterB | rcLeaveB))
      ApplyTransition(r.Control, e->Index);
    return e;
  }
  return nullptr;
}

void TParse::SkipRepeats(const TTokenRule* rule, const uint8_t* after, uint32_t room,
                         bool* viewMoved) {
  // Repeats are looked for in the bytes already at hand first, then through the view.
  const uint32_t length = rule->Length;
  const uint8_t* token = reinterpret_cast<const uint8_t*>(rule->Bytes.data());
  while (room >= length && (length == 1 ? *after == *token : !std::memcmp(after, token, length))) {
    Position += length;
    after += length;
    room -= length;
  }
  if (room >= length) return;
  if (viewMoved) *viewMoved = true;
  for (;;) {
    uint32_t avail = 0;
    const uint8_t* next = impl_->View.Window(Position, length, &avail);
    if (avail < length || std::memcmp(next, token, length) != 0) break;
    Position += length;
  }
}

uint8_t TParse::Announce(TTokenRule* rule) {
  if ((EventBits & 3) == 3) EventBits = 0;
  PendingRule = rule;
  if (!(rule->Control & rcEventBefore)) return srToken;
  EventBits |= rule->BeforeMask;
  uint8_t event = EventFromBits(EventBits);
  if (!(rule->Control & rcKeepBefore)) EventBits = 0;
  return event;
}

inline uint8_t TParse::Emit(TTokenRule* rule, uint32_t* count, const uint8_t* after, uint32_t room,
                            bool* viewMoved) {
  if ((EventBits & 3) == 3) EventBits = 0;
  PendingRule = nullptr;
  const uint16_t control = rule->Control;
  const uint32_t length = rule->Length;
  if (control & rcClearOnEmit) EventBits = 0;
  uint8_t result = srToken;
  Position += length;
  if (control & rcSkipRepeats) SkipRepeats(rule, after, room, viewMoved);
  *count = (control & rcDropText) ? 0 : length;
  if (control & rcEventAfter) {
    EventBits |= rule->AfterMask;
    result = EventFromBits(EventBits);
    if (!(control & rcKeepAfter)) EventBits = 0;
  }
  if (control & rcClearBeforeCarry) EventBits = 0;
  EventBits |= rule->CarryMask;
  if (control & rcPseudoClose) result |= srPseudoClose;
  if (control & rcPseudoOpen) result |= srPseudoOpen;
  return result;
}

uint8_t TParse::NextToken(uint8_t* buffer, uint32_t* count) {
  if (!buffer || !count || *count == 0 || !impl_->View.IsOpen() || !Rules || RuleCount == 0)
    return srEnd;
  const uint32_t want = std::min(*count, TSourceView::MaxWindow);
  uint32_t n = 0;
  const uint8_t* window = impl_->View.Window(Position, want, &n);
  if (n == 0) return srEnd;
  n = std::min(n, want);

  TTokenRule* rule = PendingRule;
  if (!rule) {
    const TRuleEntry* found = FindRule(window, n);
    if (!found) {
      AfterDelimiter = false;
      buffer[0] = window[0];
      *count = 1;
      ++Position;
      return srChar;
    }
    rule = found->Rule;
    // Announcement: the event before the token, no bytes yet.
    CopyToken(buffer, window, rule->Length);
    *count = 0;
    return Announce(rule);
  }
  // Emission: the token's bytes and the event after it. They are copied first: skipping
  // repeats may move the view.
  CopyToken(buffer, window, std::min<uint32_t>(rule->Length, n));
  return Emit(rule, count);
}

uint32_t TParse::TakePlainRun(const uint8_t** bytes, uint32_t most) {
  if (PendingRule || !ReadBuffer || !BufferSize || !Rules || !RuleCount || !impl_->View.IsOpen())
    return 0;
  const uint32_t want = std::min(most, TSourceView::MaxWindow);
  uint32_t avail = 0;
  const uint8_t* window = impl_->View.Window(Position, want, &avail);
  const uint32_t run =
      impl_->Index.PlainRun(window, std::min(avail, want), Position == 0 || AfterDelimiter,
                            std::min({avail, BufferSize, TSourceView::MaxWindow}));
  if (run > 0) {
    AfterDelimiter = false;
    Position += run;
    *bytes = window;
  }
  return run;
}

uint8_t TParse::NextRun(const uint8_t** bytes, uint32_t* count) {
  if (!bytes || !count || *count == 0) return srEnd;
  if (uint32_t run = TakePlainRun(bytes, *count)) {
    *count = run;
    return srChar;
  }
  uint32_t stepCount = BufferSize;
  uint8_t result = NextToken(ReadBuffer, &stepCount);
  if (result != srEnd) {
    *bytes = ReadBuffer;
    *count = stepCount;
  }
  return result;
}

uint8_t TParse::NextBatch(std::string& text, uint32_t maxSteps, TScanBatch& batch, bool lend) {
  batch = TScanBatch();
  // Counted in locals: the appends below are calls that the compiler must assume can see batch.
  uint32_t steps = 0, firstPosition = 0;
  auto took = [&](uint32_t n, uint32_t position) {
    if (steps == 0) firstPosition = position;
    steps += n;
  };
  // Appended bytes that stand next to each other in the view are collected as one stretch and
  // appended at once: most steps pass on exactly the bytes they stepped over.
  const uint8_t* spanBegin = nullptr;
  uint32_t spanLength = 0;
  auto add = [&](const uint8_t* p, uint32_t n) {
    if (p == spanBegin + spanLength) {
      spanLength += n;
      return;
    }
    if (spanLength) text.append(reinterpret_cast<const char*>(spanBegin), spanLength);
    spanBegin = p;
    spanLength = n;
  };
  // Before anything that may move the view, and before returning.
  auto flush = [&] {
    if (spanLength) text.append(reinterpret_cast<const char*>(spanBegin), spanLength);
    spanBegin = nullptr;
    spanLength = 0;
  };
  // The step that stops the batch, if one does.
  uint8_t result = srChar;
  bool stopped = false;
  uint32_t stopCount = 0;
  auto stop = [&](uint8_t r, uint32_t count) {
    result = r;
    stopped = true;
    stopCount = count;
  };
  const bool canRun = ReadBuffer && BufferSize && Rules && RuleCount && impl_->View.IsOpen();
  const uint32_t stepWindow = std::min(BufferSize, TSourceView::MaxWindow);
  TRuleIndex& index = impl_->Index;
  // The bytes from Position on, as far as they are buffered. While at least stepWindow of them
  // are at hand, a rule search sees exactly the window a single step would read.
  const uint8_t* window = nullptr;
  uint32_t avail = 0;
  auto consume = [&](uint32_t n) {
    window += n;
    avail -= n;
  };
  // A pending rule is left only by a single step below or by a batch before this one: every
  // way through the loop that announces a token emits it too, or leaves the loop.
  bool stepByStep = !canRun || PendingRule;
  while (steps < maxSteps) {
    const uint32_t left = maxSteps - steps;
    if (stepByStep) {
      flush();
      uint32_t count = BufferSize;
      const uint8_t r = NextToken(ReadBuffer, &count);
      stepByStep = !canRun || PendingRule;
      avail = 0;
      if (r != srChar && r != srToken) {
        stop(r, r == srEnd ? 0 : count);
        break;
      }
      took(1, Position);
      text.append(reinterpret_cast<const char*>(ReadBuffer), count);
      continue;
    }
    if (avail < stepWindow) {
      flush();
      window = impl_->View.Window(
          Position, std::min(std::max(stepWindow, left), TSourceView::MaxWindow), &avail);
      if (avail == 0) {
        stop(srEnd, 0);
        break;
      }
    }
    // Where no rule can start, the bytes go as a plain run: inside a region only the rules able
    // to act there count, so most bytes are plain there whatever follows; a region byte that
    // starts such a rule goes straight to the rule search.
    uint32_t run = 0;
    const bool* stops = State == ssNormal ? nullptr : index.RegionStops(State, StateRuleIndex);
    if (stops) {
      run = TRuleIndex::RunUntil(stops, window, 0, std::min(avail, left));
    } else if (const TRuleEntry* sure = index.SureQuiet(window[0]);
               sure && State == ssNormal && left >= 2) {
      // A one-byte token that acts wherever its byte stands and reports nothing: both halves
      // of its step at once, without a rule search.
      const TTokenRule& rule = *sure->Rule;
      AfterDelimiter = rule.Flags & rfDelimiter;
      if ((EventBits & 3) == 3) EventBits = 0;
      took(1, Position);
      ++Position;
      if (!(rule.Control & rcDropText)) add(window, 1);
      consume(1);
      if (rule.Control & rcSkipRepeats) {
        const uint8_t b = uint8_t(rule.Bytes[0]);
        uint32_t repeats = 0;
        while (repeats < avail && window[repeats] == b) ++repeats;
        Position += repeats;
        consume(repeats);
        if (avail == 0) {
          flush();
          bool viewMoved = false;
          SkipRepeats(&rule, nullptr, 0, &viewMoved);
        }
      }
      took(1, Position);
      continue;
    } else {
      run = index.PlainRun(window, std::min(avail, left), Position == 0 || AfterDelimiter,
                           std::min(avail, stepWindow));
    }
    if (run > 0) {
      AfterDelimiter = false;
      took(run, Position + 1);
      Position += run;
      add(window, run);
      consume(run);
      continue;
    }
    // The rule search's first answer, for the first candidate that needs no word test, taken
    // here in the normal state without the call: line ends and braces mostly.
    const uint32_t searched = std::min(avail, stepWindow);
    const TRuleEntry* found = index.Sure(window[0]);
    uint64_t head;
    if (found && State == ssNormal && found->Length <= searched && searched >= 8 &&
        (std::memcpy(&head, window, 8), ((head ^ found->Head) & found->HeadMask) == 0)) {
      AfterDelimiter = found->Flags & rfDelimiter;
      if (found->Control & (rcEnterA | rcLeaveA | rcToggleB | rcEnterB | rcLeaveB))
        ApplyTransition(found->Control, found->Index);
    } else {
      found = FindRule(window, searched);
    }
    if (!found) {
      AfterDelimiter = false;
      took(1, ++Position);
      add(window, 1);
      consume(1);
      continue;
    }
    TTokenRule* rule = found->Rule;
    const uint32_t length = rule->Length;
    if (found->Quiet) {
      // Both halves report srToken and leave the event bits as the first clearing left them.
      if ((EventBits & 3) == 3) EventBits = 0;
      took(1, Position);
      if (steps == maxSteps) {
        PendingRule = rule;
        break;
      }
      const uint32_t start = Position;
      Position += length;
      if (!(rule->Control & rcDropText)) add(window, length);
      if (rule->Control & rcSkipRepeats) {
        // The token's bytes are appended first: the repeats may move the view.
        flush();
        bool viewMoved = false;
        SkipRepeats(rule, window + length, avail - length, &viewMoved);
        if (viewMoved) avail = 0;
      }
      if (avail) consume(Position - start);
      took(1, Position);
      continue;
    }
    const uint8_t announced = Announce(rule);
    if (announced != srToken) {
      CopyToken(ReadBuffer, window, length);
      {
        stop(announced, 0);
        break;
      }
    }
    took(1, Position);
    if (steps == maxSteps) break;
    // The emission at once; the token's bytes are the rule's own. Skipped repeats may move the
    // view: the stretch goes first.
    if (!lend || (rule->Control & rcSkipRepeats)) flush();
    const uint32_t start = Position;
    uint32_t count = 0;
    bool viewMoved = false;
    const uint8_t emitted = Emit(rule, &count, window + length, avail - length, &viewMoved);
    if (viewMoved)
      avail = 0;
    else
      consume(Position - start);
    if (emitted != srToken) {
      CopyToken(ReadBuffer, reinterpret_cast<const uint8_t*>(rule->Bytes.data()), length);
      {
        stop(emitted, count);
        break;
      }
    }
    took(1, Position);
    flush();
    text.append(rule->Bytes.data(), count);
  }
  if (lend) {
    batch.Lent = spanBegin;
    batch.LentCount = spanLength;
  } else {
    flush();
  }
  batch.Steps = steps;
  batch.FirstPosition = firstPosition;
  if (stopped) {
    batch.Stopped = true;
    batch.Bytes = ReadBuffer;
    batch.Count = stopCount;
  }
  return result;
}
