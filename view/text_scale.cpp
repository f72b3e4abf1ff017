/*
 * Computes text heights, tops and percentages from a float scale, working in long double and
 * narrowing only at the end.
 */
#include "view/text_scale.h"

#include <cmath>

int32_t ScaledFontHeight(int32_t height, float scale) {
  long double h = static_cast<long double>(height) * static_cast<long double>(scale);
  // NaN must go first: it fails the comparison below and would reach the integer cast, which is
  // undefined for it.
  if (std::isnan(h)) return 0;
  if (std::fabs(h) > 4096.0L) h = h < 0 ? -4096.0L : 4096.0L;
  return static_cast<int32_t>(std::trunc(h));
}

int32_t ScaledTextTop(int32_t top, int32_t bottom, float scale) {
  long double h = static_cast<long double>(bottom) - top;
  // Box 101 to 121 at 0.5: 20 × 0.5 × 0.5 + 101 = 106.
  long double t = std::trunc(h * (1.0L - static_cast<long double>(scale)) * 0.5L + top);
  return static_cast<int32_t>(t);
}

int32_t TextScalePercent(float scale) {
  long double p = static_cast<long double>(scale) * 100.0L;
  if (std::isnan(p)) return 0;
  if (std::fabs(p) > 1e6L) p = p < 0 ? -1e6L : 1e6L;
  return static_cast<int32_t>(std::lround(p));
}

float TextScaleFromPercent(int32_t percent) {
  return static_cast<float>(static_cast<long double>(percent) * 0.01L);
}
