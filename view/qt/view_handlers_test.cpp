// The view menu driven through its items: toggles, font, background and the indents dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTranslator>
#include <QWheelEvent>

#include "app/Unit1.h"
#include "platform/qt/font_dialog.h"
#include "platform/qt/qt_look.h"
#include "platform/qt/spin_edit.h"
#include "platform/view_values.h"
#include "tests/main_window_fixture.h"
#include "tests/pixels.h"
#include "tests/tree_text.h"
#include "view/Unit5.h"
#include "view/text_scale.h"

namespace {

constexpr QRgb kGrey = 0xFF808080;  // tree lines and button frames

// The main window with r{a{b c} d} s, all expanded, s selected; every modal window stubbed.
class ViewMenu : public MainWindowFixture {
 protected:
  ViewMenu() {
    BuildTree(w.Nodes, "r{a{b c} d} s");
    w.Nodes.FullExpand();
    w.Nodes.Select(Find(w.Nodes, "s"));
    w.resize(400, 300);
    w.show();
  }

  QImage Render() { return w.TreeView1->viewport()->grab().toImage(); }
  QRect Item(std::string_view text) {
    return w.TreeView1->visualRect(w.TreeView1->Model()->IndexOf(Find(w.Nodes, text)));
  }
  // Grey pixels left of the items: lines and button frames.
  int GreyInBranches() {
    QImage image = Render();
    int n = 0;
    for (const char* t : {"r", "a", "b", "c", "d", "s"}) {
      QRect item = Item(t);
      n += CountPixels(image, QRect(0, item.top(), item.left(), item.height()), kGrey);
    }
    return n;
  }
  // Opens "&Отступы", lets act work on the dialog while it is shown, and returns what it showed.
  std::pair<int, int> Indents(const std::function<void(TRamulixmisc2*)>& act = {}) {
    std::pair<int, int> shown;
    w.ShowModal = [&](QDialog* d) {
      auto* dialog = qobject_cast<TRamulixmisc2*>(d);
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      shown = {dialog->CSpinEdit1->value(), dialog->CSpinEdit2->value()};
      if (act) act(dialog);
      return dialog->result();
    };
    w.N46->trigger();
    return shown;
  }
};

TEST_F(ViewMenu, TogglesKeepTheirMarkAndTheirPropertyEqual) {
  struct Row {
    QAction* item;
    bool TTreeViewProps::*prop;
  };
  for (Row r : {Row{w.N28, &TTreeViewProps::ShowLines}, Row{w.N27, &TTreeViewProps::ShowButtons},
                Row{w.N29, &TTreeViewProps::ShowRoot}}) {
    SCOPED_TRACE(r.item->objectName().toStdString());
    EXPECT_TRUE(r.item->isChecked());
    EXPECT_TRUE(w.Nodes.ViewProps().*r.prop);
    r.item->trigger();
    EXPECT_FALSE(r.item->isChecked());
    EXPECT_FALSE(w.Nodes.ViewProps().*r.prop);
    r.item->trigger();
    EXPECT_TRUE(r.item->isChecked());
    EXPECT_TRUE(w.Nodes.ViewProps().*r.prop);
    // A change from elsewhere (an image load) leaves the mark; the next toggle sets the property
    // from the mark.
    TTreeViewProps v = w.Nodes.ViewProps();
    v.*r.prop = false;
    w.Nodes.SetViewProps(v);
    EXPECT_TRUE(r.item->isChecked());
    r.item->trigger();
    EXPECT_FALSE(r.item->isChecked());
    EXPECT_FALSE(w.Nodes.ViewProps().*r.prop);
    r.item->trigger();
  }
  // Called without an item (not from a menu) they do nothing.
  w.N28Click(nullptr);
  w.N37Click(nullptr);
  EXPECT_TRUE(w.N28->isChecked());
  EXPECT_TRUE(w.Nodes.ViewProps().ShowLines);
  EXPECT_TRUE(w.StatusBar1->isVisible());
}

TEST_F(ViewMenu, StatusAndToolBarsHideAndTheTreeWidens) {
  // The window lays itself out again when it next handles its events.
  auto toggle = [](QAction* item) {
    item->trigger();
    QCoreApplication::processEvents();
  };
  QCoreApplication::processEvents();
  const int narrow = w.TreeView1->width();
  toggle(w.N23);
  EXPECT_FALSE(w.N23->isChecked());
  EXPECT_FALSE(w.ToolBar1->isVisible());
  EXPECT_GT(w.TreeView1->width(), narrow);
  EXPECT_EQ(w.Nodes.ViewProps().Width, w.TreeView1->width()) << "the size an image save writes";
  toggle(w.N23);
  EXPECT_TRUE(w.N23->isChecked());
  EXPECT_TRUE(w.ToolBar1->isVisible());
  EXPECT_EQ(w.TreeView1->width(), narrow);

  const int low = w.TreeView1->height();
  toggle(w.N37);
  EXPECT_FALSE(w.N37->isChecked());
  EXPECT_FALSE(w.StatusBar1->isVisible());
  EXPECT_GT(w.TreeView1->height(), low);
  EXPECT_EQ(w.Nodes.ViewProps().Height, w.TreeView1->height());
  toggle(w.N37);
  EXPECT_TRUE(w.StatusBar1->isVisible());
  EXPECT_EQ(w.TreeView1->height(), low);
}

// A right click on the empty part of the tool bar, the menu bar or the status bar opens no menu of
// Qt's own: its one unnamed item hid the tool bar behind the back of "&Инструменты"'s mark.
TEST_F(ViewMenu, BarsOpenNoMenuOfTheirOwn) {
  QCoreApplication::processEvents();
  for (QWidget* bar : {static_cast<QWidget*>(w.ToolBar1), static_cast<QWidget*>(w.MainMenu1),
                       static_cast<QWidget*>(w.StatusBar1)}) {
    SCOPED_TRACE(bar->metaObject()->className());
    const QPoint empty(bar->width() - 3, bar->height() - 3);
    QWidget* under = bar->childAt(empty) ? bar->childAt(empty) : bar;
    const QPoint at = under->mapFrom(bar, empty);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, under->mapToGlobal(at));
    QCoreApplication::sendEvent(under, &click);
    QWidget* menu = QApplication::activePopupWidget();
    EXPECT_EQ(menu, nullptr);
    if (menu) menu->close();
  }
  EXPECT_TRUE(w.ToolBar1->isVisible());
}

