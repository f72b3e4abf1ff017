#include "platform/qt/handoff_channel.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <string>
#include <vector>

#include "platform/handoff_text.h"

namespace {

constexpr int kHeader = 5;      // kind byte and 32-bit length
constexpr int kStallMs = 5000;  // a listener drops a connection that stops sending
// sockaddr_un holds 108 bytes with the terminator.
constexpr qsizetype kMaxSocketPath = 107;

bool SameUser(QLocalSocket* s) {
  unsigned uid;
  return THandOffChannel::PeerUid(s, uid) && uid == ::getuid();
}

}  // namespace

THandOffChannel::THandOffChannel(const QString& dir, QObject* parent) : QObject(parent) {
  QString base =
      dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : dir;
  QString stem = QStringLiteral("/ramulix-%1").arg(::getuid());
  lockPath_ = base + stem + QStringLiteral(".lock");
  socketPath_ = base + stem + QStringLiteral(".sock");
  // A deep runtime folder cannot hold a socket; the temporary folder can, and the peer check
  // keeps other users out there too.
  if (QFile::encodeName(socketPath_).size() > kMaxSocketPath)
    socketPath_ = QDir::tempPath() + stem + QStringLiteral(".sock");
}

THandOffChannel::~THandOffChannel() {
  if (server_) server_->close();
}

bool THandOffChannel::TryLock() {
  if (lock_ && lock_->isLocked()) return true;
  QFileInfo dir(QFileInfo(lockPath_).path());
  if (!dir.isDir()) return false;
  lock_ = std::make_unique<QLockFile>(lockPath_);
  lock_->setStaleLockTime(0);  // stale only when its process is gone
  return lock_->tryLock(0);
}

bool THandOffChannel::Listen() {
  if (!lock_ || !lock_->isLocked()) return false;
  if (server_) return server_->isListening();
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath_);
  if (!server_->listen(socketPath_)) return false;
  connect(server_, &QLocalServer::newConnection, this, &THandOffChannel::Accept);
  return true;
}

bool THandOffChannel::Listening() const {
  return server_ && server_->isListening();
}

bool THandOffChannel::PeerUid(QLocalSocket* socket, unsigned& uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  qintptr fd = socket->socketDescriptor();
  if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = cred.uid;
  return true;
}

void THandOffChannel::Accept() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (!SameUser(s)) {
      s->abort();
      continue;
    }
    auto* stall = new QTimer(s);
    stall->setSingleShot(true);
    connect(stall, &QTimer::timeout, s, &QLocalSocket::abort);
    stall->start(kStallMs);
    auto buffer = std::make_shared<QByteArray>();
    connect(s, &QLocalSocket::readyRead, this, [this, s, buffer] {
      // Read no further than the request reaches, so a flood costs nothing.
      if (buffer->size() < kHeader) buffer->append(s->read(kHeader - buffer->size()));
      if (buffer->size() < kHeader) return;
      char kind = buffer->at(0);
      quint32 len = qFromLittleEndian<quint32>(buffer->constData() + 1);
      if ((kind != 'R' && kind != 'T') || len > kMaxHandOffText || (kind == 'R' && len)) {
        s->abort();
        return;
      }
      qint64 missing = kHeader + qint64(len) - buffer->size();
      if (missing > 0) buffer->append(s->read(missing));
      if (buffer->size() < kHeader + qint64(len)) return;
      disconnect(s, &QLocalSocket::readyRead, this, nullptr);  // one request per connection
      if (kind == 'R')
        emit RaiseRequested();
      else
        emit TextReceived(buffer->mid(kHeader));
      s->write("K", 1);
      s->flush();
      s->disconnectFromServer();
    });
  }
}

bool THandOffChannel::Send(char kind, const QByteArray& text, int timeoutMs) {
  if (text.size() > qsizetype(kMaxHandOffText)) return false;
  QLocalSocket s;
  s.connectToServer(socketPath_);
  if (!s.waitForConnected(timeoutMs) || !SameUser(&s)) return false;
  char header[kHeader] = {kind};
  qToLittleEndian<quint32>(quint32(text.size()), header + 1);
  s.write(header, kHeader);
  s.write(text);
  while (s.bytesToWrite() > 0)
    if (!s.waitForBytesWritten(timeoutMs)) return false;
  while (s.bytesAvailable() < 1)
    if (!s.waitForReadyRead(timeoutMs)) return false;
  return s.read(1) == "K";
}

bool THandOffChannel::SendRaise(int timeoutMs) {
  return Send('R', {}, timeoutMs);
}

bool THandOffChannel::SendText(const QByteArray& text, int timeoutMs) {
  return Send('T', text, timeoutMs);
}

QByteArray CommandLineHandOffText(int argc, char** argv) {
  std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  std::string cwd = QFile::encodeName(QDir::currentPath()).toStdString();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(ResolveSenderArgument(argv[i], cwd));
  std::string text = BuildHandOffText(HandOffFolder(program), args);
  return QByteArray(text.data(), qsizetype(text.size()));
}
