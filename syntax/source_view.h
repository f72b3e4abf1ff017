// Private to TParse: the buffered view of a source file and the index of rules by first byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "syntax/parse.h"
#include "syntax/token_trie.h"

// Serves windows of a source file from one large block, so that a scanner step reads memory and
// a system call happens only when the window runs past the block. Positions only move forward.
class TSourceView {
 public:
  ~TSourceView() { Close(); }
  // Opens a file that is not a folder; the reason when it cannot be opened.
  TStatus Open(const char* fileName, uint64_t* size);
  // Serves the size bytes at data (the caller keeps them until Close) instead of a file.
  void OpenBytes(const uint8_t* data, uint32_t size);
  void Close();
  bool IsOpen() const { return fd_ >= 0 || memory_; }
  // The errno of a read that failed (the view then ends where the bytes read end), kShrunk when
  // the file ended before its size at the open, 0 if none.
  static constexpr int kShrunk = -1;
  int ReadError() const { return readError_; }
  uint64_t ReadErrorAt() const { return readErrorAt_; }
  // The first line break (CR LF, LF or CR) among the bytes served since the open; empty while
  // there is none. Kept after Close, until the next open.
  std::string_view LineBreak() const;

  // The bytes from position on, at least want of them unless the file ends first: the result
  // points at them and *avail says how many are buffered (0 at the end). Valid until the next
  // call. want must not exceed MaxWindow.
  const uint8_t* Window(uint32_t position, uint32_t want, uint32_t* avail) {
    uint64_t end = blockStart_ + blockLength_;
    if (position < blockStart_ || position > end || (position + uint64_t(want) > end && !eof_)) {
      Refill(position);
      end = blockStart_ + blockLength_;
    }
    if (position < blockStart_ || position >= end) {
      *avail = 0;
      return data_;
    }
    *avail = uint32_t(end - position);
    return data_ + (position - blockStart_);
  }
  static constexpr uint32_t kBlock = 1u << 20;
  static constexpr uint32_t MaxWindow = kBlock / 2;

 private:
  void Refill(uint32_t position);
  // Looks for the first line break in the block's bytes not looked at yet; a memchr over them
  // until one is found, nothing after.
  void FindLineBreak();

  int fd_ = -1;
  std::unique_ptr<uint8_t[]> block_;
  const uint8_t* data_ = nullptr;  // block_, or the caller's bytes
  bool memory_ = false;            // serving the caller's bytes
  uint64_t blockStart_ = 0;
  uint32_t blockLength_ = 0;
  bool eof_ = false;  // the file had nothing past the block at the last read
  int readError_ = 0;
  uint64_t readErrorAt_ = 0;
  uint64_t size_ = 0;  // of the file at the open: nothing past it is read
  enum : uint8_t { kNoBreak, kLf, kCr, kCrLf } lineBreak_ = kNoBreak;
  uint64_t searchedTo_ = 0;  // the bytes before this were looked at
  bool crLast_ = false;      // they ended in a CR whose next byte was not read yet
};

// A scanning rule as the index holds it.
struct TRuleEntry {
  TTokenRule* Rule;
  uint32_t Index;  // place in the whole list
  // Neither half of a step with this rule reports or carries an event, so a caller that
  // collects bytes can take both halves at once.
  bool Quiet;
  uint8_t Flags;  // the rule's, kept here beside the token
  uint16_t Control;
  uint32_t Length;
  // The token's first eight bytes (fewer when shorter, the rest 0) read as one word, and the
  // mask of the bytes of that word that belong to the token: most tokens compare in one step.
  uint64_t Head, HeadMask;
};

// The scanning rules grouped by their first byte, list order kept within each group, and the
// delimiter rules (scanning or not) likewise for the test of what follows a token.
class TRuleIndex {
 public:
  using TEntry = TRuleEntry;
  void Build(TTokenRule* rules);
  void Reset();

