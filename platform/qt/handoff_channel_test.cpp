// The single-instance lock and the local socket between two channel objects in a temporary
// runtime folder; the sender runs on a thread of its own, as a second process would.
#include "platform/qt/handoff_channel.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <future>

#include "platform/handoff_text.h"

namespace {

class HandOffChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(first.TryLock());
    ASSERT_TRUE(first.Listen());
  }
  // Runs f on another thread while this one serves the socket; returns f's result.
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

  QTemporaryDir dir;
  THandOffChannel first{dir.path()};
};

TEST_F(HandOffChannelTest, SecondInstanceFindsTheLockTakenAndTalksToTheFirst) {
  THandOffChannel second(dir.path());
  EXPECT_FALSE(second.TryLock());
  EXPECT_FALSE(second.Listen());  // only the lock holder listens

  QSignalSpy raised(&first, &THandOffChannel::RaiseRequested);
  QSignalSpy texts(&first, &THandOffChannel::TextReceived);
  EXPECT_TRUE(OnSenderThread([&] { return second.SendRaise(); }));
  EXPECT_EQ(raised.count(), 1);

  QByteArray text("/prog|a.sss b\xE9.cpp ");  // bytes go as they are
  EXPECT_TRUE(OnSenderThread([&] { return second.SendText(text); }));
  ASSERT_EQ(texts.count(), 1);
  EXPECT_EQ(texts[0][0].toByteArray(), text);
}

TEST_F(HandOffChannelTest, LockIsFreeAgainWhenTheFirstGoes) {
  {
    THandOffChannel gone(dir.path() + "/sub");
    QDir(dir.path()).mkdir("sub");
    ASSERT_TRUE(gone.TryLock());
  }
  THandOffChannel next(dir.path() + "/sub");
  EXPECT_TRUE(next.TryLock());
}

TEST_F(HandOffChannelTest, NoListenerMeansNoHandOff) {
  QTemporaryDir empty;
  THandOffChannel lone(empty.path());
  EXPECT_FALSE(lone.SendRaise(200));
  EXPECT_FALSE(lone.SendText("x|y ", 200));
}

TEST_F(HandOffChannelTest, MalformedOrOversizedRequestsAreDropped) {
  QSignalSpy raised(&first, &THandOffChannel::RaiseRequested);
  QSignalSpy texts(&first, &THandOffChannel::TextReceived);
  EXPECT_FALSE(SendRaw(Header('T', kMaxHandOffText + 1) + QByteArray(64, 'x')));
  EXPECT_FALSE(SendRaw(Header('X', 0)));
  EXPECT_FALSE(SendRaw(Header('R', 3) + "abc"));
  EXPECT_FALSE(SendRaw(Header('T', 10) + "short"));  // the sender gives up half-way
  EXPECT_EQ(raised.count(), 0);
  EXPECT_EQ(texts.count(), 0);
  // The longest allowed text still arrives, and bytes after the request are not read.
  QByteArray longest(kMaxHandOffText, 'n');
  EXPECT_TRUE(SendRaw(Header('T', kMaxHandOffText) + longest + Header('R', 0)));
  ASSERT_EQ(texts.count(), 1);
  EXPECT_EQ(texts[0][0].toByteArray().size(), qsizetype(kMaxHandOffText));
  EXPECT_EQ(raised.count(), 0);
  THandOffChannel sender(dir.path());
  EXPECT_FALSE(sender.SendText(QByteArray(kMaxHandOffText + 1, 'x')));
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

TEST(HandOffChannelPaths, SocketPathFitsTheSystemLimit) {
  THandOffChannel deep(QString(200, QLatin1Char('d')).prepend('/'));
  EXPECT_LE(QFile::encodeName(deep.SocketPath()).size(), 107);
  EXPECT_FALSE(deep.TryLock());  // a folder that does not exist cannot hold the lock
}

}  // namespace
