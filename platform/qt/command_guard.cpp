#include "platform/qt/command_guard.h"

#include <new>

#include "platform/qt/dialogs.h"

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

QString CommandFailureText(const QString& command, std::exception_ptr failure) {
  QString name = command;
  name.remove(QLatin1Char('&'));
  return QStringLiteral("Команда «%1» не выполнена: %2.").arg(name, FailureReason(failure));
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    QString text =
        QStringLiteral("Действие не выполнено: %1.").arg(FailureReason(std::current_exception()));
    ShowMessageBox(activeWindow(), text, QStringLiteral("Ошибка"), QMessageBox::Critical,
                   QMessageBox::Ok);
  }
  return false;
}
