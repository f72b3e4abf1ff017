/*
 * Carries signals from their handler to the Qt event loop through a process-wide pipe: the
 * constructor opens the pipe before it installs the handlers, and the destructor takes the
 * handlers back before it closes the pipe.
 */
#include "platform/qt/ending_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace {

int gPipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void Note(int sig) {
  // write() may change errno, and the interrupted code may be about to read its own value.
  const int saved = errno;
  const char c = char(sig);
  if (::write(gPipe[1], &c, 1) < 0) {
    // the pipe is full: an end is on its way already
  }
  errno = saved;
}

}  // namespace

TEndingSignals::TEndingSignals(QObject* parent) : QObject(parent) {
  // Non-blocking at both ends: the handler cannot hang on a full pipe, and the read loop below
  // stops once the pipe is empty.
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char c = 0;
    while (::read(gPipe[0], &c, 1) == 1) emit Ending(int(c));
  });
  struct sigaction sa {};
  sa.sa_handler = Note;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    // A signal ignored from the start (nohup) stays ignored.
    if (current.sa_handler != SIG_IGN) ::sigaction(sig, &sa, nullptr);
  }
}

TEndingSignals::~TEndingSignals() {
  for (int sig : kSignals) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    if (current.sa_handler == Note) ::signal(sig, SIG_DFL);
  }
  delete notifier_;
  notifier_ = nullptr;
  for (int& fd : gPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}
