// TParse: the rule list of a syntax file and the source scanner that walks a file with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

// Rule flags (TTokenRule::Flags).
enum : uint8_t {
  rfScan = 0x01,
  rfPaint = 0x02,
  rfAtStart = 0x04,
  rfAtEnd = 0x08,
  rfDelimiter = 0x10
};
// Event mask bits (BeforeMask, AfterMask, CarryMask and the scanner's EventBits).
enum : uint16_t { emClose = 0x1, emOpen = 0x2, emExtra = 0x4 };
// Control bits (TTokenRule::Control).
enum : uint16_t {
  rcAnyState = 0x0001,
  rcEnterA = 0x0002,
  rcLeaveA = 0x0004,
  rcToggleB = 0x0008,
  rcEnterB = 0x0010,
  rcLeaveB = 0x0020,
  rcDropText = 0x0040,
  rcEventBefore = 0x0080,
  rcEventAfter = 0x0100,
  rcSkipRepeats = 0x0200,
  rcClearOnEmit = 0x0400,
  rcClearBeforeCarry = 0x0800,
  rcKeepBefore = 0x1000,
  rcKeepAfter = 0x2000,
  rcPseudoClose = 0x4000,
  rcPseudoOpen = 0x8000,
};
// Scan states.
enum : uint16_t { ssNormal = 1, ssRegionA = 6, ssRegionB = 0x38 };
// Results of NextToken.
enum : uint8_t {
  srEnd = 0,
  srChar = 0x01,
  srToken = 0x02,
  srLine = 0x04,
  srOpen = 0x08,
  srClose = 0x10,
  srPseudoOpen = 0x20,
  srPseudoClose = 0x40,
};

// One rule of a syntax file; owned by the TParse that loaded it.
struct TTokenRule {
  uint16_t Length = 0;
  std::string Bytes;  // Length bytes, any values
  uint8_t Flags = 0;
  uint16_t BeforeMask = 0;
  uint16_t AfterMask = 0;
  uint16_t CarryMask = 0;
  uint16_t Control = 0;
  uint32_t Color = 0;  // TColor, 0x00BBGGRR
  TTokenRule* Next = nullptr;
};

// What NextBatch took: the steps whose bytes it appended, and the step that stopped it.
struct TScanBatch {
  uint32_t Steps = 0;          // steps appended
  uint32_t FirstPosition = 0;  // Position after the first of them (when Steps > 0)
  bool Stopped = false;        // a further step was taken and is returned
  const uint8_t* Bytes = nullptr;
  uint32_t Count = 0;
  // With lend: the last bytes the batch passes on, left for the caller to append after text
  // (before the stopping step's bytes); valid until the scanner next moves.
  const uint8_t* Lent = nullptr;
  uint32_t LentCount = 0;
};

class TParse {
 public:
  TParse();
  ~TParse();
  TParse(const TParse&) = delete;
  TParse& operator=(const TParse&) = delete;

  // Frees every rule and both buffers and closes the source.
  void Clear();
  // Replaces the rule list with the rules of a syntax file. False (and an empty list) when the
  // file cannot be read or holds no rule; a null name returns false and changes nothing.
  bool LoadSyntax(const char* fileName);
  // LoadSyntax with the reason of a failure: the open's (skNotFound, skAccess, skNotRegular for
  // a folder, device or FIFO, skOpenFailed), skReadFailed, skBadFormat when the file holds no
  // complete rule, skOutOfMemory. A null name is skNotFound and changes nothing.
  TStatus LoadSyntaxFile(const char* fileName);
  // LoadSyntaxFile over the bytes of a syntax file held in memory: the same rules and failures,
  // less those of opening and reading a file.
  TStatus LoadSyntaxBytes(std::string_view bytes);
  // Whether a syntax file has loaded at least once: from then on sources may be loaded, even
  // after a later load failed and emptied the rules. Neither a failure nor Clear takes it back.
  bool LoadedOnce() const { return loadedOnce_; }

