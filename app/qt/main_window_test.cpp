// The main window's menus, tool bar, source list and whole-tree commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <functional>

#include "analysis/Unit2.h"
#include "app/Unit1.h"
#include "platform/qt/help_viewer.h"
#include "platform/qt/menus.h"
#include "tests/main_window_fixture.h"
#include "view/Unit3.h"

namespace {

// One expected command item. item is the action's object name, by which findChild looks it up, and
// caption is UTF-8 text with its "&" mnemonic included, so moving the mnemonic alone already fails
// a row.
struct MenuRow {
  const char* item;
  const char* caption;
  const char* shortcut;  // as Qt writes it (portable text)
  // Both are compared for every row. An item that can't be checked also reads as unchecked, so
  // false fits it too.
  bool enabled, checked;
};

// Every command item with its caption, shortcut and state at start.
const MenuRow kMenuRows[] = {
    {"N4", "&Синтаксис", "Ctrl+F3", true, false},
    {"N8", "&Параметры", "F9", true, false},
    {"N24", "Соз&дание", "Shift+F3", true, false},
    {"N5", "&Загрузка", "F3", false, false},
    {"N6", "С&охранение", "F2", true, false},
    {"N48", "&Сохранение", "Ctrl+Shift+F2", true, false},
    {"N49", "&Загрузка", "Ctrl+Shift+F3", true, false},
    {"N3", "&Выход", "F10", true, false},
    {"N22", "&Найти", "F7", true, false},
    {"N18", "&Перед", "Ctrl+Ins", true, false},
    {"N20", "&Внутрь", "Ins", true, false},
    {"N19", "П&осле", "Shift+Ins", true, false},
    {"N14", "&Листья", "Shift+Del", true, false},
    {"N12", "&Узел", "Ctrl+Del", true, false},
    {"N30", "&Переместить", "F6", true, false},
    {"N32", "Д&ублировать", "F5", true, false},
    {"N15", "&Развернуть", "Shift+F8", true, false},
    {"N13", "&Свернуть", "Ctrl+F8", true, false},
    {"N51", "По&метить", "Ctrl+Shift+F11", true, false},
    {"N28", "&Линии", "F4", true, true},
    {"N27", "&Узлы", "Ctrl+F4", true, true},
    {"N29", "&Вершина", "Shift+F4", true, true},
    {"N37", "&Статус", "Ctrl+F11", true, true},
    {"N23", "&Инструменты", "Shift+F11", true, true},
    {"N9", "&Шрифт", "Ctrl+F9", true, false},
    {"N33", "&Фон", "Shift+F9", true, false},
    {"N46", "&Отступы", "Ctrl+Shift+F9", true, false},
    {"N52", "UTF-&8", "", false, false},  // nothing selected
    {"N43", "&Модифицировать", "F11", true, false},
    {"N39", "&Развернуть", "Ctrl+Shift+F8", true, false},
    {"N41", "&Свернуть", "F8", true, false},
    {"N34", "О &программе", "F1", true, false},
    {"N35", "О &управлении", "Ctrl+F1", true, false},
    {"N31", "О &авторе", "Shift+F1", true, false},
};

// Separators become "-" whatever text they carry, so one list comparison covers order, grouping
// and captions. A submenu appears as the caption of its own action; its contents need a separate
// call.
QStringList Captions(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

// Every way out to a modal window or another window is stubbed, so items can run.
class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, CommandItemsHaveTheirCaptionsShortcutsAndStartStates) {
  for (const MenuRow& r : kMenuRows) {
    auto* a = w.findChild<QAction*>(QString::fromLatin1(r.item));
    // Stops at a missing item, since the checks below dereference the pointer.
    ASSERT_NE(a, nullptr) << r.item;
    EXPECT_EQ(a->text(), QString::fromUtf8(r.caption)) << r.item;
    // Portable text doesn't depend on the interface language, so the installed translations can't
    // change the result. An item without a shortcut gives an empty string, as the row of N52
    // expects.
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(r.shortcut))
        << r.item;
    EXPECT_EQ(a->isEnabled(), r.enabled) << r.item;
    EXPECT_EQ(a->isChecked(), r.checked) << r.item;
  }
}

