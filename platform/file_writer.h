// Saving a user's file without harming it. A regular file (reached through any symbolic links,
// which stay as they are) is replaced through a temporary file in its own folder, renamed over
// it only once everything was written and synced; the replacement keeps the file's mode and
// owner. A device, FIFO or other non-regular target receives the bytes directly. A file the
// user may not write is refused, not replaced. Where no temporary file can be made beside a
// writable file (a folder the user cannot write), the file is written in place.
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

  // Prepares writing to target. skCreateFailed with the system's reason when the file cannot be
  // created or may not be written ("Permission denied", "Is a directory").
  TStatus Open(const std::string& target);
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
  void ForgetTemp();

  int fd_ = -1;
  TMode mode_ = TMode::Replace;
  bool createdTarget_ = false;  // Direct/InPlace made a new file: removed again on failure
  int slot_ = -1;               // place of temp_ among the names the signal handler removes
  uint64_t written_ = 0;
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
