#include "platform/file_writer.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
constexpr int kMaxLinks = 40;

// Names of the temporary files that exist right now, for the signal handler. A slot is 0 free,
// 1 being filled or emptied (the handler skips it), 2 holding a name. Plain storage and atomics
// only: the handler may run at any moment.
constexpr int kSlots = 8;
struct TTempSlot {
  std::atomic<int> State{0};
  char Path[PATH_MAX];
};
TTempSlot gSlots[kSlots];

constexpr int kCleanSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];

void RemoveTempsAndRaise(int sig) {
  for (TTempSlot& s : gSlots)
    if (s.State.load() == 2) ::unlink(s.Path);
  // The program ends (or goes on) the way it would have without us.
  for (int i = 0; i < 3; ++i) ::sigaction(kCleanSignals[i], &gPrevious[i], nullptr);
  ::raise(sig);
}

// Checked at every save rather than once: the program may have set its own handlers since.
void InstallSignalHandlers() {
  // A file-size limit must fail the write, not kill the program half way.
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = RemoveTempsAndRaise;
  sigemptyset(&sa.sa_mask);
  for (int sig : kCleanSignals) sigaddset(&sa.sa_mask, sig);
  for (int i = 0; i < 3; ++i) {
    struct sigaction current {};
    ::sigaction(kCleanSignals[i], nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == RemoveTempsAndRaise) continue;
    // A signal the program ignores does not end it: nothing to clean up then.
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    gPrevious[i] = current;
    ::sigaction(kCleanSignals[i], &sa, nullptr);
  }
}

int ClaimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (gSlots[i].State.compare_exchange_strong(expected, 1)) {
      std::memcpy(gSlots[i].Path, path.c_str(), path.size() + 1);
      gSlots[i].State.store(2);
      return i;
    }
  }
  return -1;
}

void ReleaseSlot(int i) {
  if (i < 0) return;
  gSlots[i].State.store(1);
  gSlots[i].State.store(0);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// One step along a symbolic link: p becomes the name the link at p points at. 1 when it was
// followed, 0 when p is no link (or names nothing), -1 with errno set when the link cannot be read.
int FollowLink(std::string& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
  std::string link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
  ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
  if (n < 0) return -1;
  if (n == 0) return errno = ENOENT, -1;
  link.resize(size_t(n));
  p = link[0] == '/' ? link : FolderOf(p) + "/" + link;
  return 1;
}

// The descriptor of this process that path names, through any links (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, /proc/<our pid>/fd/N), or -1. Its file has no name of ours to replace.
int OwnDescriptor(const std::string& path) {
  const std::string ours = "/proc/" + std::to_string(::getpid()) + "/";
  std::string p = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    const size_t slash = p.find_last_of('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (!name.empty() && name.size() < 10 &&
        name.find_first_not_of("0123456789") == std::string::npos) {
      char folder[PATH_MAX];
      if (::realpath(FolderOf(p).c_str(), folder)) {
        const std::string f = folder;
        if (f.rfind(ours, 0) == 0 && f.size() >= 3 && f.compare(f.size() - 3, 3, "/fd") == 0) {
          const int fd = std::atoi(name.c_str());
          return ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
        }
      }
    }
    if (FollowLink(p) != 1) return -1;
  }
  return -1;
}

// Bytes free to an unprivileged writer on the file system of folder, or UINT64_MAX when unknown.
uint64_t FreeBytes(const std::string& folder) {
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) != 0) return UINT64_MAX;
  return uint64_t{vfs.f_bavail} * vfs.f_frsize;
}

TStatus NoRoom(uint64_t need, uint64_t free) {
  return TStatus(TStatusKind::skTooLarge,
                 "нужно " + std::to_string(need) + " байт, свободно " + std::to_string(free));
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

TStatus ResolveLinks(const std::string& path, std::string& resolved) {
  std::string p = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    const int followed = FollowLink(p);
    if (followed < 0) return TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
    if (followed == 0) {
      resolved = p;
      return TStatus::Ok();
    }
  }
  return TStatus::FromErrno(TStatusKind::skCreateFailed, ELOOP);
}

TSafeFileWriter::~TSafeFileWriter() {
  Discard();
}

void TSafeFileWriter::Fail(TStatusKind kind, int err) {
  if (status_) status_ = TStatus::FromErrno(kind, err);
}

void TSafeFileWriter::ForgetTemp() {
  ReleaseSlot(slot_);
  slot_ = -1;
  temp_.clear();
}

TStatus TSafeFileWriter::OpenDirect(const std::string& path, bool append) {
  // Non-blocking, so that a FIFO without a reader fails at once instead of hanging the program.
  int fd =
      ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0));
  if (fd < 0) return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  mode_ = TMode::Direct;
  return status_;
}

TStatus TSafeFileWriter::OpenInPlace(const std::string& path) {
  // Truncated only at the end, to the length written.
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
  fd_ = fd;
  mode_ = TMode::InPlace;
  if (size_ != kSizeUnknown && !SecureInPlace()) {
    ::close(fd_);
    fd_ = -1;
  }
  return status_;
}

