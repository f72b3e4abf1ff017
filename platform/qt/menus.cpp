#include "platform/qt/menus.h"

#include <QAction>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {
// The styles' own switch for a right-justified part of a menu bar: a separator starts it.
class TRightJustifyStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DrawMenuBarSeparator) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};
}  // namespace

void TShortCutMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  // The menu reserves the width of Qt's text; ours holds the same characters in another order.
  const qsizetype tab = option->text.indexOf(QLatin1Char('\t'));
  const QVariant own = action ? action->property("ShortCutText") : QVariant();
  if (tab >= 0 && own.isValid() && !own.toString().isEmpty())
    option->text = option->text.left(tab + 1) + own.toString();
}

QString TShortCutMenu::ItemText(const QAction* item) const {
  QStyleOptionMenuItem option;
  initStyleOption(&option, item);
  return option.text;
}

void RightJustifyAfterSeparator(QMenuBar* bar) {
  auto* style = new TRightJustifyStyle(QStyleFactory::create(bar->style()->name()));
  style->setParent(bar);
  bar->setStyle(style);
}
