#include "analysis/tree_builder.h"

#include <algorithm>

#include "analysis/node_codec.h"
#include "platform/source_encoding.h"

namespace {

// Thrown inside a run when a line would lie deeper than the levels a node can hold.
struct TTooDeep {};

// One run of the builder; its fields are the working values of a load.
class Builder {
 public:
  Builder(TParse& parse, const TSettings& settings, TTreeNodes& nodes, const TBuildHooks& hooks)
      : parse_(parse), settings_(settings), nodes_(nodes), hooks_(hooks) {
    // The mark is a text setting: it ends at its first NUL.
    overflowMark_ = settings_.OverflowMark.c_str();
    for (char c : settings_.LoadTrimChars) trim_[uint8_t(c)] = true;
  }

  // The mode the texts added so far read in.
  TTextMode TextMode() const { return guess_.Mode(); }

  void Run(TTreeNode* root) {
    parent_ = lastAdded_ = root;
    bool last = false;
    while (!last) {
      // Steps that only pass bytes are taken in batches that end before the next multiple of
      // 512 steps, so progress is reported where step-by-step scanning would report it: as of
      // the first step of the batch.
      const bool report = stepCount_ % 512 == 0 && hooks_.Progress;
      TScanBatch batch;
      // The batch's last stretch is lent, not appended: a line that ends in the batch it began
      // in is trimmed and stored straight from the scanner's bytes.
      uint8_t r = parse_.NextBatch(lineText_, 512 - stepCount_ % 512, batch, true);
      std::string_view lent(reinterpret_cast<const char*>(batch.Lent), batch.LentCount);
      if (report) hooks_.Progress(batch.Steps ? Fraction(batch.FirstPosition) : parse_.Progress());
      stepCount_ += batch.Steps;
      if (!batch.Stopped) {
        lineText_.append(lent);
        continue;
      }
      ++stepCount_;
      uint32_t count = batch.Count;
      if (count || (r & (srPseudoOpen | srPseudoClose))) {
        lineText_.append(lent);
        lent = {};
      }
      if (r & (srPseudoOpen | srPseudoClose)) {
        if (r & srPseudoOpen) {
          ++pseudoDepth_;
          uint32_t w = PseudoWidth();
          pseudoOpenLength_ = count;
          if (pseudoIndent_ == 0) pseudoIndent_ = w;
        }
        if (r & srPseudoClose) {
          if (pseudoDepth_ > 0)
            --pseudoDepth_;
          else if (!overflowMark_.empty())
            lastAdded_ = AddMark();
        }
        r = srChar;  // the event the step also carried is not acted on
      }
      // Whether the step stands at a line break of the source (a token that begins with one),
      // and whether it has passed it (its emission; an announcement leaves the token pending).
      bool atBreak = false, pastBreak = false;
      if (r == srEnd) {
        count = 0;
        r = srLine;
        last = true;
      } else {
        atBreak = batch.Bytes && (batch.Bytes[0] == '\n' || batch.Bytes[0] == '\r');
        pastBreak = atBreak && !parse_.PendingRule;
      }
      if (count) lineText_.append(reinterpret_cast<const char*>(batch.Bytes), count);
      if (r == srLine || r == srOpen || r == srClose)
        FinishLine(r, lent, atBreak, pastBreak);
      else
        lineText_.append(lent);
    }
  }

 private:
  double Fraction(uint32_t position) const {
    return parse_.FileSize ? double(position) / parse_.FileSize : 1.0;
  }

  // TrimmedView with the load trim set, by a table: it runs once a line.
  std::string_view Trimmed(std::string_view text) const {
    size_t begin = 0, end = text.size();
    while (begin < end && trim_[uint8_t(text[begin])]) ++begin;
    while (end > begin && trim_[uint8_t(text[end - 1])]) --end;
    return text.substr(begin, end - begin);
  }

  // Every node of the load is added here, so that no level outgrows what a node can hold.
  // The parent's level is asked for once each time the parent changes: lines come in runs under
  // one parent.
  TTreeNode* Add(TTreeNode* parent, std::string_view text) {
    if (parent != levelOf_) {
      levelOf_ = parent;
      level_ = parent->Level();
    }
    if (level_ >= nodes_.MaxLevel()) throw TTooDeep();
    return nodes_.AddChild(parent, text);
  }

  // Fill width of a pseudo level: the current line and the decimal value of the opening byte,
  // trimmed, less one.
  uint32_t PseudoWidth() {
    std::string text = lineText_ + std::to_string(parse_.ReadBuffer ? parse_.ReadBuffer[0] : 0);
    ConvertNodeText(text, true, ctTrim, settings_);
    return text.empty() ? 0 : static_cast<uint32_t>(text.size() - 1);
  }

