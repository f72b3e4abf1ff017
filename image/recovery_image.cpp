/*
 * Writes and reads recovery images: an ordinary tree image, followed by a block with what that
 * image can't hold, and a fixed-size footer. The block stores time, node count, sources,
 * bookmarks, whole long texts, expanded nodes, selection and text height; the footer holds two
 * offsets and a checksum. Writing walks the tree twice, first for the sizes and then for the
 * bytes, so the tree must not change in between. Loading checks the whole file, builds a separate
 * tree and only then swaps it in. A listing reads just the footer and the summary at the start of
 * the block.
 */
#include "image/recovery_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/component_stream.h"
#include "platform/file_writer.h"
#include "platform/source_encoding.h"
#include "platform/whole_file.h"

namespace {

constexpr std::string_view kBlockMagic = "RMXRBLK1";
constexpr std::string_view kFooterMagic = "RMXREND1";
// Three 8-byte numbers (image end, summary end, checksum) and the 8-byte magic: 24 + 8 = 32.
constexpr size_t kFooterSize = 32;
// A listing reads at most this much of a summary: source names are short.
constexpr uint64_t kMaxSummary = uint64_t{16} << 20;
// An image's node block has a 4-byte length; the block after it may hold every text whole.
constexpr uint64_t kMaxRecoveryFile = uint64_t{64} << 30;

// The recovery dialog strips this prefix from the reason, so a change here needs the same change
// there.
TStatus Broken(std::string_view why) {
  return {TStatusKind::skBadFormat, "Повреждённая копия: " + std::string(why)};
}

// Low half first: 0x0000000100000002 is stored as 02 00 00 00 01 00 00 00.
void PutLE64(char* p, uint64_t v) {
  PutLE32(p, uint32_t(v));
  PutLE32(p + 4, uint32_t(v >> 32));
}

uint64_t GetLE64(const char* p) {
  // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
  return uint64_t(GetLE32(p)) | uint64_t(GetLE32(p + 4)) << 32;
}

// A 64-bit checksum over a stream of pieces, eight bytes at a time: it finds the damage of a
// disk or a stray write, fast enough not to slow a write of hundreds of megabytes.
class TChecksum {
 public:
  // The result doesn't depend on how the stream is cut, which lets the writer add pieces and the
  // parser add the whole file at once. Adding 5 bytes and then 6 carries 5, completes a word with
  // the next 3, and carries the last 3.
  void Add(std::string_view bytes) {
    const char* p = bytes.data();
    size_t n = bytes.size();
    total_ += n;
    while (carried_ && n) {
      carry_[carried_++] = *p++, --n;
      if (carried_ == 8) Word(GetLE64(carry_)), carried_ = 0;
    }
    for (; n >= 8; p += 8, n -= 8) Word(GetLE64(p));
    // Either carried_ or n is zero here, so at most 7 bytes go into the buffer.
    std::memcpy(carry_ + carried_, p, n);
    carried_ += n;
  }
  // Pads the carried bytes with zeros and mixes in the total length, so a stream and the same
  // stream with an extra zero byte differ. Works on copies, leaving the running state untouched.
  uint64_t Value() const {
    char last[8] = {};
    std::memcpy(last, carry_, carried_);
    uint64_t h = Mix(h_ ^ GetLE64(last));
    return Mix(h ^ total_);
  }

