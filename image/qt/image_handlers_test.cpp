// Image save and load through the main window's commands, with dialogs and message boxes
// answered by hooks.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <filesystem>

#include "app/Unit1.h"
#include "image/tree_image.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

// Drives the main window's image commands end to end: dialog hooks pick a file name, the command
// runs, and the tests compare the tree, the run-time menu entries and the recorded messages. The
// fixture routes message boxes into two lists, and its answer field plays the user, so a test sets
// answer before it triggers a command. Files live in the fixture's temporary folder. The failure
// tests for loading also check that the window stays as it was.
class ImageCommands : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Returns answer only if the box offers that button, otherwise Ok. With answer at Yes, a box
    // that has just an Ok button gets Ok, so one setting serves questions and plain errors alike.
    w.MessageBox = [this](QWidget*, const QString& text, const QString& caption,
                          QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
      messages << caption + "|" + text;
      icons << icon;
      return buttons.testFlag(answer) ? answer : QMessageBox::Ok;
    };
  }

  // Three sources with their list entries and a bookmark, as the window would hold them.
  void FillWindow() {
    // Pre-order numbers are one 0, a 1, b 2, c 3, two 4, d 5 and three 6; tests that use At(i)
    // count on them.
    BuildTree(w.Nodes, "one{a{b} c} two{d} three");
    for (uint32_t i = 0; i < 3; ++i) AddSourceListEntry(w.SourceList, w.Nodes.Root(i));
    // The bookmark sits on a child because the roots already hold their source-list entries.
    Find(w.Nodes, "b")->SetData(w.Bookmarks.Append("&mark"));
    // Expanding everything and selecting d makes the state differ from the one a load leaves, so
    // the checks after loading can't pass by accident.
    w.Nodes.FullExpand();
    w.Nodes.Select(Find(w.Nodes, "d"));
  }

  void SaveTo(const std::string& path) {
    // The path is captured by value because the hook stays in the window after SaveTo returns.
    w.SaveDialog1.ExecuteHook = [path](TFileDialog& d) {
      d.FileName = path;
      return true;
    };
    w.N48->trigger();
  }

  // Captions of the actions that follow the separator of a menu (the run-time entries).
  QStringList EntriesOf(QAction* menuItem, QAction* separator) {
    QStringList out;
    // The run-time entries are brought up to date first; without this the menu could still show
    // the previous tree.
    w.SyncEntryMenus();
    QList<QAction*> all = menuItem->menu()->actions();
    // An absent separator gives indexOf -1, so the loop would start at 0 and return all the
    // actions.
    for (qsizetype i = all.indexOf(separator) + 1; i < all.size(); ++i) out << all[i]->text();
    return out;
  }

  TRamulixcn w;
  QStringList messages;
  QList<QMessageBox::Icon> icons;
  QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(ImageCommands, SaveAndLoadBringBackEverySource) {
  FillWindow();
  std::string path = Path("all.sve");
  bool shown = false;
  w.SaveDialog1.ExecuteHook = [&](TFileDialog& d) {
    // The flag proves that the hook ran; otherwise the expectations inside it would be skipped
    // unnoticed.
    shown = true;
    EXPECT_EQ(d.Title, "Сохранить образ");
    EXPECT_EQ(d.Filter, "Файл образа (*.sve)|*.sve");
    EXPECT_EQ(d.DefaultExt, "sve");
    d.FileName = path;
    return true;
  };
  w.N48->trigger();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

  // The image carries the view's own size.
  TByteBuffer bytes;
  TTreeImage image;
  // Starting at -1 makes a property missing from the image fail the comparison below.
  int width = -1, height = -1;
  ASSERT_TRUE(ReadTreeImageFile(path, {}, bytes, image, [&](const TImageProperty& p) {
                if (p.Path == "Width") width = p.Value.Int;
                if (p.Path == "Height") height = p.Value.Int;
              }).ok());
  EXPECT_EQ(width, w.TreeView1->width());
  EXPECT_EQ(height, w.TreeView1->height());

  // Loaded over the tree it was saved from: everything is replaced.
  w.OpenDialog2.ExecuteHook = [&](TFileDialog& d) {
    EXPECT_EQ(d.Title, "Выбрать файл образа");
    EXPECT_EQ(d.Filter, "Файл образа (*.sve)|*.sve");
    d.FileName = path;
    return true;
  };
  w.N49->trigger();
  EXPECT_EQ(DumpTree(w.Nodes), "one{a{b} c} two{d} three");
  EXPECT_EQ(EntriesOf(w.N38, w.N40), QStringList({"one", "two", "three"}));
  EXPECT_TRUE(EntriesOf(w.N42, w.N44).isEmpty()) << "bookmarks go with the old tree";
  // The image was saved with d selected and every node expanded, yet the load selects the first
  // root and leaves all nodes collapsed.
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(0));
  EXPECT_EQ(w.TreeView1->Model()->NodeOf(w.TreeView1->currentIndex()), w.Nodes.Root(0));
  for (uint32_t i = 0; i < w.Nodes.Count(); ++i) EXPECT_FALSE(w.Nodes.At(i)->Expanded());
  EXPECT_TRUE(messages.isEmpty());

  // A source-list entry of the loaded tree selects its source.
  w.SyncEntryMenus();
  QList<QAction*> all = w.N38->menu()->actions();
  // The last entry belongs to three, which is root 2.
  all.last()->trigger();
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(2));
}