// "&Параметры" shows the options dialog through the same hook as the other dialogs.
TEST_F(MainWindowTest, OptionsCommandShowsTheOptionsDialogThroughShowModal) {
  TRamulixmisc0 options(&w);
  QDialog* shown = nullptr;
  w.ShowModal = [&](QDialog* d) {
    shown = d;
    // Returning at once takes the place of the modal loop, so trigger() comes back and the test
    // can look at what was passed.
    return int(QDialog::Rejected);
  };
  w.N8->trigger();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, Ramulixmisc0);
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
  using L = QStringList;
  // The extra parentheses around each list keep its commas from splitting the macro's arguments.
  EXPECT_EQ(Captions(w.N1->menu()->actions()),
            (L{"&Синтаксис", "&Параметры", "-", "Соз&дание", "&Загрузка", "С&охранение", "О&браз",
               "-", "&Выход"}));
  EXPECT_EQ(Captions(w.N47->menu()->actions()), (L{"&Сохранение", "&Загрузка", "&Восстановить…"}));
  EXPECT_EQ(Captions(w.PopupMenu1->actions()),
            (L{"&Найти", "-", "&Добавить", "&Удалить", "&Переместить", "Д&ублировать", "-",
               "&Развернуть", "&Свернуть", "-", "По&метить", "-", "&Отменить", "&Вернуть"}));
  EXPECT_EQ(Captions(w.N17->menu()->actions()), (L{"&Перед", "&Внутрь", "П&осле"}));
  EXPECT_EQ(Captions(w.N16->menu()->actions()), (L{"&Листья", "&Узел"}));
  EXPECT_EQ(Captions(w.N26->menu()->actions()),
            (L{"&Линии", "&Узлы", "&Вершина", "-", "&Статус", "&Инструменты", "-", "&Шрифт", "&Фон",
               "-", "&Отступы", "UTF-&8"}));
  // In a fresh window nothing follows the closing separator, here and in the menu of N38 below.
  EXPECT_EQ(Captions(w.N42->menu()->actions()), (L{"&Модифицировать", "-"}));
  EXPECT_EQ(Captions(w.N38->menu()->actions()), (L{"&Развернуть", "&Свернуть", "-"}));
  EXPECT_EQ(Captions(w.N2->menu()->actions()), (L{"О &программе", "О &управлении", "О &авторе"}));
}

TEST_F(MainWindowTest, BarReadsMainEditViewBookmarksWindowsWithInformationAtTheRight) {
  EXPECT_EQ(Captions(w.MainMenu1->actions()),
            (QStringList{"&Главное", "&Правка", "&Вид", "&Закладки", "&Окна", "-", "&Информация"}));
  EXPECT_EQ(w.MainMenu1->actions()[1]->menu(), w.PopupMenu1);
  w.resize(600, 300);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const QRect info = w.MainMenu1->actionGeometry(w.N2);
  // Allows 12 pixels of margin: in a bar 600 wide the item has to end at 588 or further right.
  EXPECT_GE(info.right(), w.MainMenu1->width() - 12) << "drawn at the far right";
  // The gap of more than 40 pixels shows that the item is pushed away from its neighbour and
  // doesn't merely follow it in a bar that happens to be full.
  EXPECT_GT(info.left(), w.MainMenu1->actionGeometry(w.N38).right() + 40);
}

// Left and Right in an open menu travel through every menu of the bar, "&Информация" included.
TEST_F(MainWindowTest, ArrowKeysReachEveryMenuOfTheBar) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.activateWindow();
  QList<QAction*> seen;
  w.MainMenu1->setActiveAction(w.N1);
  // Six passes for the bar's six menus; its seventh action is the separator, which the keys must
  // skip. Each pass notes the active menu before pressing Right, so the sixth press leaves N2 and
  // must wrap round to N1.
  for (int i = 0; i < 6; ++i) {
    seen << w.MainMenu1->activeAction();
    QMenu* open = w.MainMenu1->activeAction()->menu();
    ASSERT_NE(open, nullptr);
    // The key goes to the open menu and not to the bar, because an open popup is what receives the
    // keyboard.
    QTest::keyClick(open, Qt::Key_Right);
  }
  EXPECT_EQ(seen, (QList<QAction*>{w.N1, w.PopupMenu1->menuAction(), w.N26, w.N42, w.N38, w.N2}));
  EXPECT_EQ(w.MainMenu1->activeAction(), w.N1) << "and round again";
  QTest::keyClick(w.N1->menu(), Qt::Key_Left);
  EXPECT_EQ(w.MainMenu1->activeAction(), w.N2);
  // Closes the menu that the last key opened, so that no popup is still up when the window is
  // destroyed.
  QTest::keyClick(w.N2->menu(), Qt::Key_Escape);
}