  // Scanning rules whose token starts with byte b, in list order.
  const TEntry* Begin(uint8_t b) const { return candidates_.data() + start_[b]; }
  const TEntry* End(uint8_t b) const { return candidates_.data() + start_[b + 1]; }
  // The first candidate for byte b when its token has at most eight bytes and it has no
  // word-start or word-end condition, so that it is a candidate wherever its token stands;
  // null otherwise.
  const TEntry* Sure(uint8_t b) const { return sure_[b]; }
  // Sure(b) when that rule is also quiet and changes no scan state: in the normal state its
  // whole step is known from b alone.
  const TEntry* SureQuiet(uint8_t b) const { return sureQuiet_[b]; }
  // Whether some scanning rule could match the n bytes at p by their first two bytes (the
  // bytes of one-byte tokens count alone), so that most bytes no rule starts with are
  // answered without walking the candidates.
  bool MayStart(const uint8_t* p, uint32_t n) const {
    if (starts_[p[0]] & kAlone) return true;
    if (n < 2) return false;
    const uint32_t pair = uint32_t(p[0]) << 8 | p[1];
    return pairs_[pair >> 6] >> (pair & 63) & 1;
  }
  // The number of bytes from p (at most n) that are plain for sure: no scanning rule that could
  // act there starts with them. atWordStart: the first byte is at the start of the data or
  // right after a delimiter. After a plain byte every rule that needs a word start and is no
  // delimiter is rejected without a trace (it leaves the after-delimiter mark false, as the
  // plain byte did), so inside a word only the bytes of the other rules end the run.
  // room: the bytes a rule search at p would see (at least n); a word start that no rule
  // begins with by its first two bytes is plain too.
  uint32_t PlainRun(const uint8_t* p, uint32_t n, bool atWordStart, uint32_t room) const {
    uint32_t i = 0;
    if (atWordStart) {
      if (n == 0 || (canStart_[p[0]] && MayStart(p, room))) return 0;
      i = 1;
    }
    return RunUntil(canStartInWord_, p, i, n);
  }
  // The end of the run of bytes from p[i] on (up to n) that are not in stop.
  static uint32_t RunUntil(const bool* stop, const uint8_t* p, uint32_t i, uint32_t n) {
    for (; i + 4 <= n; i += 4) {
      if (stop[p[i]]) return i;
      if (stop[p[i + 1]]) return i + 1;
      if (stop[p[i + 2]]) return i + 2;
      if (stop[p[i + 3]]) return i + 3;
    }
    while (i < n && !stop[p[i]]) ++i;
    return i;
  }
  // The bytes that start some scanning rule able to act in a region state entered by the rule
  // at list index k: every other byte is a plain byte there. Built when first asked for; null
  // once tables for kMaxRegions regions are held (a caller then searches the rules as usual).
  const bool* RegionStops(uint16_t state, uint16_t k) {
    const uint32_t key = uint32_t(state) << 16 | k;
    if (key == lastRegion_ && lastStops_) return lastStops_;
    lastRegion_ = key;
    lastStops_ = FindRegionStops(key);
    return lastStops_;
  }
  static constexpr size_t kMaxRegions = 64;
  // First bytes that more than kTrieFrom rules share, or that begin a token longer than the
  // trie's walk budget, are looked up in tries instead of lists, so that what a step costs
  // grows neither with the number of rules nor with the length of their tokens.
  static constexpr uint32_t kTrieFrom = 16;
  bool CandidatesInTrie(uint8_t b) const { return starts_[b] & kInTrie; }
  TTokenTrie& CandidateTrie() { return candidateTrie_; }
  // The place of an entry in the candidates, for the values of CandidateTrie.
  const TEntry& Candidate(uint32_t k) const { return candidates_[k]; }
  // How many rules, from candidate k on, share k's token and flags, one after another among
  // the rules of that token (taken one after another, such rules are rejected alike).
  uint32_t SameFlagsRun(uint32_t k) const { return sameFlagsRun_[k]; }

  // Whether the bytes offset bytes into the n bytes at window, which stand at position, begin
  // with a delimiter token (offset at most the longest scanning token's length).
  bool DelimiterAt(const uint8_t* window, uint32_t n, uint32_t position, uint32_t offset) {
    const uint8_t* p = window + offset;
    const uint32_t room = n - offset;
    if (room == 0) return false;
    const uint8_t first = delimiterStarts_[p[0]];
    if (first & kAlone) return true;
    if (first & kInTrie) return DelimiterInTrie({window, n, position}, offset);
    for (uint32_t k = delimiterStart_[p[0]]; k < delimiterStart_[p[0] + 1]; ++k) {
      const TTokenRule* d = delimiters_[k];
      if (d->Length <= room && std::memcmp(d->Bytes.data(), p, d->Length) == 0) return true;
    }
    return false;
  }

 private:
  std::vector<TEntry> candidates_;
  std::vector<const TTokenRule*> delimiters_;
  uint32_t start_[257] = {};
  const TEntry* sure_[256] = {};
  const TEntry* sureQuiet_[256] = {};
  // What the scanning tokens that start with byte b are like: one of them is b alone
  // (kAlone), they are looked up in the trie (kInTrie). Both in one byte, so that the second
  // answer costs no further load; delimiterStarts_ likewise for the delimiters.
  enum : uint8_t { kAlone = 1, kInTrie = 2 };
  uint8_t starts_[256] = {};
  uint64_t pairs_[65536 / 64] = {};  // some longer scanning token starts with these two bytes
  bool canStart_[256] = {};
  bool canStartInWord_[256] = {};  // some scanning rule starts with b and needs no word start
  uint32_t delimiterStart_[257] = {};
  uint8_t delimiterStarts_[256] = {};
  TTokenTrie candidateTrie_, delimiterTrie_;
  std::vector<uint32_t> sameFlagsRun_;
  const bool* FindRegionStops(uint32_t key);
  bool DelimiterInTrie(const TScanPlace& place, uint32_t offset);
  struct TRegion {
    uint32_t Key;
    bool Stops[256];
  };
  std::vector<std::unique_ptr<TRegion>> regions_;
  uint32_t lastRegion_ = 0;
  const bool* lastStops_ = nullptr;
};

struct TParse::Impl {
  TSourceView View;
  TRuleIndex Index;
  // Room for FindRuleInTrie, kept between steps.
  std::vector<uint32_t> Matched;
  std::vector<std::pair<const uint32_t*, uint32_t>> Groups;
  std::vector<std::pair<uint32_t, bool>> AtEnd;
};
