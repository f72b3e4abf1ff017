// The progress text of long commands: a percentage with at least two integer digits and exactly
// two decimals, the user's decimal separator, then the command's literal rest.
#pragma once

#include <string>
#include <string_view>

inline constexpr std::string_view kLoadProgressRest = "% данных проанализированно";
inline constexpr std::string_view kSaveProgressRest = "% данных сохраненно";

// FormatProgress(5.5, ",", "% x") gives "05,50% x". Texts are UTF-8.
std::string FormatProgress(double percent, std::string_view decimalSeparator,
                           std::string_view rest);