// The whole new size (or the old one, if larger) is allocated before the first byte is written
// over the old text: a full disk then refuses the save instead of cutting the file.
bool TSafeFileWriter::SecureInPlace() {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Fail(TStatusKind::skCreateFailed, errno), false;
  const uint64_t old = uint64_t(st.st_size), want = std::max(old, size_);
  const uint64_t free = FreeBytes(FolderOf(target_));
  if (want - old > free) return status_ = NoRoom(size_, free), false;
  // Allocated for real where the file system can: free space may be counted loosely.
  if (want == 0 || ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, off_t(want)) == 0) return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS)
    return Fail(TStatusKind::skCreateFailed, errno), false;
  return true;
}

TStatus TSafeFileWriter::Open(const std::string& target, uint64_t size) {
  Discard();
  status_ = TStatus::Ok();
  written_ = 0;
  size_ = size;
  createdTarget_ = false;
  mode_ = TMode::Replace;
  InstallSignalHandlers();

  if (const int own = OwnDescriptor(target); own >= 0) {
    fd_ = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
    mode_ = TMode::Direct;
    return status_;
  }

  // stat follows every link, the kernel's own (/dev/stdout, /proc/self/fd/N) included.
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT && errno != ELOOP)
    return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
  if (exists && S_ISDIR(st.st_mode))
    return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) return OpenDirect(target, false);
  if (TStatus s = ResolveLinks(target, target_); !s) return status_ = s;
  // A file reached through the kernel's links of an open descriptor (standard output sent to a
  // file) has no name of its own to replace: it gets the bytes appended, as a shell would.
  if (exists && target_.rfind("/proc/", 0) == 0) return OpenDirect(target, true);
  if (exists) {
    // Read-only is read-only for every user: root may write anything, but a file without its
    // owner's write bit says "do not change me" and is not replaced.
    if (!(st.st_mode & S_IWUSR))
      return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, EACCES);
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
      return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
    // A new file under one name would leave the other names with the old text.
    if (st.st_nlink > 1) return OpenInPlace(target_);
  }

  // A short name, so that a target name near the length limit still gets its temporary.
  temp_ = FolderOf(target_) + "/.ramulix-XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temp_.clear();
    if (exists) return OpenInPlace(target_);
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, newMode_);
    if (fd_ < 0) return status_ = TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
    createdTarget_ = true;
    mode_ = TMode::InPlace;
    if (size_ != kSizeUnknown && !SecureInPlace()) Discard();
    return status_;
  }
  slot_ = ClaimSlot(temp_);
  // The new text goes beside the old one: all of it must fit in what is free.
  if (size_ != kSizeUnknown) {
    const uint64_t free = FreeBytes(FolderOf(target_));
    if (size_ > free) {
      Discard();
      return status_ = NoRoom(size_, free);
    }
  }

  if (exists) {
    // The replacement keeps the file's mode and owner; where the owner cannot be kept (the
    // file belongs to someone else and we are not root), the file is written in place instead.
    ::fchmod(fd_, st.st_mode & 07777);
    struct stat mine {};
    if (::fstat(fd_, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
      Discard();
      status_ = TStatus::Ok();
      return OpenInPlace(target_);
    }
    if (st.st_mode & (S_ISUID | S_ISGID)) ::fchmod(fd_, st.st_mode & 07777);  // chown clears them
  } else {
    ::fchmod(fd_, newMode_ & ~CurrentUmask());
  }
  return status_;
}

bool TSafeFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(TStatusKind::skWriteFailed, errno);
      return false;
    }
    done += size_t(n);
  }
  written_ += done;
  buffer_.clear();
  return true;
}

void TSafeFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || !status_) return;
  // In place without a size: nothing may touch the old text before the room is known.
  if (mode_ == TMode::InPlace && size_ == kSizeUnknown) {
    buffer_.append(bytes);
    return;
  }
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return;
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    Flush();
    return;
  }
  buffer_.append(bytes);
}

TStatus TSafeFileWriter::Commit() {
  if (fd_ < 0) {
    if (status_) status_ = TStatus(TStatusKind::skWriteFailed, "the file is not open");
    return status_;
  }
  if (status_ && mode_ == TMode::InPlace && size_ == kSizeUnknown) {
    size_ = buffer_.size();
    SecureInPlace();
  }
  if (status_) Flush();
  if (mode_ != TMode::Direct) {
    if (status_ && mode_ == TMode::InPlace && ::ftruncate(fd_, off_t(written_)) != 0)
      Fail(TStatusKind::skWriteFailed, errno);
    if (status_ && ::fsync(fd_) != 0) Fail(TStatusKind::skWriteFailed, errno);
  }
  if (::close(fd_) != 0) Fail(TStatusKind::skWriteFailed, errno);
  fd_ = -1;
  if (status_ && mode_ == TMode::Replace) {
    if (std::rename(temp_.c_str(), target_.c_str()) != 0) {
      Fail(TStatusKind::skWriteFailed, errno);
    } else {
      ForgetTemp();
      // The new name is durable only once its folder is synced.
      int dir = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
      }
    }
  }
  TStatus result = status_;
  if (!result) Discard();
  status_ = result;
  createdTarget_ = false;
  buffer_.clear();
  return result;
}

void TSafeFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  ForgetTemp();
  if (createdTarget_) ::unlink(target_.c_str());
  createdTarget_ = false;
  buffer_.clear();
}

TStatus WriteFileSafely(const std::string& target, std::string_view bytes) {
  TSafeFileWriter file;
  if (TStatus s = file.Open(target, bytes.size()); !s) return s;
  file.Write(bytes);
  return file.Commit();
}
