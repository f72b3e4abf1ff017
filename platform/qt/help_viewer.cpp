#include "platform/qt/help_viewer.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTextBrowser>

namespace {
// Our help file is a few kilobytes; anything much larger is not ours.
constexpr qint64 kMaxHelpFile = 4 << 20;
QString gHelpFile;
}  // namespace

THelpViewer::THelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), list_(new QListWidget(this)), text_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Справка Ramulix"));
  resize(760, 480);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addWidget(text_, 3);
  text_->setOpenLinks(false);
  // The file's lines are the layout: keep them, in a fixed font so that columns line up.
  text_->setLineWrapMode(QTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  connect(list_, &QListWidget::currentRowChanged, this, &THelpViewer::ShowTopic);
}

bool THelpViewer::Load(const QString& path) {
  topics_.clear();
  list_->clear();
  text_->clear();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxHelpFile) return false;
  QByteArray content = f.read(kMaxHelpFile);
  topics_ = ParseHelpFile(std::string_view(content.constData(), size_t(content.size())));
  for (const THelpTopic& t : topics_) list_->addItem(QString::fromStdString(t.Keyword));
  return true;
}

bool THelpViewer::ShowKeyword(const QString& keyword) {
  const THelpTopic* t = FindHelpTopic(topics_, keyword.toStdString());
  if (!t) {
    list_->setCurrentRow(-1);
    text_->setPlainText(QStringLiteral("Раздел «%1» в файле справки не найден.").arg(keyword));
    return false;
  }
  list_->setCurrentRow(static_cast<int>(t - topics_.data()));
  return true;
}

void THelpViewer::ShowTopic(int index) {
  if (index < 0 || index >= static_cast<int>(topics_.size())) return;
  text_->setPlainText(QString::fromStdString(topics_[size_t(index)].Text));
}

QString THelpViewer::Text() const {
  return text_->toPlainText();
}

void SetHelpFile(const QString& path) {
  gHelpFile = path;
}
QString HelpFile() {
  return gHelpFile;
}

void ShowHelpKeyword(const QString& keyword) {
  static QPointer<THelpViewer> viewer;
  if (!viewer) {
    viewer = new THelpViewer;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setAttribute(Qt::WA_QuitOnClose, false);  // closing the main window still ends all
  }
  // Read afresh each time, so an edited help file shows without a restart.
  if (!viewer->Load(gHelpFile)) {
    QMessageBox::warning(nullptr, QStringLiteral("Справка"),
                         QStringLiteral("Не удалось открыть файл справки %1.").arg(gHelpFile));
    viewer->close();
    return;
  }
  viewer->ShowKeyword(keyword);
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
}
