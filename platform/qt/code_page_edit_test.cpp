#include "platform/qt/code_page_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A key press that carries `text`, as a keyboard layout or an input method delivers it.
void Type(QLineEdit& e, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(&e, &press);
}

struct RefusalCase {
  const char16_t* start;
  const char16_t* typed;
  bool pasted;               // a paste or drop inserts the whole text at once
  const char16_t* expected;  // the edit's text afterwards
  const char16_t* refused;   // the character the message names, null for no message
};

const RefusalCase kRefusalCases[] = {
    {u"a", u"ж", false, u"aж", nullptr},
    {u"", u"€", false, u"€", nullptr},           // 0x88
    {u"", u"\u0098", true, u"\u0098", nullptr},  // the unassigned byte keeps a character
    {u"", u"\t\\", true, u"\t\\", nullptr},
    {u"ab", u"中", false, u"ab", u"中"},
    {u"ab", u"x中y", true, u"ab", u"中"},             // nothing of the paste gets in
    {u"", u"\U0001F600", false, u"", u"\U0001F600"},  // a surrogate pair is named whole
    {u"", u"\u0301", false, u"", u"\u0301"},          // a combining accent
};

TEST(RefuseOutsideCodePage, KeepsOutCharactersWithoutAByte) {
  for (const RefusalCase& c : kRefusalCases) {
    QString typed = QString::fromUtf16(c.typed);
    SCOPED_TRACE(typed.toStdString());
    QLineEdit e;
    QStringList messages;
    RefuseOutsideCodePage(
        &e, [] { return TTextMode::Cp1251; }, [&](const QString& m) { messages << m; });
    e.setText(QString::fromUtf16(c.start));
    if (c.pasted)
      e.insert(typed);
    else
      Type(e, typed);
    QApplication::processEvents();
    EXPECT_EQ(e.text(), QString::fromUtf16(c.expected));
    if (!c.refused) {
      EXPECT_TRUE(messages.isEmpty());
      continue;
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
              QStringLiteral("Символ «%1» не входит в кодовую страницу 1251: его нельзя ввести.")
                  .arg(QString::fromUtf16(c.refused)));
  }
}

// The mode is asked at each change: the field of a text for another source takes what that
// source's encoding holds.
TEST(RefuseOutsideCodePage, EditingGoesOnAfterARefusal) {
  QLineEdit e;
  int refusals = 0;
  TTextMode mode = TTextMode::Cp1251;
  RefuseOutsideCodePage(
      &e, [&] { return mode; }, [&](const QString&) { ++refusals; });
  Type(e, QStringLiteral("п"));
  for (int i = 0; i < 2; ++i) {
    Type(e, QString::fromUtf16(u"中"));
    QApplication::processEvents();
  }
  Type(e, QStringLiteral("р"));
  QApplication::processEvents();
  EXPECT_EQ(e.text(), QStringLiteral("пр"));
  EXPECT_EQ(refusals, 2);
  EXPECT_EQ(e.cursorPosition(), 2);
  mode = TTextMode::Utf8;
  Type(e, QString::fromUtf16(u"中"));
  QApplication::processEvents();
  EXPECT_EQ(e.text(), QString::fromUtf16(u"пр中"));
  EXPECT_EQ(refusals, 2);
}

}  // namespace