 private:
  // Both steps are reversible, the multiplier being odd, so different inputs always give different
  // outputs.
  static uint64_t Mix(uint64_t h) {
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  // The added constant keeps a zero state from staying zero over a run of zero words.
  void Word(uint64_t w) { h_ = Mix(h_ ^ w) + 0x632BE59BD9B4E019ull; }
  uint64_t h_ = 0x243F6A8885A308D3ull, total_ = 0;
  char carry_[8] = {};
  size_t carried_ = 0;
};

// Pre-order over the whole tree by its links alone.
template <typename F>
void ForEachNode(TTreeNodes& nodes, F f) {
  // The number handed to f is the pre-order index that the file uses for entries, long texts and
  // the expanded bitmap.
  uint32_t index = 0;
  for (TTreeNode* n = nodes.GetFirstNode(); n;) {
    f(n, index++);
    if (TTreeNode* child = n->GetFirstChild()) {
      n = child;
      continue;
    }
    // Climbs until an ancestor has a next sibling. In one{a{b} c}, b has none, so the walk goes up
    // to a and on to c. After the last root the parent is null and both loops end; there is no
    // recursion, so depth costs no stack.
    while (n) {
      if (TTreeNode* next = n->GetNextSibling()) {
        n = next;
        break;
      }
      n = n->Parent();
    }
  }
}

// Bytes gathered into large pieces for the sink, checksummed on the way.
class TPieces {
 public:
  explicit TPieces(const TRecoverySink& sink) : sink_(sink) { buffer_.reserve(kPiece); }
  // Room for n bytes (n at most a record) at the end of the buffer.
  char* Room(size_t n) {
    // Flushing first keeps the buffer within its reserved size, so it isn't reallocated. The
    // returned pointer is good only until the next call that changes the buffer.
    if (buffer_.size() + n > kPiece) Flush();
    size_t at = buffer_.size();
    buffer_.resize(at + n);
    return buffer_.data() + at;
  }
  // Drops the part of the room that was not filled; end must point into the space Room gave last.
  void Used(char* end) { buffer_.resize(size_t(end - buffer_.data())); }
  void Bytes(std::string_view s) {
    // Large texts bypass the buffer in slices of at most kPiece. The flush before them keeps the
    // bytes in order.
    if (s.size() > kPiece / 2) {
      Flush();
      for (size_t at = 0; at < s.size(); at += kPiece) Out(s.substr(at, kPiece));
      return;
    }
    std::memcpy(Room(s.size()), s.data(), s.size());
  }
  void U32(uint32_t v) { PutLE32(Room(4), v); }
  void U64(uint64_t v) { PutLE64(Room(8), v); }
  void Text32(std::string_view s) {
    U32(uint32_t(s.size()));
    Bytes(s);
  }
  void Flush() {
    if (!buffer_.empty()) Out(buffer_);
    buffer_.clear();
  }
  uint64_t Written() const { return written_ + buffer_.size(); }
  uint64_t Checksum() {
    // Bytes still in the buffer are not yet in the sum, so they must go out first.
    Flush();
    return sum_.Value();
  }

