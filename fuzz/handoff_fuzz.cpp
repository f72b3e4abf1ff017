// Any bytes as a hand-off text, taken apart as the receiving window does: every name comes off
// in a finite number of steps, none holds a blank, and nothing is taken twice or lost. The
// same bytes, cut into a folder and arguments, go through the sender's side and come back whole.
#include <cstdlib>

#include "platform/handoff_text.h"

namespace {

void Receive(std::string_view text) {
  THandOffQueue queue;
  queue.SetText(std::string(text));
  std::string folder, name, taken;
  if (queue.TakeFolder(folder)) {
    if (folder.find('|') != std::string::npos) std::abort();
    taken = folder + '|';
  }
  while (!queue.Empty()) {
    const size_t before = queue.Text().size();
    if (!queue.TakeName(name)) std::abort();
    if (queue.Text().size() >= before || name.find(' ') != std::string::npos) std::abort();
    taken += name;
    if (before - queue.Text().size() == name.size() + 1) taken += ' ';
    ClassifyHandOffName(name);
  }
  if (queue.TakeName(name) || taken != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Receive(text);

  const std::string folder = HandOffFolder(text);
  if (!text.starts_with(folder)) std::abort();

  // Lines of the input as a command line: the folder, then the arguments.
  std::vector<std::string> lines;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines[0].find('|') != std::string::npos) return 0;  // a folder with "|" cannot be sent
  std::vector<std::string> args;
  for (size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i].find(' ') == std::string::npos) args.push_back(lines[i]);
  const std::string sent = BuildHandOffText(lines[0], args);
  Receive(sent);
  THandOffQueue queue;
  queue.SetText(sent);
  std::string got;
  if (!queue.TakeFolder(got) || got != lines[0]) std::abort();
  for (const std::string& a : args)
    if (!queue.TakeName(got) || got != a) std::abort();
  if (!queue.Empty()) std::abort();
  return 0;
}