  void CloseOutward(bool moveLastAdded) {
    if (TTreeNode* up = parent_->Parent()) {
      parent_ = up;
    } else if (!overflowMark_.empty()) {
      TTreeNode* mark = AddMark();
      if (moveLastAdded) lastAdded_ = mark;
    }
  }

  // The overflow mark under parent_: it shows the user a close past the source root, and
  // stands for no byte of the source (the close token stays in its line), so saves leave it out.
  TTreeNode* AddMark() {
    TTreeNode* mark = Add(parent_, overflowMark_);
    nodes_.SetOmitted(mark);
    return mark;
  }

  // lent: the line's last bytes, after lineText_. atBreak: the event stands at a line break of
  // the source; pastBreak: after it.
  //
  // An empty line is dropped, and the level changes it brings are deferred to the next line that
  // is added. Unless RemoveEmptyLinesOnLoad is set, a blank line of the source (between two line
  // breaks) is kept as an empty node; the empty pieces that rules cut out of a line (after a "{"
  // that ends it, before a "}" that starts it, at the end of the file) are dropped all the same,
  // so that a save gives back the file's blank lines and no others.
  void FinishLine(uint8_t r, std::string_view lent, bool atBreak, bool pastBreak) {
    // The line is trimmed and escaped as views of lineText_ (or of the lent bytes alone), so the
    // bytes are copied once more, into the tree, only.
    if (!lineText_.empty()) lineText_.append(lent);
    std::string_view line = Trimmed(lineText_.empty() ? lent : std::string_view(lineText_));
    const bool blankLine = atBreak && lastPastBreak_ && !settings_.RemoveEmptyLinesOnLoad;
    lastPastBreak_ = pastBreak;
    const bool drop = line.empty() && !blankLine;
    if (r == srOpen) {
      if (drop) {
        ++pendingOpens_;
      } else {
        if (parent_ == lastAdded_) lastAdded_ = Add(parent_, "");
        parent_ = lastAdded_;
      }
    } else if (r == srClose) {
      if (drop || pendingOpens_ || pendingCloses_) {
        if (pendingOpens_ > 0)
          --pendingOpens_;
        else
          ++pendingCloses_;
      } else {
        CloseOutward(true);
      }
    }
    if (drop) {
      lineText_.clear();
      return;
    }
    if (pendingOpens_ && pendingCloses_ && hooks_.BothPending) {
      // Let observers see a consistent tree while the message is up; the bracket is opened
      // again however the hook ends.
      nodes_.EndUpdate();
      struct TReopen {
        TTreeNodes& nodes;
        ~TReopen() { nodes.BeginUpdate(); }
      } reopen{nodes_};
      hooks_.BothPending();
    }
    if (pendingOpens_ > 0) {
      if (pendingOpens_ == 1 && r == srLine) {
        parent_ = lastAdded_;
        pendingOpens_ = 0;
      } else {
        for (; pendingOpens_ > 0; --pendingOpens_) parent_ = lastAdded_ = Add(parent_, "");
      }
    } else {
      for (; pendingCloses_ > 0; --pendingCloses_) CloseOutward(false);
    }
    if (prevPseudoDepth_ > 0) line = PrefixPseudoLine(line);
    if (pseudoDepth_ == 0) pseudoIndent_ = 0;
    prevPseudoDepth_ = pseudoDepth_;
    const std::string_view text = EscapedView(line, escaped_);
    guess_.Feed(text);  // the lines only: empty nodes and overflow marks are not the source's
    lastAdded_ = Add(parent_, text);
    lineText_.clear();
  }

  // A line inside (or closing) a pseudo level reads: fill characters, markers, text. Returns the
  // prefixed line, kept in prefixed_. The prefix stops at kMaxPseudoPrefix bytes: thousands of
  // opens, or an open after a very long line, would otherwise give every line after them a
  // prefix that long, and the tree would grow with the square of the source.
  static constexpr size_t kMaxPseudoPrefix = 255;
  std::string_view PrefixPseudoLine(std::string_view line) {
    if (pseudoDepth_ == 0) prevPseudoDepth_ = 0;
    const std::string& chars = settings_.PseudoLevelChars;
    if (chars.empty()) return line;
    std::string marker = chars.size() >= 2 ? chars.substr(1) : chars.substr(0, 1);
    if (pseudoDepth_ == 0)  // the closing line: never below zero
      pseudoIndent_ = pseudoOpenLength_ > pseudoIndent_ ? 0 : pseudoIndent_ - pseudoOpenLength_;
    prefixed_.assign(std::min<size_t>(pseudoIndent_, kMaxPseudoPrefix), chars[0]);
    for (uint32_t i = 0; i < prevPseudoDepth_ && prefixed_.size() < kMaxPseudoPrefix; ++i)
      prefixed_ += marker;
    prefixed_.resize(std::min(prefixed_.size(), kMaxPseudoPrefix));
    prefixed_ += line;
    return prefixed_;
  }

