// The local sockets between windows' channels in a temporary runtime folder; the sender runs on
// a thread of its own, as a second process would.
#include "platform/qt/handoff_channel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/handoff_text.h"

namespace {

class HandOffChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(first.Listen());
  }
  // Runs f on another thread while this one serves its events; returns f's result.
  template <typename F>
  auto OnSenderThread(F f) {
    auto done = std::async(std::launch::async, f);
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done.get();
  }
  // Writes raw bytes to the listener; true when it answered "K".
  bool SendRaw(const QByteArray& bytes) {
    return OnSenderThread([&] {
      QLocalSocket s;
      s.connectToServer(first.SocketPath());
      if (!s.waitForConnected(2000)) return false;
      s.write(bytes);
      s.waitForBytesWritten(2000);
      while (s.state() == QLocalSocket::ConnectedState && s.bytesAvailable() < 1)
        if (!s.waitForReadyRead(1000)) break;
      return s.read(1) == "K";
    });
  }
  static QByteArray Header(char kind, quint32 len) {
    QByteArray h(5, '\0');
    h[0] = kind;
    qToLittleEndian<quint32>(len, h.data() + 1);
    return h;
  }
  // Sets a socket's time of last activity, in seconds from now.
  static void SetActive(const QString& socket, int secondsFromNow) {
    timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec += secondsFromNow;
    times[1] = times[0];
    ASSERT_EQ(::utimes(QFile::encodeName(socket).constData(), times), 0);
  }

  QTemporaryDir dir;
  THandOffChannel first{dir.path()};
};

TEST_F(HandOffChannelTest, AStartingProgramFindsTheWindowAndTalksToIt) {
  THandOffChannel second(dir.path());
  ASSERT_EQ(second.Windows(), QStringList{first.SocketPath()});

  QSignalSpy raised(&first, &THandOffChannel::RaiseRequested);
  QSignalSpy texts(&first, &THandOffChannel::TextReceived);
  EXPECT_TRUE(OnSenderThread([&] { return second.SendRaise(first.SocketPath()); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return raised.count() == 1; }, 5000)) << raised.count();

  QByteArray text("/prog|a.sss b\xE9.cpp ");  // bytes go as they are
  EXPECT_TRUE(OnSenderThread([&] { return second.SendText(first.SocketPath(), text); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts.count() == 1; }, 5000)) << texts.count();
  EXPECT_EQ(texts[0][0].toByteArray(), text);
}

// The window's thread is busy (no events served): the request is still taken at once, and the
// window receives it when it is free again.
TEST_F(HandOffChannelTest, BusyWindowAnswersAtOnceAndTakesTheTextWhenFree) {
  QSignalSpy texts(&first, &THandOffChannel::TextReceived);
  THandOffChannel second(dir.path());
  auto sent = std::async(std::launch::async, [&] {
    return second.SendRaise(first.SocketPath(), 2000) &&
           second.SendText(first.SocketPath(), "/p|a.c ", 2000);
  });
  EXPECT_TRUE(sent.get());  // waits without serving this thread's events
  EXPECT_EQ(texts.count(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts.count() == 1; }, 5000)) << texts.count();
  EXPECT_EQ(texts[0][0].toByteArray(), "/p|a.c ");
}

