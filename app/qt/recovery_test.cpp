// The window's recovery image: written after an idle moment, removed when saves or undo leave
// nothing unwritten, written or removed at the end, listed and restored by another window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "app/Unit1.h"
#include "app/qt/recovery_keeper.h"
#include "image/qt/recovery_dialog.h"
#include "image/recovery_image.h"
#include "image/recovery_store.h"
#include "image/tree_image.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

// Waits, handling events, until done() or about ten seconds have passed.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

bool Exists(const std::string& path) {
  return std::filesystem::exists(path);
}

class RecoveryWindow : public TempDirTest {
 protected:
  std::string Folder() { return Path("state/ramulix/recovery"); }

  // A window keeping its recovery image in Folder(), with short waits; dialogs and boxes
  // answered by hooks.
  std::unique_ptr<TRamulixcn> Open() {
    auto w = std::make_unique<TRamulixcn>();
    w->MessageBox = [this](QWidget*, const QString& text, const QString&, QMessageBox::Icon,
                           QMessageBox::StandardButtons) {
      messages << text;
      return QMessageBox::Yes;
    };
    w->ShowModal = [this](QDialog* d) { return chooser ? chooser(d) : int(QDialog::Rejected); };
    w->StartRecovery(Folder());
    if (w->Recovery) {
      w->Recovery->IdleMs = 30;
      w->Recovery->MaxWaitMs = 300;
    }
    return w;
  }

  // Two sources with their entries, a long text and a bookmark, written by nobody yet.
  void Fill(TRamulixcn& w, const char* tree = "one{a{b} c} two{d}") {
    BuildTree(w.Nodes, tree);
    for (uint32_t i = 0; i < w.Nodes.RootCount(); ++i)
      AddSourceListEntry(w.SourceList, w.Nodes.Root(i));
    w.History.MarkAllWritten();
    Edit(w, std::string(600, 'x'));
    w.Nodes.At(1)->SetData(w.Bookmarks.Append("&mark"));
    w.Nodes.FullExpand();
    w.Nodes.Select(w.Nodes.At(2));
  }

  // A change the history records: the first node under the first source gets text.
  void Edit(TRamulixcn& w, const std::string& text) {
    TStepGuard step(&w.History, kStepEditText);
    w.Nodes.SetText(w.Nodes.Root(0)->GetFirstChild(), text);
  }

  // Waits for the window's write to be on disk.
  bool Written(TRamulixcn& w) {
    if (!WaitFor([&] { return Exists(w.Recovery->FileName()) && !w.Recovery->Writing(); }))
      return false;
    w.Recovery->WaitForWrite();
    return Exists(w.Recovery->FileName());
  }

  // What a window holds, texts whole.
  static std::string State(TRamulixcn& w) {
    std::string out = DumpTreeMarked(w.Nodes, [&](const TTreeNode* n) {
      std::string mark;
      if (n->Expanded()) mark += '+';
      if (n->Data()) mark += "[" + n->Data()->Caption + "]";
      if (n == w.Nodes.Selected()) mark += '*';
      return mark;
    });
    for (TMenuEntryList* list : {&w.SourceList, &w.Bookmarks}) {
      out += " |";
      for (size_t i = 0; i < list->Count(); ++i) out += " " + list->At(i)->Caption;
    }
    return out;
  }

  QStringList messages;
  std::function<int(QDialog*)> chooser;
};

