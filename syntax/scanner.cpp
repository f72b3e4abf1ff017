// The source scanner half of TParse: one step per call over a buffered view of the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "syntax/parse.h"
#include "syntax/source_view.h"

bool TSourceView::Open(const char* fileName, uint64_t* size) {
  Close();
  int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (!block_) block_.reset(new (std::nothrow) uint8_t[kBlock]);
  if (!block_) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  blockStart_ = 0;
  blockLength_ = 0;
  eof_ = false;
  *size = uint64_t(st.st_size);
  return true;
}

void TSourceView::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  blockStart_ = 0;
  blockLength_ = 0;
  eof_ = false;
}

void TSourceView::Refill(uint32_t position) {
  uint64_t end = blockStart_ + blockLength_;
  uint32_t keep = 0;
  if (position >= blockStart_ && position <= end) {
    keep = uint32_t(end - position);
    std::memmove(block_.get(), block_.get() + (position - blockStart_), keep);
  }
  blockStart_ = position;
  blockLength_ = keep;
  eof_ = false;
  while (blockLength_ < kBlock) {
    // Positions are 32-bit: nothing at or past the last one is read.
    uint64_t at = blockStart_ + blockLength_;
    uint64_t room =
        std::min<uint64_t>(kBlock - blockLength_, UINT32_MAX - std::min<uint64_t>(at, UINT32_MAX));
    if (room == 0) {
      eof_ = true;
      break;
    }
    ssize_t got = ::pread(fd_, block_.get() + blockLength_, room, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      eof_ = true;
      break;
    }
    blockLength_ += uint32_t(got);
  }
}

void TRuleIndex::Reset() {
  candidates_.clear();
  delimiters_.clear();
  std::fill(std::begin(start_), std::end(start_), 0);
  std::fill(std::begin(delimiterStart_), std::end(delimiterStart_), 0);
  std::fill(std::begin(canStart_), std::end(canStart_), false);
}

void TRuleIndex::Build(TTokenRule* rules) {
  Reset();
  // An empty token would match everywhere without moving on, so such a rule takes no part.
  auto usable = [](const TTokenRule* r) { return r->Length > 0 && r->Bytes.size() >= r->Length; };
  uint32_t counts[256] = {}, delimiterCounts[256] = {};
  for (const TTokenRule* r = rules; r; r = r->Next) {
    if (!usable(r)) continue;
    uint8_t b = uint8_t(r->Bytes[0]);
    if (r->Flags & rfScan) ++counts[b];
    if (r->Flags & rfDelimiter) ++delimiterCounts[b];
  }
  for (int b = 0; b < 256; ++b) {
    start_[b + 1] = start_[b] + counts[b];
    delimiterStart_[b + 1] = delimiterStart_[b] + delimiterCounts[b];
    canStart_[b] = counts[b] != 0;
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
    if (r->Flags & rfScan) candidates_[fill[b]++] = {r, index};
    if (r->Flags & rfDelimiter) delimiters_[delimiterFill[b]++] = r;
  }
}

uint32_t TRuleIndex::PlainRun(const uint8_t* p, uint32_t n) const {
  uint32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    if (canStart_[p[i]]) return i;
    if (canStart_[p[i + 1]]) return i + 1;
    if (canStart_[p[i + 2]]) return i + 2;
    if (canStart_[p[i + 3]]) return i + 3;
  }
  while (i < n && !canStart_[p[i]]) ++i;
  return i;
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

// Whether the token's bytes after the first (which the index already matched) follow at p.
inline bool SameTail(const std::string& token, const uint8_t* p, uint32_t n) {
  if (n > 8) return std::memcmp(token.data() + 1, p + 1, n - 1) == 0;
  for (uint32_t i = 1; i < n; ++i)
    if (uint8_t(token[i]) != p[i]) return false;
  return true;
}

uint8_t EventFromBits(uint16_t bits) {
  static const uint8_t kEvents[4] = {srLine, srClose, srOpen, srToken};
  return kEvents[bits & 3];
}

// Whether the rule at list index i may act in scan state `state`, entered by the rule at k.
bool PassesState(uint16_t state, uint16_t control, uint32_t i, uint32_t k) {
  if (control & rcAnyState) return true;
  if (state == ssNormal) return true;
  if ((state & control) == 0) return false;
  return (state == ssRegionB && i <= k) || (state == ssRegionA && i < k);
}

}  // namespace

