// SIGTERM, SIGHUP (the end of a session) and SIGINT as an ordinary end of the program: the
// signal only writes a byte into a pipe, and the event loop turns it into Ending(), so that the
// program ends as by its own command. One per process.
#pragma once

#include <QObject>

class QSocketNotifier;

class TEndingSignals : public QObject {
  Q_OBJECT
 public:
  explicit TEndingSignals(QObject* parent = nullptr);
  ~TEndingSignals() override;

 signals:
  void Ending(int signal);

 private:
  QSocketNotifier* notifier_ = nullptr;
};
