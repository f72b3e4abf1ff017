#include "platform/qt/code_page_edit.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolTip>
#include <QValidator>
#include <utility>

#include "platform/qt/qt_text.h"

namespace {

// Rejects any text with a character without a byte. The line edit then restores the text it had
// before the change; the refusal is reported once the edit is over, so that a burst of checks
// during one change gives one message.
class TCodePageValidator : public QValidator {
 public:
  TCodePageValidator(QLineEdit* edit, std::function<TTextMode()> modeOf,
                     std::function<void(const QString&)> onRefused)
      : QValidator(edit),
        edit_(edit),
        modeOf_(std::move(modeOf)),
        onRefused_(std::move(onRefused)) {}

  State validate(QString& text, int&) const override {
    const TTextMode mode = modeOf_();
    if (FirstTypedCharacterWithoutBytes(text, mode) < 0) return Acceptable;
    bool queued = !pending_.isEmpty();
    pending_ = CodePageRefusalText(text, mode, CannotTypeConsequence());
    if (!queued)
      QMetaObject::invokeMethod(const_cast<TCodePageValidator*>(this), &TCodePageValidator::Report,
                                Qt::QueuedConnection);
    return Invalid;
  }

 private:
  void Report() {
    QString message = std::exchange(pending_, QString());
    if (message.isEmpty() || !edit_) return;
    if (onRefused_)
      onRefused_(message);
    else
      ShowRefusalTip(edit_, message);
  }

  QPointer<QLineEdit> edit_;
  std::function<TTextMode()> modeOf_;
  std::function<void(const QString&)> onRefused_;
  mutable QString pending_;
};

}  // namespace

QString CodePageRefusalText(const QString& text, TTextMode mode, const QString& consequence) {
  qsizetype i = FirstTypedCharacterWithoutBytes(text, mode);
  if (i < 0) return {};
  // A character beyond the basic plane is a surrogate pair: show it whole.
  qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
  // In UTF-8 only half of a surrogate pair has no bytes.
  if (mode == TTextMode::Utf8)
    return QStringLiteral("Символ U+%1 не входит в UTF-8: %2.")
        .arg(QString::number(text[i].unicode(), 16).toUpper(), consequence);
  return QStringLiteral("Символ «%1» не входит в кодовую страницу 1251: %2.")
      .arg(text.mid(i, len), consequence);
}

QString CannotTypeConsequence() {
  return QStringLiteral("его нельзя ввести");
}

void RefuseOutsideCodePage(QLineEdit* edit, std::function<TTextMode()> modeOf,
                           std::function<void(const QString&)> onRefused) {
  edit->setValidator(new TCodePageValidator(edit, std::move(modeOf), std::move(onRefused)));
}

void ShowRefusalTip(QLineEdit* edit, const QString& message) {
  QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), message, edit);
}
