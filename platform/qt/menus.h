// Menus that write shortcuts as the program's own shortcut text, and a menu bar whose menus after
// a separator stand at its right end.
#pragma once

#include <QMenu>

class QMenuBar;

// A menu that shows an item's shortcut in the program's own form ("Shift+Ctrl+F2") rather than
// Qt's ("Ctrl+Shift+F2"). The text comes from the item's property "ShortCutText"; items without
// it show Qt's text. The keys themselves stay Qt's shortcuts.
class TShortCutMenu : public QMenu {
  Q_OBJECT
 public:
  using QMenu::QMenu;
  // The text the menu draws for an item: caption, a tab and the shortcut text when it has one.
  QString ItemText(const QAction* item) const;

 protected:
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

// Lays the menus after the bar's first separator out at its right end, and keeps them in the
// bar's keyboard travel (Left and Right pass through every menu).
void RightJustifyAfterSeparator(QMenuBar* bar);
