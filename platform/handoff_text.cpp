/*
 * Both ends of the hand-off: the sender joins a folder and its arguments into one string, and the
 * receiver's queue cuts that string up by moving pos_ forward instead of erasing the front.
 * TakeFolder has to run before TakeName on a text with a folder. TakeName looks for blanks alone
 * and would return the folder and the bar as part of the first name.
 */
#include "platform/handoff_text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

std::string HandOffFolder(std::string_view programPath) {
  size_t slash = programPath.rfind('/');
  if (slash == std::string_view::npos) return {};
  // Keep the "/" when nothing but another "/" (or nothing) stands before it: the root.
  if (slash == 0 || programPath[slash - 1] == '/')
    return std::string(programPath.substr(0, slash + 1));
  return std::string(programPath.substr(0, slash));
}

std::string BuildHandOffText(std::string_view folder, const std::vector<std::string>& args) {
  std::string text(folder);
  text += '|';
  for (const std::string& a : args) {
    if (a.empty()) continue;
    text += a;
    text += ' ';
  }
  return text;
}

std::string ResolveSenderArgument(const std::string& arg, const std::string& cwd) {
  namespace fs = std::filesystem;
  if (arg.empty() || arg[0] == '/' || cwd.empty()) return arg;
  fs::path p = fs::path(cwd) / arg;
  std::error_code ec;
  // An error while checking counts as not found, so the argument goes out unchanged.
  if (!fs::exists(p, ec) || ec) return arg;
  return p.lexically_normal().string();
}

bool THandOffQueue::TakeFolder(std::string& folder) {
  std::string_view rest = Text();
  size_t bar = rest.find('|');
  if (bar == std::string_view::npos) return false;
  folder.assign(rest.substr(0, bar));
  pos_ += bar + 1;
  return true;
}

bool THandOffQueue::TakeName(std::string& name) {
  std::string_view rest = Text();
  if (rest.empty()) return false;
  size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) blank = rest.size();
  name.assign(rest.substr(0, blank));
  // The last name may have no blank after it. The minimum then stops pos_ at the end of the text,
  // because substr in Text() throws for a start beyond it.
  pos_ += std::min(blank + 1, rest.size());
  return true;
}

THandOffKind ClassifyHandOffName(std::string_view name) {
  if (name.ends_with(".sss") || name.ends_with(".SSS")) return THandOffKind::hkSyntax;
  if (name.ends_with(".sve") || name.ends_with(".SVE")) return THandOffKind::hkImage;
  return THandOffKind::hkSource;
}
