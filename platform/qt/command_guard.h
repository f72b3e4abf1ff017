// Keeping the program alive when a command fails: whatever a command throws ends only that
// command, with a message box that names it and gives the reason in Russian.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>

// The reason of a caught exception as the user reads it: "недостаточно памяти" for an
// allocation failure, the exception's own text otherwise.
QString FailureReason(std::exception_ptr failure);

// The text of the box for a command (a menu caption; "&" marks are dropped) that failed, for
// the reason given ("недостаточно памяти") or that of a caught exception.
QString CommandFailureText(const QString& command, const QString& reason);
QString CommandFailureText(const QString& command, std::exception_ptr failure);

// Memory held back so that running out of it can still be told: released just before the
// message box that says so, taken again when the next command starts (when it can be).
void TakeMemoryReserve();
void ReleaseMemoryReserve();

// Shows a failure box that must not fail in turn: the memory reserve is given to it, and should
// the box still fail, the text goes to standard error.
void ShowFailureBox(QWidget* owner, const QString& text, const QString& caption);

// The last line of defence: an exception that escapes an event handler (a dialog button, a
// drag, a timer) is shown in a message box and the event loop goes on. Commands catch their
// own failures first (TRamulixcn::RunCommand), so that their tree stays consistent.
class TGuardedApplication : public QApplication {
 public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { TakeMemoryReserve(); }
  bool notify(QObject* receiver, QEvent* event) override;
};
