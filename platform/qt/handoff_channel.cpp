#include "platform/qt/handoff_channel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/handoff_text.h"

namespace {

constexpr int kHeader = 5;      // kind byte and 32-bit length
constexpr int kStallMs = 5000;  // a listener drops a connection that stops sending
// sockaddr_un holds 108 bytes with the terminator; the longest name is the stem, a process id
// of ten digits, a counter of ten and the ending.
constexpr qsizetype kMaxSocketPath = 107;
constexpr qsizetype kMaxSocketName = 30;

bool SameUser(QLocalSocket* s) {
  unsigned uid;
  return THandOffChannel::PeerUid(s, uid) && uid == ::getuid();
}

// Channels made by this process so far: tests run several windows' channels in one process.
std::atomic<unsigned> gChannels{0};

// How often a listener that lost its socket tries to listen again.
constexpr int kRelistenMs = 500;

bool FitsSocketPath(const QByteArray& dir) {
  return dir.size() + kMaxSocketName <= kMaxSocketPath;
}

// The folder for the sockets when the runtime folder is too deep to hold one: "ramulix-<uid>" in
// the temporary folder (or in /tmp when that is too deep as well), made owner-only. Empty when
// it cannot be made or a folder of that name is not this user's own private one (another user
// made it first): the hand-off is off then, rather than open to that user.
QString PrivateSocketFolder() {
  const QByteArray name = "/ramulix-" + QByteArray::number(::getuid());
  QByteArray base = QFile::encodeName(QDir::tempPath());
  if (!FitsSocketPath(base + name)) base = "/tmp";
  const QByteArray dir = base + name;
  if (::mkdir(dir.constData(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return QFile::decodeName(dir);
}

}  // namespace

THandOffChannel::THandOffChannel(const QString& dir, QObject* parent) : QObject(parent) {
  dir_ = dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : dir;
  // A deep runtime folder cannot hold a socket: the user's private folder takes them then.
  if (!FitsSocketPath(QFile::encodeName(dir_))) dir_ = PrivateSocketFolder();
  stem_ = QStringLiteral("ramulix-%1-").arg(::getuid());
  if (!dir_.isEmpty())
    socketPath_ = QStringLiteral("%1/%2%3-%4.sock")
                      .arg(dir_, stem_)
                      .arg(::getpid())
                      .arg(gChannels.fetch_add(1));
  thread_.setObjectName(QStringLiteral("HandOffListener"));
}

THandOffChannel::~THandOffChannel() {
  if (listener_) {
    QMetaObject::invokeMethod(listener_, &THandOffListener::Stop, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete listener_;
  }
}

bool THandOffChannel::Listen() {
  if (listener_) return listening_;
  if (socketPath_.isEmpty()) return false;  // no folder for the socket
  listener_ = new THandOffListener;
  listener_->moveToThread(&thread_);
  connect(listener_, &THandOffListener::RaiseRequested, this, &THandOffChannel::RaiseRequested);
  connect(listener_, &THandOffListener::TextReceived, this, &THandOffChannel::TextReceived);
  thread_.start();
  const QString path = socketPath_;
  QMetaObject::invokeMethod(
      listener_, [this, path] { listening_ = listener_->Start(path); },
      Qt::BlockingQueuedConnection);
  return listening_;
}

QString THandOffChannel::Problem() const {
  if (listening_) return {};
  if (socketPath_.isEmpty())
    return QStringLiteral(
        "нет своей закрытой папки для сокета (папка времени выполнения чужая или открыта другим)");
  return QStringLiteral("не удалось открыть сокет %1").arg(socketPath_);
}

void THandOffChannel::Touch() {
  if (listening_) ::utimensat(AT_FDCWD, QFile::encodeName(socketPath_).constData(), nullptr, 0);
}

QStringList THandOffChannel::Windows() const {
  struct TWindow {
    QString path;
    timespec active;
  };
  std::vector<TWindow> found;
  if (dir_.isEmpty()) return {};
  const QStringList names =
      QDir(dir_).entryList({stem_ + QStringLiteral("*.sock")}, QDir::System | QDir::Files);
  for (const QString& name : names) {
    const QString path = dir_ + QLatin1Char('/') + name;
    if (path == socketPath_) continue;
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(local.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
      continue;
    // "<stem><pid>-<n>.sock": a process that has ended leaves its socket behind.
    bool isNumber = false;
    const long pid = name.mid(stem_.size()).section(QLatin1Char('-'), 0, 0).toLong(&isNumber);
    if (isNumber && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
      ::unlink(local.constData());
      continue;
    }
    found.push_back({path, st.st_mtim});
  }
  std::stable_sort(found.begin(), found.end(), [](const TWindow& a, const TWindow& b) {
    return a.active.tv_sec != b.active.tv_sec ? a.active.tv_sec > b.active.tv_sec
                                              : a.active.tv_nsec > b.active.tv_nsec;
  });
  QStringList out;
  for (const TWindow& w : found) out << w.path;
  return out;
}

bool THandOffChannel::PeerUid(QLocalSocket* socket, unsigned& uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  qintptr fd = socket->socketDescriptor();
  if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  uid = cred.uid;
  return true;
}

bool THandOffListener::Start(const QString& socketPath) {
  socketPath_ = socketPath;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &THandOffListener::Accept);
  if (!Relisten()) return false;
  // A failed accept (out of file descriptors under a flood of connections) closes the server:
  // it is watched and opened again as soon as the system lets it.
  watch_ = new QTimer(this);
  connect(watch_, &QTimer::timeout, this, [this] {
    if (server_ && !server_->isListening()) Relisten();
  });
  watch_->start(kRelistenMs);
  return true;
}

bool THandOffListener::Relisten() {
  // Only a socket of an ended process of the same id, or of this listener, can be in the way.
  QLocalServer::removeServer(socketPath_);
  return server_->listen(socketPath_);
}

void THandOffListener::Stop() {
  delete watch_;
  watch_ = nullptr;
  delete server_;  // closes and removes the socket, and ends its connections
  server_ = nullptr;
}

void THandOffListener::Accept() {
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
      // Queued to the window, which takes it as soon as it is free.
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

bool THandOffChannel::Send(const QString& socket, char kind, const QByteArray& text,
                           int timeoutMs) {
  if (text.size() > qsizetype(kMaxHandOffText)) return false;
  QLocalSocket s;
  s.connectToServer(socket);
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

bool THandOffChannel::SendRaise(const QString& socket, int timeoutMs) {
  return Send(socket, 'R', {}, timeoutMs);
}

bool THandOffChannel::SendText(const QString& socket, const QByteArray& text, int timeoutMs) {
  return Send(socket, 'T', text, timeoutMs);
}

QString HandOffFailureText(const QByteArray& text) {
  if (text.size() > qsizetype(kMaxHandOffText))
    return QStringLiteral(
               "Файлы не переданы запущенной копии: список имён длиннее %1 КиБ. Откройте их "
               "меньшими частями.")
        .arg(kMaxHandOffText / 1024);
  return QStringLiteral("Файлы не переданы запущенной копии: она не ответила. Повторите запуск.");
}

QByteArray CommandLineHandOffText(int argc, char** argv) {
  std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  std::string cwd = QFile::encodeName(QDir::currentPath()).toStdString();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(ResolveSenderArgument(argv[i], cwd));
  std::string text = BuildHandOffText(HandOffFolder(program), args);
  return QByteArray(text.data(), qsizetype(text.size()));
}
