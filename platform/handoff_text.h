// The hand-off text: how a starting program passes its file names to a running window, and how
// the window takes them apart again. The text is the sender's program folder, one "|", then
// every argument followed by one blank. No Qt, no I/O except the existence check of the sender.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The longest hand-off text a window accepts from another process; longer ones are dropped
// whole. Far above any real command line of file names.
constexpr size_t kMaxHandOffText = 64 * 1024;

// The folder part of a program path: up to its last "/", that "/" dropped unless it is the
// root (or follows another "/"). Empty when the path has no "/".
std::string HandOffFolder(std::string_view programPath);

// folder + "|" + each argument + " ". Empty arguments are left out (a command line never gives
// one on the system this was written for).
std::string BuildHandOffText(std::string_view folder, const std::vector<std::string>& args);

// A relative argument that names an existing file or folder relative to cwd becomes cwd/arg
// (normalised); any other argument goes as it is, to be found from the receiver's folder.
std::string ResolveSenderArgument(const std::string& arg, const std::string& cwd);

// The receiving window's queue of hand-off texts (the hidden edit): what is not yet consumed.
// Names come off the front of the current text in O(their length); texts that arrive while one
// is still being taken apart wait behind it, each with its own folder.
class THandOffQueue {
 public:
  // Replaces everything, queued texts included, with one text.
  void SetText(std::string text) {
    later_.clear();
    text_ = std::move(text);
    pos_ = 0;
  }
  // Queues a text behind the ones not yet consumed.
  void Add(std::string text) {
    if (Empty())
      SetText(std::move(text));
    else
      later_.push_back(std::move(text));
  }
  // What is left of the current text.
  std::string_view Text() const { return std::string_view(text_).substr(pos_); }
  bool Empty() const { return pos_ >= text_.size() && later_.empty(); }
  // The next queued text becomes the current one, whatever is left of this one dropped.
  void NextText() {
    if (later_.empty()) return SetText({});
    text_ = std::move(later_.front());
    later_.pop_front();
    pos_ = 0;
  }
  // When the text holds a "|": folder becomes everything before the first one, and that part
  // leaves the text together with the "|". False, with nothing changed, when there is none.
  bool TakeFolder(std::string& folder);
  // The next name: up to the first blank (the blank goes too), or the whole rest. False when
  // the text is empty.
  bool TakeName(std::string& name);

 private:
  std::string text_;
  size_t pos_ = 0;
  std::deque<std::string> later_;
};

enum class THandOffKind { hkSyntax, hkImage, hkSource };
// ".sss"/".SSS": syntax, ".sve"/".SVE": image, anything else a source; exact bytes.
THandOffKind ClassifyHandOffName(std::string_view name);
