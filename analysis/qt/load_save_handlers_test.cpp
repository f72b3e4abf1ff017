// Source load and save through the main window's commands, with the dialogs answered by hooks.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>

#include "app/Unit1.h"
#include "tests/syntax_fixture.h"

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
  EXPECT_EQ(ReadFile(out), " f()\r\n   {\r\n   x;\r\n }\r\n");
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

}  // namespace
