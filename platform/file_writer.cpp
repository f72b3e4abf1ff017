#include "platform/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
constexpr size_t kBufferSize = size_t{1} << 20;
}

TSafeFileWriter::~TSafeFileWriter() {
  Discard();
}

void TSafeFileWriter::Fail(const char* what) {
  if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
}

bool TSafeFileWriter::Open(const std::string& target) {
  Discard();
  error_.clear();
  target_ = target;
  temp_ = target + ".XXXXXX";
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    temp_.clear();
    return false;
  }
  // New files get the usual permissions; a replaced file keeps its own.
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    fchmod(fd_, st.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  buffer_.reserve(kBufferSize);
  return true;
}

bool TSafeFileWriter::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("write");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
  return true;
}

void TSafeFileWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || !error_.empty()) return;
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return;
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    Flush();
    return;
  }
  buffer_.append(bytes);
}

bool TSafeFileWriter::Commit() {
  if (fd_ < 0) return false;
  if (error_.empty()) Flush();
  if (error_.empty() && ::fsync(fd_) != 0) Fail("fsync");
  if (::close(fd_) != 0) Fail("close");
  fd_ = -1;
  if (error_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0) Fail("rename");
  if (!error_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  return true;
}

void TSafeFileWriter::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}
