// Recovery images: the whole tree of a window, kept so that a crash or a kill loses nothing. A
// recovery file is a valid tree image (texts cut to kMaxImageText, so that it loads wherever
// images load) followed by a block that the image reader never reads: every longer text whole,
// the expanded nodes, the source list and the bookmarks with their captions and places, the
// selection, the top item and the text height; then a footer with a checksum of everything before
// it. Nodes are named by their pre-order index. No Qt.
//
// Layout of the block, little-endian, every count checked against the bytes that remain:
//   "RMXRBLK1"
//   summary: i64 time written (seconds since 1970), u32 node count,
//            u32 S, S x {u32 root index, u32 n, caption[n], u32 m, name[m]}   (the source list)
//   u32 B, B x {u32 node index, u32 n, caption[n], u32 m, name[m]}              (the bookmarks)
//   u32 L, L x {u32 node index (rising), u64 n, text[n]}                        (texts > 255 bytes)
//   u32 E, E bytes: bit i % 8 of byte i / 8 set when node i is expanded (E = (count + 7) / 8)
//   u32 selected index + 1, u32 top item index + 1 (0: none), u32 text height in percent
// footer: u64 image length (where the block starts), u64 where the summary ends,
//         u64 checksum of all bytes before the footer, "RMXREND1"
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "image/tree_image.h"
#include "platform/menu_entries.h"
#include "platform/status.h"
#include "platform/tree_nodes.h"

// What a window holds that goes into its recovery image. The lists are the ones whose entries
// the tree's data slots hold.
struct TRecoveryParts {
  TTreeNodes* Nodes = nullptr;
  const TMenuEntryList* Sources = nullptr;
  const TMenuEntryList* Bookmarks = nullptr;
  TTreeViewProps Props;  // with the view's place and size, as an image save writes them
  uint32_t TextPercent = 80;
  int64_t Time = 0;
};

// Streams the recovery image to sink in pieces of at most about a MiB, walking the tree by its
// links: it needs no order index, and allocates only a bit per node besides its buffer.
// skTooLarge when the tree does not fit an image. size, when given, gets the whole length
// before the first piece goes out.
using TRecoverySink = std::function<void(std::string_view piece)>;
TStatus StreamRecoveryImage(const TRecoveryParts& parts, const TRecoverySink& sink,
                            uint64_t* size = nullptr);

// Writes it to fileName through the safe writer (a new file gets mode 0600), so that a write
// cut short never replaces a whole file.
TStatus WriteRecoveryImage(const TRecoveryParts& parts, const std::string& fileName);

// What a listing shows of a recovery file, read from its end alone.
struct TRecoverySummary {
  int64_t Time = 0;
  uint32_t NodeCount = 0;
  std::vector<std::string> Sources;  // the source list's captions, in order
};
// skBadFormat with the reason when the file has no whole recovery footer or summary.
TStatus ReadRecoverySummary(const std::string& fileName, TRecoverySummary& summary);

// A recovery file parsed and checked (views into its bytes).
struct TRecoveryEntryRecord {
  uint32_t Index = 0;
  std::string_view Caption, Name;
};
struct TRecoveryImage {
  std::string_view ImagePart;  // the tree image the file begins with
  TTreeImage Image;
  TRecoverySummary Summary;
  std::vector<TRecoveryEntryRecord> Sources, Bookmarks;
  std::vector<std::pair<uint32_t, std::string_view>> LongTexts;  // rising node indexes
  std::string_view Expanded;                                     // the bitmap
  uint32_t Selected = 0, Top = 0;                                // index + 1, 0 for none
  uint32_t TextPercent = 80;
};

// Checks the footer, the checksum, the image and the block's structure (the indexes are checked
// against the tree when it is built). skBadFormat with the reason on failure.
TStatus ParseRecoveryImage(std::string_view bytes, const TTreeViewProps& start,
                           TRecoveryImage& recovery);

// Reads a recovery file whole (a regular file of a bounded size).
TStatus ReadRecoveryFile(const std::string& fileName, TByteBuffer& bytes);

// Reads, checks and puts a recovery file's tree in place of nodes' tree, as an image load does:
// the tree with every text whole, expanded branches, selection and top item, the source list
// and the bookmarks as they were. Nothing changes unless all of it is valid. textPercent gets
// the text height. Nodes whose text is overflowMark are overflow marks again, as in an image.
TStatus LoadRecoveryImage(const std::string& fileName, TTreeNodes& nodes, TMenuEntryList& sources,
                          TMenuEntryList& bookmarks, uint32_t& textPercent,
                          std::string_view overflowMark = {});
TStatus LoadRecoveryImageBytes(std::string_view bytes, TTreeNodes& nodes, TMenuEntryList& sources,
                               TMenuEntryList& bookmarks, uint32_t& textPercent,
                               std::string_view overflowMark = {});
