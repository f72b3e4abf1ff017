#include "platform/qt/help_viewer.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// Our help file is a few kilobytes; anything much larger is not ours.
constexpr qint64 kMaxHelpFile = 4 << 20;
QString gHelpFile;
}  // namespace

THelpViewer::THelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window),
      list_(new QListWidget(this)),
      text_(new QTextBrowser(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Close, this)) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Справка Ramulix"));
  resize(760, 480);
  auto* layout = new QVBoxLayout(this);
  auto* panes = new QHBoxLayout;
  panes->addWidget(list_, 0);
  panes->addWidget(text_, 1);
  layout->addLayout(panes, 1);
  layout->addWidget(buttons_, 0);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QWidget::close);
  // A plain window has no Escape of its own, as a dialog has.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  text_->setOpenLinks(false);
  // The file's lines are the layout: keep them, in a fixed font so that columns line up. The
  // window is sized to them (FitToText); only a screen too narrow for a line wraps it.
  text_->setLineWrapMode(QTextEdit::WidgetWidth);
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
  FitToText();
  return true;
}

void THelpViewer::FitToText() {
  const QFontMetrics fm(text_->font());
  int widest = 0, lines = 0;
  for (const THelpTopic& t : topics_) {
    const QStringList topicLines = QString::fromStdString(t.Text).split(QLatin1Char('\n'));
    lines = std::max(lines, int(topicLines.size()));
    for (const QString& line : topicLines) widest = std::max(widest, fm.horizontalAdvance(line));
  }
  int listWidth = 0;
  const QFontMetrics listFm(list_->font());
  for (const THelpTopic& t : topics_)
    listWidth = std::max(listWidth, listFm.horizontalAdvance(QString::fromStdString(t.Keyword)));
  // Room for the document's margins, the frames and a vertical scroll bar.
  const int chrome = 2 * int(text_->document()->documentMargin()) + 2 * text_->frameWidth() +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
  const int listChrome = 2 * list_->frameWidth() + 16;
  list_->setFixedWidth(listWidth + listChrome);
  const QMargins m = layout()->contentsMargins();
  const int spacing = layout()->spacing();
  QSize want(m.left() + m.right() + spacing + listWidth + listChrome + widest + chrome,
             m.top() + m.bottom() + 2 * text_->frameWidth() + fm.lineSpacing() * (lines + 2) +
                 spacing + buttons_->sizeHint().height());
  if (QScreen* s = screen()) want = want.boundedTo(s->availableGeometry().size() * 9 / 10);
  resize(want.expandedTo(QSize(480, 320)));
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
