// The program's own help viewer: shows the topics of the help file (platform/help_file.h) and
// opens one by its keyword, as the help commands ask.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "platform/help_file.h"

class QDialogButtonBox;
class QListWidget;
class QTextBrowser;

class THelpViewer : public QWidget {
  Q_OBJECT
 public:
  explicit THelpViewer(QWidget* parent = nullptr);

  // Reads the help file; false (and no topics) when it cannot be read or is too large.
  bool Load(const QString& path);
  // Shows the topic of keyword; without it, the list of topics and a line saying so.
  bool ShowKeyword(const QString& keyword);
  QString Text() const;
  QTextBrowser* TextView() const { return text_; }
  // The row with the close button below the text; Escape closes the window too.
  QDialogButtonBox* Buttons() const { return buttons_; }
  const std::vector<THelpTopic>& Topics() const { return topics_; }

 private:
  void ShowTopic(int index);
  // Sizes the window so that the longest line of any topic fits (as far as the screen allows).
  void FitToText();

  std::vector<THelpTopic> topics_;
  QListWidget* list_;
  QTextBrowser* text_;
  QDialogButtonBox* buttons_;
};

// The help file of the application (set at start-up).
void SetHelpFile(const QString& path);
QString HelpFile();
// Opens the help file's topic for keyword in the one viewer window of the program. A missing
// file is reported with a message box.
void ShowHelpKeyword(const QString& keyword);
