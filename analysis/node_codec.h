// The node text codec: load direction trims then escapes; save direction unescapes then trims.
#pragma once

#include <string>

#include "analysis/settings.h"

enum : unsigned { ctEscape = 0x1, ctTrim = 0x2 };

// Converts text in place. load: true for the load direction (trim with LoadTrimChars, escape),
// false for save (unescape, trim with SaveTrimChars). steps: ctEscape | ctTrim.
void ConvertNodeText(std::string& text, bool load, unsigned steps, const TSettings& settings);
// Trims every leading and trailing byte that belongs to set.
void TrimBytes(std::string& text, std::string_view set);