TEST_F(ViewMenu, LinesButtonsAndRootLinesSwitchOffOnScreen) {
  const int all = GreyInBranches();
  const QRect b = Item("b");
  const QRect leafBranch(0, b.top(), b.left(), b.height());
  ASSERT_GT(CountPixels(Render(), leafBranch, kGrey), 0) << "a leaf's row has line dots";
  w.N28->trigger();  // lines off: only the button boxes stay grey
  const int buttons = GreyInBranches();
  EXPECT_GT(buttons, 0);
  EXPECT_LT(buttons, all);
  EXPECT_EQ(CountPixels(Render(), leafBranch, kGrey), 0);
  w.N27->trigger();  // buttons off too: nothing grey is left
  EXPECT_EQ(GreyInBranches(), 0);
  w.N28->trigger();
  w.N27->trigger();
  EXPECT_EQ(GreyInBranches(), all);
  // Root lines off: the top level loses its column, so every item moves one indent left.
  const int rootLeft = Item("r").left();
  w.N29->trigger();
  EXPECT_EQ(Item("r").left(), rootLeft - w.TreeView1->indentation());
  EXPECT_EQ(Item("r").left(), 0);
  EXPECT_LT(GreyInBranches(), all);
  w.N29->trigger();
  EXPECT_EQ(Item("r").left(), rootLeft);
}

TEST_F(ViewMenu, BackgroundIsChosenFromTheTreesColourAndClearsTheText) {
  const QRgb before = Render().pixel(390, 190);
  TColor offered = 0;
  w.ColorDialog1.ExecuteHook = [&](TColorDialog& d) {
    offered = d.Color;
    return false;
  };
  w.N33->trigger();
  EXPECT_EQ(offered, clWindow);
  EXPECT_EQ(Render().pixel(390, 190), before) << "cancel changes nothing";

  w.ColorDialog1.ExecuteHook = [&](TColorDialog& d) {
    offered = d.Color;
    d.Color = 0x00E0F0FF;  // a pale yellow
    return true;
  };
  w.N33->trigger();
  EXPECT_EQ(w.Nodes.ViewProps().Color, 0x00E0F0FFu);
  QImage image = Render();
  const QRgb yellow = qRgb(0xFF, 0xF0, 0xE0);
  EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2), yellow);
  // The node painter clears an unselected text with the new colour: nothing of the old shows.
  EXPECT_EQ(CountPixels(image, Item("d"), before), 0);
  EXPECT_GT(CountPixels(image, Item("d"), yellow), 0);
  w.N33->trigger();
  EXPECT_EQ(offered, 0x00E0F0FFu) << "offered the current background";
}

