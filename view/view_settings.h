// The settings of the "&Вид" menu that live in the tree's view properties: lines, buttons and
// root lines, font, background, indent; and the text height factor beside them. Each setter
// tells the tree's observers, so the view repaints with the new look at once.
#pragma once

#include <cstdint>

#include "platform/tree_nodes.h"

enum class TViewToggle { vtLines, vtButtons, vtRoot };

// Turns tree lines, expand buttons or the lines at the root level on or off.
void SetViewToggle(TTreeNodes& nodes, TViewToggle toggle, bool on);
void SetTreeFont(TTreeNodes& nodes, const TFontProps& font);
void SetTreeColor(TTreeNodes& nodes, TColor color);
// "&Применить" of the indents dialog: the indent in pixels, and textScale = percent × 0.01.
void ApplyIndents(TTreeNodes& nodes, float& textScale, int32_t indent, int32_t percent);
