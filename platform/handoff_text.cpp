#include "platform/handoff_text.h"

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
  if (!fs::exists(p, ec) || ec) return arg;
  return p.lexically_normal().string();
}

bool TakeHandOffFolder(std::string& text, std::string& folder) {
  size_t bar = text.find('|');
  if (bar == std::string::npos) return false;
  folder.assign(text, 0, bar);
  text.erase(0, bar + 1);
  return true;
}

bool TakeHandOffName(std::string& text, std::string& name) {
  if (text.empty()) return false;
  size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    name = std::move(text);
    text.clear();
  } else {
    name.assign(text, 0, blank);
    text.erase(0, blank + 1);
  }
  return true;
}

THandOffKind ClassifyHandOffName(std::string_view name) {
  if (name.ends_with(".sss") || name.ends_with(".SSS")) return THandOffKind::hkSyntax;
  if (name.ends_with(".sve") || name.ends_with(".SVE")) return THandOffKind::hkImage;
  return THandOffKind::hkSource;
}
