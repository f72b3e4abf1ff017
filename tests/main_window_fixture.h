// Test fixture: the main window with every way out to a modal window, help or a message box
// stubbed, so that any command runs with no one to answer.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>
#include <QStringList>

#include "app/Unit1.h"

// File, font and colour dialogs are cancelled, other dialogs rejected, help shows nothing, and
// message boxes are answered Cancel, their texts kept in messages. A test replaces a stub to
// answer otherwise.
class MainWindowFixture : public ::testing::Test {
 protected:
  MainWindowFixture() {
    for (TFileDialog* d : {&w.OpenDialog1, &w.OpenDialog2, &w.SaveDialog1})
      d->ExecuteHook = [](TFileDialog&) { return false; };
    w.FontDialog1.ExecuteHook = [](TFontDialog&) { return false; };
    w.ColorDialog1.ExecuteHook = [](TColorDialog&) { return false; };
    w.ShowModal = [](QDialog*) { return int(QDialog::Rejected); };
    w.ShowHelpKeyword = [](const QString&) {};
    w.MessageBox = [this](QWidget*, const QString& text, const QString&, QMessageBox::Icon,
                          QMessageBox::StandardButtons) {
      messages << text;
      return QMessageBox::Cancel;
    };
  }

  TRamulixcn w;
  QStringList messages;
};
