// Test helper: the window's message boxes answered OK, each kept as "caption|text".
#pragma once

#include <QMessageBox>
#include <QStringList>

#include "app/Unit1.h"

inline void LogMessages(TRamulixcn& w, QStringList& log) {
  w.MessageBox = [&log](QWidget*, const QString& text, const QString& caption, QMessageBox::Icon,
                        QMessageBox::StandardButtons) {
    log << caption + "|" + text;
    return QMessageBox::Ok;
  };
}