// The menus write shortcuts as the tool-bar hints do: "Shift+" before "Ctrl+".
TEST_F(MainWindowTest, MenusShowShiftBeforeCtrl) {
  struct {
    QAction* item;
    const char* shown;
  } rows[] = {
      {w.N48, "&Сохранение\tShift+Ctrl+F2"}, {w.N49, "&Загрузка\tShift+Ctrl+F3"},
      {w.N46, "&Отступы\tShift+Ctrl+F9"},    {w.N39, "&Развернуть\tShift+Ctrl+F8"},
      {w.N18, "&Перед\tCtrl+Ins"},           {w.N41, "&Свернуть\tF8"},
  };
  for (const auto& r : rows) {
    // The item's parent has to be the menu that shows it. Any other parent gives null here, the
    // cast below passes the null on, and the assertion reports it.
    QMenu* menu = qobject_cast<QMenu*>(r.item->parent());
    auto* own = dynamic_cast<TShortCutMenu*>(menu);
    ASSERT_NE(own, nullptr) << r.shown;
    // The tab divides the caption from the shortcut column, so the comparison covers both halves
    // of the line.
    EXPECT_EQ(own->ItemText(r.item), QString::fromUtf8(r.shown));
  }
  auto* popup = dynamic_cast<TShortCutMenu*>(w.PopupMenu1);
  ASSERT_NE(popup, nullptr);
  // Two outcomes pass: the shortcut in the menus' order, or no shortcut column at all. A column
  // reading "Ctrl+Shift+F11" has a tab but the wrong ending, so it fails.
  EXPECT_TRUE(popup->ItemText(w.N51).endsWith(QStringLiteral("Shift+Ctrl+F11")) ||
              !popup->ItemText(w.N51).contains('\t'));
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ToolButtonsRunTheirItemsAndShowTheirHints) {
  // Each hint is the item's caption without "&", a blank and the shortcut: "&Перед" with Ctrl+Ins
  // gives "Перед Ctrl+Ins".
  struct {
    QToolButton* button;
    QAction* item;
    const char* hint;
  } rows[] = {
      {w.ToolButton1, w.N4, "Синтаксис Ctrl+F3"}, {w.ToolButton3, w.N24, "Создание Shift+F3"},
      {w.ToolButton4, w.N5, "Загрузка F3"},       {w.ToolButton5, w.N6, "Сохранение F2"},
      {w.ToolButton7, w.N18, "Перед Ctrl+Ins"},   {w.ToolButton8, w.N20, "Внутрь Ins"},
      {w.ToolButton9, w.N12, "Узел Ctrl+Del"},    {w.ToolButton11, w.N34, "О программе F1"},
  };
  w.N5->setEnabled(true);  // so that every item can run
  for (const auto& r : rows) {
    EXPECT_EQ(r.button->toolTip(), QString::fromUtf8(r.hint)) << r.hint;
    EXPECT_FALSE(r.button->icon().isNull()) << r.hint;
    int runs = 0;
    auto c = QObject::connect(r.item, &QAction::triggered, [&] { ++runs; });
    // click() does nothing on a disabled button, and a count of 0 would then look like a missing
    // connection.
    r.button->setEnabled(true);
    r.button->click();
    // The lambda holds a reference to runs, which ends with this pass. Left connected, a later
    // trigger of the same item would write to a dead variable.
    QObject::disconnect(c);
    // Exactly one run: 0 means the button isn't tied to its item, 2 that it is tied twice.
    EXPECT_EQ(runs, 1) << r.hint;
  }
}

TEST_F(MainWindowTest, LoadStartsDisabledOnItsButtonToo) {
  EXPECT_FALSE(w.N5->isEnabled());
  EXPECT_FALSE(w.ToolButton4->isEnabled());
  // The counter-check: loading alone is held back, not the whole tool bar.
  EXPECT_TRUE(w.ToolButton1->isEnabled());
}

TEST_F(MainWindowTest, ToolBarStacksButtonsAndSeparatorsTopToBottom) {
  QStringList names;
  for (QAction* a : w.ToolBar1->actions()) {
    QWidget* b = w.ToolBar1->widgetForAction(a);
    // A separator is named through its action, a button through its widget, so both kinds share
    // one numbered sequence.
    names << (a->isSeparator() ? a->objectName() : b->objectName());
  }
  EXPECT_EQ(names, (QStringList{"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4",
                                "ToolButton5", "ToolButton6", "ToolButton7", "ToolButton8",
                                "ToolButton9", "ToolButton10", "ToolButton11"}));
  EXPECT_EQ(w.ToolBar1->orientation(), Qt::Vertical);
  EXPECT_EQ(w.toolBarArea(w.ToolBar1), Qt::RightToolBarArea);
}

