// "&Синтаксис" from the menu: the dialog it shows, what cancelling and failing leave behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QToolButton>

#include "app/Unit1.h"
#include "tests/syntax_fixture.h"

namespace {

class SyntaxCommandTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::string rules;
    ASSERT_TRUE(EncodeSyntax(BraceRules(), rules));
    WriteFile("a.sss", rules);
    w.OpenDialog1.ExecuteHook = [this](TFileDialog& d) {
      shown = d;
      if (!choice.empty()) d.FileName = choice;
      return !choice.empty();
    };
  }
  std::string choice;  // what the user picks; empty: cancel
  TFileDialog shown{TFileDialog::dkOpen};
  TRamulixcn w;
};

TEST_F(SyntaxCommandTest, ChosenFileLoadsAndEnablesLoadOnItemAndButton) {
  choice = Path("a.sss");
  w.N4->trigger();
  EXPECT_EQ(shown.Title, QStringLiteral("Выбрать файл синтаксиса"));
  EXPECT_EQ(shown.Filter, QStringLiteral("Синтаксис (*.sss)|*.sss"));
  EXPECT_EQ(w.Parse.RuleCount, 3);
  EXPECT_TRUE(w.N5->isEnabled());
  EXPECT_TRUE(w.ToolButton4->isEnabled());
}

TEST_F(SyntaxCommandTest, DialogStartsAtTheShippedSyntaxesUntilAFileIsChosen) {
  // The tests run from the build folder, where the compiled syntaxes stand beside the program.
  choice.clear();
  w.N4->trigger();
  EXPECT_EQ(shown.InitialDir, QCoreApplication::applicationDirPath() + "/syntaxes");
  choice = Path("a.sss");
  w.N4->trigger();
  EXPECT_EQ(shown.InitialDir, QCoreApplication::applicationDirPath() + "/syntaxes");
  // From now on the dialog shows the chosen file in its folder.
  w.N4->trigger();
  EXPECT_EQ(shown.InitialDir, QStringLiteral("."));
  EXPECT_EQ(shown.FileName, Path("a.sss"));
}

TEST_F(SyntaxCommandTest, WithoutShippedSyntaxesTheDialogStartsInTheCurrentFolder) {
  w.SyntaxFolder = QString::fromStdString(Path("missing"));
  w.N4->trigger();
  EXPECT_EQ(shown.InitialDir, QStringLiteral("."));
}

TEST_F(SyntaxCommandTest, CancelKeepsTheRulesAFailedLoadKeepsLoadEnabled) {
  choice = Path("a.sss");
  w.ToolButton1->click();
  ASSERT_EQ(w.Parse.RuleCount, 3);
  choice.clear();
  w.N4->trigger();
  EXPECT_EQ(w.Parse.RuleCount, 3);
  choice = WriteFile("short.sss", "123456");
  w.N4->trigger();
  EXPECT_EQ(w.Parse.RuleCount, 0);
  EXPECT_TRUE(w.N5->isEnabled());
  EXPECT_TRUE(w.ToolButton4->isEnabled());
}

TEST_F(SyntaxCommandTest, FailedFirstLoadLeavesLoadDisabled) {
  choice = Path("missing.sss");
  w.N4->trigger();
  EXPECT_FALSE(w.N5->isEnabled());
  EXPECT_FALSE(w.ToolButton4->isEnabled());
}

// "&Загрузка" asks the core whether a syntax has loaded, not its own enabled flag.
TEST_F(SyntaxCommandTest, SourceLoadWaitsForTheCoreNotForTheItem) {
  w.OpenDialog2.FileName = WriteFile("b.c", "a\n");
  w.N5->setEnabled(true);
  w.N5Click(nullptr);
  EXPECT_EQ(w.Nodes.RootCount(), 0u);
  choice = Path("a.sss");
  w.N4->trigger();
  w.N5Click(nullptr);
  EXPECT_EQ(w.Nodes.RootCount(), 1u);
}

}  // namespace
