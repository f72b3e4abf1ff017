// The channel between a starting program and the running windows of the same user.
//
// Every window listens on a local socket of its own in the user's runtime folder, named after
// the user and the process; a later process lists these sockets and talks to the one whose
// window was active last. Each window's listener runs on a thread of its own, so a window that
// is busy (loading a large source) still answers at once; what it received waits, as a queued
// signal, until the window is free. Both ends check with SO_PEERCRED that the other end runs as
// the same user, and the listener reads at most kMaxHandOffText bytes of text.
//
// One request per connection: kind byte ('R' restore and raise, 'T' text), 32-bit little-endian
// length, then the text. The listener answers one byte 'K' once it has taken the request, so
// the sender knows the hand-off arrived.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class QLocalServer;
class QLocalSocket;

class QTimer;

// The listening end; lives on the channel's thread. It listens again when the system closed
// its socket after a failed accept.
class THandOffListener : public QObject {
  Q_OBJECT
 public:
  bool Start(const QString& socketPath);
  void Stop();

 signals:
  void RaiseRequested();
  void TextReceived(const QByteArray& text);

 private:
  void Accept();
  bool Relisten();
  QString socketPath_;
  QLocalServer* server_ = nullptr;
  QTimer* watch_ = nullptr;
};

class THandOffChannel : public QObject {
  Q_OBJECT
 public:
  // dir: the folder for the sockets; empty gives the runtime folder. A folder too deep for a
  // socket path gives way to "ramulix-<uid>" in the temporary folder, made owner-only; when
  // that is not the user's own private folder, the channel neither listens nor finds windows.
  explicit THandOffChannel(const QString& dir = {}, QObject* parent = nullptr);
  ~THandOffChannel() override;

  // Listens on this window's own socket, on the channel's thread. False on failure.
  bool Listen();
  bool Listening() const { return listening_; }
  // Why the channel does not listen after a failed Listen, as the user reads it.
  QString Problem() const;
  // Marks this window as the user's most recently active one.
  void Touch();
  // The sockets of the user's other windows, the most recently active first. Sockets that ended
  // processes left behind are removed on the way.
  QStringList Windows() const;

  // Sender side. False when the window at `socket` does not answer within timeoutMs. Listeners
  // answer from their own thread, so a short wait is enough even for a busy window.
  bool SendRaise(const QString& socket, int timeoutMs = 3000);
  bool SendText(const QString& socket, const QByteArray& text, int timeoutMs = 3000);

  // This window's socket.
  QString SocketPath() const { return socketPath_; }

  // The user id of the process at the other end of a connected local socket; false when the
  // system does not tell.
  static bool PeerUid(QLocalSocket* socket, unsigned& uid);

 signals:
  void RaiseRequested();
  void TextReceived(const QByteArray& text);

 private:
  bool Send(const QString& socket, char kind, const QByteArray& text, int timeoutMs);

  QString dir_, stem_, socketPath_;
  QThread thread_;
  THandOffListener* listener_ = nullptr;
  bool listening_ = false;
};

// What the user is told when SendText of text failed: the names were too many for one
// hand-off, or the running window did not answer in time. Nothing was loaded either way.
QString HandOffFailureText(const QByteArray& text);

// The hand-off text of this process's own command line: the program's folder and the
// arguments, each relative name that exists here made absolute. argv as main received it.
QByteArray CommandLineHandOffText(int argc, char** argv);
