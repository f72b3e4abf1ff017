// Undo and redo commands of the main window: the history itself is the core's
// (editing/edit_history.h); these take a step back or forward and keep the two items' captions.
#include <QAction>
#include <new>

#include "app/Unit1.h"
#include "platform/qt/qt_text.h"

namespace {
QString ItemCaption(const char* verb, std::string_view step) {
  QString caption = QString::fromUtf8(verb);
  if (!step.empty())
    caption += QStringLiteral(": ") + QString::fromUtf8(step.data(), qsizetype(step.size()));
  return caption;
}
}  // namespace

// A turn that finds too little memory changes nothing; the command's guard says so.
void TRamulixcn::N54Click(QObject*) {
  if (History.CanUndo() && !History.Undo()) throw std::bad_alloc();
}

void TRamulixcn::N55Click(QObject*) {
  if (History.CanRedo() && !History.Redo()) throw std::bad_alloc();
}

void TRamulixcn::UpdateUndoItems() {
  N54->setText(ItemCaption("&Отменить", History.UndoCaption()));
  N54->setEnabled(History.CanUndo());
  N55->setText(ItemCaption("&Вернуть", History.RedoCaption()));
  N55->setEnabled(History.CanRedo());
}
