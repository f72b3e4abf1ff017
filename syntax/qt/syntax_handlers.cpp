// Syntax file command of the main window.
#include "app/Unit1.h"

#include <QFileInfo>
#include <QToolButton>

void TRamulixcn::N4Click(QObject* Sender) {
  if (Sender) {
    OpenDialog1.Title = QStringLiteral("Выбрать файл синтаксиса");
    OpenDialog1.Filter = QStringLiteral("Синтаксис (*.sss)|*.sss");
    // A chosen file brings its folder along with its name; before one, the current folder is
    // the program's own (bin/ once installed), so the dialog starts at the shipped syntaxes.
    OpenDialog1.InitialDir = OpenDialog1.FileName.empty() && QFileInfo(SyntaxFolder).isDir()
                                 ? SyntaxFolder
                                 : QStringLiteral(".");
    if (!OpenDialog1.Execute(this)) return;
  }
  TStatus s = Parse.LoadSyntaxFile(OpenDialog1.FileName.c_str());
  // "&Загрузка" shows the core's fact: on from the first successful load, which a failed load
  // (emptying the rules) does not take back.
  N5->setEnabled(Parse.LoadedOnce());
  ToolButton4->setEnabled(Parse.LoadedOnce());
  if (s.Kind() == TStatusKind::skNotRegular) {
    // Other failures stay silent; this one is told, as for a source.
    ReportNotRegular(OpenDialog1.FileName);
  }
  // The colours come from the rules. No node changes: the undo history stays as it is.
  TreeView1->viewport()->update();
}
