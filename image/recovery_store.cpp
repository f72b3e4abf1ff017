/*
 * Keeps the images of many windows apart in one folder by means of locks. A window opens a slot,
 * which creates and locks a lock file, and writes its image under the name beside it; the lock
 * lasts as long as the slot's descriptor is open, so it ends with the process however that ends.
 * Listing, taking over and removing an image all try that lock first, and one that cannot be had
 * means a running window. Whoever deletes a lock file does so while holding it, and opening a slot
 * checks that its new file was not deleted in between.
 */
#include "image/recovery_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view kImageEnd = ".sve";
constexpr std::string_view kLockEnd = ".lock";
// A temporary file of the safe writer this old belongs to a write that was cut short.
constexpr int64_t kStaleTemp = 24 * 60 * 60;

bool EndsWith(std::string_view s, std::string_view end) {
  // The strict comparison refuses a name that is nothing but the ending, so a base name is left
  // over.
  return s.size() > end.size() && s.substr(s.size() - end.size()) == end;
}

// The image name must end in .sve, since that many bytes are cut off unchecked: "7-a.sve" gives
// "7-a.lock".
std::string LockOf(const std::string& image) {
  return image.substr(0, image.size() - kImageEnd.size()) + std::string(kLockEnd);
}

// An open lock file of no running window, locked by us now; -1 when a window holds it or there
// is none (missing: *missing is set).
int TakeLock(const std::string& lock, bool* missing = nullptr) {
  // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting should the name
  // be a pipe.
  int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  // Only ENOENT counts as missing. After any other error callers treat the image as held, and so
  // leave it alone.
  if (missing) *missing = fd < 0 && errno == ENOENT;
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  // The caller owns the descriptor; closing it frees the lock.
  return fd;
}

// Whether a running window holds image.
bool Running(const std::string& image) {
  bool missing = false;
  int fd = TakeLock(LockOf(image), &missing);
  // The lock was taken only to ask, so it is given back at once, and the answer holds for that
  // moment only.
  if (fd >= 0) ::close(fd);
  return fd < 0 && !missing;
}

template <typename F>
void ForEachName(const std::string& folder, F f) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* d = ::readdir(dir)) f(std::string(d->d_name));
  ::closedir(dir);
}

TStatus Refused(const std::string& folder, const std::string& why) {
  return {TStatusKind::skAccess, "папка «" + folder + "» " + why};
}

int64_t Now() {
  return int64_t(::time(nullptr));
}

}  // namespace

std::string RecoveryFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative path is ignored, as if the variable were not set.
  if (state && state[0] == '/') return std::string(state) + "/ramulix/recovery";
  const char* home = std::getenv("HOME");
  std::string h = home && home[0] ? home : "";
  if (h.empty())
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) h = pw->pw_dir;
  return h.empty() ? std::string() : h + "/.local/state/ramulix/recovery";
}

TStatus PrepareRecoveryFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/')
    return Refused(folder, "не задана: нет ни XDG_STATE_HOME, ни домашней папки");
  // Every missing part is made for this user alone.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    // For "/a/b" the parts are "/a" and then, when no further slash is found, the whole path,
    // after which the loop ends.
    const std::string part = folder.substr(0, at);
    // EEXIST is accepted whatever is there, even a file or a link; the checks after the loop judge
    // the last part.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return Refused(part, std::string("не создана: ") + std::strerror(errno));
    if (at == std::string::npos) break;
  }
  struct stat st {};
  // lstat and not stat, which would follow a link and report on its target.
  if (::lstat(folder.c_str(), &st) != 0)
    return Refused(folder, std::string("недоступна: ") + std::strerror(errno));
  if (S_ISLNK(st.st_mode)) return Refused(folder, "— символическая ссылка");
  if (!S_ISDIR(st.st_mode)) return Refused(folder, "— не папка");
  if (st.st_uid != ::geteuid()) return Refused(folder, "принадлежит другому пользователю");
  // Any group or other bit is enough: 0755 & 077 is 055, so that folder is refused.
  if (st.st_mode & 077) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return Refused(folder, std::string("открыта не только владельцу (права ") + mode + ")");
  }
  return {};
}

TStatus TRecoverySlot::Open(const std::string& folder) {
  Close();
  folder_ = folder;
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  for (int attempt = 0; attempt < 8; ++attempt) {
    char base[64];
    // The process id, eight hex digits mixed from the clock's seconds and nanoseconds, and the
    // attempt's digit, so that a name already taken leads to a different one.
    std::snprintf(base, sizeof base, "%ld-%08lx%d", long(::getpid()),
                  (unsigned long)(ts.tv_nsec ^ (ts.tv_sec << 20)) & 0xFFFFFFFFul, attempt);
    base_ = base;
    file_ = folder + "/" + base_ + std::string(kImageEnd);
    lock_ = folder + "/" + base_ + std::string(kLockEnd);
    int fd = ::open(lock_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return TStatus::FromErrno(TStatusKind::skCreateFailed, errno);
    }
    // A listing that found the file before it was locked may have removed it: then it is no
    // lock of ours any more.
    struct stat mine {
    }, named{};
    // The descriptor and the name must lead to the same inode on the same device. If not, the file
    // just locked is given up and the next name is tried.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &mine) == 0 &&
        ::stat(lock_.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
        mine.st_dev == named.st_dev) {
      lockFd_ = fd;
      return {};
    }
    ::close(fd);
  }
  file_.clear();
  return TStatus::FromErrno(TStatusKind::skCreateFailed, EEXIST);
}

