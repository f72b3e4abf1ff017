// The receiving end of the hand-off in the main window: folder, names, classification, the
// commands run with no sender, and the first activation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QToolButton>
#include <filesystem>

#include "app/Unit1.h"
#include "tests/syntax_fixture.h"

namespace {

class HandOffTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    cwd_ = std::filesystem::current_path();
    std::string rules;
    ASSERT_TRUE(EncodeSyntax(BraceRules(), rules));
    WriteFile("a.sss", rules);
    WriteFile("b.cpp", "x\r\n");
    w.MessageBox = [this](QWidget*, const QString& text, const QString&, QMessageBox::Icon,
                          QMessageBox::StandardButtons) {
      messages << text;
      return QMessageBox::Ok;
    };
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_);
    TempDirTest::TearDown();
  }
  // Hands the text over as another process would and lets the posted event run.
  void HandOff(const std::string& text) {
    w.SendHandOff(text);
    QCoreApplication::sendPostedEvents(&w);
  }
  std::string Dir() const { return dir_.string(); }

  std::filesystem::path cwd_;
  QStringList messages;
  TRamulixcn w;
};

TEST_F(HandOffTest, FolderBecomesCurrentAndRelativeNamesLoadFromIt) {
  HandOff(Dir() + "|a.sss b.cpp ");
  EXPECT_TRUE(w.HandOffReceived);
  EXPECT_EQ(std::filesystem::current_path(), dir_);
  EXPECT_EQ(w.Parse.RuleCount, 3);
  EXPECT_TRUE(w.N5->isEnabled());
  EXPECT_TRUE(w.ToolButton4->isEnabled());
  EXPECT_EQ(w.OpenDialog1.FileName, "a.sss");
  EXPECT_EQ(w.OpenDialog2.FileName, "b.cpp");
  EXPECT_TRUE(w.Edit1.Empty());
}

// Hand-offs that arrive while a command runs (a modal dialog open) wait, each one whole, and
// are loaded in the order they came when it ends.
TEST_F(HandOffTest, HandOffsQueuedDuringACommandAreEachLoaded) {
  WriteFile("c.cpp", "y\r\n");
  w.RunCommand(QStringLiteral("busy"), [&] {
    for (const char* names : {"|a.sss ", "|b.cpp ", "|c.cpp "}) w.SendHandOff(Dir() + names);
  });
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_EQ(w.Parse.RuleCount, 3);
  ASSERT_EQ(w.Nodes.RootCount(), 2u);
  EXPECT_EQ(w.Nodes.Root(0)->Text(), "b.cpp");
  EXPECT_EQ(w.Nodes.Root(1)->Text(), "c.cpp");
  EXPECT_TRUE(w.Edit1.Empty());
}

TEST_F(HandOffTest, NamesGoToTheirDialogsByExactEnding) {
  HandOff(Dir() + "|x.Sss y.SVE ");
  EXPECT_EQ(w.OpenDialog1.FileName, "");
  EXPECT_EQ(w.OpenDialog2.FileName, "y.SVE");  // an image, after the source x.Sss
  EXPECT_FALSE(w.N5->isEnabled());
  HandOff(Dir() + "|q.sve.bak ");
  EXPECT_EQ(w.OpenDialog2.FileName, "q.sve.bak");
}

TEST_F(HandOffTest, WithoutBarNoFolderChangeButNamesStillLoad) {
  std::filesystem::current_path(dir_ / "..");
  HandOff(Path("a.sss") + " ");
  EXPECT_EQ(std::filesystem::current_path(), dir_.parent_path());
  EXPECT_EQ(w.Parse.RuleCount, 3);
  EXPECT_EQ(w.OpenDialog1.FileName, Path("a.sss"));
}

TEST_F(HandOffTest, FailedSyntaxLoadKeepsLoadEnabledButEmptiesTheRules) {
  HandOff(Dir() + "|a.sss");  // a last name without its blank is taken whole
  ASSERT_TRUE(w.N5->isEnabled());
  HandOff(Dir() + "|missing.sss ");
  EXPECT_EQ(w.Parse.RuleCount, 0);
  EXPECT_TRUE(w.N5->isEnabled());
  EXPECT_TRUE(w.ToolButton4->isEnabled());
}

