// The arithmetic of drawing node text at TextScale times the tree font's height.
#pragma once

#include <cstdint>

// True when the text is drawn smaller, into a box cleared first; any other scale draws over the
// view's own text.
inline bool ShrinksText(float scale) {
  return scale > 0 && scale < 1;
}

// trunc(height × scale) in extended precision with the scale as its 32-bit value, so -19 at 0.8
// gives -15. Results beyond ±4096 (a scale far out of range) are held there;
// a NaN scale gives 0.
int32_t ScaledFontHeight(int32_t height, float scale);

// The top of the scaled text in a box from top to bottom (exclusive): moved down by half of what
// the scale takes off the box's height, rounded toward zero.
int32_t ScaledTextTop(int32_t top, int32_t bottom, float scale);

// The text height in percent that the indents dialog shows for a scale: scale × 100 rounded to
// the nearest whole number (0.8 shows 80), held within ±1,000,000; a NaN scale gives 0.
int32_t TextScalePercent(float scale);
// percent × 0.01 in extended precision, stored as a 32-bit float: 100 gives exactly 1.0.
float TextScaleFromPercent(int32_t percent);