void TRecoverySlot::RemoveFile() {
  if (!file_.empty()) ::unlink(file_.c_str());
}

void TRecoverySlot::Close() {
  // Makes a second Close, or the destructor after one, do nothing. The name is removed before the
  // descriptor is closed, so the file is never seen unlocked under it. file_ stays, so the image
  // can still be named afterwards.
  if (lockFd_ < 0) return;
  ::unlink(lock_.c_str());
  ::close(lockFd_);
  lockFd_ = -1;
}

TStatus TRecoverySlot::Adopt(const std::string& file) {
  const std::string lock = LockOf(file);
  bool missing = false;
  // Held across the rename, so that two windows cannot take the same image. An image without a
  // lock file is taken without one.
  int fd = TakeLock(lock, &missing);
  if (fd < 0 && !missing) return TStatus::FromErrno(TStatusKind::skAccess, EBUSY);
  TStatus s;
  // rename replaces the slot's own image in one step. The old lock file goes only if that worked;
  // otherwise it stays beside its image.
  if (::rename(file.c_str(), file_.c_str()) != 0)
    s = TStatus::FromErrno(TStatusKind::skWriteFailed, errno);
  else if (fd >= 0)
    ::unlink(lock.c_str());
  if (fd >= 0) ::close(fd);
  return s;
}

void TRecoverySlot::SetAside() {
  for (int n = 1; n < 1000; ++n) {
    const std::string aside =
        folder_ + "/" + base_ + "-" + std::to_string(n) + std::string(kImageEnd);
    struct stat st {};
    // Takes the first free name, "-1", "-2" and so on up to "-999"; with all of them taken the
    // image stays where it is.
    if (::lstat(aside.c_str(), &st) == 0) continue;
    ::rename(file_.c_str(), aside.c_str());
    return;
  }
}

std::vector<TRecoveryListing> ListRecoveryImages(const std::string& folder) {
  std::vector<TRecoveryListing> out;
  const int64_t now = Now();
  ForEachName(folder, [&](const std::string& name) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (name.rfind(".ramulix-", 0) == 0) {
      // A younger temporary file may belong to a write still going on.
      if (now - int64_t(st.st_mtime) > kStaleTemp) ::unlink(path.c_str());
      return;
    }
    if (EndsWith(name, kLockEnd)) {
      // The lock of an ended window that left no image.
      const std::string image = path.substr(0, path.size() - kLockEnd.size()) + ".sve";
      struct stat is {};
      if (::lstat(image.c_str(), &is) == 0) return;
      // Fails for a running window that has not written an image yet, so its lock file stays.
      int fd = TakeLock(path);
      if (fd >= 0) {
        ::unlink(path.c_str());
        ::close(fd);
      }
      return;
    }
    if (name[0] == '.' || !EndsWith(name, kImageEnd) || Running(path)) return;
    TRecoveryListing entry;
    entry.File = path;
    entry.Time = int64_t(st.st_mtime);
    TStatus s = ReadRecoverySummary(path, entry.Summary);
    // A readable summary gives the time of writing; otherwise the file's own time stays and the
    // entry is listed as broken.
    if (s)
      entry.Time = entry.Summary.Time;
    else
      entry.Broken = true, entry.Problem = s.Reason();
    out.push_back(std::move(entry));
  });
  std::stable_sort(out.begin(), out.end(),
                   [](const TRecoveryListing& a, const TRecoveryListing& b) {
                     // Equal times are ordered by name, since the folder is read in no particular
                     // order.
                     return a.Time != b.Time ? a.Time > b.Time : a.File > b.File;
                   });
  return out;
}

void PruneRecoveryImages(const std::string& folder, int64_t now) {
  size_t running = 0;
  ForEachName(folder, [&](const std::string& name) {
    if (name[0] != '.' && EndsWith(name, kImageEnd) && Running(folder + "/" + name)) ++running;
  });
  std::vector<TRecoveryListing> images = ListRecoveryImages(folder);  // newest first
  // Running windows use up places first: with one running, 19 other images can stay.
  size_t kept = running;
  for (const TRecoveryListing& image : images) {
    // An image exactly kMaxRecoveryAge old is still kept.
    if (kept < kMaxRecoveryImages && now - image.Time <= kMaxRecoveryAge)
      ++kept;
    else
      RemoveRecoveryImage(image.File);
  }
}

TStatus RemoveRecoveryImage(const std::string& file) {
  const std::string lock = LockOf(file);
  bool missing = false;
  int fd = TakeLock(lock, &missing);
  if (fd < 0 && !missing) return TStatus::FromErrno(TStatusKind::skAccess, EBUSY);
  TStatus s;
  // A file already gone counts as removed.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT)
    s = TStatus::FromErrno(TStatusKind::skWriteFailed, errno);
  if (fd >= 0) {
    ::unlink(lock.c_str());
    ::close(fd);
  }
  return s;
}