TEST_F(ViewMenu, FontComesFromTheTreeAndChangesRowHeightAndScaledText) {
  TFontProps offered;
  w.FontDialog1.ExecuteHook = [&](TFontDialog& d) {
    offered = d.Font;
    d.Font.Height = -40;
    return false;
  };
  const int rowHeight = Item("d").height();
  w.N9->trigger();
  EXPECT_EQ(offered, TFontProps()) << "name, size, style, colour and character set of the tree";
  EXPECT_EQ(w.Nodes.ViewProps().Font, TFontProps()) << "cancel changes nothing";
  EXPECT_EQ(Item("d").height(), rowHeight);

  const QRgb base = w.TreeView1->palette().color(QPalette::Base).rgb();
  const QRect smallInk = InkBox(Render(), Item("d"), base);
  TFontProps chosen;
  chosen.Height = -40;
  chosen.Color = 0x00008000;
  chosen.Charset = 161;
  chosen.Style = fsItalic;
  w.FontDialog1.ExecuteHook = [&](TFontDialog& d) {
    d.Font = chosen;
    return true;
  };
  w.N9->trigger();
  EXPECT_EQ(w.Nodes.ViewProps().Font, chosen);
  EXPECT_GT(Item("d").height(), rowHeight) << "rows follow the font";
  EXPECT_GE(Item("d").height(), 40);
  const QRect bigInk = InkBox(Render(), Item("d"), base);
  ASSERT_FALSE(smallInk.isEmpty());
  EXPECT_GT(bigInk.height(), smallInk.height());
  // Drawn at TextScale times the new height (-40 × 0.8 = -32), not at the full 40 pixels.
  EXPECT_LE(bigInk.height(), 32);
  EXPECT_GT(CountPixels(Render(), Item("d"), qRgb(0, 0x80, 0)), 10) << "in the font's colour";
}

TEST_F(ViewMenu, IndentsDialogShowsAndAppliesIndentAndTextHeight) {
  // At start 29 and 80; applying them unchanged keeps both exactly, and so does reopening.
  EXPECT_EQ(Indents([](TRamulixmisc2* d) { d->Button2->click(); }), std::pair(29, 80));
  EXPECT_EQ(w.Nodes.ViewProps().Indent, 29);
  EXPECT_EQ(w.TextScale, 0.8f);
  EXPECT_EQ(Indents(), std::pair(29, 80));

  // Every text height comes back as it was applied.
  for (int p = 1; p <= 100; ++p) {
    Indents([p](TRamulixmisc2* d) {
      d->CSpinEdit2->setValue(p);
      d->Button2->click();
    });
    ASSERT_EQ(Indents().second, p);
  }
  EXPECT_EQ(w.TextScale, 1.0f) << "100 is exactly 1";

  // A new indent shows at once; "&Игнорировать" changes nothing.
  Indents([](TRamulixmisc2* d) {
    d->CSpinEdit1->setValue(40);
    d->CSpinEdit2->setValue(50);
    d->Button2->click();
  });
  EXPECT_EQ(w.TreeView1->indentation(), 40);
  EXPECT_EQ(w.TextScale, 0.5f);
  Indents([](TRamulixmisc2* d) {
    d->CSpinEdit1->setValue(7);
    d->CSpinEdit2->setValue(9);
    d->Button1->click();
  });
  EXPECT_EQ(w.Nodes.ViewProps().Indent, 40);
  EXPECT_EQ(w.TextScale, 0.5f);
  EXPECT_EQ(Indents(), std::pair(40, 50));
}

TEST_F(ViewMenu, IndentsDialogWithAValueOutsideItsRangeShowsTheNearestEnd) {
  TTreeViewProps v = w.Nodes.ViewProps();
  v.Indent = 1000;  // as an image file may hold
  w.Nodes.SetViewProps(v);
  w.TextScale = 3.0f;
  EXPECT_EQ(Indents(), std::pair(255, 100));
}

