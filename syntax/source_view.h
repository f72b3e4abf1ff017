// Private to TParse: the buffered view of a source file and the index of rules by first byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "syntax/parse.h"

// Serves windows of a source file from one large block, so that a scanner step reads memory and
// a system call happens only when the window runs past the block. Positions only move forward.
class TSourceView {
 public:
  ~TSourceView() { Close(); }
  // Opens a regular file (not a folder); false when it cannot be opened.
  bool Open(const char* fileName, uint64_t* size);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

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
      return block_.get();
    }
    *avail = uint32_t(end - position);
    return block_.get() + (position - blockStart_);
  }
  static constexpr uint32_t kBlock = 1u << 20;
  static constexpr uint32_t MaxWindow = kBlock / 2;

 private:
  void Refill(uint32_t position);

  int fd_ = -1;
  std::unique_ptr<uint8_t[]> block_;
  uint64_t blockStart_ = 0;
  uint32_t blockLength_ = 0;
  bool eof_ = false;  // the file had nothing past the block at the last read
};

// The scanning rules grouped by their first byte, list order kept within each group, and the
// delimiter rules (scanning or not) likewise for the test of what follows a token.
class TRuleIndex {
 public:
  struct TEntry {
    TTokenRule* Rule;
    uint32_t Index;  // place in the whole list
  };
  void Build(TTokenRule* rules);
  void Reset();

  // Scanning rules whose token starts with byte b, in list order.
  const TEntry* Begin(uint8_t b) const { return candidates_.data() + start_[b]; }
  const TEntry* End(uint8_t b) const { return candidates_.data() + start_[b + 1]; }
  // The number of bytes from p (at most n) before the first byte that some scanning rule
  // starts with: those bytes are plain for sure.
  uint32_t PlainRun(const uint8_t* p, uint32_t n) const;
  // Whether the room bytes at p begin with a delimiter token.
  bool DelimiterAt(const uint8_t* p, uint32_t room) const {
    if (room == 0) return false;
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
  bool canStart_[256] = {};
  uint32_t delimiterStart_[257] = {};
};

struct TParse::Impl {
  TSourceView View;
  TRuleIndex Index;
};