bool TParse::OpenSource(const char* fileName) {
  CloseSource();
  FileSize = Position = 0;
  EventBits = 0;
  State = ssNormal;
  StateRuleIndex = 0;
  PendingRule = nullptr;
  AfterDelimiter = false;
  if (!fileName) return false;
  uint64_t size = 0;
  if (!impl_->View.Open(fileName, &size)) return false;
  FileSize = uint32_t(std::min<uint64_t>(size, UINT32_MAX));
  try {
    impl_->Index.Build(Rules);
  } catch (const std::bad_alloc&) {
    CloseSource();
    return false;
  }
  return true;
}

void TParse::CloseSource() {
  impl_->View.Close();
}

double TParse::Progress() const {
  return FileSize ? double(Position) / FileSize : 1.0;
}

void TParse::ApplyTransition(uint16_t control, uint32_t index) {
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

TTokenRule* TParse::FindRule(const uint8_t* window, uint32_t n) {
  const TRuleIndex& index = impl_->Index;
  for (const TRuleIndex::TEntry* e = index.Begin(window[0]); e != index.End(window[0]); ++e) {
    TTokenRule& r = *e->Rule;
    const uint32_t length = r.Length;
    if (length > n || !SameTail(r.Bytes, window, length)) continue;
    uint8_t f = r.Flags;
    if ((f & rfAtStart) && (Position == 0 || AfterDelimiter)) f &= ~rfAtStart;
    // Every candidate leaves its mark, even one that is rejected below.
    AfterDelimiter = f & rfDelimiter;
    if ((f & rfAtEnd) && (length == n || index.DelimiterAt(window + length, n - length)))
      f &= ~rfAtEnd;
    if (f & (rfAtStart | rfAtEnd)) continue;
    if (!PassesState(State, r.Control, e->Index, StateRuleIndex)) continue;
    if (r.Control & (rcEnterA | rcLeaveA | rcToggleB | rcEnterB | rcLeaveB))
      ApplyTransition(r.Control, e->Index);
    return &r;
  }
  return nullptr;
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
    rule = FindRule(window, n);
    if (!rule) {
      AfterDelimiter = false;
      buffer[0] = window[0];
      *count = 1;
      ++Position;
      return srChar;
    }
    if ((EventBits & 3) == 3) EventBits = 0;
    // Announcement: the event before the token, no bytes yet.
    PendingRule = rule;
    CopyToken(buffer, window, rule->Length);
    *count = 0;
    if (!(rule->Control & rcEventBefore)) return srToken;
    EventBits |= rule->BeforeMask;
    uint8_t event = EventFromBits(EventBits);
    if (!(rule->Control & rcKeepBefore)) EventBits = 0;
    return event;
  }

  // Emission: the token's bytes and the event after it.
  if ((EventBits & 3) == 3) EventBits = 0;
  PendingRule = nullptr;
  const uint16_t control = rule->Control;
  const uint32_t length = rule->Length;
  CopyToken(buffer, window, std::min(length, n));
  if (control & rcClearOnEmit) EventBits = 0;
  uint8_t result = srToken;
  Position += length;
  if (control & rcSkipRepeats) {
    for (;;) {
      uint32_t avail = 0;
      const uint8_t* next = impl_->View.Window(Position, length, &avail);
      if (avail < length || std::memcmp(next, rule->Bytes.data(), length) != 0) break;
      Position += length;
    }
  }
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

uint8_t TParse::NextRun(const uint8_t** bytes, uint32_t* count) {
  if (!bytes || !count || *count == 0) return srEnd;
  if (!PendingRule && ReadBuffer && BufferSize && Rules && RuleCount && impl_->View.IsOpen()) {
    const uint32_t want = std::min(*count, TSourceView::MaxWindow);
    uint32_t avail = 0;
    const uint8_t* window = impl_->View.Window(Position, want, &avail);
    const uint32_t limit = std::min(avail, want);
    const uint32_t run = impl_->Index.PlainRun(window, limit);
    if (run > 0) {
      AfterDelimiter = false;
      Position += run;
      *bytes = window;
      *count = run;
      return srChar;
    }
  }
  uint32_t stepCount = BufferSize;
  uint8_t result = NextToken(ReadBuffer, &stepCount);
  if (result != srEnd) {
    *bytes = ReadBuffer;
    *count = stepCount;
  }
  return result;
}
