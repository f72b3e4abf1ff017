// Tree image commands of the main window.
#include <QApplication>
#include <QFile>

#include "app/Unit1.h"
#include "app/qt/recovery_keeper.h"
#include "image/qt/recovery_dialog.h"
#include "image/recovery_image.h"
#include "image/tree_image.h"
#include "platform/qt/command_guard.h"
#include "platform/qt/qt_text.h"
#include "view/text_scale.h"

namespace {

// The wait cursor while a command that may take a while runs.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// File names and the system's reasons are in the local 8-bit encoding; a format's reason may
// quote the object name from the file, which is code page 1251.
QString FailureText(const TStatus& s, const std::string& fileName, bool saving) {
  std::string text = ImageFailureMessage(s, fileName, saving);
  if (s.Kind() == TStatusKind::skBadFormat || s.Kind() == TStatusKind::skTooLarge)
    return ToQString(text);
  return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

void TRamulixcn::N48Click(QObject*) {
  SaveDialog1.Title = QStringLiteral("Сохранить образ");
  SaveDialog1.DefaultExt = QStringLiteral("sve");
  SaveDialog1.Filter = QStringLiteral("Файл образа (*.sve)|*.sve");
  if (!SaveDialog1.Execute(this)) return;
  // The format holds 255 bytes of a node's text: cutting longer ones is the user's choice.
  if (uint32_t cut = CountLongImageTexts(Nodes)) {
    QString text = QStringLiteral(
                       "Узлов с текстом длиннее 255 байт: %1.\n"
                       "В образе их тексты будут обрезаны до 255 байт.\n\n"
                       "Сохранить образ?")
                       .arg(cut);
    if (MessageBox(this, text, QStringLiteral("Внимание!"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return;
  }
  // The view fills its part of the window; its size is what it has now.
  TTreeViewProps props = Nodes.ViewProps();
  props.Left = props.Top = 0;
  props.Width = TreeView1->width();
  props.Height = TreeView1->height();
  TStatus s;
  {
    TWaitCursor wait;
    s = SaveTreeImage(Nodes, props, SaveDialog1.FileName);
  }
  if (!s)
    MessageBox(this, FailureText(s, SaveDialog1.FileName, true), windowTitle(),
               QMessageBox::Critical, QMessageBox::Ok);
  else if (CountLongImageTexts(Nodes) == 0)
    History.MarkAllWritten();  // texts cut by the save are not written whole
}

void TRamulixcn::N49Click(QObject* Sender) {
  OpenDialog2.Title = QStringLiteral("Выбрать файл образа");
  OpenDialog2.Filter = QStringLiteral("Файл образа (*.sve)|*.sve");
  if (Sender && !OpenDialog2.Execute(this)) return;
  // The file is read and checked whole before the tree changes: a failure leaves it as it was.
  TStatus s;
  bool hadHistory = History.CanUndo() || History.CanRedo();
  const bool unwritten = History.Unwritten() && Nodes.Count() > 0;
  {
    TWaitCursor wait;
    // The mark as the builder takes it: a text setting, ending at its first NUL.
    s = LoadTreeImage(OpenDialog2.FileName, Nodes, SourceList, Settings->OverflowMark.c_str());
  }
  if (s) {
    // The tree replaced held changes no save wrote: its last recovery image is kept for
    // restoring. The loaded tree is what its file holds.
    if (unwritten && Recovery) Recovery->SetAside();
    History.MarkAllWritten();
  }
  // A tree that was replaced took its history along; a failed load changed nothing.
  if (hadHistory && !History.CanUndo() && !History.CanRedo())
    SetStatusText(QString::fromUtf8(kHistoryClearedText.data()));
  if (!s) {
    HandOffStatus = s;  // a failed image ends a hand-off
    if (s.Kind() == TStatusKind::skOutOfMemory) ReleaseMemoryReserve();
    MessageBox(this, FailureText(s, OpenDialog2.FileName, false), windowTitle(),
               QMessageBox::Critical, QMessageBox::Ok);
  }
}

void TRamulixcn::N56Click(QObject*) {
  if (!Recovery || !Recovery->Active()) {
    MessageBox(this,
               QStringLiteral("Копии для восстановления не пишутся: ") +
                   (Recovery ? Recovery->Problem() : QString()),
               windowTitle(), QMessageBox::Warning, QMessageBox::Ok);
    return;
  }
  TRecoveryDialog dialog(Recovery->Folder(), this);
  if (ShowModal(&dialog) != QDialog::Accepted || dialog.Chosen().empty()) return;
  const std::string file = dialog.Chosen();
  TStatus s;
  bool hadHistory = History.CanUndo() || History.CanRedo();
  const bool unwritten = History.Unwritten() && Nodes.Count() > 0;
  uint32_t percent = 0;
  {
    TWaitCursor wait;
    s = LoadRecoveryImage(file, Nodes, SourceList, Bookmarks, percent,
                          Settings->OverflowMark.c_str());
  }
  if (!s) {
    if (s.Kind() == TStatusKind::skOutOfMemory) ReleaseMemoryReserve();
    QString text = s.Kind() == TStatusKind::skBadFormat ? QString::fromUtf8(s.Reason().c_str())
                                                        : FailureText(s, file, false);
    MessageBox(this, text, windowTitle(), QMessageBox::Critical, QMessageBox::Ok);
    return;
  }
  TextScale = TextScaleFromPercent(int32_t(percent));
  TreeView1->viewport()->update();
  SetStatusText(hadHistory ? QString::fromUtf8(kHistoryClearedText.data()) : QString());
  // The restored tree is written nowhere but in its recovery image, which is now this window's.
  if (unwritten) Recovery->SetAside();
  History.MarkUnwritten();
  if (TStatus taken = Recovery->Adopt(file); !taken)
    SetStatusText(QStringLiteral("Копия восстановлена, но осталась в списке: ") +
                  QString::fromLocal8Bit(taken.Reason().c_str()));
}
