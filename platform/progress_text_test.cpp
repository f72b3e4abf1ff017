/*
 * Checks padding, rounding, carry and separator of the progress text through a table of cases.
 */
#include "platform/progress_text.h"

#include <gtest/gtest.h>

TEST(ProgressText, DigitsRoundingAndSeparator) {
  struct {
    double percent;
    const char* sep;
    const char* expect;
  } cases[] = {
      {0.0, ".", "00.00"},       {5.5, ",", "05,50"},       {100.0, ".", "100.00"},
      {49.230769, ",", "49,23"}, {98.461538, ",", "98,46"}, {99.999, ".", "100.00"},
  };
  // The "%" passed as the rest must come out unchanged after the two decimals.
  for (const auto& c : cases)
    EXPECT_EQ(FormatProgress(c.percent, c.sep, "%"), std::string(c.expect) + "%") << c.percent;
  EXPECT_EQ(FormatProgress(0, ",", kSaveProgressRest), "00,00% данных сохраненно");
}