 private:
  static constexpr size_t kPiece = size_t{512} << 10;
  // Bytes of this class reach the sink only through here, which keeps checksum and output in step.
  void Out(std::string_view s) {
    sum_.Add(s);
    written_ += s.size();
    sink_(s);
  }
  // A reference, so the sink has to outlive this object.
  const TRecoverySink& sink_;
  std::string buffer_;
  TChecksum sum_;
  uint64_t written_ = 0;
};

// A node holding a list's entry, by its index.
struct TPlacedEntry {
  const TMenuEntry* Entry;
  uint32_t Index;
  // Orders by the entry's address, for the binary search in InListOrder.
  bool operator<(const TPlacedEntry& o) const { return Entry < o.Entry; }
};

// The entries of list in list order with the indexes of the nodes that hold them (entries held
// by no node are left out).
std::vector<TPlacedEntry> InListOrder(const TMenuEntryList* list,
                                      const std::vector<TPlacedEntry>& placed) {
  std::vector<TPlacedEntry> out;
  if (!list) return out;
  for (size_t i = 0; i < list->Count(); ++i) {
    // The index 0 is a filler; the comparison looks at Entry alone. The search needs placed to be
    // sorted already.
    TPlacedEntry key{list->At(i), 0};
    auto at = std::lower_bound(placed.begin(), placed.end(), key);
    if (at != placed.end() && at->Entry == key.Entry) out.push_back(*at);
  }
  return out;
}

uint64_t EntriesSize(const std::vector<TPlacedEntry>& entries) {
  // 4 bytes for the count, then 12 per entry for the index and two lengths. One entry with caption
  // "one" and an empty name takes 4 + 12 + 3 = 19.
  uint64_t size = 4;
  for (const TPlacedEntry& e : entries) size += 12 + e.Entry->Caption.size() + e.Entry->Name.size();
  return size;
}

}  // namespace

TStatus StreamRecoveryImage(const TRecoveryParts& parts, const TRecoverySink& sink,
                            uint64_t* size) {
  TTreeNodes& nodes = *parts.Nodes;
  const uint32_t count = nodes.Count();
  // First walk: the sizes, and where the entries and the selection are.
  uint64_t blockSize = 4, longTexts = 0, longBytes = 0;
  uint32_t selected = 0, top = 0;
  std::vector<TPlacedEntry> placed;
  ForEachNode(nodes, [&](TTreeNode* n, uint32_t i) {
    blockSize += TreeImageRecordSize(n);
    // The 12 bytes are the node's index (4) and the text's length (8).
    if (n->Text().size() > kMaxImageText) ++longTexts, longBytes += 12 + n->Text().size();
    if (n->Data()) placed.push_back({n->Data(), i});
    // Stored as index + 1, so that 0 can mean no selection; TopItem is handled the same way.
    if (n == nodes.Selected()) selected = i + 1;
    if (n == nodes.TopItem()) top = i + 1;
  });
  // The image keeps the block's length in 32 bits. Returning here, before the first sink call,
  // means that nothing has been written.
  if (count && blockSize > UINT32_MAX)
    return {TStatusKind::skTooLarge, "The tree is too large for an image file"};
  // Both lists are searched in this one vector; nodes whose entry belongs to the other list are
  // simply not found.
  std::sort(placed.begin(), placed.end());
  const std::vector<TPlacedEntry> sources = InListOrder(parts.Sources, placed);
  const std::vector<TPlacedEntry> marks = InListOrder(parts.Bookmarks, placed);

  const std::string head = TreeImageHead(parts.Props, count, count ? blockSize : 0);
  const uint64_t imageSize = head.size() + (count ? blockSize : 0) + kTreeImageTail.size();
  // After the magic come 8 bytes of time and 4 of node count, the 12 here. The summary ends behind
  // the sources, so bookmarks are not part of a listing.
  const uint64_t summaryEnd = imageSize + kBlockMagic.size() + 12 + EntriesSize(sources);
  // One bit per node, rounded up: 9 nodes need (9 + 7) / 8 = 2 bytes.
  const uint64_t bitmap = (uint64_t{count} + 7) / 8;
  const uint64_t total =
      summaryEnd + EntriesSize(marks) + 4 + longBytes + 4 + bitmap + 12 + kFooterSize;
  // Set before the first piece goes out, because WriteRecoveryImage's sink opens its file with
  // this size.
  if (size) *size = total;

  TPieces out(sink);
  out.Bytes(head);
  std::string expanded(bitmap, '\0');
  // An empty tree has no node block at all, not even a root count, matching the length 0 given to
  // the head.
  if (count) {
    out.U32(nodes.RootCount());
    ForEachNode(nodes, [&](TTreeNode* n, uint32_t i) {
      out.Used(PutTreeImageRecord(out.Room(TreeImageRecordSize(n)), n));
      // Node 10 is bit 2 of byte 1.
      if (n->Expanded()) expanded[i / 8] = char(expanded[i / 8] | 1 << (i % 8));
    });
  }
  out.Bytes(kTreeImageTail);

  // ReadEntries reads this layout back, and EntriesSize counts it; all three must agree.
  auto entries = [&](const std::vector<TPlacedEntry>& list) {
    out.U32(uint32_t(list.size()));
    for (const TPlacedEntry& e : list) {
      out.U32(e.Index);
      out.Text32(e.Entry->Caption);
      out.Text32(e.Entry->Name);
    }
  };
  out.Bytes(kBlockMagic);
  out.U64(uint64_t(parts.Time));
  out.U32(count);
  entries(sources);
  entries(marks);
  out.U32(uint32_t(longTexts));
  if (longTexts)
    ForEachNode(nodes, [&](TTreeNode* n, uint32_t i) {
      // The same test as in the first walk, or the count and sizes written would not match the
      // texts.
      if (n->Text().size() <= kMaxImageText) return;
      out.U32(i);
      out.U64(n->Text().size());
      out.Bytes(n->Text());
    });
  out.U32(uint32_t(bitmap));
  out.Bytes(expanded);
  out.U32(selected);
  out.U32(top);
  out.U32(parts.TextPercent);
  const uint64_t sum = out.Checksum();
  char footer[kFooterSize];
  PutLE64(footer, imageSize);
  PutLE64(footer + 8, summaryEnd);
  PutLE64(footer + 16, sum);
  std::memcpy(footer + 24, kFooterMagic.data(), 8);
  // Goes straight to the sink, past the checksum, which can't cover the footer that stores it.
  sink(std::string_view(footer, kFooterSize));
  return {};
}

TStatus WriteRecoveryImage(const TRecoveryParts& parts, const std::string& fileName) {
  TSafeFileWriter file;
  // Read and write for the owner alone, as the image holds the user's source texts.
  file.SetNewFileMode(0600);
  bool opened = false;
  TStatus opening;
  uint64_t size = 0;
  TStatus s = StreamRecoveryImage(
      parts,
      [&](std::string_view piece) {
        // The file is opened at the first piece, since the size is known only after the first
        // walk. A tree that is too large therefore never opens it.
        if (!opened) {
          opened = true;
          opening = file.Open(fileName, size);
        }
        // If opening failed, the remaining pieces are dropped and the status is returned once
        // streaming ends.
        if (opening) file.Write(piece);
      },
      &size);
  if (!s) return s;
  if (!opening) return opening;
  return file.Commit();
}

namespace {

bool ReadEntries(TStreamReader& r, std::vector<TRecoveryEntryRecord>& out) {
  uint32_t n = r.Int32();
  // 12 bytes is the least an entry takes, so a damaged count is refused before reserve can ask for
  // huge memory. The product is 64-bit: 0x20000000 entries would overflow 32 bits.
  if (!r.Ok() || uint64_t{n} * 12 > r.Left()) return false;
  out.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    TRecoveryEntryRecord e;
    e.Index = r.Int32();
    e.Caption = r.Bytes(r.Int32());
    e.Name = r.Bytes(r.Int32());
    if (!r.Ok()) return false;
    out.push_back(e);
  }
  return true;
}

// Reads the summary part of a block: [magic, summary end).
bool ReadSummary(TStreamReader& r, TRecoverySummary& summary,
                 std::vector<TRecoveryEntryRecord>& records) {
  if (r.Bytes(kBlockMagic.size()) != kBlockMagic) return false;
  std::string_view time = r.Bytes(8);
  if (!r.Ok()) return false;
  summary.Time = int64_t(GetLE64(time.data()));
  summary.NodeCount = r.Int32();
  if (!ReadEntries(r, records)) return false;
  summary.Sources.clear();
  summary.Sources.reserve(records.size());
  for (const TRecoveryEntryRecord& e : records) summary.Sources.emplace_back(e.Caption);
  return true;
}

// The footer's two offsets, checked against the file's size.
bool ReadFooter(std::string_view footer, uint64_t fileSize, uint64_t& imageEnd,
                uint64_t& summaryEnd, uint64_t& sum) {
  if (footer.size() != kFooterSize || footer.substr(24) != kFooterMagic) return false;
  imageEnd = GetLE64(footer.data());
  summaryEnd = GetLE64(footer.data() + 8);
  sum = GetLE64(footer.data() + 16);
  // The size test comes first so that the subtraction can't wrap. Callers may then subtract these
  // offsets from one another freely.
  return fileSize >= kFooterSize && imageEnd <= summaryEnd && summaryEnd <= fileSize - kFooterSize;
}

}  // namespace

