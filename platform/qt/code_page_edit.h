// Keeps characters that have no byte out of a line edit. Texts typed into the program's fields
// become byte strings (node texts, find texts, bookmark names); a character the byte mapping of
// qt_text.h cannot hold would be lost or turned into another one, so it is refused as it is
// typed, pasted or dropped, with a message that names it.
#pragma once

#include <QString>
#include <functional>

#include "platform/shown_text.h"

class QLineEdit;

// "Символ «X» не входит в кодовую страницу 1251: <consequence>." for the first character of text
// that has no byte in code page 1251 (a pair of surrogates shown whole), the UTF-8 message for a
// lone surrogate in UTF-8; "" when every character has bytes in the mode.
QString CodePageRefusalText(const QString& text, TTextMode mode, const QString& consequence);

// The consequence RefuseOutsideCodePage names by default.
QString CannotTypeConsequence();

// From now on every change of `edit` that would bring in a character without bytes in the mode
// `modeOf` gives at that moment (the mode of the source the text is for) is undone and reported:
// `onRefused` is told the message (CodePageRefusalText with CannotTypeConsequence); when it is
// empty, the message is shown as a tool tip under the edit, as the in-place editor of the tree
// shows its own. Installs a validator on the edit (replacing any other) that the edit owns. Text
// put in by the program (setText) is not checked.
void RefuseOutsideCodePage(QLineEdit* edit, std::function<TTextMode()> modeOf,
                           std::function<void(const QString& message)> onRefused = {});

// The tool tip that shows a refusal message under an edit.
void ShowRefusalTip(QLineEdit* edit, const QString& message);