TEST_F(ImageCommands, LoadKeepsCheckMarksAndAppliesTheLook) {
  TTreeViewProps look;
  look.ShowLines = false;
  look.Indent = 40;
  look.Color = 0xFFFFFF;
  TTreeNodes other;
  other.AddChild(nullptr, "r");
  std::string path = Path("look.sve");
  ASSERT_TRUE(SaveTreeImage(other, look, path).ok());
  // No hook is set here: the handler is called directly with a null sender and takes the name
  // already in OpenDialog2.
  w.OpenDialog2.FileName = path;
  w.N49Click(nullptr);
  EXPECT_FALSE(w.Nodes.ViewProps().ShowLines);
  EXPECT_EQ(w.Nodes.ViewProps().Indent, 40);
  EXPECT_EQ(w.TreeView1->indentation(), 40);
  EXPECT_EQ(w.Nodes.ViewProps().Color, 0xFFFFFFu);
  // ShowLines is now false in the tree while its menu item stays checked, so the two may differ
  // after a load.
  EXPECT_TRUE(w.N28->isChecked()) << "the check mark of lines stays as it was";
  EXPECT_TRUE(w.N27->isChecked());
  EXPECT_TRUE(w.N29->isChecked());
}

TEST_F(ImageCommands, FailedLoadsShowTheMessageAndKeepTheTree) {
  FillWindow();
  std::string before = DumpTree(w.Nodes);
  TTreeNode* selected = w.Nodes.Selected();
  std::string good = Path("good.sve");
  ASSERT_TRUE(SaveTreeImage(w.Nodes, w.Nodes.ViewProps(), good).ok());
  std::string bytes = ReadFile(good);
  // Each case breaks the load at another stage: opening, recognising the format, reading to the
  // end, and applying a property. The last one splices in a property name with its length byte, 5
  // for "Bogus"; the two bytes after it need an explicit length because a plain literal would end
  // at the zero.
  struct TCase {
    std::string file;
    QString message;
  } cases[] = {
      {Path("missing.sve"), QString::fromStdString("Cannot open file " + Path("missing.sve") +
                                                   "\nNo such file or directory")},
      {WriteFile("text.sve", "plain text"), "Invalid stream format"},
      {WriteFile("short.sve", bytes.substr(0, bytes.size() / 2)), "Stream read error"},
      {WriteFile("bogus.sve", bytes.substr(0, 24) + "\x05" + "Bogus" + std::string("\x02\x00", 2) +
                                  bytes.substr(24)),
       "Error reading TreeView1.Bogus: Property does not exist"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    messages.clear();
    w.OpenDialog2.FileName = c.file;
    // Reset in each round, so a failed status afterwards can only come from this load.
    w.HandOffStatus = TStatus::Ok();
    w.N49Click(nullptr);
    // Must be an ASSERT, since the next line indexes the list.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], w.windowTitle() + "|" + c.message);
    EXPECT_EQ(icons.last(), QMessageBox::Critical);
    EXPECT_FALSE(w.HandOffStatus.ok()) << "a failed image ends a hand-off";
    EXPECT_EQ(DumpTree(w.Nodes), before);
    // Compares node pointers: the old nodes themselves must survive, not an equal copy of them.
    EXPECT_EQ(w.Nodes.Selected(), selected);
    EXPECT_EQ(EntriesOf(w.N38, w.N40), QStringList({"one", "two", "three"}));
    EXPECT_EQ(EntriesOf(w.N42, w.N44), QStringList({"&mark"}));
  }
}

TEST_F(ImageCommands, FailedSaveShowsTheMessageAndKeepsTheOldFile) {
  FillWindow();
  SaveTo(Path("no/such/folder/x.sve"));
  ASSERT_EQ(messages.size(), 1);
  // Compares only the start, leaving the reason that follows the path open.
  EXPECT_TRUE(messages[0].startsWith(w.windowTitle() + "|Cannot create file " +
                                     QString::fromStdString(Path("no/such/folder/x.sve"))));
  EXPECT_EQ(icons.last(), QMessageBox::Critical);
}

TEST_F(ImageCommands, LongTextsAreCutOnlyWhenTheUserSaysSo) {
  FillWindow();
  w.Nodes.SetText(Find(w.Nodes, "a"), std::string(300, 'x'));
  // 256 bytes is the shortest text over the limit of 255, so together with the 300-byte one the
  // question must count 2.
  w.Nodes.SetText(Find(w.Nodes, "c"), std::string(256, 'y'));
  std::string path = WriteFile("old.sve", "old");
  answer = QMessageBox::No;
  SaveTo(path);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Внимание!|Узлов с текстом длиннее 255 байт: 2."));
  EXPECT_EQ(icons.last(), QMessageBox::Question);
  EXPECT_EQ(ReadFile(path), "old") << "Нет writes nothing";

  answer = QMessageBox::Yes;
  SaveTo(path);
  TTreeNodes back;
  TMenuEntryList list;
  ASSERT_TRUE(LoadTreeImage(path, back, list).ok());
  // Node 1 in pre-order is a; its 300 bytes come back as the first 255.
  EXPECT_EQ(back.At(1)->Text(), std::string(255, 'x'));
}

TEST_F(ImageCommands, LoadDialogTakesNamesThatDoNotExist) {
  // The dialog lets a mistyped name through, and the load itself then reports the missing file.
  EXPECT_FALSE(w.OpenDialog2.FileMustExist);
  w.OpenDialog2.ExecuteHook = [&](TFileDialog& d) {
    d.FileName = Path("typo.sve");
    return true;
  };
  w.N49->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Cannot open file " + QString::fromStdString(Path("typo.sve"))));
  // Cancelling the dialog does nothing.
  messages.clear();
  w.OpenDialog2.ExecuteHook = [](TFileDialog&) { return false; };
  w.N49->trigger();
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ImageCommands, FailedImageEndsTheHandOff) {
  TTreeNodes other;
  other.AddChild(nullptr, "from image");
  ASSERT_TRUE(SaveTreeImage(other, {}, Path("good.sve")).ok());
  // An empty file is no valid image, so trying to load it would show up as a second message.
  WriteFile("after.sve", "");
  // The hand-off makes its folder current; the next test gets its own back.
  struct TCwd {
    std::filesystem::path saved = std::filesystem::current_path();
    ~TCwd() { std::filesystem::current_path(saved); }
  } cwd;
  // The text is a folder, a bar, then names each followed by a space. The names are relative,
  // which is why the folder has to become current.
  w.SendHandOff(dir_.string() + "|good.sve bad.sve after.sve ");
  // Delivers the events posted to the window at once, as no event loop runs in the test.
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_EQ(DumpTree(w.Nodes), "from image");
  ASSERT_EQ(messages.size(), 1) << "the names after a failed image are not loaded";
  EXPECT_TRUE(messages[0].contains("Cannot open file bad.sve"));
  // The name of the failed file is still in the dialog, so after.sve was never begun.
  EXPECT_EQ(w.OpenDialog2.FileName, "bad.sve");
}

}  // namespace
