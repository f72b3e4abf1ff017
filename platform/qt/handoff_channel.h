// The channel between a starting program and the running window of the same user.
//
// The first process takes a lock file in the user's runtime folder and listens on a local
// socket beside it; a later process that finds the lock taken talks to that socket. Both ends
// check with SO_PEERCRED that the other end runs as the same user, and the listener reads at
// most kMaxHandOffText bytes of text.
//
// One request per connection: kind byte ('R' restore and raise, 'T' text), 32-bit little-endian
// length, then the text. The listener answers one byte 'K' once it has handled the request
// (for 'T': once the text is stored), so the sender knows the hand-off arrived.
#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

class THandOffChannel : public QObject {
  Q_OBJECT
 public:
  // dir: the folder for the lock file and the socket; empty gives the runtime folder.
  explicit THandOffChannel(const QString& dir = {}, QObject* parent = nullptr);
  ~THandOffChannel() override;

  // True when this process now holds the lock: it is the first instance. False when a live
  // process holds it (or the folder is unusable).
  bool TryLock();
  // Only for the lock holder: replaces any stale socket and listens. False on failure.
  bool Listen();
  bool Listening() const;

  // Sender side. False when no listener of this user answers within timeoutMs.
  // The default waits out a running window that is busy with a long load for a while.
  bool SendRaise(int timeoutMs = 10000);
  bool SendText(const QByteArray& text, int timeoutMs = 10000);

  QString LockPath() const { return lockPath_; }
  QString SocketPath() const { return socketPath_; }

  // The user id of the process at the other end of a connected local socket; false when the
  // system does not tell.
  static bool PeerUid(QLocalSocket* socket, unsigned& uid);

 signals:
  void RaiseRequested();
  void TextReceived(const QByteArray& text);

 private:
  bool Send(char kind, const QByteArray& text, int timeoutMs);
  void Accept();

  QString lockPath_, socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer* server_ = nullptr;
};

// The hand-off text of this process's own command line: the program's folder and the
// arguments, each relative name that exists here made absolute. argv as main received it.
QByteArray CommandLineHandOffText(int argc, char** argv);
