/*
 * Splits a shortcut value into its low byte, which KeyName names, and its modifier flags, then
 * joins the names; a tool button's hint appends the result to its caption.
 */
#include "platform/shortcut_text.h"

namespace {

std::string KeyName(uint8_t key) {
  if (key >= vkF1 && key <= vkF12) return "F" + std::to_string(key - vkF1 + 1);
  if (key == vkInsert) return "Ins";
  if (key == vkDelete) return "Del";
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  return {};
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
  std::string key = KeyName(static_cast<uint8_t>(shortCut & 0xFF));
  // Tested before the modifiers so that 0x4001 gives an empty text, not a bare "Ctrl+".
  if (key.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + key;
}

std::string ToolButtonHint(const std::string& caption, TShortCut shortCut) {
  std::string hint = caption + " " + ShortCutToText(shortCut);
  std::erase(hint, '&');
  return hint;
}
