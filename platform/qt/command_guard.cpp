/*
 * Turns exceptions into Russian messages and shows them without ending the event loop. A block of
 * memory is held from application start and freed before a failure box is built, so the box has
 * room even after an allocation failure.
 */
#include "platform/qt/command_guard.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/qt/dialogs.h"

namespace {
// Address space, not pages: the block is never touched, so it costs no memory while held.
constexpr size_t kReserveBytes = size_t{32} << 20;
void* gReserve = nullptr;
}  // namespace

void TakeMemoryReserve() {
  // A failed malloc leaves gReserve null, so the next call simply tries again.
  if (!gReserve) gReserve = std::malloc(kReserveBytes);
}

void ReleaseMemoryReserve() {
  std::free(gReserve);
  gReserve = nullptr;
}

void ShowFailureBox(QWidget* owner, const QString& text, const QString& caption) {
  ReleaseMemoryReserve();
  try {
    ShowMessageBox(owner, text, caption, QMessageBox::Critical, QMessageBox::Ok);
  } catch (...) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

// Needs a non-null exception_ptr. bad_alloc is caught before its base std::exception, or its own
// text would be shown instead.
QString FailureReason(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return QStringLiteral("недостаточно памяти");
  } catch (const std::exception& e) {
    return QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  return QStringLiteral("неизвестная ошибка");
}

QString CommandFailureText(const QString& command, const QString& reason) {
  QString name = command;
  name.remove(QLatin1Char('&'));
  // The two-argument arg() replaces both places in one step, so a "%2" inside the command name
  // stays literal.
  return QStringLiteral("Команда «%1» не выполнена: %2.").arg(name, reason);
}

QString CommandFailureText(const QString& command, std::exception_ptr failure) {
  return CommandFailureText(command, FailureReason(failure));
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowFailureBox(
        activeWindow(),
        QStringLiteral("Действие не выполнено: %1.").arg(FailureReason(std::current_exception())),
        QStringLiteral("Ошибка"));
  }
  // The event counts as not handled once its handler has thrown.
  return false;
}
