// Source load and save through the main window's commands, with the dialogs answered by hooks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

#include "app/Unit1.h"
#include "platform/qt/tree_view.h"
#include "platform/source_encoding.h"
#include "tests/failing_reads.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

class LoadSaveCommands : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::string rules;
    ASSERT_TRUE(EncodeSyntax(BraceRules(), rules));
    w.OpenDialog1.FileName = WriteFile("c.sss", rules);
    w.N4Click(nullptr);
    w.MessageBox = [this](QWidget*, const QString& text, const QString& caption, QMessageBox::Icon,
                          QMessageBox::StandardButtons) {
      messages << caption + "|" + text;
      return QMessageBox::Ok;
    };
  }

  TRamulixcn w;
  QStringList messages;
};

TEST_F(LoadSaveCommands, LoadAddsTheSourceAndSaveWritesItBack) {
  w.Settings->LoadTrimChars = "\r\n \t";
  std::string source = WriteFile("a.c", "f()\r\n{\r\n\tx;\r\n}\r\n");
  bool dialogShown = false;
  w.OpenDialog2.ExecuteHook = [&](TFileDialog& d) {
    dialogShown = true;
    EXPECT_EQ(d.Title, "Выбрать файл");
    d.FileName = source;
    return true;
  };
  w.N5->trigger();
  EXPECT_TRUE(dialogShown);
  ASSERT_EQ(w.Nodes.RootCount(), 1u);
  EXPECT_EQ(w.Nodes.Root(0)->Text(), source);
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(0));
  EXPECT_EQ(w.StatusText(), "");

  std::string out = Path("out.c");
  w.SaveDialog1.ExecuteHook = [&](TFileDialog& d) {
    EXPECT_EQ(d.Title, "Сохранить в файл");
    EXPECT_EQ(d.FileName, source);  // proposed: the root's text
    d.FileName = out;
    return true;
  };
  w.N6->trigger();
  EXPECT_EQ(ReadFile(out), "f()\r\n  {\r\n  x;\r\n}\r\n");
  EXPECT_TRUE(messages.isEmpty());

  // An LF file is saved with LF (these rules end lines at CR LF only: it is one line, written
  // back as it came); once the user has chosen a line break, with that one.
  source = WriteFile("b.c", "g()\n{\n\ty;\n}\n");
  w.N5->trigger();
  ASSERT_EQ(w.Nodes.RootCount(), 2u);
  w.N6->trigger();
  EXPECT_EQ(ReadFile(out), "g()\n{\n\ty;\n}\n");
  w.Settings->LineBreakChosen = true;
  w.N6->trigger();
  EXPECT_EQ(ReadFile(out), "g()\n{\n\ty;\n}\r\n");
}