// Every window listens; names go to the one active last. A socket left by a process that has
// ended is cleared away, and a window that has closed is no longer offered.
TEST_F(HandOffChannelTest, EveryWindowListensAndTheLastActiveComesFirst) {
  auto other = std::make_unique<THandOffChannel>(dir.path());
  ASSERT_TRUE(other->Listen());
  SetActive(first.SocketPath(), -10);
  SetActive(other->SocketPath(), -5);
  THandOffChannel starting(dir.path());
  EXPECT_EQ(starting.Windows(), (QStringList{other->SocketPath(), first.SocketPath()}));
  SetActive(first.SocketPath(), -20);
  first.Touch();
  EXPECT_EQ(starting.Windows(), (QStringList{first.SocketPath(), other->SocketPath()}));
  EXPECT_TRUE(OnSenderThread([&] { return starting.SendRaise(other->SocketPath()); }));

  // A socket of a process that no longer runs (a high id nobody has).
  pid_t dead = 4190000;
  while (::kill(dead, 0) == 0 || errno != ESRCH) ++dead;
  QString stale =
      QStringLiteral("%1/ramulix-%2-%3-0.sock").arg(dir.path()).arg(::getuid()).arg(dead);
  {
    // Bound and closed without removing its file, as a killed process leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    QByteArray local = QFile::encodeName(stale);
    ASSERT_LT(size_t(local.size()), sizeof a.sun_path);
    memcpy(a.sun_path, local.constData(), size_t(local.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::close(fd);
    SetActive(stale, 0);
  }
  ASSERT_TRUE(QFileInfo::exists(stale));
  QStringList found = starting.Windows();
  EXPECT_FALSE(found.contains(stale));
  EXPECT_FALSE(QFileInfo::exists(stale));

  QString closed = other->SocketPath();
  other.reset();
  EXPECT_EQ(starting.Windows(), QStringList{first.SocketPath()});
  EXPECT_FALSE(QFileInfo::exists(closed));
}

TEST_F(HandOffChannelTest, NoListenerMeansNoHandOff) {
  QTemporaryDir empty;
  THandOffChannel lone(empty.path());
  EXPECT_TRUE(lone.Windows().isEmpty());
  EXPECT_FALSE(lone.SendRaise(empty.path() + "/none.sock", 200));
  EXPECT_FALSE(lone.SendText(empty.path() + "/none.sock", "x|y ", 200));
}

TEST_F(HandOffChannelTest, MalformedOrOversizedRequestsAreDropped) {
  QSignalSpy raised(&first, &THandOffChannel::RaiseRequested);
  QSignalSpy texts(&first, &THandOffChannel::TextReceived);
  EXPECT_FALSE(SendRaw(Header('T', kMaxHandOffText + 1) + QByteArray(64, 'x')));
  EXPECT_FALSE(SendRaw(Header('X', 0)));
  EXPECT_FALSE(SendRaw(Header('R', 3) + "abc"));
  EXPECT_FALSE(SendRaw(Header('T', 10) + "short"));  // the sender gives up half-way
  QCoreApplication::processEvents();
  EXPECT_EQ(raised.count(), 0);
  EXPECT_EQ(texts.count(), 0);
  // The longest allowed text still arrives, and bytes after the request are not read.
  QByteArray longest(kMaxHandOffText, 'n');
  EXPECT_TRUE(SendRaw(Header('T', kMaxHandOffText) + longest + Header('R', 0)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts.count() == 1; }, 5000)) << texts.count();
  EXPECT_EQ(texts[0][0].toByteArray().size(), qsizetype(kMaxHandOffText));
  EXPECT_EQ(raised.count(), 0);
  THandOffChannel sender(dir.path());
  EXPECT_FALSE(sender.SendText(first.SocketPath(), QByteArray(kMaxHandOffText + 1, 'x')));
}

TEST_F(HandOffChannelTest, PeerIsThisUser) {
  bool checked = OnSenderThread([&] {
    QLocalSocket s;
    s.connectToServer(first.SocketPath());
    unsigned uid = ~0u;
    return s.waitForConnected(2000) && THandOffChannel::PeerUid(&s, uid) && uid == ::getuid();
  });
  EXPECT_TRUE(checked);
}

// Out of file descriptors, the listener's accept fails and the system closes its socket; once
// descriptors are free again, the window listens again and takes hand-offs.
TEST_F(HandOffChannelTest, ListenerRecoversFromAFailedAccept) {
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = std::min<rlim_t>(old.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
  ASSERT_FALSE(held.empty());
  ::close(held.back());
  held.pop_back();
  // The last descriptor goes to a connection, so the listener has none to accept it with.
  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_GE(client, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const QByteArray local = QFile::encodeName(first.SocketPath());
  memcpy(a.sun_path, local.constData(), size_t(local.size()));
  EXPECT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // The failed accept closes the socket (it comes back within half a second, as soon as the
  // closed socket's own descriptor is free): wait for that before freeing the descriptors.
  for (int i = 0; i < 100 && QFileInfo::exists(first.SocketPath()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::close(client);
  for (int fd : held) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);

  // Waited for by hand: a failing QTRY macro would not fail the test.
  bool back = false;
  for (int i = 0; i < 300 && !(back = QFileInfo::exists(first.SocketPath())); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(back) << "the listener did not listen again";
  QSignalSpy texts(&first, &THandOffChannel::TextReceived);
  THandOffChannel second(dir.path());
  EXPECT_TRUE(OnSenderThread([&] { return second.SendText(first.SocketPath(), "/p|a.c "); }));
  for (int i = 0; i < 300 && texts.count() == 0; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(texts.count(), 1);
}

// A runtime folder too deep for a socket path gives way to the user's private folder in the
// temporary folder; a folder of that name that is not private to the user turns the hand-off
// off instead of sharing it.
TEST(HandOffChannelPaths, DeepFolderFallsBackToAPrivateFolder) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  const QString deepDir = QString(200, QLatin1Char('d')).prepend('/');
  const QString privateDir = QStringLiteral("%1/ramulix-%2").arg(tmp.path()).arg(::getuid());
  const QByteArray privateLocal = QFile::encodeName(privateDir);
  {
    THandOffChannel deep(deepDir);
    EXPECT_LE(QFile::encodeName(deep.SocketPath()).size(), 107);
    EXPECT_TRUE(deep.SocketPath().startsWith(privateDir + '/')) << deep.SocketPath().toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(privateLocal.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(deep.Listen());
    THandOffChannel starting(deepDir);
    EXPECT_EQ(starting.Windows(), QStringList{deep.SocketPath()});
  }
  const std::function<void()> notPrivate[] = {
      [&] { ::chmod(privateLocal.constData(), 0755); },
      [&] {
        ::rmdir(privateLocal.constData());
        QDir(tmp.path()).mkdir("elsewhere");
        ::symlink(QFile::encodeName(tmp.path() + "/elsewhere").constData(),
                  privateLocal.constData());
      },
  };
  for (const auto& spoil : notPrivate) {
    spoil();
    THandOffChannel deep(deepDir);
    EXPECT_TRUE(deep.SocketPath().isEmpty());
    EXPECT_FALSE(deep.Listen());
    EXPECT_TRUE(deep.Windows().isEmpty());
    EXPECT_FALSE(deep.Problem().isEmpty()) << "the window can say why it does not listen";
  }
  if (oldTmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", oldTmp);
}

}  // namespace

// What a second start tells when its names did not get through.
TEST(HandOffFailureText, SaysWhyNothingWasLoaded) {
  EXPECT_TRUE(HandOffFailureText(QByteArray(kMaxHandOffText + 1, 'x')).contains("длиннее 64 КиБ"));
  EXPECT_TRUE(HandOffFailureText(QByteArray("/bin|a.c ")).contains("не ответила"));
}
