#include "image/recovery_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

TStatus TRecoveryWriter::Start(const TRecoveryParts& parts, const std::string& fileName) {
  if (Running()) return {TStatusKind::skOther, "a recovery write is running"};
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return TStatus::FromErrno(TStatusKind::skOther, errno);
  // The window's own handlers of the ending signals must never run in the child: they are held
  // back until the child has put the default ones in place.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (int sig : kEndSignals) sigaddset(&ending, sig);
  ::pthread_sigmask(SIG_BLOCK, &ending, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    for (int sig : kEndSignals) ::signal(sig, SIG_DFL);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
    TStatus s = WriteRecoveryImage(parts, fileName);
    if (!s) {
      const std::string& why = s.Reason();
      if (::write(fds[1], why.data(), why.size()) < 0) {
        // the parent reports the failure without its reason
      }
    }
    ::_exit(s ? 0 : 1);
  }
  const int err = errno;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return TStatus::FromErrno(TStatusKind::skOther, err);
  }
  ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
  pid_ = pid;
  pipe_ = fds[0];
  result_ = {};
  cancelled_ = false;
  return {};
}

void TRecoveryWriter::Reaped(int status) {
  std::string why;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_, buffer, sizeof buffer)) > 0;) why.append(buffer, size_t(n));
  ::close(pipe_);
  pipe_ = -1;
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
    result_ = {};
  else if (WIFSIGNALED(status))
    result_ = {TStatusKind::skWriteFailed, "stopped by signal " + std::to_string(WTERMSIG(status))};
  else
    result_ = {TStatusKind::skWriteFailed, why.empty() ? "Stream write error" : why};
}

bool TRecoveryWriter::Poll() {
  if (!Running()) return false;
  int status = 0;
  const pid_t got = ::waitpid(pid_, &status, WNOHANG);
  if (got == 0) return false;
  if (got < 0) status = 1 << 8;  // reaped by someone else: its outcome is unknown
  Reaped(status);
  return true;
}

bool TRecoveryWriter::Wait() {
  if (!Running()) return false;
  int status = 0;
  pid_t got;
  while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got < 0) status = 1 << 8;
  Reaped(status);
  return true;
}

void TRecoveryWriter::Cancel() {
  if (!Running() || cancelled_) return;
  // The safe writer's handler removes the temporary file and then ends the child.
  ::kill(pid_, SIGTERM);
  cancelled_ = true;
}

void TRecoveryWriter::Stop() {
  Cancel();
  Wait();
}