// A UTF-8 source with a Cyrillic file name and a code page 1251 source, loaded side by side: each
// is read in its own encoding, the file name as UTF-8 in the tree and under "&Окна"; an edit
// typed into each becomes its own encoding's bytes, and saves (to the Cyrillic name too) write
// every other byte as it was loaded.
TEST_F(LoadSaveCommands, SourcesOfTwoEncodingsSideBySide) {
  w.Settings->LoadTrimChars = "\r\n ";
  const std::string utf8Line = "// \xD0\xBF\xD1\x80\xD0\xB8";  // "// при"
  const std::string cpLine = "// \xEF\xF0\xE8";                // the same in code page 1251
  const std::string utf8Name =
      WriteFile("\xD0\xBF\xD1\x80\xD0\xB8.c", "f()\r\n  {\r\n  " + utf8Line + "\r\n}\r\n");
  const std::string cpName = WriteFile("b\xFF.c", "g()\r\n  {\r\n  " + cpLine + "\r\n}\r\n");
  for (const std::string& name : {utf8Name, cpName}) {
    w.OpenDialog2.ExecuteHook = [&](TFileDialog& d) {
      d.FileName = name;
      return true;
    };
    w.N5->trigger();
  }
  ASSERT_EQ(w.Nodes.RootCount(), 2u);
  TTreeNode* utf8Root = w.Nodes.Root(0);
  TTreeNode* cpRoot = w.Nodes.Root(1);
  EXPECT_EQ(SourceTextMode(utf8Root), TTextMode::Utf8);
  EXPECT_EQ(SourceTextMode(cpRoot), TTextMode::Cp1251);

  w.Nodes.FullExpand();
  w.SyncEntryMenus();
  TTreeModel* model = w.TreeView1->Model();
  auto shown = [&](const TTreeNode* n) { return model->data(model->IndexOf(n)).toString(); };
  TTreeNode* utf8Node = Find(w.Nodes, utf8Line);
  TTreeNode* cpNode = Find(w.Nodes, cpLine);
  ASSERT_TRUE(utf8Node && cpNode);
  EXPECT_EQ(shown(utf8Node), QStringLiteral("// при"));
  EXPECT_EQ(shown(cpNode), QStringLiteral("// при"));
  // File names as UTF-8; a byte that is not UTF-8 as its code page character, kept as it was.
  EXPECT_TRUE(shown(utf8Root).endsWith(QStringLiteral("/при.c"))) << shown(utf8Root).toStdString();
  EXPECT_TRUE(shown(cpRoot).endsWith(QStringLiteral("/bя.c"))) << shown(cpRoot).toStdString();
  QStringList captions;
  for (QAction* a : w.N38->menu()->actions())
    if (a->objectName() == "MItem") captions << a->text();
  ASSERT_EQ(captions.size(), 2);
  EXPECT_TRUE(captions[0].endsWith(QStringLiteral("/при.c")));
  EXPECT_TRUE(captions[1].endsWith(QStringLiteral("/bя.c")));

  // "ж" typed at the end of each comment, as the in-place editor stores it.
  for (TTreeNode* n : {utf8Node, cpNode})
    ASSERT_TRUE(model->setData(model->IndexOf(n), shown(n) + QStringLiteral("ж"), Qt::EditRole));
  EXPECT_EQ(utf8Node->Text(), utf8Line + "\xD0\xB6");
  EXPECT_EQ(cpNode->Text(), cpLine + "\xE6");
  EXPECT_FALSE(model->setData(model->IndexOf(cpNode), QStringLiteral("中"), Qt::EditRole));

  for (TTreeNode* root : {utf8Root, cpRoot}) {
    w.Nodes.Select(root);
    w.SaveDialog1.ExecuteHook = [&](TFileDialog& d) {
      EXPECT_EQ(d.FileName, root->Text());  // saved over the file it came from
      return true;
    };
    w.N6->trigger();
  }
  EXPECT_EQ(ReadFile(utf8Name), "f()\r\n  {\r\n  " + utf8Line + "\xD0\xB6\r\n}\r\n");
  EXPECT_EQ(ReadFile(cpName), "g()\r\n  {\r\n  " + cpLine + "\xE6\r\n}\r\n");
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LoadSaveCommands, NoSenderUsesTheStoredNameAndCancelDoesNothing) {
  w.OpenDialog2.FileName = WriteFile("b.c", "a\r\n");
  w.N5Click(nullptr);
  EXPECT_EQ(w.Nodes.RootCount(), 1u);
  w.OpenDialog2.ExecuteHook = [](TFileDialog&) { return false; };
  w.N5->trigger();
  EXPECT_EQ(w.Nodes.RootCount(), 1u);
  w.OpenDialog2.FileName = Path("missing.c");
  w.N5Click(nullptr);
  EXPECT_EQ(w.Nodes.RootCount(), 1u);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LoadSaveCommands, SaveFailureIsReportedAndKeepsNothingHalfWritten) {
  w.OpenDialog2.FileName = WriteFile("b.c", "a\r\n");
  w.N5Click(nullptr);
  w.SaveDialog1.ExecuteHook = [&](TFileDialog& d) {
    d.FileName = Path("no/such/folder/out.c");
    return true;
  };
  w.N6->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("Ошибка|Не удалось создать файл"))
      << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("no/such/folder/out.c"));
}

