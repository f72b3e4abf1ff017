// The node text codec: load direction trims then escapes; save direction unescapes then trims.
#pragma once

#include <string>
#include <string_view>

#include "analysis/settings.h"

enum : unsigned { ctEscape = 0x1, ctTrim = 0x2 };

// Converts text in place. load: true for the load direction (trim with LoadTrimChars, escape),
// false for save (unescape, trim with SaveTrimChars). steps: ctEscape | ctTrim.
void ConvertNodeText(std::string& text, bool load, unsigned steps, const TSettings& settings);
// Trims every leading and trailing byte that belongs to set.
void TrimBytes(std::string& text, std::string_view set);

// The same steps on views, for the hot paths that should not copy a line twice.
// What is left of text after trimming the bytes of set from both ends: a part of text itself.
std::string_view TrimmedView(std::string_view text, std::string_view set);
// text escaped in the load direction: text itself when nothing needs escaping, else the result,
// kept in scratch.
std::string_view EscapedView(std::string_view text, std::string& scratch);
// text unescaped in the save direction; text itself or scratch, as above.
std::string_view UnescapedView(std::string_view text, std::string& scratch);