  // Source scanning: OpenSource, NextToken until srEnd, CloseSource. OpenSource resets the scan
  // state and takes the rule list as it is at that moment; rules of Length 0 never match.
  bool OpenSource(const char* fileName);
  // OpenSource with the reason of a failure (as LoadSyntaxFile's opening; a null name is
  // skNotFound; skTooLarge with kSourceTooLarge for a file of 4 GiB - 1 bytes or more). Only the
  // bytes the file has at the open are read.
  TStatus OpenSourceFile(const char* fileName);
  static constexpr std::string_view kSourceTooLarge = "larger than 4 GiB";
  // OpenSource over bytes in memory (a stream read to its end), which the caller keeps until
  // CloseSource. skTooLarge beyond 4 GiB - 1 bytes, skOutOfMemory.
  TStatus OpenSourceBytes(std::string_view bytes);
  void CloseSource();
  // Ok, or skReadFailed with the system's reason and Done() the bytes read when a read error
  // ended the open source's scan early (NextToken then returned srEnd as at the file's end);
  // a file that became shorter than it was at the open is such an error too.
  TStatus SourceStatus() const;
  // The first line break (CR LF, LF or CR) among the source bytes scanned since the open, empty
  // when there was none; once a scan has reached srEnd, the source's first line break. Kept
  // after CloseSource until the next open.
  std::string_view SourceLineBreak() const;
  // One step. count: in the window size (pass BufferSize), out the bytes of buffer that belong
  // to this step. Left unchanged on srEnd. Rules are matched against the file itself; buffer
  // receives the step's bytes: the plain byte, or the whole token at its announcement and at
  // its emission (even when the emission passes no text), which is all the caller may read.
  uint8_t NextToken(uint8_t* buffer, uint32_t* count);
  // Batched stepping for callers that collect plain bytes. count: in the most plain bytes to
  // take at once (> 0), out the step's byte count. Where no scanning rule can start at the
  // next bytes it returns srChar with *bytes pointing at a run of up to *count of them (valid
  // until the next call), moving Position by the run length, exactly as that many srChar steps
  // would. Otherwise it makes one NextToken step with ReadBuffer and BufferSize and points
  // *bytes at ReadBuffer. Left unchanged on srEnd.
  uint8_t NextRun(const uint8_t** bytes, uint32_t* count);
  // Many steps at once for a caller that collects a line: takes up to maxSteps steps, appending
  // to text the bytes of every step that reports nothing but bytes (srChar, or srToken without
  // pseudo bits), and stops at the first step that reports more (an event, a pseudo bit, srEnd).
  // That step is not appended: it is returned with batch.Stopped set and its bytes and count
  // in batch, as NextRun returns a step. Returns srChar when maxSteps steps were appended.
  // lend: the bytes of the batch's last stretch are lent in batch instead of appended, which
  // spares a line that fits in one batch a copy.
  uint8_t NextBatch(std::string& text, uint32_t maxSteps, TScanBatch& batch, bool lend = false);
  // Position / FileSize, 1.0 for an empty file.
  double Progress() const;

  // The rule list, in file order.
  uint16_t RuleCount = 0;
  TTokenRule* Rules = nullptr;
  // Twice the longest token (wider than 16 bits, so long tokens do not wrap); 0 when empty.
  uint32_t BufferSize = 0;
  uint8_t* ReadBuffer = nullptr;
  uint8_t* CompareBuffer = nullptr;

  // Scanner state.
  uint32_t Position = 0;
  uint32_t FileSize = 0;  // capped at 4 GiB - 1, where scanning ends
  uint16_t State = ssNormal;
  uint16_t StateRuleIndex = 0;
  uint16_t EventBits = 0;
  TTokenRule* PendingRule = nullptr;
  bool AfterDelimiter = false;

 private:
  // The reader behind both loads: the rules of a syntax file's bytes, or why there are none.
  TStatus ReadRules(class TSyntaxBytes& in);
  // The rule that acts at the window (applying its scan-state change), or null for a plain byte.
  const struct TRuleEntry* FindRule(const uint8_t* window, uint32_t n);
  const struct TRuleEntry* FindRuleInTrie(const uint8_t* window, uint32_t n);
  // The two halves of a token step: the announcement (the event before it) and the emission
  // (Position past the token and its repeats, *count the bytes passed on, the event after it).
  uint8_t Announce(TTokenRule* rule);
  // Moves Position past immediate repeats of the token just passed (see Emit for after/room).
  void SkipRepeats(const TTokenRule* rule, const uint8_t* after, uint32_t room, bool* viewMoved);
  // after/room: the bytes that follow the token, as far as the caller has them buffered;
  // *viewMoved is set when repeats ran past them, so that those bytes may be gone.
  uint8_t Emit(TTokenRule* rule, uint32_t* count, const uint8_t* after = nullptr, uint32_t room = 0,
               bool* viewMoved = nullptr);
  // Moves over the plain bytes at Position (at most `most`), pointing *bytes at them; 0 when
  // the next byte may start a token or the scanner cannot run.
  uint32_t TakePlainRun(const uint8_t** bytes, uint32_t most);
  void ApplyTransition(uint16_t control, uint32_t index);
  // The start of every scan: the state reset, and after the view is open, the rule index.
  void ResetScan();
  TStatus IndexRules();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool loadedOnce_ = false;
};