TEST(IndentsDialog, LooksAsDesignedAndItsCaptionsFit) {
  TTreeNodes nodes;
  float scale = 0.8f;
  TRamulixmisc2 d(&nodes, &scale);
  EXPECT_EQ(d.objectName(), "Ramulixmisc2");
  EXPECT_EQ(d.windowTitle(), "Отступы");
  EXPECT_TRUE(d.windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(d.GroupBox1->title(), "&Левый отступ");
  EXPECT_EQ(d.GroupBox2->title(), "&Высота текста");
  EXPECT_EQ(d.Button1->text(), "&Игнорировать");
  EXPECT_EQ(d.Button2->text(), "&Применить");
  EXPECT_TRUE(d.Button1->isDefault());
  EXPECT_EQ(d.CSpinEdit1->minimum(), 1);
  EXPECT_EQ(d.CSpinEdit1->maximum(), 255);
  EXPECT_EQ(d.CSpinEdit2->minimum(), 1);
  EXPECT_EQ(d.CSpinEdit2->maximum(), 100);
  d.show();
  EXPECT_EQ(d.pos(), QPoint(431, 349));
  EXPECT_GE(d.width(), 202);
  EXPECT_GE(d.height(), 83);
  for (QPushButton* b : {d.Button1, d.Button2}) EXPECT_GE(b->width(), b->sizeHint().width());
  for (QGroupBox* g : {d.GroupBox1, d.GroupBox2})
    EXPECT_GE(g->width(), g->fontMetrics().horizontalAdvance(g->title()) + 8);
  // Tab goes from one spin edit to the other.
  EXPECT_EQ(d.CSpinEdit1->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  EXPECT_EQ(d.CSpinEdit2->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

TEST(SpinEdit, StepsOnlyByArrowsOneAtATime) {
  TCSpinEdit e;
  e.setRange(1, 100);
  e.setValue(50);
  e.show();
  QTest::keyClick(&e, Qt::Key_Up);
  EXPECT_EQ(e.value(), 51);
  QTest::keyClick(&e, Qt::Key_Down);
  QTest::keyClick(&e, Qt::Key_Down);
  EXPECT_EQ(e.value(), 49);
  QTest::keyClick(&e, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(e.value(), 50) << "no ten-step jump with Ctrl";
  QTest::keyClick(&e, Qt::Key_PageUp);
  QTest::keyClick(&e, Qt::Key_PageDown);
  EXPECT_EQ(e.value(), 50);
  QTest::keyClicks(&e, "7");
  QTest::keyClick(&e, Qt::Key_Backspace);
  QTest::keyClick(&e, Qt::Key_Return);
  EXPECT_EQ(e.value(), 50) << "not typed into";
  EXPECT_EQ(e.text(), "50");
  for (auto mods : {Qt::NoModifier, Qt::ControlModifier}) {
    QWheelEvent wheel(QPointF(5, 5), e.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&e, &wheel);
  }
  EXPECT_EQ(e.value(), 50) << "no wheel";
  e.setValue(100);
  QTest::keyClick(&e, Qt::Key_Up);
  EXPECT_EQ(e.value(), 100) << "held within the range";
  e.stepUp();  // the arrow button's step
  EXPECT_EQ(e.value(), 100);
  e.stepDown();
  EXPECT_EQ(e.value(), 99);
}

// The font dialog's own window, without running it.
class FontDialogWindow : public ::testing::Test {
 protected:
  TFontProps start;  // the tree's start font: "Courier New" (maybe not installed), -19, bold
};

TEST_F(FontDialogWindow, ConfirmedUnchangedGivesTheSameFontBack) {
  for (TFontProps f : {start, TFontProps{"No Such Family", 20, 100, 0x00FF8000,
                                         TFontPitch::fpDefault, fsItalic | fsStrikeOut}}) {
    TFontDialogWindow d(f, 96);
    EXPECT_EQ(d.Result(), f) << f.Name;
  }
}

TEST_F(FontDialogWindow, ColourAndCharacterSetAreChosenByName) {
  TFontDialogWindow d(start, 96);
  EXPECT_EQ(d.ColorBox->currentText(), "Текст окна");
  EXPECT_EQ(d.CharsetBox->currentText(), "Кириллица");
  d.ColorBox->setCurrentIndex(d.ColorBox->findText("Красный"));
  emit d.ColorBox->activated(d.ColorBox->currentIndex());
  d.CharsetBox->setCurrentIndex(d.CharsetBox->findText("Греческий"));
  TFontProps r = d.Result();
  EXPECT_EQ(r.Color, 0x0000FFu);
  EXPECT_EQ(r.Charset, 161);
  // Every named colour but "clNone" and every named set is offered, then the user's own colour.
  EXPECT_EQ(d.ColorBox->count(), static_cast<int>(ColorNames().size()));
  EXPECT_EQ(d.CharsetBox->count(), static_cast<int>(CharsetNames().size()));
}

TEST_F(FontDialogWindow, OwnColourIsPickedAndCancelKeepsTheLastChoice) {
  TFontDialogWindow d(start, 96);
  const int own = d.ColorBox->count() - 1;
  TColor offered = 0;
  d.PickColor = [&](TColor& c) {
    offered = c;
    c = 0x00FF8000;
    return true;
  };
  d.ColorBox->setCurrentIndex(own);
  emit d.ColorBox->activated(own);
  EXPECT_EQ(d.Result().Color, 0x00FF8000u);
  EXPECT_EQ(offered, QColorToTColor(TColorToQColor(clWindowText, QGuiApplication::palette())))
      << "starts from the colour chosen so far";
  d.ColorBox->setCurrentIndex(d.ColorBox->findText("Синий"));
  emit d.ColorBox->activated(d.ColorBox->currentIndex());
  d.PickColor = [](TColor&) { return false; };
  d.ColorBox->setCurrentIndex(own);
  emit d.ColorBox->activated(own);
  EXPECT_EQ(d.ColorBox->currentText(), "Синий");
  EXPECT_EQ(d.Result().Color, 0xFF0000u);
}

TEST_F(FontDialogWindow, UnnamedColourAndCharacterSetStayChoosable) {
  TFontProps f = start;
  f.Color = 0x00123456;
  f.Charset = 100;
  TFontDialogWindow d(f, 96);
  EXPECT_EQ(d.ColorBox->currentIndex(), d.ColorBox->count() - 1);
  EXPECT_EQ(d.CharsetBox->currentText(), "Набор 100");
  EXPECT_EQ(d.Result(), f);
}

TEST_F(FontDialogWindow, SizeFamilyAndStyleComeFromTheChooserWhenChanged) {
  TFontDialogWindow d(start, 96);
  QFont f = d.FontChooser->currentFont();
  EXPECT_EQ(f.pointSize(), 14) << "-19 pixels at 96 per inch";
  f.setPointSize(20);
  f.setUnderline(true);
  d.FontChooser->setCurrentFont(f);
  TFontProps r = d.Result();
  EXPECT_EQ(r.Height, -27);
  EXPECT_EQ(r.Style & fsUnderline, fsUnderline);
  EXPECT_EQ(r.Style & fsBold, start.Style & fsBold) << "a style bit left alone stays";
  EXPECT_EQ(r.Name, start.Name) << "the family was not changed";
  // Another family: its name and pitch are taken.
  const QString other = QFontInfo(QFont(QStringLiteral("Sans Serif"))).family();
  if (other != f.family()) {
    f.setFamily(other);
    d.FontChooser->setCurrentFont(f);
    r = d.Result();
    EXPECT_EQ(r.Name, other.toStdString());
    EXPECT_EQ(r.Pitch,
              QFontDatabase::isFixedPitch(other) ? TFontPitch::fpFixed : TFontPitch::fpVariable);
  }
}

TEST_F(FontDialogWindow, ShowsTheFontsStyleWithQtsRussianTexts) {
  // Qt's translations rename the styles that the chooser looks the font's style up by.
  QTranslator russian;
  if (!russian.load(QStringLiteral("qtbase_ru"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    GTEST_SKIP() << "no Russian Qt translation installed";
  QCoreApplication::installTranslator(&russian);
  TFontDialogWindow d(start, 96);
  QCoreApplication::removeTranslator(&russian);
  const QFont shown = d.FontChooser->currentFont();
  bool boldUpright = false;
  for (const QString& style : QFontDatabase::styles(shown.family())) {
    QFont f = QFontDatabase::font(shown.family(), style, 14);
    boldUpright |= f.bold() && !f.italic();
  }
  if (!boldUpright) GTEST_SKIP() << shown.family().toStdString() << " has no bold upright style";
  EXPECT_TRUE(shown.bold());
  EXPECT_FALSE(shown.italic());
}

TEST_F(FontDialogWindow, EscapeInTheChooserClosesTheWholeDialog) {
  TFontDialogWindow d(start, 96);
  d.show();
  QTest::keyClick(d.FontChooser, Qt::Key_Escape);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_TRUE(d.FontChooser->isVisibleTo(&d)) << "the chooser itself stays in the window";
}

}  // namespace