// A FIFO whose reader stops early: the save fails as any write does ("Broken pipe") and the
// window and its tree live on, instead of the program being ended by SIGPIPE.
TEST_F(LoadSaveCommands, SaveIntoAPipeWhoseReaderLeftIsAFailedWrite) {
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "line " + std::to_string(i) + "\r\n";
  w.OpenDialog2.FileName = WriteFile("b.c", lines);
  w.N5Click(nullptr);
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // reads nothing, then goes
  ASSERT_GE(reader, 0);
  w.SaveDialog1.ExecuteHook = [&](TFileDialog& d) {
    d.FileName = fifo;
    return true;
  };
  std::thread closer([&] {
    char head[100];
    while (::read(reader, head, sizeof head) <= 0) std::this_thread::yield();
    ::close(reader);
  });
  w.N6->trigger();
  closer.join();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("Broken pipe")) << messages[0].toStdString();
  EXPECT_EQ(w.Nodes.Root(0)->Count(), 200000u);
}

// Memory running out in the middle of a load (here at the "!!!" box): a message, and the tree
// as it was before the command, its update bracket closed.
TEST_F(LoadSaveCommands, LoadOutOfMemoryIsAMessageAndTheTreeStaysAsItWas) {
  w.OpenDialog2.FileName = WriteFile("a.c", "a\r\n");
  w.N5Click(nullptr);
  ASSERT_EQ(w.Nodes.Count(), 2u);
  std::string rules;
  ASSERT_TRUE(EncodeSyntax(
      {Rule("\r\n", rfScan, rcEventAfter), Rule("{", rfScan, rcEventBefore | rcDropText, emOpen),
       Rule("}", rfScan, rcEventBefore | rcDropText, emClose)},
      rules));
  w.OpenDialog1.FileName = WriteFile("p.sss", rules);
  w.N4Click(nullptr);
  auto record = w.MessageBox;
  w.MessageBox = [&](QWidget* o, const QString& text, const QString& caption,
                     QMessageBox::Icon icon, QMessageBox::StandardButtons b) {
    if (text == "!!!") throw std::bad_alloc();
    return record(o, text, caption, icon, b);
  };
  std::string source = WriteFile("b.c", "a\r\n}{x\r\ny\r\n");
  w.OpenDialog2.ExecuteHook = [&](TFileDialog& d) {
    d.FileName = source;
    return true;
  };
  w.N5->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0],
            QString::fromStdString("Ошибка|Недостаточно памяти, чтобы загрузить «" + source + "»"));
  EXPECT_EQ(w.Nodes.Count(), 2u);
  EXPECT_EQ(w.SourceList.Count(), 1u);
  EXPECT_EQ(w.Nodes.Selected(), w.Nodes.Root(0));
  EXPECT_FALSE(w.Nodes.Updating());
  EXPECT_EQ(w.TreeView1->Model()->rowCount(), 1);
  EXPECT_EQ(w.StatusText(), "");
}

// A read error part way: the lines read stay, and the user learns the tree holds part of it.
TEST_F(LoadSaveCommands, ReadErrorIsToldWithHowMuchWasRead) {
  std::string source;
  for (int i = 0; i < 200000; ++i) source += "line\r\n";
  w.OpenDialog2.FileName = WriteFile("big.c", source);
  {
    TFailingReads failing(600000);
    w.N5Click(nullptr);
  }
  ASSERT_EQ(w.Nodes.RootCount(), 1u);
  EXPECT_EQ(w.Nodes.Root(0)->Count(), 100000u);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith(
      QString::fromStdString("Ошибка|Ошибка чтения «" + Path("big.c") + "»:\nInput/output error")))
      << messages[0].toStdString();
  QString done = QLocale().toString(600000), size = QLocale().toString(1200000);
  EXPECT_TRUE(messages[0].contains("Прочитано " + done + " из " + size + " байт"))
      << messages[0].toStdString();
}

