// Each source is read in its own text mode (code page 1251 or UTF-8), kept in its source-list
// entry. The mode is guessed from the source's texts when it is loaded, from a file or from a
// tree image, and the user may change it; the bytes never change with it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/shown_text.h"

class TTreeNode;
class TTreeNodes;

// Takes a source's texts one by one and says which mode they read best in: UTF-8 when they are
// valid UTF-8 and hold at least one multi-byte sequence, or when the first non-empty one starts
// with a UTF-8 byte order mark; code page 1251 otherwise (pure ASCII reads the same either way).
// A sequence never runs from one text into the next. Cheap enough to sit in a load's inner
// loop: an ASCII text (most lines of most sources) is read 16 bytes at a time without a branch
// per load, and a decided guess looks at nothing more.
class TTextModeGuess {
 public:
  void Feed(std::string_view text) {
    if (decided_ || text.empty()) return;
    if (IsAsciiText(text)) {
      seenText_ = true;
      return;
    }
    FeedText(text);
  }
  TTextMode Mode() const {
    return bom_ || (valid_ && multiByte_) ? TTextMode::Utf8 : TTextMode::Cp1251;
  }

 private:
  void FeedText(std::string_view text);

  bool seenText_ = false, bom_ = false, valid_ = true, multiByte_ = false;
  bool decided_ = false;  // a byte order mark or an invalid byte: nothing can change the mode
};

// The guess over one text.
TTextMode GuessTextMode(std::string_view text);

// The mode a node's text is shown and typed in: a source root's text is a file name, which the
// file system gives as UTF-8; any other node's is its source's (code page 1251 when the source
// has no entry).
TTextMode NodeTextMode(const TTreeNode* node);
// The mode of the source that holds node (the source root's entry), null for none.
TTextMode SourceTextMode(const TTreeNode* node);
// Sets the mode of a source root's entry and of the bookmarks in its branch (a bookmark's caption
// is named in its source's mode); false, changing nothing, when root is not a source root with
// an entry.
bool SetSourceTextMode(TTreeNodes& nodes, TTreeNode* root, TTextMode mode);
