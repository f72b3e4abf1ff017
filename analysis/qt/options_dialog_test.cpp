#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include "analysis/Unit2.h"

namespace {

TEST(OptionsDialog, StartsWithTheDefaults) {
  TRamulixmisc0 dialog;
  const TSettings defaults;
  EXPECT_EQ(dialog.Settings.LoadTrimChars, defaults.LoadTrimChars);
  EXPECT_EQ(dialog.Settings.LineBreakChars, defaults.LineBreakChars);
  EXPECT_EQ(dialog.Settings.OverflowMark, defaults.OverflowMark);
  EXPECT_EQ(dialog.Settings.PseudoLevelChars, defaults.PseudoLevelChars);
  EXPECT_TRUE(dialog.Settings.FullSave);
  EXPECT_FALSE(dialog.Settings.RemoveEmptyLinesOnLoad || dialog.Settings.RemoveEmptyLinesOnSave ||
               dialog.Settings.DefaultDragAction);
  EXPECT_FALSE(dialog.CheckBox1->isChecked());
  EXPECT_EQ(dialog.windowTitle(), "Параметры");
  EXPECT_TRUE(dialog.Button1->isDefault());
}

// Centred on the screen, wherever the main window stands.
TEST(OptionsDialog, OpensCentredOnTheScreen) {
  QWidget owner;
  owner.setGeometry(20, 30, 400, 300);
  owner.show();
  TRamulixmisc0 dialog(&owner);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QPoint centre = dialog.screen()->availableGeometry().center();
  EXPECT_LE((dialog.frameGeometry().center() - centre).manhattanLength(), 2)
      << dialog.frameGeometry().center().x() << "," << dialog.frameGeometry().center().y();
}

TEST(OptionsDialog, ApplyTakesEveryControlIgnoreAndEnterKeepTheValues) {
  TRamulixmisc0 dialog;
  dialog.show();
  dialog.Edit3->setText("0a");
  dialog.Edit2->clear();
  dialog.Edit4->setText("##");
  dialog.CheckBox2->setChecked(true);
  dialog.RadioDuplicate->setChecked(true);

  QTest::keyClick(dialog.Edit3, Qt::Key_Return);  // the default button ignores
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Settings.LineBreakChars, "\r\n");
  dialog.show();
  dialog.Button1->click();
  EXPECT_EQ(dialog.Settings.IndentChars, "  ");
  dialog.show();
  dialog.close();
  EXPECT_FALSE(dialog.Settings.DefaultDragAction);

  // What was typed is still shown and goes in with the next apply.
  dialog.show();
  EXPECT_EQ(dialog.Edit3->text(), "0a");
  dialog.Button2->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Settings.LineBreakChars, "\n");
  EXPECT_EQ(dialog.Settings.IndentChars, "");
  EXPECT_EQ(dialog.Settings.OverflowMark, "##");
  EXPECT_TRUE(dialog.Settings.RemoveEmptyLinesOnSave);
  EXPECT_TRUE(dialog.Settings.DefaultDragAction);
}

// Typing into the line-break entry and applying it makes every save take the setting instead of
// each file's own line break, even when the text typed is the start-up one; text set by the
// program does not count, and neither does an apply of other entries.
TEST(OptionsDialog, ATypedLineBreakIsChosenForGood) {
  TRamulixmisc0 dialog;
  EXPECT_FALSE(dialog.Settings.LineBreakChosen);
  EXPECT_TRUE(dialog.Settings.ZeroIndentChars.empty());
  EXPECT_EQ(dialog.Edit6->text(), "");
  dialog.show();
  dialog.Edit3->setText("0a");
  dialog.Button2->click();
  EXPECT_EQ(dialog.Settings.LineBreakChars, "\n");
  EXPECT_FALSE(dialog.Settings.LineBreakChosen);
  dialog.show();
  dialog.Edit3->clear();
  QTest::keyClicks(dialog.Edit3, "0D0A");
  dialog.Button2->click();
  EXPECT_EQ(dialog.Settings.LineBreakChars, "\r\n");
  EXPECT_TRUE(dialog.Settings.LineBreakChosen);
}

}  // namespace