TEST_F(HandOffTest, UnusableFolderIsIgnored) {
  HandOff(Dir() + "/missing|" + Path("a.sss") + " ");
  EXPECT_EQ(std::filesystem::current_path(), cwd_);
  EXPECT_EQ(w.Parse.RuleCount, 3);
}

TEST_F(HandOffTest, ReceivedFromThePostedEventAndALaterTextWins) {
  w.SendHandOff(Dir() + "|missing.sss ");
  EXPECT_FALSE(w.HandOffReceived);  // nothing runs inside the send
  w.SendHandOff(Dir() + "|a.sss ");
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_EQ(w.OpenDialog1.FileName, "a.sss");
  EXPECT_EQ(w.Parse.RuleCount, 3);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(HandOffTest, EmptyTextOnlyMarksTheHandOff) {
  HandOff("");
  EXPECT_TRUE(w.HandOffReceived);
  EXPECT_EQ(std::filesystem::current_path(), cwd_);
}

TEST_F(HandOffTest, FirstActivationHandsTheOwnCommandLineOnce) {
  w.FormActivate();  // no command line given: nothing to send
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_FALSE(w.HandOffReceived);

  w.OwnHandOffText = Dir() + "|a.sss ";
  w.FormActivate();
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_TRUE(w.HandOffReceived);
  EXPECT_EQ(w.Parse.RuleCount, 3);

  w.Parse.Clear();
  w.FormActivate();
  QCoreApplication::sendPostedEvents(&w);
  EXPECT_EQ(w.Parse.RuleCount, 0);
  EXPECT_TRUE(w.Edit1.Empty());

  // Two activations before the first hand-off is taken apart (a start-up timer and the window
  // manager's activation): the sources still load once.
  TRamulixcn second;
  second.OwnHandOffText = Dir() + "|a.sss b.cpp ";
  second.FormActivate();
  second.FormActivate();
  QCoreApplication::sendPostedEvents(&second);
  EXPECT_EQ(second.Nodes.RootCount(), 1u);
}

// A hand-off that arrives while a load waits in its "!!!" question (a nested event loop) waits
// for the load to end: the first source loads whole and the second one after it.
TEST_F(HandOffTest, HandOffDuringALoadWaitsForTheLoadToEnd) {
  std::string rules;
  ASSERT_TRUE(EncodeSyntax(
      {Rule("\r\n", rfScan, rcEventAfter), Rule("{", rfScan, rcEventBefore | rcDropText, emOpen),
       Rule("}", rfScan, rcEventBefore | rcDropText, emClose)},
      rules));
  WriteFile("p.sss", rules);
  std::string big = "a\r\n}{x\r\n";
  for (int i = 0; i < 1000; ++i) big += "line" + std::to_string(i) + "\r\n";
  WriteFile("big.c", big);
  int asked = 0;
  w.MessageBox = [&](QWidget*, const QString& text, const QString&, QMessageBox::Icon,
                     QMessageBox::StandardButtons) {
    if (text == QStringLiteral("!!!") && ++asked == 1) {
      // What the dialog's own event loop would deliver meanwhile.
      w.SendHandOff(Dir() + "|b.cpp ");
      QCoreApplication::sendPostedEvents(&w);
      EXPECT_EQ(w.Nodes.RootCount(), 1u) << "the hand-off ran inside the load";
    }
    return QMessageBox::Ok;
  };
  HandOff(Dir() + "|p.sss big.c ");
  QCoreApplication::sendPostedEvents(&w);
  ASSERT_EQ(w.Nodes.RootCount(), 2u);
  TTreeNode* first = w.Nodes.Root(0);
  EXPECT_EQ(first->Text(), "big.c");
  EXPECT_EQ(first->Count(), 1001u);  // "a" (holding "x") and the 1000 lines after it
  EXPECT_EQ(first->GetFirstChild()->Count(), 1u);
  EXPECT_EQ(w.Nodes.Root(1)->Text(), "b.cpp");
  EXPECT_FALSE(w.CommandRunning());
}

}  // namespace