// Reads two short ranges instead of the whole file and does not compare the checksum, so damage
// elsewhere goes unnoticed until the image is loaded.
TStatus ReadRecoverySummary(const std::string& fileName, TRecoverySummary& summary) {
  // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; the regular-file
  // test below then rejects it.
  int fd = ::open(fileName.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return TStatus::FromErrno(TStatusKind::skOpenFailed, errno);
  // Closes the descriptor on every return from here on.
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* f) { ::close(*f); });
  struct stat st {};
  if (::fstat(fd, &st) != 0) return TStatus::FromErrno(TStatusKind::skReadFailed, errno);
  if (!S_ISREG(st.st_mode)) return TStatus::FromErrno(TStatusKind::skNotRegular, EINVAL);
  const auto fileSize = uint64_t(st.st_size);
  auto readAt = [&](uint64_t at, uint64_t n, std::string& out) {
    out.resize(n);
    // A short read counts as a failure.
    return ::pread(fd, out.data(), n, off_t(at)) == ssize_t(n);
  };
  std::string footer, bytes;
  uint64_t imageEnd = 0, summaryEnd = 0, sum = 0;
  if (fileSize < kFooterSize || !readAt(fileSize - kFooterSize, kFooterSize, footer) ||
      !ReadFooter(footer, fileSize, imageEnd, summaryEnd, sum))
    return Broken("нет конца файла");
  // The limit is tested before readAt allocates that many bytes.
  if (summaryEnd - imageEnd > kMaxSummary || !readAt(imageEnd, summaryEnd - imageEnd, bytes))
    return Broken("нет описания");
  TStreamReader r(bytes);
  std::vector<TRecoveryEntryRecord> records;
  // The summary must fill its range exactly; leftover bytes mean that offset and contents
  // disagree.
  if (!ReadSummary(r, summary, records) || r.Left() != 0) return Broken("нет описания");
  return {};
}

