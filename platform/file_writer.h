// Saving a user's file without harming it. A regular file (reached through any symbolic links,
// which stay as they are) is replaced through a temporary file in its own folder, renamed over
// it only once everything was written and synced; the replacement keeps the file's mode and
// owner. A device, FIFO or other non-regular target receives the bytes directly, and so does a
// name of one of the program's own open descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N),
// through that descriptor at its position. A file the user may not write is refused, not
// replaced. A file with more than one name (hard links), and one beside which no temporary file
// can be made, is written in place, so that every name sees the new text; its old text stays
// whole unless the space for the new one was secured first.
//
// When the size of what will be written is given, a save that cannot fit in the free space of
// the target's file system is refused before anything is written.
//
// While a temporary file exists, SIGINT, SIGTERM and SIGHUP remove it before the program ends,
// and SIGXFSZ is ignored so that a file-size limit fails the write ("File too large") instead
// of killing the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/status.h"

class TSafeFileWriter {
 public:
  TSafeFileWriter() = default;
  ~TSafeFileWriter();  // an uncommitted file is discarded: the target stays as it was
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  static constexpr uint64_t kSizeUnknown = UINT64_MAX;
  // Prepares writing `size` bytes (when known) to target. skCreateFailed with the system's
  // reason when the file cannot be created or may not be written ("Permission denied", "Is a
  // directory", "No space left on device"); skTooLarge "нужно N байт, свободно M" when the bytes
  // cannot fit. Without a size, a file written in place receives its bytes only at Commit.
  TStatus Open(const std::string& target, uint64_t size = kSizeUnknown);
  // The permission bits a file that Open creates gets (before the umask); 0666 unless set. An
  // existing file keeps its own.
  void SetNewFileMode(unsigned mode) { newMode_ = mode & 07777; }
  // Buffered; the first failure is kept in Status() and later writes do nothing.
  void Write(std::string_view bytes);
  void Write(const char* data, size_t size) { Write(std::string_view(data, size)); }
  // Flushes, syncs and puts the file in place. skWriteFailed with the reason (and the target as
  // it was, unless it had to be written in place) on any failure along the way.
  TStatus Commit();
  void Discard();

  // The first failure so far (ok while none).
  const TStatus& Status() const { return status_; }
  // Its reason text.
  const std::string& Error() const { return status_.Reason(); }
  // How the bytes reach the file; known after a successful Open.
  enum class TMode : uint8_t { Replace, InPlace, Direct };
  TMode Mode() const { return mode_; }

 private:
  bool Flush();
  void Fail(TStatusKind kind, int err);
  TStatus OpenDirect(const std::string& path, bool append);
  TStatus OpenInPlace(const std::string& path);
  // Secures room for size_ bytes in the file written in place (old text untouched on failure).
  bool SecureInPlace();
  void ForgetTemp();

  int fd_ = -1;
  TMode mode_ = TMode::Replace;
  bool createdTarget_ = false;  // Direct/InPlace made a new file: removed again on failure
  int slot_ = -1;               // place of temp_ among the names the signal handler removes
  uint64_t written_ = 0;
  uint64_t size_ = kSizeUnknown;
  unsigned newMode_ = 0666;
  std::string target_, temp_;
  std::string buffer_;
  TStatus status_;
};

// Replaces target with bytes through TSafeFileWriter.
TStatus WriteFileSafely(const std::string& target, std::string_view bytes);

// Follows the symbolic links of path's last name to the name they end at, which need not exist
// (a dangling link gives the name it points at). skCreateFailed "Too many levels of symbolic
// links" for a loop.
TStatus ResolveLinks(const std::string& path, std::string& resolved);
