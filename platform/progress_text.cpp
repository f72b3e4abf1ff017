/*
 * Formats a percentage by rounding once to whole hundredths and splitting that number, so a carry
 * reaches the integer part: 99.999 becomes 10000 hundredths, then "100.00".
 */
#include "platform/progress_text.h"

#include <cmath>
#include <cstdio>

std::string FormatProgress(double percent, std::string_view decimalSeparator,
                           std::string_view rest) {
  // Round half away from zero on the hundredths, as a decimal formatter would.
  double hundredths = std::floor(std::fabs(percent) * 100.0 + 0.5);
  long long whole = static_cast<long long>(hundredths / 100.0);
  int frac = static_cast<int>(hundredths - static_cast<double>(whole) * 100.0);
  char buf[64];
  // The sign needs a nonzero rounded value: -0.001 gives "00.00", without a minus.
  std::snprintf(buf, sizeof buf, "%s%02lld", percent < 0 && hundredths > 0 ? "-" : "", whole);
  std::string out = buf;
  out += decimalSeparator;
  std::snprintf(buf, sizeof buf, "%02d", frac);
  out += buf;
  out += rest;
  return out;
}
