// Test helper: a text mode for the life of a scope, then code page 1251 (the start-up mode) again,
// whether the test passed or not.
#pragma once

#include "platform/shown_text.h"

class TTextModeScope {
 public:
  explicit TTextModeScope(TTextMode mode = TTextMode::Cp1251) { SetTextMode(mode); }
  ~TTextModeScope() { SetTextMode(TTextMode::Cp1251); }
  TTextModeScope(const TTextModeScope&) = delete;
  TTextModeScope& operator=(const TTextModeScope&) = delete;
};
