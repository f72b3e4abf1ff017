// Menu shortcuts as the menus write them. A shortcut value keeps the key's virtual-key code in
// its low byte and the modifiers as flags.
#pragma once

#include <cstdint>
#include <string>

using TShortCut = uint16_t;

constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
// The virtual-key codes the menus use.
constexpr TShortCut vkInsert = 0x2D, vkDelete = 0x2E, vkF1 = 0x70, vkF12 = 0x7B;

// "Shift+", "Ctrl+", "Alt+" in this order, then the key name ("F1".."F12", "Ins", "Del", a
// letter or digit as itself); empty for 0 or a key without a name.
std::string ShortCutToText(TShortCut shortCut);

// The hint of a tool button bound to a menu item: caption, one blank, shortcut text, with every
// "&" removed.
std::string ToolButtonHint(const std::string& caption, TShortCut shortCut);
