// TParse: the reader that fills the rule list from a syntax file, and the source scanner.
#include "syntax/parse.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/hex_text.h"
#include "syntax/source_view.h"

namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kWideRecord = 40, kNarrowRecord = 30;
constexpr size_t kRecordTrailer = 3;

bool BitByte(const uint8_t* fixed, size_t offset) {
  return fixed[offset] & 1;
}

// Decodes the fixed part of one record (everything but the token) into rule.
void DecodeFixedPart(const uint8_t* fixed, bool wide, TTokenRule& rule) {
  size_t extraAt, lengthAt;
  if (wide) {
    // Bytes the field does not supply stay 0, so a short colour is still a defined value.
    uint8_t color[4] = {0, 0, 0, 0};
    HexTextToBytes(reinterpret_cast<const char*>(fixed + 26), color, 8);
    rule.Color = uint32_t(color[0]) | uint32_t(color[1]) << 8 | uint32_t(color[2]) << 16 |
                 uint32_t(color[3]) << 24;
    rule.Flags = fixed[34] & 0x0F;
    extraAt = 35;
    lengthAt = 36;
  } else {
    rule.Color = 0xFF000000;
    rule.Flags = rfScan;
    extraAt = 25;
    lengthAt = 26;
  }
  uint8_t extra = fixed[extraAt];
  if (extra & 1) rule.Flags |= rfAtStart;
  if (extra & 2) rule.Flags |= rfAtEnd;
  if (extra & 4) rule.Flags |= rfDelimiter;

  uint8_t length[2] = {0, 0};
  HexTextToBytes(reinterpret_cast<const char*>(fixed + lengthAt), length, 4);
  rule.Length = uint16_t(length[0] | length[1] << 8);

  rule.BeforeMask = rule.AfterMask = rule.CarryMask = rule.Control = 0;
  if (BitByte(fixed, 7)) rule.BeforeMask |= emClose;
  if (BitByte(fixed, 6)) rule.BeforeMask |= emOpen;
  if (BitByte(fixed, 5)) rule.AfterMask |= emClose;
  if (BitByte(fixed, 4)) rule.AfterMask |= emOpen;
  if (BitByte(fixed, 3)) rule.CarryMask |= emClose;
  if (BitByte(fixed, 2)) rule.CarryMask |= emOpen;
  bool extra0 = BitByte(fixed, 0), extra1 = BitByte(fixed, 1);
  if (extra0 && extra1)
    rule.AfterMask |= emExtra;
  else if (extra0)
    rule.CarryMask |= emExtra;
  else if (extra1)
    rule.BeforeMask |= emExtra;
  for (int j = 0; j < 16; ++j)
    if (BitByte(fixed, 24 - j)) rule.Control |= uint16_t(1u << j);
}

// Closes the file on every way out of the reader.
struct TFileCloser {
  std::FILE* f;
  ~TFileCloser() {
    if (f) std::fclose(f);
  }
};

}  // namespace

TParse::TParse() : impl_(std::make_unique<Impl>()) {}
TParse::~TParse() {
  Clear();
}

void TParse::Clear() {
  CloseSource();
  while (Rules) {
    TTokenRule* next = Rules->Next;
    delete Rules;
    Rules = next;
  }
  RuleCount = 0;
  delete[] ReadBuffer;
  delete[] CompareBuffer;
  ReadBuffer = CompareBuffer = nullptr;
  BufferSize = 0;
}

bool TParse::LoadSyntax(const char* fileName) {
  return LoadSyntaxFile(fileName).ok();
}

// Where the bytes of a syntax file come from: the file itself, or memory.
class TSyntaxBytes {
 public:
  virtual ~TSyntaxBytes() = default;
  // Reads n bytes; false when fewer are there (at the end, or after a read error).
  virtual bool Read(void* to, size_t n) = 0;
  // skReadFailed with the system's reason once a read failed, ok otherwise.
  virtual TStatus Failure() const = 0;
  // Whether n more bytes follow those read (in a file, by its size at the open).
  virtual bool Has(size_t n) = 0;
  virtual void Skip(size_t n) = 0;
};