TStatus ParseRecoveryImage(std::string_view bytes, const TTreeViewProps& start,
                           TRecoveryImage& recovery) {
  recovery = TRecoveryImage();
  uint64_t imageEnd = 0, summaryEnd = 0, sum = 0;
  if (bytes.size() < kFooterSize || !ReadFooter(bytes.substr(bytes.size() - kFooterSize),
                                                bytes.size(), imageEnd, summaryEnd, sum))
    return Broken("нет конца файла");
  TChecksum check;
  // Everything before the footer, the same bytes that went through TPieces when writing.
  check.Add(bytes.substr(0, bytes.size() - kFooterSize));
  if (check.Value() != sum) return Broken("контрольная сумма не сходится");
  recovery.ImagePart = bytes.substr(0, imageEnd);
  if (TStatus s = ParseTreeImage(recovery.ImagePart, start, recovery.Image); !s) return s;

  TStreamReader r(bytes.substr(imageEnd, bytes.size() - kFooterSize - imageEnd));
  // The reader starts at the image's end, so the summary's end is made relative to it.
  if (!ReadSummary(r, recovery.Summary, recovery.Sources) || r.Position() != summaryEnd - imageEnd)
    return Broken("нет описания");
  const uint32_t count = recovery.Image.NodeCount;
  if (recovery.Summary.NodeCount != count) return Broken("число узлов не сходится");
  if (!ReadEntries(r, recovery.Bookmarks)) return Broken("закладки");
  uint32_t longTexts = r.Int32();
  if (!r.Ok() || uint64_t{longTexts} * 12 > r.Left()) return Broken("длинные тексты");
  recovery.LongTexts.reserve(longTexts);
  for (uint32_t i = 0; i < longTexts; ++i) {
    uint32_t index = r.Int32();
    std::string_view length = r.Bytes(8);
    if (!r.Ok()) return Broken("длинные тексты");
    const uint64_t n = GetLE64(length.data());
    // The length is compared as 64 bits before it is narrowed. Indexes must rise strictly, because
    // the build takes the texts in one pass over the nodes; a text short enough for the image has
    // no place here.
    if (n > r.Left() || n <= kMaxImageText || index >= count ||
        (i && index <= recovery.LongTexts.back().first))
      return Broken("длинные тексты");
    recovery.LongTexts.emplace_back(index, r.Bytes(size_t(n)));
  }
  uint32_t bitmap = r.Int32();
  // An exact length makes expanded[i / 8] valid for every node later on.
  if (!r.Ok() || bitmap != (uint64_t{count} + 7) / 8) return Broken("развёрнутые узлы");
  recovery.Expanded = r.Bytes(bitmap);
  recovery.Selected = r.Int32();
  recovery.Top = r.Int32();
  recovery.TextPercent = r.Int32();
  if (!r.Ok() || r.Left() != 0) return Broken("конец блока");
  // Equal to count is allowed, as these are index + 1: with 7 nodes, 7 is the last node and 0 is
  // none.
  if (recovery.Selected > count || recovery.Top > count) return Broken("выделение");
  if (recovery.TextPercent < 1 || recovery.TextPercent > 100) return Broken("высота текста");
  return {};
}

