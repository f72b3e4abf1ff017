/*
 * Splits help text into topics in one pass over its lines, and finds a topic by searching them in
 * order.
 */
#include "platform/help_file.h"

std::vector<THelpTopic> ParseHelpFile(std::string_view content) {
  static constexpr std::string_view kTopic = "@topic ";
  std::vector<THelpTopic> topics;
  // Trims the topic collected last. It runs at the next marker and once more after the loop, since
  // no marker follows the final topic.
  auto finish = [&] {
    if (topics.empty()) return;
    std::string& t = topics.back().Text;
    while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
  };
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) end = content.size();
    std::string_view line = content.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(kTopic)) {
      finish();
      topics.push_back({std::string(line.substr(kTopic.size())), {}});
    } else if (!topics.empty()) {
      topics.back().Text.append(line).push_back('\n');
    }
  }
  finish();
  return topics;
}

// The pointer leads into topics, so it must not be used after that vector changes or is destroyed.
const THelpTopic* FindHelpTopic(const std::vector<THelpTopic>& topics, std::string_view keyword) {
  for (const THelpTopic& t : topics)
    if (t.Keyword == keyword) return &t;
  return nullptr;
}