namespace {

class TFileSyntaxBytes : public TSyntaxBytes {
 public:
  TFileSyntaxBytes(std::FILE* f, long size) : f_(f), size_(size) {}
  bool Read(void* to, size_t n) override { return std::fread(to, 1, n, f_) == n; }
  TStatus Failure() const override {
    return std::ferror(f_) ? TStatus(TStatusKind::skReadFailed, std::strerror(errno))
                           : TStatus::Ok();
  }
  bool Has(size_t n) override {
    const long at = std::ftell(f_);
    return at >= 0 && long(n) <= size_ - at;
  }
  void Skip(size_t n) override { std::fseek(f_, long(n), SEEK_CUR); }

 private:
  std::FILE* f_;
  long size_;  // at the open
};

class TMemorySyntaxBytes : public TSyntaxBytes {
 public:
  explicit TMemorySyntaxBytes(std::string_view bytes) : bytes_(bytes) {}
  bool Read(void* to, size_t n) override {
    const size_t got = std::min(n, Remaining());
    if (got) std::memcpy(to, bytes_.data() + at_, got);
    at_ += got;
    return got == n;
  }
  TStatus Failure() const override { return TStatus::Ok(); }
  bool Has(size_t n) override { return n <= Remaining(); }
  void Skip(size_t n) override { at_ += std::min(n, Remaining()); }

 private:
  size_t Remaining() const { return bytes_.size() - at_; }
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

TStatus TParse::LoadSyntaxFile(const char* fileName) {
  if (!fileName) return TStatus::FromOpenErrno(ENOENT);
  Clear();
  // Non-blocking, so that a FIFO cannot hang the open; only a regular file is read.
  int fd = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return TStatus::FromOpenErrno(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = errno;
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return TStatus::FromOpenErrno(EISDIR);
    if (err == 0 || S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISBLK(st.st_mode) ||
        S_ISSOCK(st.st_mode))
      return TStatus(TStatusKind::skNotRegular, "not a regular file");
    return TStatus::FromOpenErrno(err);
  }
  TFileCloser file{::fdopen(fd, "rb")};
  if (!file.f) {
    ::close(fd);
    return TStatus(TStatusKind::skOutOfMemory, "out of memory");
  }
  TFileSyntaxBytes in(file.f, long(st.st_size));
  return ReadRules(in);
}

TStatus TParse::LoadSyntaxBytes(std::string_view bytes) {
  Clear();
  TMemorySyntaxBytes in(bytes);
  return ReadRules(in);
}

TStatus TParse::ReadRules(TSyntaxBytes& in) {
  const TStatus noRule(TStatusKind::skBadFormat, "it holds no complete rule");
  auto cutShort = [&] {
    TStatus failure = in.Failure();
    return failure ? noRule : failure;
  };

  uint8_t header[kHeaderSize];
  if (!in.Read(header, kHeaderSize)) return cutShort();
  const bool wide = header[3] == 0x43;
  const size_t fixedSize = wide ? kWideRecord : kNarrowRecord;

  uint32_t maxLength = 0;
  TTokenRule** tail = &Rules;
  // A read error, unlike a cut last record, fails the whole file.
  TStatus readFailure;
  try {
    for (;;) {
      uint8_t fixed[kWideRecord];
      if (!in.Read(fixed, fixedSize)) {
        readFailure = in.Failure();
        break;
      }
      TTokenRule rule;
      DecodeFixedPart(fixed, wide, rule);
      if (rule.Length > maxLength) maxLength = rule.Length;
      // A token longer than what is left of the file is a cut record: it ends the list, and
      // nothing is allocated for it.
      if (!in.Has(rule.Length)) break;
      rule.Bytes.resize(rule.Length);
      if (rule.Length && !in.Read(rule.Bytes.data(), rule.Length)) {
        readFailure = in.Failure();
        break;
      }
      in.Skip(kRecordTrailer);
      // An empty token would match everywhere without moving the scanner: refuse it.
      if (rule.Length == 0) continue;
      *tail = new TTokenRule(std::move(rule));
      tail = &(*tail)->Next;
      ++RuleCount;
      if (RuleCount == UINT16_MAX) break;  // the count is 16 bits wide
    }
    BufferSize = maxLength * 2;
    if (!readFailure || RuleCount == 0 || BufferSize == 0) {
      Clear();
      return readFailure ? noRule : readFailure;
    }
    ReadBuffer = new uint8_t[BufferSize];
    CompareBuffer = new uint8_t[BufferSize];
  } catch (const std::bad_alloc&) {
    Clear();
    return TStatus(TStatusKind::skOutOfMemory, "out of memory");
  }
  loadedOnce_ = true;
  return TStatus::Ok();
}