namespace {

std::unique_ptr<TMenuEntry> MakeEntry(const TRecoveryEntryRecord& record) {
  auto e = std::make_unique<TMenuEntry>();
  e->Caption = record.Caption;
  e->Name = record.Name;
  return e;
}

// Builds the recovery's tree aside and puts its block on it; false when an index does not fit
// the tree. Throws std::bad_alloc.
bool BuildRecoveryAside(const TRecoveryImage& recovery, TTreeNodes& nodes, TMenuEntryList& sources,
                        TMenuEntryList& bookmarks, TTreeAside& aside,
                        std::string_view overflowMark) {
  // Long texts come in pre-order, as the nodes are made; each must go on with the stored text.
  size_t next = 0;
  bool textsFit = true;
  BuildTreeAside(
      recovery.Image, nodes, sources, aside,
      [&](uint32_t index, std::string_view stored) {
        // Nodes that are not next in the long texts keep what the image stored.
        if (next == recovery.LongTexts.size() || recovery.LongTexts[next].first != index)
          return stored;
        std::string_view whole = recovery.LongTexts[next++].second;
        // The image's text must be the first kMaxImageText bytes of the whole one; anything else
        // means that block and image don't belong together. The result is kept in a flag and
        // tested after the build.
        textsFit =
            textsFit && whole.substr(0, stored.size()) == stored && stored.size() == kMaxImageText;
        return whole;
      },
      overflowMark);
  // A text left over names a node that the build never reached in order.
  if (!textsFit || next != recovery.LongTexts.size()) return false;
  TTreeNodes& fresh = aside.Nodes;
  const uint32_t count = fresh.Count();
  // The source list in the file's order; a root it does not name keeps the entry the image
  // load gave it, after those.
  std::vector<std::unique_ptr<TMenuEntry>> unnamed = std::move(aside.Sources);
  aside.Sources.clear();
  for (const TRecoveryEntryRecord& r : recovery.Sources) {
    TTreeNode* root = fresh.At(r.Index);
    // The last test also catches a root named twice, whose slot is already empty.
    if (!root || root->Parent() || !unnamed[root->Index()]) return false;
    aside.Sources.push_back(MakeEntry(r));
    // The file stores no mode, so it comes from the entry that the image load made.
    aside.Sources.back()->Mode = unnamed[root->Index()]->Mode;
    root->SetData(aside.Sources.back().get());
    // The old entry is freed only after the node points to the new one.
    unnamed[root->Index()].reset();
  }
  // Moving the owning pointer leaves the entry in place, so the root's data pointer stays valid.
  for (std::unique_ptr<TMenuEntry>& e : unnamed)
    if (e) aside.Sources.push_back(std::move(e));
  for (const TRecoveryEntryRecord& r : recovery.Bookmarks) {
    TTreeNode* n = r.Index < count ? fresh.At(r.Index) : nullptr;
    // A bookmark needs a child node without an entry; this also refuses two bookmarks on one node.
    if (!n || !n->Parent() || n->Data()) return false;
    aside.Marks.push_back(MakeEntry(r));
    aside.Marks.back()->Mode = SourceTextMode(n);
    n->SetData(aside.Marks.back().get());
  }
  // Allocates while the caller's try block still covers it, before anything is swapped in.
  bookmarks.Reserve(aside.Marks.size());
  for (uint32_t i = 0; i < count; ++i)
    if (uint8_t(recovery.Expanded[i / 8]) & (1 << (i % 8))) fresh.SetExpanded(fresh.At(i), true);
  // Undoes the index + 1 of the file, with 0 becoming null.
  fresh.RestoreSelection(recovery.Selected ? fresh.At(recovery.Selected - 1) : nullptr,
                         recovery.Top ? fresh.At(recovery.Top - 1) : nullptr);
  return true;
}

}  // namespace

TStatus LoadRecoveryImageBytes(std::string_view bytes, TTreeNodes& nodes, TMenuEntryList& sources,
                               TMenuEntryList& bookmarks, uint32_t& textPercent,
                               std::string_view overflowMark) {
  // Declared outside the try because it is needed after it, but constructed inside, so that
  // running out of memory there is caught too.
  std::optional<TTreeAside> aside;
  TRecoveryImage recovery;
  try {
    if (TStatus s = ParseRecoveryImage(bytes, nodes.ViewProps(), recovery); !s) return s;
    if (!BuildRecoveryAside(recovery, nodes, sources, bookmarks, aside.emplace(), overflowMark))
      return Broken("узлы не сходятся с описанием");
  } catch (const std::bad_alloc&) {
    return {TStatusKind::skOutOfMemory, "Out of memory"};
  }
  // Reached only when parsing and building have succeeded; every earlier return leaves textPercent
  // unchanged as well.
  EnterTreeAside(*aside, nodes, sources, &bookmarks);
  textPercent = recovery.TextPercent;
  return {};
}

TStatus ReadRecoveryFile(const std::string& fileName, TByteBuffer& bytes) {
  TStatus s = ReadWholeFile(fileName, kMaxRecoveryFile, bytes);
  // Over the size limit is reported as a broken copy; other failures keep their own status.
  if (s.Kind() == TStatusKind::skTooLarge) return Broken("слишком большой файл");
  return s;
}

TStatus LoadRecoveryImage(const std::string& fileName, TTreeNodes& nodes, TMenuEntryList& sources,
                          TMenuEntryList& bookmarks, uint32_t& textPercent,
                          std::string_view overflowMark) {
  // Holds the file's bytes until the load has finished, since the load works on a view of them.
  TByteBuffer bytes;
  if (TStatus s = ReadRecoveryFile(fileName, bytes); !s) return s;
  return LoadRecoveryImageBytes(bytes.View(), nodes, sources, bookmarks, textPercent, overflowMark);
}