// At start the window is 400 x 300 frame included, and the tree view fills what the 27-pixel
// tool bar leaves: with a window manager's 4-pixel frame that is the width an image's view has
// by default, which the command-line program writes.
TEST_F(MainWindowTest, StartsAtItsOuterSizeWithTheTreeViewAnImageHas) {
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // At once: a size that changed later would move rows under tests that start right away.
  EXPECT_EQ(w.frameGeometry().size(), TRamulixcn::kOuterSize);
  EXPECT_EQ(w.ToolBar1->width(), TRamulixcn::kToolBarWidth);
  // width() leaves out the window manager's frame, so this holds whatever frame the desktop draws.
  EXPECT_EQ(w.TreeView1->width(), w.width() - TRamulixcn::kToolBarWidth);
  for (QAction* a : w.ToolBar1->actions()) {
    if (a->isSeparator()) continue;
    QWidget* b = w.ToolBar1->widgetForAction(a);
    // Both rectangles are in the tool bar's coordinates; a button wider than the narrow bar would
    // stick out and be cut off.
    EXPECT_TRUE(w.ToolBar1->rect().contains(b->geometry())) << b->objectName().toStdString();
  }
  // A fixed example instead of the real frame keeps the sum independent of the desktop: 400 - 2 *
  // 4 - 27 = 365.
  const int exampleFrame = 4;
  EXPECT_EQ(TRamulixcn::kOuterSize.width() - 2 * exampleFrame - TRamulixcn::kToolBarWidth,
            TTreeViewProps().Width);
  // Pins the number itself, as the comparison above would still pass if both sides changed
  // together.
  EXPECT_EQ(TTreeViewProps().Width, 365);
}

TEST_F(MainWindowTest, PopupItemsRunFromTheBarTheContextMenuAndByNumber) {
  // "&Правка" in the bar is the context menu itself, so both reach the same item.
  EXPECT_EQ(w.MainMenu1->actions()[1]->menu(), w.PopupMenu1);
  // With this policy the tree view only emits a signal for a context menu request, which leaves
  // showing the menu to the window.
  EXPECT_EQ(w.TreeView1->contextMenuPolicy(), Qt::CustomContextMenu);
  int runs = 0;
  QObject::connect(w.N18, &QAction::triggered, [&] { ++runs; });
  // The low 16 bits of the first argument carry the item's number and the bits above them the
  // notification code; the second argument is 0 for a menu.
  EXPECT_TRUE(w.WMCommand(TRamulixcn::CommandOf(w.N18), 0));
  EXPECT_EQ(runs, 1);
  // A notification code or a control makes it no menu command.
  EXPECT_FALSE(w.WMCommand((1u << 16) | TRamulixcn::CommandOf(w.N18), 0));
  EXPECT_FALSE(w.WMCommand(TRamulixcn::CommandOf(w.N18), 1));
  EXPECT_FALSE(w.WMCommand(9999, 0));
  // Still 1: the refused calls returned false and triggered nothing either.
  EXPECT_EQ(runs, 1);
}

TEST_F(MainWindowTest, EveryCommandItemActsAsAWindowShortcut) {
  for (const MenuRow& r : kMenuRows) {
    auto* a = w.findChild<QAction*>(QString::fromLatin1(r.item));
    // A shortcut works only through widgets its action was added to. Having the window itself
    // among them keeps the keys independent of the menus.
    EXPECT_TRUE(w.actions().contains(a)) << r.item;
    EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut) << r.item;
  }
}

