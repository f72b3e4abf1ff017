// Cutting a node text into pieces for syntax-coloured drawing: the painted rules of the rule list,
// in list order, each matched at its first occurrence in what is left of the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tree_nodes.h"
#include "syntax/parse.h"

// One piece of a node text: bytes [Offset, Offset + Length) drawn in Color, or in the tree font's
// colour when Painted is false (Color is then 0).
struct THighlightPiece {
  uint32_t Offset = 0;
  uint32_t Length = 0;
  TColor Color = 0;
  bool Painted = false;
  bool operator==(const THighlightPiece&) const = default;
};

// Holds an index over one rule list. The list is copied, so the index stays valid when the list
// goes away; call SetRules again after a new syntax file has been loaded. Building the index costs
// a pass over the rules, so a painter may rebuild it once per repaint.
class THighlighter {
 public:
  // Indexes the list that starts at head (null: no rules). Reuses the buffers it already has.
  void SetRules(const TTokenRule* head);
  // Whether any rule takes part in painting; without one every text is a single default piece.
  bool HasPaintedRules() const { return !painted_.empty(); }

  // Replaces the contents of pieces with the pieces of text, left to right; empty pieces are left
  // out, so an empty text gives none. Allocates only when pieces grow.
  void Split(std::string_view text, std::vector<THighlightPiece>& pieces);

  // The same pieces one at a time, for a caller that may stop early (a painter at the edge of
  // what is seen): Begin, then Next until it returns false. The text must stay alive meanwhile.
  void Begin(std::string_view text);
  bool Next(THighlightPiece& piece);

 private:
  struct Painted {
    uint32_t Begin = 0;  // rule bytes in bytes_
    uint32_t Length = 0;
    uint32_t Prefix = 0;  // first (up to) four bytes, little-endian, masked
    uint32_t Mask = 0;
    TColor Color = 0;
    uint8_t Flags = 0;
  };
  struct Delimiter {
    uint32_t Begin = 0;
    uint32_t Length = 0;
  };

  int FindBest(std::string_view rest, bool atStart, uint32_t& bestPos);
  bool DelimiterEndsAt(std::string_view rest, uint32_t end) const;
  bool DelimiterStartsAt(std::string_view rest, uint32_t begin) const;

  std::string bytes_;              // texts of the painted and delimiter rules
  std::vector<Painted> painted_;   // painted rules of nonzero length, in list order
  std::vector<uint32_t> byFirst_;  // indexes into painted_, grouped by first byte
  uint32_t firstStart_[257] = {};  // group of byte b: byFirst_[firstStart_[b], firstStart_[b+1])
  std::vector<Delimiter> delimiters_;  // delimiter rules of nonzero length
  bool emptyDelimiter_ = false;        // a zero-length delimiter matches everywhere
  bool delimiterFirst_[256] = {};      // quick rejection of the delimiter tests
  bool delimiterLast_[256] = {};
  std::vector<uint32_t> seen_;  // pass number in which a rule's first occurrence was met
  uint32_t pass_ = 0;

  // Position of Begin/Next.
  std::string_view text_;
  uint32_t offset_ = 0;
  bool atStart_ = true;
  bool havePending_ = false;  // a painted piece found behind the default piece just returned
  THighlightPiece pending_;
};