  TParse& parse_;
  const TSettings& settings_;
  TTreeNodes& nodes_;
  const TBuildHooks& hooks_;
  std::string overflowMark_;
  bool trim_[256] = {};  // the bytes of the load trim set
  std::string lineText_;
  std::string prefixed_, escaped_;  // room for the rare lines that trimming cannot just cut
  TTreeNode* parent_ = nullptr;
  const TTreeNode* levelOf_ = nullptr;  // whose level level_ is
  uint32_t level_ = 0;
  TTreeNode* lastAdded_ = nullptr;
  // 32 bits, so that a long run of events cannot wrap around.
  uint32_t pendingOpens_ = 0, pendingCloses_ = 0;
  uint32_t pseudoDepth_ = 0, prevPseudoDepth_ = 0, pseudoIndent_ = 0, pseudoOpenLength_ = 0;
  uint32_t stepCount_ = 0;
  bool lastPastBreak_ = true;  // the last line ended after a line break, as at the file's start
  TTextModeGuess guess_;  // of the lines as they are added, while they are in the cache
};

}  // namespace

TTreeNode* LoadSourceTree(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                          TMenuEntryList& sourceList, const std::string& fileName,
                          const TBuildHooks& hooks) {
  TTreeNode* root = nullptr;
  LoadSourceTree(parse, settings, nodes, sourceList, fileName, root, hooks);
  return root;
}

namespace {

// The load after the source is open in parse.
TStatus LoadOpenSource(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                       TMenuEntryList& sourceList, const std::string& fileName, TTreeNode*& root,
                       const TBuildHooks& hooks) {
  TTreeUpdate update(nodes);
  TTreeNode* const oldSelected = nodes.Selected();
  TTreeNode* const oldTop = nodes.TopItem();
  TTreeNode* added = nullptr;
  TStatus status;
  try {
    added = nodes.AddChild(nullptr, fileName);
    AddSourceListEntry(sourceList, added);
    nodes.Select(added);
    Builder builder(parse, settings, nodes, hooks);
    builder.Run(added);
    added->Data()->Mode = builder.TextMode();
    status = parse.SourceStatus();  // a read error keeps the lines read so far
    std::string_view lineBreak = parse.SourceLineBreak();
    added->Data()->LineBreak = lineBreak.empty() ? "\n" : lineBreak;
  } catch (const TTooDeep&) {
    status = TStatus(TStatusKind::skTooLarge,
                     "nested deeper than " + std::to_string(nodes.MaxLevel()) + " levels");
  } catch (const std::bad_alloc&) {
    status = TStatus(TStatusKind::skOutOfMemory, "out of memory");
  } catch (const std::exception& e) {
    status = TStatus(TStatusKind::skOther, e.what());
  }
  parse.CloseSource();
  if (status.Kind() == TStatusKind::skReadFailed || status.ok()) {
    root = added;
    return status;
  }
  // Cut short by anything but a read error: the tree goes back to what it was. Deleting a
  // branch allocates nothing, so this cannot fail in turn.
  if (added) {
    TMenuEntry* entry = added->Data();
    added->SetData(nullptr);
    ReleaseEntry(entry);
    nodes.Delete(added);
    nodes.Select(oldSelected);
    nodes.SetTopItem(oldTop);
  }
  return status;
}

}  // namespace

TStatus LoadSourceTree(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                       TMenuEntryList& sourceList, const std::string& fileName, TTreeNode*& root,
                       const TBuildHooks& hooks) {
  root = nullptr;
  if (TStatus s = parse.OpenSourceFile(fileName.c_str()); !s) return s;
  return LoadOpenSource(parse, settings, nodes, sourceList, fileName, root, hooks);
}

TStatus LoadSourceBytes(TParse& parse, const TSettings& settings, TTreeNodes& nodes,
                        TMenuEntryList& sourceList, const std::string& name, std::string_view bytes,
                        TTreeNode*& root, const TBuildHooks& hooks) {
  root = nullptr;
  if (TStatus s = parse.OpenSourceBytes(bytes); !s) return s;
  return LoadOpenSource(parse, settings, nodes, sourceList, name, root, hooks);
}