TEST_F(RecoveryWindow, AChangeThenAnIdleMomentWritesTheTreeAsAnImageSaveWould) {
  auto w = Open();
  ASSERT_TRUE(w->Recovery->Active()) << w->Recovery->Problem().toStdString();
  Fill(*w);
  ASSERT_TRUE(Written(*w));
  struct stat st {};
  ASSERT_EQ(::stat(w->Recovery->FileName().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The file begins with the image an image save writes...
  TTreeViewProps props = w->Nodes.ViewProps();
  props.Width = w->TreeView1->width();
  props.Height = w->TreeView1->height();
  TByteBuffer image;
  ASSERT_TRUE(BuildTreeImage(w->Nodes, props, image).ok());
  const std::string bytes = ReadFile(w->Recovery->FileName());
  EXPECT_EQ(bytes.substr(0, image.Size()), image.View());
  // ...and holds the whole window.
  TRamulixcn other;
  uint32_t percent = 0;
  ASSERT_TRUE(
      LoadRecoveryImageBytes(bytes, other.Nodes, other.SourceList, other.Bookmarks, percent).ok());
  EXPECT_EQ(State(other), State(*w));
  EXPECT_EQ(percent, 80u);
}

TEST_F(RecoveryWindow, SavesAndUndoToTheSavedStateRemoveIt) {
  auto w = Open();
  Fill(*w);
  w->History.MarkAllWritten();
  const std::string file = w->Recovery->FileName();
  auto saveTo = [&](QAction* item, const std::string& name) {
    w->SaveDialog1.ExecuteHook = [this, name](TFileDialog& d) {
      d.FileName = Path(name);
      return true;
    };
    item->trigger();
  };
  struct TWay {
    const char* what;
    std::function<void()> write;
  };
  const TWay ways[] = {
      {"undo back to the state that was written", [&] { w->N54->trigger(); }},
      {"an image save", [&] { saveTo(w->N48, "all.sve"); }},
      {"a save of the one source that changed",
       [&] {
         w->Nodes.Select(w->Nodes.Root(0));
         saveTo(w->N6, "one.txt");
       }},
      {"a change that empties the tree",
       [&] {
         TStepGuard step(&w->History, kStepDeleteNode);
         w->Nodes.Delete(w->Nodes.Root(1));
         w->Nodes.Delete(w->Nodes.Root(0));
       }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.what);
    Edit(*w, way.what);
    ASSERT_TRUE(Written(*w));
    way.write();
    EXPECT_FALSE(Exists(file));
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

TEST_F(RecoveryWindow, TheEndWritesWhatIsUnwrittenAtOnceAndRemovesItOtherwise) {
  auto w = Open();
  Fill(*w);
  w->Recovery->IdleMs = 60000;  // no idle moment before the end
  Edit(*w, "last words");
  const std::string expected = State(*w);
  const std::string file = w->Recovery->FileName();
  w->close();
  ASSERT_TRUE(Exists(file));
  w.reset();
  TRamulixcn other;
  uint32_t percent = 0;
  ASSERT_TRUE(
      LoadRecoveryImage(file, other.Nodes, other.SourceList, other.Bookmarks, percent).ok());
  EXPECT_EQ(State(other), expected);
  std::filesystem::remove(file);

  // Written once, then undone to the saved state before the end: nothing is left.
  w = Open();
  Fill(*w);
  ASSERT_TRUE(Written(*w));
  const std::string second = w->Recovery->FileName();
  w->History.MarkAllWritten();
  w->close();
  EXPECT_FALSE(Exists(second));
  EXPECT_TRUE(ListRecoveryImages(Folder()).empty());
}

TEST_F(RecoveryWindow, TwoWindowsKeepTwoFilesAndNeitherListsTheOthers) {
  auto a = Open(), b = Open();
  Fill(*a, "alpha{x}");
  Fill(*b, "beta{y}");
  ASSERT_TRUE(Written(*a));
  ASSERT_TRUE(Written(*b));
  EXPECT_NE(a->Recovery->FileName(), b->Recovery->FileName());
  int rows = -1;
  chooser = [&](QDialog* d) {
    rows = static_cast<TRecoveryDialog*>(d)->List->topLevelItemCount();
    return int(QDialog::Rejected);
  };
  a->N56->trigger();
  EXPECT_EQ(rows, 0);
  b->N56->trigger();
  EXPECT_EQ(rows, 0);
}

TEST_F(RecoveryWindow, ANewWindowTellsOfImagesLeftAndRestoresOneWhole) {
  std::string expected, left;
  {
    auto a = Open();
    Fill(*a);
    expected = State(*a);
    left = a->Recovery->FileName();
    a->close();
  }
  WriteFile("state/ramulix/recovery/1-broken.sve", "TPF0 cut short");

  auto b = Open();
  EXPECT_EQ(
      b->StatusText(),
      QStringLiteral("Есть несохранённые деревья прошлых запусков: «О&браз» → «&Восстановить…»"));
  BuildTree(b->Nodes, "mine{z}");
  QStringList shown;
  chooser = [&](QDialog* d) {
    auto* dialog = static_cast<TRecoveryDialog*>(d);
    for (int i = 0; i < dialog->List->topLevelItemCount(); ++i)
      shown << dialog->List->topLevelItem(i)->text(1) + " / " +
                   dialog->List->topLevelItem(i)->text(2);
    // The broken one is older than nothing: pick the good one by its sources.
    for (int i = 0; i < dialog->List->topLevelItemCount(); ++i)
      if (dialog->List->topLevelItem(i)->text(1).startsWith("one"))
        dialog->List->setCurrentItem(dialog->List->topLevelItem(i));
    dialog->RestoreButton->click();
    return dialog->result();
  };
  b->N56->trigger();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_TRUE(shown.contains("one, two / 6")) << shown.join("; ").toStdString();
  EXPECT_TRUE(shown.filter("(повреждён)").size() == 1) << shown.join("; ").toStdString();
  EXPECT_EQ(State(*b), expected);
  // The image is this window's own now: listed no more, kept while nothing is saved.
  EXPECT_FALSE(Exists(left));
  EXPECT_TRUE(Exists(b->Recovery->FileName()));
  EXPECT_TRUE(b->History.Unwritten());
  ASSERT_EQ(ListRecoveryImages(Folder()).size(), 1u);  // the broken one
  EXPECT_TRUE(ListRecoveryImages(Folder())[0].Broken);

  // A broken one chosen changes nothing and says why.
  chooser = [&](QDialog* d) {
    auto* dialog = static_cast<TRecoveryDialog*>(d);
    dialog->RestoreButton->click();
    return dialog->result();
  };
  messages.clear();
  b->N56->trigger();
  EXPECT_EQ(State(*b), expected);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Повреждённая копия")) << messages[0].toStdString();

  // "&Удалить" removes it from the list.
  chooser = [&](QDialog* d) {
    auto* dialog = static_cast<TRecoveryDialog*>(d);
    dialog->DeleteButton->click();
    return int(QDialog::Rejected);
  };
  b->N56->trigger();
  EXPECT_TRUE(ListRecoveryImages(Folder()).empty());
}

TEST_F(RecoveryWindow, AFolderOpenToOthersIsRefusedAndTheWindowGoesOn) {
  std::filesystem::create_directories(Folder());
  ::chmod(Folder().c_str(), 0755);
  auto w = Open();
  EXPECT_FALSE(w->Recovery->Active());
  EXPECT_EQ(w->StatusText(),
            QString::fromStdString("Копии для восстановления не пишутся: папка «" + Folder() +
                                   "» открыта не только владельцу (права 0755)"));
  Fill(*w);
  w->N54->trigger();
  EXPECT_TRUE(std::filesystem::is_empty(Folder()));
  w->close();
}

// The program itself, killed or ended by SIGTERM.
TEST_F(RecoveryWindow, AKilledProgramLeavesItsImageAndSigtermWritesItAtOnce) {
  const QString program = QCoreApplication::applicationDirPath() + "/ramulix";
  const QString syntax = QCoreApplication::applicationDirPath() + "/syntaxes/c.sss";
  if (!QFile::exists(program) || !QFile::exists(syntax)) GTEST_SKIP() << "no program built";
  const std::string source = WriteFile("src.c", "int main()\n{\n  return 0;\n}\n");
  std::filesystem::create_directories(Path("run"));
  ::chmod(Path("run").c_str(), 0700);
  auto start = [&](QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_STATE_HOME", QString::fromStdString(Path("state")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(Path("run")));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, {syntax, QString::fromStdString(source)});
    return p.waitForStarted();
  };
  // A source load is a change no save has written: after the idle moment the image is there.
  {
    QProcess p;
    ASSERT_TRUE(start(p));
    auto written = [&] {
      for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path().extension() == ".sve") return true;
      return false;
    };
    EXPECT_TRUE(WaitFor([&] { return Exists(Folder()) && written(); }));
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
  }
  std::vector<TRecoveryListing> listed = ListRecoveryImages(Folder());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_FALSE(listed[0].Broken) << listed[0].Problem;
  EXPECT_EQ(listed[0].Summary.Sources, std::vector<std::string>{source});
  std::filesystem::remove(listed[0].File);

  // SIGTERM before any idle write: the end writes it. The signal waits for the new window's
  // lock, so that a slow start-up is not taken for a lost image, then for the source's load.
  {
    auto locks = [&] {
      std::set<std::filesystem::path> found;
      for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path().extension() == ".lock") found.insert(e.path());
      return found;
    };
    const std::set<std::filesystem::path> before = locks();
    QProcess p;
    ASSERT_TRUE(start(p));
    EXPECT_TRUE(WaitFor([&] {
      for (const auto& lock : locks())
        if (!before.count(lock)) return true;
      return false;
    }));
    QThread::msleep(1000);
    ::kill(pid_t(p.processId()), SIGTERM);
    EXPECT_TRUE(p.waitForFinished(10000));
  }
  listed = ListRecoveryImages(Folder());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].Summary.Sources, std::vector<std::string>{source});
  EXPECT_GT(listed[0].Summary.NodeCount, 1u);
}

}  // namespace
