// The help file next to the program: plain UTF-8 text split into topics, each found by its
// keyword. Format:
//   # a comment line (only before the first topic)
//   @topic <keyword>
//   text lines of the topic, shown as they stand
// Text before the first "@topic" line is ignored; a later "@topic" line with the same keyword
// adds a second topic that is never found (the first wins). Trailing blank lines of a topic are
// dropped; a "\r" before a line end is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct THelpTopic {
  std::string Keyword;
  std::string Text;
};

std::vector<THelpTopic> ParseHelpFile(std::string_view content);
// The first topic whose keyword equals keyword exactly, or null.
const THelpTopic* FindHelpTopic(const std::vector<THelpTopic>& topics, std::string_view keyword);
