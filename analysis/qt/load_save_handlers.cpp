// Source load and source save commands of the main window.
#include <QElapsedTimer>
#include <QLocale>

#include "analysis/source_writer.h"
#include "analysis/tree_builder.h"
#include "app/Unit1.h"
#include "platform/progress_text.h"
#include "platform/qt/command_guard.h"

namespace {

// Progress in the status bar during a long command. The text follows every report, but the
// panel is repainted only when its text changes and at most every 50 ms, so that a load of a
// big file spends its time loading rather than painting.
class TStatusProgress {
 public:
  TStatusProgress(TRamulixcn& window, std::string_view rest)
      : window_(window), rest_(rest), separator_(QLocale().decimalPoint().toStdString()) {}

  void Show(double percent) {
    std::string text = FormatProgress(percent, separator_, rest_);
    if (text == shown_ || (clock_.isValid() && clock_.elapsed() < 50)) return;
    shown_ = std::move(text);
    window_.SetStatusText(QString::fromStdString(shown_));
    clock_.start();
  }

 private:
  TRamulixcn& window_;
  std::string_view rest_;
  std::string separator_;
  std::string shown_;
  QElapsedTimer clock_;
};

}  // namespace

void TRamulixcn::N5Click(QObject* Sender) {
  OpenDialog2.Title = QStringLiteral("Выбрать файл");
  OpenDialog2.Filter = QStringLiteral("Любой файл (*.*)|*.*");
  OpenDialog2.InitialDir = QStringLiteral(".");
  if (Parse.LoadedOnce() && (!Sender || OpenDialog2.Execute(this))) {
    TStatusProgress progress(*this, kLoadProgressRest);
    TBuildHooks hooks;
    hooks.Progress = [&](double fraction) { progress.Show(fraction * 100); };
    hooks.BothPending = [&] {
      MessageBox(nullptr, QStringLiteral("!!!"), QStringLiteral("?"), QMessageBox::NoIcon,
                 QMessageBox::Ok);
    };
    TTreeNode* root = nullptr;
    TStatus s;
    const TTreeNodes::TStoreMark mark = Nodes.StoreMark();
    History.BeginStep(kStepLoadSource);
    s = LoadSourceTree(Parse, *Settings, Nodes, SourceList, OpenDialog2.FileName, root, hooks);
    // A load cut short was removed again: its step would hold the partial branch for nothing,
    // and the memory it took goes back to the system, so that the user can go on working.
    if (root) {
      History.EndStep();
    } else {
      History.EndStepUnchanged();
      Nodes.GiveBackSince(mark);
    }
    SetStatusText(QString());
    ReportLoadFailure(s);
  }
  SetStatusText(QString());
}

// A file that cannot be opened ends the load silently, as it always has; a load cut short or
// refused (not a regular file, nested too deep) is told, so that nobody takes a partial tree
// for the whole file, or wonders where it went.
void TRamulixcn::ReportLoadFailure(const TStatus& s) {
  if (s.ok()) return;
  QString name = QString::fromLocal8Bit(OpenDialog2.FileName.c_str());
  QString text;
  switch (s.Kind()) {
    case TStatusKind::skOutOfMemory:
      ReleaseMemoryReserve();  // so that the box can be made
      text = QStringLiteral("Недостаточно памяти, чтобы загрузить «%1»").arg(name);
      break;
    case TStatusKind::skReadFailed:
      text = QStringLiteral(
                 "Ошибка чтения «%1»:\n%2\n\nПрочитано %3 из %4 байт; в дереве только "
                 "прочитанные строки.")
                 .arg(name, QString::fromLocal8Bit(s.Reason().c_str()),
                      QLocale().toString(qulonglong(s.Done())),
                      QLocale().toString(qulonglong(Parse.FileSize)));
      break;
    case TStatusKind::skNotRegular:
      return ReportNotRegular(OpenDialog2.FileName);
    case TStatusKind::skTooLarge:
      if (s.Reason() == TParse::kSourceTooLarge) {
        text = QStringLiteral("«%1» не загружен: файл больше 4 ГиБ, столько дерево не вмещает.")
                   .arg(name);
        break;
      }
      text = QStringLiteral(
                 "«%1» не загружен: строки вложены глубже %2 уровней, больше дерево не "
                 "вмещает.")
                 .arg(name, QLocale().toString(qulonglong(Nodes.MaxLevel())));
      break;
    case TStatusKind::skOther:
      text = QStringLiteral("Не удалось загрузить «%1»:\n%2")
                 .arg(name, QString::fromLocal8Bit(s.Reason().c_str()));
      break;
    default:
      return;
  }
  MessageBox(this, text, QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok);
}

// A FIFO could hold the window until someone writes, a device might never end: the window
// loads regular files only.
void TRamulixcn::ReportNotRegular(const std::string& fileName) {
  MessageBox(this,
             QStringLiteral("«%1» — не обычный файл (папка, канал или устройство); загружаются "
                            "только обычные файлы.")
                 .arg(QString::fromLocal8Bit(fileName.c_str())),
             QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok);
}

void TRamulixcn::N6Click(QObject*) {
  TTreeNode* root = SelectedSourceRoot();
  if (!root) return;
  SaveDialog1.FileName = std::string(root->Text());
  SaveDialog1.Title = QStringLiteral("Сохранить в файл");
  SaveDialog1.DefaultExt.clear();
  SaveDialog1.Filter = QStringLiteral("Любой файл (*.*)|*.*");
  SaveDialog1.InitialDir = QStringLiteral(".");
  SaveDialog1.OverwritePrompt = true;
  if (!SaveDialog1.Execute(this)) return;

  TStatusProgress progress(*this, kSaveProgressRest);
  TStatus outcome = WriteSource(Nodes, root, *Settings, SaveDialog1.FileName,
                                [&](double percent) { progress.Show(percent); });
  SetStatusText(QString());
  if (outcome) History.MarkSourceWritten(root);
  // A file that cannot be written is reported: the user must know that the new text is not
  // there.
  if (!outcome) {
    QString name = QString::fromLocal8Bit(SaveDialog1.FileName.c_str());
    QString text = outcome.Kind() == TStatusKind::skCreateFailed
                       ? QStringLiteral("Не удалось создать файл «%1»:\n%2")
                       : QStringLiteral("Не удалось записать файл «%1»:\n%2");
    MessageBox(this, text.arg(name, QString::fromLocal8Bit(outcome.Reason().c_str())),
               QStringLiteral("Ошибка"), QMessageBox::Critical, QMessageBox::Ok);
  }
}
