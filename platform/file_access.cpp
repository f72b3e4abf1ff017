/*
 * Reads go through one process-wide pointer, which starts at the system's own object.
 */
#include "platform/file_access.h"

#include <unistd.h>

namespace {
TFileAccess gSystem;
TFileAccess* gCurrent = &gSystem;
}  // namespace

ssize_t TFileAccess::Pread(int fd, void* buffer, size_t size, uint64_t offset) {
  return ::pread(fd, buffer, size, off_t(offset));
}

TFileAccess& FileAccess() {
  return *gCurrent;
}

TFileAccess* SetFileAccess(TFileAccess* access) {
  TFileAccess* previous = gCurrent;
  // Never left null, since FileAccess() dereferences it unchecked.
  gCurrent = access ? access : &gSystem;
  return previous;
}