// What the window will not load is told, and nothing blocks: a FIFO without a writer, an
// endless device, a syntax file that is a FIFO, a source nested deeper than the tree holds.
TEST_F(LoadSaveCommands, RefusedSourcesAreTold) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const QString notRegular =
      "» — не обычный файл (папка, канал или устройство); загружаются "
      "только обычные файлы.";
  for (const std::string& name : {Path("fifo"), std::string("/dev/zero")}) {
    messages.clear();
    w.OpenDialog2.FileName = name;
    w.N5Click(nullptr);
    EXPECT_EQ(messages, QStringList{"Ошибка|«" + QString::fromStdString(name) + notRegular});
  }
  messages.clear();
  w.OpenDialog1.FileName = Path("fifo");
  w.N4Click(nullptr);
  EXPECT_EQ(messages, QStringList{"Ошибка|«" + QString::fromStdString(Path("fifo")) + notRegular});
  EXPECT_EQ(w.Nodes.RootCount(), 0u);

  std::string rules;
  ASSERT_TRUE(EncodeSyntax(BraceRules(), rules));
  w.OpenDialog1.FileName = WriteFile("c.sss", rules);
  w.N4Click(nullptr);
  w.Nodes.SetMaxLevel(2);
  messages.clear();
  w.OpenDialog2.FileName = WriteFile("deep.c", "a\r\n{\r\n{\r\nb\r\n");
  w.N5Click(nullptr);
  EXPECT_EQ(w.Nodes.RootCount(), 0u);
  EXPECT_EQ(messages, QStringList{"Ошибка|«" + QString::fromStdString(Path("deep.c")) +
                                  "» не загружен: строки вложены глубже 2 уровней, больше "
                                  "дерево не вмещает."});
}

// Whatever a command throws ends only that command: a message names it and the reason, and the
// program goes on.
TEST_F(LoadSaveCommands, FailedCommandIsAMessageAndTheProgramGoesOn) {
  w.ShowModal = [](QDialog*) -> int { throw std::bad_alloc(); };
  w.N31->trigger();
  w.ShowModal = [](QDialog*) -> int { throw std::runtime_error("broken"); };
  w.N31->trigger();
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[0], "Ошибка|Команда «О авторе» не выполнена: недостаточно памяти.");
  EXPECT_EQ(messages[1], "Ошибка|Команда «О авторе» не выполнена: broken.");
  w.OpenDialog2.FileName = WriteFile("b.c", "a\r\n");
  w.N5Click(nullptr);
  EXPECT_EQ(w.Nodes.RootCount(), 1u);
}

// In a hand-off a read error is told and the next name loads; a command that throws ends the
// hand-off at its name.
TEST_F(LoadSaveCommands, ThrowingLoadEndsTheHandOff) {
  std::string a = WriteFile("a.c", "a\r\n"), b = WriteFile("b.c", "b\r\n");
  const std::string text = "|" + a + " " + b + " ";
  TFailingReads failing(0);
  w.HandOffStatus = TStatus(TStatusKind::skBadFormat, "stale");  // cleared before each name
  w.Edit1.SetText(text);
  w.ReceiveHandOff();
  EXPECT_EQ(w.Nodes.RootCount(), 2u);
  EXPECT_EQ(messages.size(), 2);

  messages.clear();
  auto record = w.MessageBox;
  bool thrown = false;
  w.MessageBox = [&](QWidget* o, const QString& t, const QString& caption, QMessageBox::Icon icon,
                     QMessageBox::StandardButtons buttons) {
    if (!thrown) {
      thrown = true;
      throw std::runtime_error("no box");
    }
    return record(o, t, caption, icon, buttons);
  };
  w.Edit1.SetText(text);
  w.ReceiveHandOff();
  EXPECT_EQ(w.Nodes.RootCount(), 3u);  // b was not loaded
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Ошибка|Команда «Загрузка» не выполнена: no box.");
}

}  // namespace
