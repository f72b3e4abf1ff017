#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

struct TFd {
  int fd;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

TStatusKind OpenFailureKind(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return TStatusKind::skNotFound;
    case EACCES:
    case EPERM:
      return TStatusKind::skAccess;
    default:
      return TStatusKind::skOpenFailed;
  }
}

}  // namespace

TStatus ReadWholeFile(const std::string& path, uint64_t maxBytes, TByteBuffer& out) {
  out.Clear();
  // Non-blocking, so that a FIFO cannot hold the open; the type is checked before any read.
  TFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (f.fd < 0) return TStatus::FromErrno(OpenFailureKind(errno), errno);
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return TStatus::FromErrno(TStatusKind::skOpenFailed, errno);
  if (S_ISDIR(st.st_mode)) return TStatus::FromErrno(TStatusKind::skNotRegular, EISDIR);
  if (!S_ISREG(st.st_mode)) return {TStatusKind::skNotRegular, "Not a regular file"};
  if (uint64_t(st.st_size) > maxBytes) return TStatus::FromErrno(TStatusKind::skTooLarge, EFBIG);
  size_t size = size_t(st.st_size);
  char* data = nullptr;
  try {
    data = out.Allocate(size);
  } catch (const std::bad_alloc&) {
    return {TStatusKind::skOutOfMemory, "Out of memory"};
  }
  // A file that shrinks meanwhile gives what it still has; one that grows, its first size bytes.
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(f.fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      out.Clear();
      return TStatus::FromErrno(TStatusKind::skReadFailed, err);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  out.Shrink(done);
  return {};
}
