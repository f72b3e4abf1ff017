// Fuzz harness helper: for the readers that take file names, an input is put into a
// file of this process (in /dev/shm when there is one, so no disk is touched).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

class TFuzzFile {
 public:
  explicit TFuzzFile(std::string_view name) {
    const char* dir = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    path_ =
        std::string(dir) + "/ramulix-fuzz-" + std::to_string(::getpid()) + "-" + std::string(name);
  }
  ~TFuzzFile() { ::unlink(path_.c_str()); }
  // Replaces the file's bytes; aborts when they cannot be written (the run would test nothing).
  const char* Put(std::string_view bytes) {
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += size_t(n);
    }
    ::close(fd);
    return path_.c_str();
  }

 private:
  std::string path_;
};
