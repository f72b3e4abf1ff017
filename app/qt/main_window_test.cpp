// The main window's menus, tool bar, source list and whole-tree commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "app/Unit1.h"

namespace {

struct MenuRow {
  const char* item;
  const char* caption;
  const char* shortcut;  // as Qt writes it (portable text)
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
    {"N43", "&Модифицировать", "F11", true, false},
    {"N39", "&Развернуть", "Ctrl+Shift+F8", true, false},
    {"N41", "&Свернуть", "F8", true, false},
    {"N34", "О &программе", "F1", true, false},
    {"N35", "О &управлении", "Ctrl+F1", true, false},
    {"N31", "О &авторе", "Shift+F1", true, false},
};

QStringList Captions(const QList<QAction*>& actions) {
  QStringList out;
  for (QAction* a : actions) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return out;
}

class MainWindowTest : public ::testing::Test {
 protected:
  TRamulixcn w;
};

TEST_F(MainWindowTest, CommandItemsHaveTheirCaptionsShortcutsAndStartStates) {
  for (const MenuRow& r : kMenuRows) {
    auto* a = w.findChild<QAction*>(QString::fromLatin1(r.item));
    ASSERT_NE(a, nullptr) << r.item;
    EXPECT_EQ(a->text(), QString::fromUtf8(r.caption)) << r.item;
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(r.shortcut))
        << r.item;
    EXPECT_EQ(a->isEnabled(), r.enabled) << r.item;
    EXPECT_EQ(a->isChecked(), r.checked) << r.item;
  }
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
  using L = QStringList;
  EXPECT_EQ(Captions(w.N1->menu()->actions()),
            (L{"&Синтаксис", "&Параметры", "-", "Соз&дание", "&Загрузка", "С&охранение", "О&браз",
               "-", "&Выход"}));
  EXPECT_EQ(Captions(w.N47->menu()->actions()), (L{"&Сохранение", "&Загрузка"}));
  EXPECT_EQ(Captions(w.PopupMenu1->actions()),
            (L{"&Найти", "-", "&Добавить", "&Удалить", "&Переместить", "Д&ублировать", "-",
               "&Развернуть", "&Свернуть", "-", "По&метить"}));
  EXPECT_EQ(Captions(w.N17->menu()->actions()), (L{"&Перед", "&Внутрь", "П&осле"}));
  EXPECT_EQ(Captions(w.N16->menu()->actions()), (L{"&Листья", "&Узел"}));
  EXPECT_EQ(Captions(w.N26->menu()->actions()),
            (L{"&Линии", "&Узлы", "&Вершина", "-", "&Статус", "&Инструменты", "-", "&Шрифт", "&Фон",
               "-", "&Отступы"}));
  EXPECT_EQ(Captions(w.N42->menu()->actions()), (L{"&Модифицировать", "-"}));
  EXPECT_EQ(Captions(w.N38->menu()->actions()), (L{"&Развернуть", "&Свернуть", "-"}));
  EXPECT_EQ(Captions(w.N2->menu()->actions()), (L{"О &программе", "О &управлении", "О &авторе"}));
}

TEST_F(MainWindowTest, BarReadsMainEditViewBookmarksWindowsWithInformationAtTheRight) {
  EXPECT_EQ(Captions(w.MainMenu1->actions()),
            (QStringList{"&Главное", "&Правка", "&Вид", "&Закладки", "&Окна"}));
  auto* right = qobject_cast<QMenuBar*>(w.MainMenu1->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(Captions(right->actions()), QStringList{"&Информация"});
  EXPECT_EQ(w.MainMenu1->actions()[1]->menu(), w.PopupMenu1);
}

}  // namespace
