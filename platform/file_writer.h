// Replacing a user's file safely: bytes go through a large buffer into a temporary file in the
// target's folder, which is renamed over the target only once everything was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TSafeFileWriter {
 public:
  TSafeFileWriter() = default;
  ~TSafeFileWriter();  // an uncommitted file is discarded
  TSafeFileWriter(const TSafeFileWriter&) = delete;
  TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

  // Creates the temporary file next to target. False with Error() set on failure.
  bool Open(const std::string& target);
  void Write(std::string_view bytes);
  void Write(const char* data, size_t size) { Write(std::string_view(data, size)); }
  // Flushes, syncs and renames over the target; keeps the target's permissions. False with
  // Error() set (and the target untouched) on any failure along the way.
  bool Commit();
  void Discard();
  // The system's reason for the first failure.
  const std::string& Error() const { return error_; }

 private:
  bool Flush();
  void Fail(const char* what);

  int fd_ = -1;
  std::string target_, temp_;
  std::string buffer_;
  std::string error_;
};
