// The system calls that read a user's files, behind one replaceable object, so that tests can
// make a read fail at a chosen place without process-wide limits.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

class TFileAccess {
 public:
  virtual ~TFileAccess() = default;
  // pread(2): bytes read, 0 at the end, -1 with errno set on failure.
  virtual ssize_t Pread(int fd, void* buffer, size_t size, uint64_t offset);
};

// The object in use: the system's unless a test has set another.
TFileAccess& FileAccess();
// Puts access in use (null: the system's again) and returns the one used before. Not owned.
TFileAccess* SetFileAccess(TFileAccess* access);