TEST_F(MainWindowTest, HelpAndAboutCommands) {
  QStringList keywords;
  w.ShowHelpKeyword = [&](const QString& k) { keywords << k; };
  QDialog* shown = nullptr;
  w.ShowModal = [&](QDialog* d) {
    shown = d;
    return int(QDialog::Accepted);
  };
  w.N34->trigger();
  w.N35->trigger();
  EXPECT_EQ(keywords, (QStringList{"О программе", "О управлении"}));
  w.N31->trigger();
  // Gives null both when no dialog was shown and when another one was, so the assertion below
  // covers the two cases.
  auto* about = qobject_cast<TRamulixabout*>(shown);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->windowTitle(), QStringLiteral("О авторе"));
  // The design's size at least, and room for the button's whole caption in the desktop's font.
  EXPECT_GE(about->width(), 193);
  EXPECT_GE(about->height(), 127);
  EXPECT_GE(about->OKButton->width(), about->OKButton->sizeHint().width());
  EXPECT_GE(about->OKButton->height(), 25);
  EXPECT_TRUE(about->rect().contains(about->OKButton->geometry()));
  // Version's position is relative to Panel1. Shifting it by the panel's own position brings both
  // rectangles into the dialog's coordinates.
  EXPECT_TRUE(about->Panel1->geometry().contains(
      about->Version->geometry().translated(about->Panel1->pos())));
  EXPECT_EQ(about->ProductName->text(), QStringLiteral("Ramulix"));
  EXPECT_EQ(about->Version->text(), QStringLiteral("Version 1.3"));
  EXPECT_EQ(about->OKButton->text(), QStringLiteral("&Продолжить"));
  EXPECT_TRUE(about->OKButton->isDefault());
  EXPECT_FALSE(about->ProgramIcon->pixmap().isNull());
  about->OKButton->click();
  // The hook never ran the dialog, and its return value isn't stored there, so Accepted can only
  // come from the click.
  EXPECT_EQ(about->result(), QDialog::Accepted);
}

TEST(HelpViewer, ShippedFileHoldsBothKeywords) {
  THelpViewer viewer;
  ASSERT_TRUE(viewer.Load(QCoreApplication::applicationDirPath() + "/Ramulix.hlp"));
  for (const char* k : {"О программе", "О управлении"}) {
    EXPECT_TRUE(viewer.ShowKeyword(QString::fromUtf8(k))) << k;
    EXPECT_FALSE(viewer.Text().isEmpty()) << k;
  }
  // Sized to its text: no line of either topic is cut or wrapped.
  viewer.show();
  // The viewport's width is settled only once the window is up, and the line count below depends
  // on it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  for (const char* k : {"О программе", "О управлении"}) {
    viewer.ShowKeyword(QString::fromUtf8(k));
    QTextDocument* doc = viewer.TextView()->document();
    doc->setTextWidth(viewer.TextView()->viewport()->width());
    // A block is one paragraph. Laid out at the visible width, a wrapped paragraph adds a line but
    // no block: three paragraphs with one wrapped give 4 lines against 3 blocks.
    EXPECT_EQ(doc->lineCount(), doc->blockCount()) << k;
    EXPECT_EQ(viewer.TextView()->horizontalScrollBar()->maximum(), 0) << k;
  }
  // An unknown keyword is reported twice, by the result and by a text in the viewer that names it.
  EXPECT_FALSE(viewer.ShowKeyword(QStringLiteral("Нет такого")));
  EXPECT_TRUE(viewer.Text().contains(QStringLiteral("Нет такого")));
  EXPECT_FALSE(viewer.Load(QStringLiteral("/nonexistent/Ramulix.hlp")));
}

TEST(HelpViewer, ClosesByItsButtonAndByEscape) {
  struct {
    const char* way;
    std::function<void(THelpViewer&)> close;
  } cases[] = {
      {"the close button",
       [](THelpViewer& v) {
         // A failed ASSERT leaves only this lambda, not the test; the viewer then stays open and
         // the visibility check after the call fails as well.
         ASSERT_NE(v.Buttons(), nullptr);
         QPushButton* b = v.Buttons()->button(QDialogButtonBox::Close);
         ASSERT_TRUE(b && b->isVisible());
         b->click();
       }},
      {"Escape", [](THelpViewer& v) { QTest::keyClick(v.TextView(), Qt::Key_Escape); }},
  };
  for (const auto& c : cases) {
    // A new viewer for each way, so that the second case doesn't start from one already closed.
    THelpViewer viewer;
    ASSERT_TRUE(viewer.Load(QCoreApplication::applicationDirPath() + "/Ramulix.hlp"));
    viewer.ShowKeyword(QStringLiteral("О управлении"));
    viewer.show();
    viewer.activateWindow();
    // Shortcuts are matched only in the active window, so being exposed isn't enough before Escape
    // is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer)) << c.way;
    c.close(viewer);
    EXPECT_FALSE(viewer.isVisible()) << c.way;
  }
}

}  // namespace
