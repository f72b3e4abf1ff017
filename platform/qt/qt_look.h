// Colours and fonts of the view properties, turned into what Qt draws with.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/tree_nodes.h"

// 0x00BBGGRR as an RGB colour; 0x80000000 + index as the palette colour that stands in for
// that system colour (window, window text, highlight, button face...). Other high bytes are
// ignored, as the system's own drawing ignores them.
QColor TColorToQColor(TColor color, const QPalette& palette);
// The RGB form of a colour (high byte 0), as a colour dialog answers.
TColor QColorToTColor(const QColor& color);

// The font of the properties; where the named family is missing, a fixed-pitch font falls back to
// the system's fixed font and any other to Qt's own choice. A negative height is the character
// height in pixels, a positive one is taken as the same number of pixels; 0 keeps Qt's default.
QFont TFontPropsToQFont(const TFontProps& props);
