// Program entry: settles the single-instance question, then creates the forms and runs.
#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <exception>

#include "analysis/Unit2.h"
#include "app/Unit1.h"
#include "app/qt/recovery_keeper.h"
#include "editing/Unit4.h"
#include "platform/qt/command_guard.h"
#include "platform/qt/dialogs.h"
#include "platform/qt/ending_signals.h"
#include "platform/qt/handoff_channel.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/program_data.h"
#include "platform/qt/qt_arguments.h"
#include "platform/qt/qt_translations.h"
#include "view/Unit3.h"
#include "view/Unit5.h"

namespace {

// Creates the forms in their fixed order and runs the message loop.
int Run(QApplication& app, THandOffChannel& channel, const QByteArray& handOff) {
  SetHelpFile(ProgramDataPath(QStringLiteral("Ramulix.hlp")));

  // The forms in their fixed order: main window, options dialog (which owns the Settings every
  // command reads), about box, bookmark dialog, indents dialog.
  TRamulixcn w;
  TRamulixmisc0 options(&w);
  w.Settings = &options.Settings;
  TRamulixabout about(&w);
  w.Ramulixabout = &about;
  TRamulixmisc1 bookmarks(&w.Nodes, &w.Bookmarks, &w);
  w.Ramulixmisc1 = &bookmarks;
  TRamulixmisc2 indents(&w.Nodes, &w.TextScale, &w);
  w.Ramulixmisc2 = &indents;
  w.OwnHandOffText = handOff.toStdString();
  // Changes no save has written are kept in a recovery image, and the end of a session or a
  // kill by signal ends the program as its own exit does, writing that image first.
  w.StartRecovery(RecoveryFolder());
  TEndingSignals ending;
  QObject::connect(&ending, &TEndingSignals::Ending, &w, [&w](int) {
    if (w.Recovery) w.Recovery->Finish();
    QCoreApplication::exit(0);
  });
  // The safe choice, but two starts then open two windows: the user is told why.
  if (!channel.Listening())
    w.SetStatusText(QStringLiteral("Передача имён другим окнам отключена: ") + channel.Problem());
  QObject::connect(&channel, &THandOffChannel::RaiseRequested, &w, &TRamulixcn::RestoreAndRaise);
  QObject::connect(&channel, &THandOffChannel::TextReceived, &w,
                   [&w](const QByteArray& text) { w.SendHandOff(text.toStdString()); });
  // A later start offers its names to the window that was active last.
  QObject::connect(&app, &QGuiApplication::focusWindowChanged, &channel, [&channel](QWindow* f) {
    if (f) channel.Touch();
  });
  w.show();
  // Not every desktop activates a new window (and without a window manager none does): the
  // first activation's hand-off of the own command line must not wait for it. A later real
  // activation sends nothing once the hand-off has arrived.
  QTimer::singleShot(0, &w, [&w] { w.FormActivate(); });
  app.exec();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs its application object before any window, the hand-off question included; it gets
  // none of the program's arguments.
  TQtArguments qtArguments(argv[0]);
  TGuardedApplication app(qtArguments.argc, qtArguments.argv);
  InstallQtTranslations(app);
  QByteArray handOff = CommandLineHandOffText(argc, argv);

  // Every window of the user listens; names go to the one that was active last and answers.
  THandOffChannel channel;
  if (argc > 1) {
    for (const QString& window : channel.Windows()) {
      if (!channel.SendRaise(window)) continue;
      // That window has come to the front; ask what to do.
      QMessageBox::StandardButton answer =
          ShowMessageBox(nullptr, QStringLiteral("Управление будет передано существующей копии"),
                         QStringLiteral("Внимание!"), QMessageBox::Information,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      if (answer == QMessageBox::Yes) {
        if (!channel.SendText(window, handOff))
          ShowMessageBox(nullptr, HandOffFailureText(handOff), QStringLiteral("Внимание!"),
                         QMessageBox::Warning, QMessageBox::Ok);
        return 0;
      }
      if (answer != QMessageBox::No) return 0;
      break;  // No: this instance loads the names itself
    }
  }
  channel.Listen();

  // An exception that escapes start-up or the message loop is shown; the exit code stays 0.
  try {
    return Run(app, channel, handOff);
  } catch (const std::exception& e) {
    ShowMessageBox(nullptr, QString::fromLocal8Bit(e.what()), QStringLiteral("Ramulix"),
                   QMessageBox::Critical, QMessageBox::Ok);
  }
  return 0;
}
