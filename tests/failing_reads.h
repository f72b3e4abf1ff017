// Test helper: a file-access fake whose reads fail with EIO from a chosen offset on.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/file_access.h"

// In use while it lives; reads below failAt succeed (cut at failAt), reads from it fail.
class TFailingReads : public TFileAccess {
 public:
  explicit TFailingReads(uint64_t failAt) : failAt_(failAt), previous_(SetFileAccess(this)) {}
  ~TFailingReads() override { SetFileAccess(previous_); }
  ssize_t Pread(int fd, void* buffer, size_t size, uint64_t offset) override {
    if (offset >= failAt_) {
      errno = EIO;
      return -1;
    }
    return TFileAccess::Pread(fd, buffer, std::min<uint64_t>(size, failAt_ - offset), offset);
  }

 private:
  uint64_t failAt_;
  TFileAccess* previous_;
};
