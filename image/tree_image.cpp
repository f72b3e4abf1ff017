#include "image/tree_image.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/file_writer.h"
#include "platform/source_encoding.h"

namespace {

constexpr std::string_view kSignature = "TPF0";
constexpr std::string_view kClassName = "TTreeView";
// A record: size field, four image indexes, data slot, child count, text length, text.
constexpr size_t kRecordHead = 29;
constexpr int32_t kMinRecordSize = 25;  // the record's bytes after its size field, empty text
constexpr int32_t kMaxRecordSize = kMinRecordSize + int32_t(kMaxImageText);
// A node's level takes 24 bits.
constexpr uint32_t kMaxLevel = TTreeNode::kMaxLevel;
// The largest image a reader takes: the node block's length has 4 bytes; the properties are
// short.
constexpr uint64_t kMaxImageFile = (uint64_t{1} << 32) + (uint64_t{16} << 20);
// The written data slot of a node that holds a menu entry: any nonzero value does.
constexpr uint32_t kFilledSlot = 1;

TStatus ReadError() {
  return {TStatusKind::skBadFormat, "Stream read error"};
}

TStatus FormatError() {
  return {TStatusKind::skBadFormat, "Invalid stream format"};
}

uint32_t StoredLength(const TTreeNode* n) {
  return uint32_t(std::min(n->Text().size(), kMaxImageText));
}

// Walks the records of a node block in order, depth first, without recursion, checking every
// count and size against the bytes that remain. For each record: add(level, text). Returns the
// number of records through count.
template <typename Add>
TStatus WalkNodeBlock(std::string_view block, std::string_view objectName, uint32_t& count,
                      Add add) {
  auto invalid = [&] {
    return TStatus(TStatusKind::skBadFormat,
                   PropertyErrorText(objectName, kItemsData, "Invalid property value"));
  };
  TStreamReader r(block);
  auto roots = int32_t(r.Int32());
  if (!r.Ok()) return ReadError();
  if (roots < 0) return invalid();
  // Records announced and not yet read; each takes at least kRecordHead bytes, so a count that
  // the rest cannot hold fails at once rather than after a long walk.
  uint64_t pending = uint32_t(roots);
  if (pending * kRecordHead > r.Left()) return ReadError();
  // left[d]: children still to come at depth d (depth 0: the roots).
  std::vector<uint32_t> left{uint32_t(roots)};
  count = 0;
  while (!left.empty()) {
    if (left.back() == 0) {
      left.pop_back();
      continue;
    }
    --left.back();
    --pending;
    auto level = uint32_t(left.size() - 1);
    std::string_view head = r.Bytes(kRecordHead);
    if (!r.Ok()) return ReadError();
    auto size = int32_t(GetLE32(head.data()));
    auto kids = int32_t(GetLE32(head.data() + 24));
    auto length = uint8_t(head[28]);
    if (size < kMinRecordSize || size > kMaxRecordSize || size != kMinRecordSize + length ||
        kids < 0)
      return invalid();
    std::string_view text = r.Bytes(length);
    if (!r.Ok()) return ReadError();
    pending += uint32_t(kids);
    if (pending * kRecordHead > r.Left()) return ReadError();
    if (kids > 0 && level >= kMaxLevel)
      return {TStatusKind::skTooLarge, PropertyErrorText(objectName, kItemsData, "Tree too deep")};
    add(level, text);
    ++count;
    if (kids > 0) left.push_back(uint32_t(kids));
  }
  if (r.Left() != 0) return invalid();
  return {};
}

}  // namespace

uint32_t CountLongImageTexts(TTreeNodes& nodes) {
  uint32_t n = 0;
  for (uint32_t i = 0, count = nodes.Count(); i < count; ++i)
    n += nodes.At(i)->Text().size() > kMaxImageText;
  return n;
}

uint64_t TreeImageBlockSize(TTreeNodes& nodes) {
  uint64_t blockSize = 4;
  for (uint32_t i = 0, count = nodes.Count(); i < count; ++i)
    blockSize += TreeImageRecordSize(nodes.At(i));
  return blockSize;
}

size_t TreeImageRecordSize(const TTreeNode* n) {
  return kRecordHead + StoredLength(n);
}

std::string TreeImageHead(const TTreeViewProps& props, uint32_t count, uint64_t blockSize) {
  std::string head;
  TStreamWriter w(head);
  w.Bytes(kSignature);
  w.ShortString(kClassName);
  w.ShortString(props.Name);
  WriteImageProps(w, props);
  if (count) {
    w.ShortString(kItemsData);
    w.BinaryHeader(uint32_t(blockSize));
  }
  return head;
}

char* PutTreeImageRecord(char* p, const TTreeNode* n) {
  uint32_t length = StoredLength(n);
  PutLE32(p, uint32_t(kMinRecordSize) + length);
  PutLE32(p + 4, 0);            // image index
  PutLE32(p + 8, 0);            // selected image index
  PutLE32(p + 12, UINT32_MAX);  // state image index: none
  PutLE32(p + 16, UINT32_MAX);  // overlay image index: none
  PutLE32(p + 20, n->Data() ? kFilledSlot : 0);
  PutLE32(p + 24, n->Count());
  p[28] = char(length);
  std::memcpy(p + kRecordHead, n->Text().data(), length);
  return p + kRecordHead + length;
}

TStatus BuildTreeImage(TTreeNodes& nodes, const TTreeViewProps& props, TByteBuffer& out) {
  const uint32_t count = nodes.Count();
  uint64_t blockSize = count ? TreeImageBlockSize(nodes) : 0;
  if (blockSize > UINT32_MAX)
    return {TStatusKind::skTooLarge, "The tree is too large for an image file"};
  const std::string head = TreeImageHead(props, count, blockSize);
  char* p;
  try {
    p = out.Allocate(head.size() + blockSize + kTreeImageTail.size());
  } catch (const std::bad_alloc&) {
    return {TStatusKind::skOutOfMemory, "Out of memory"};
  }
  std::memcpy(p, head.data(), head.size());
  p += head.size();
  if (count) {
    PutLE32(p, nodes.RootCount());
    p += 4;
    // Pre-order is the format's record order: parents first, then their children.
    for (uint32_t i = 0; i < count; ++i) p = PutTreeImageRecord(p, nodes.At(i));
  }
  std::memcpy(p, kTreeImageTail.data(), kTreeImageTail.size());
  return {};
}

TStatus SaveTreeImage(TTreeNodes& nodes, const TTreeViewProps& props, const std::string& fileName) {
  TByteBuffer image;
  if (TStatus s = BuildTreeImage(nodes, props, image); !s) return s;
  TSafeFileWriter file;
  if (TStatus s = file.Open(fileName, image.Size()); !s) return s;
  // In pieces below the writer's buffer size, so that it copies each piece once.
  constexpr size_t kPiece = size_t{512} << 10;
  std::string_view bytes = image.View();
  for (size_t at = 0; at < bytes.size(); at += kPiece) file.Write(bytes.substr(at, kPiece));
  return file.Commit();
}

TStatus ParseTreeImage(std::string_view bytes, const TTreeViewProps& start, TTreeImage& image,
                       const TPropertySink& each) {
  image = TTreeImage();
  image.Props = start;
  TStreamReader r(bytes);
  std::string_view signature = r.Bytes(kSignature.size());
  if (!r.Ok()) return ReadError();
  if (signature != kSignature) return FormatError();
  // A flag byte may stand before the class name; with bit 0x02 an integer value follows it.
  if (uint8_t flags = r.Peek(); r.Ok() && (flags & 0xF0) == 0xF0) {
    r.Byte();
    if (flags & 0x02) {
      TImageValue v;
      bool known = ReadImageValue(r, v);
      if (!r.Ok()) return ReadError();
      if (!known || (v.Tag != vaInt8 && v.Tag != vaInt16 && v.Tag != vaInt32)) return FormatError();
    }
  }
  image.ClassName = r.ShortString();
  image.ObjectName = r.ShortString();
  if (!r.Ok()) return ReadError();
  image.Props.Name = std::string(image.ObjectName);
  // The properties, up to the empty path that ends them, each applied as it comes into the one
  // record that is read into.
  TImageProperty p;
  for (;;) {
    std::string_view path = r.ShortString();
    if (!r.Ok()) return ReadError();
    if (path.empty()) break;
    p.Path = path;
    bool known = ReadImageValue(r, p.Value);
    if (!r.Ok()) return ReadError();
    if (!known)
      return {TStatusKind::skBadFormat,
              PropertyErrorText(image.ObjectName, path, "Invalid property value")};
    if (TStatus s = ApplyImageProperty(p, image.ObjectName, image.Props); !s) return s;
    if (p.Value.Tag == vaBinary) {  // "Items.Data"; a later one replaces an earlier one
      image.NodeBlock = p.Value.Block;
      image.HasNodeBlock = true;
    }
    if (each) each(p);
  }
  // The view has no child objects: their list is empty.
  uint8_t end = r.Byte();
  if (!r.Ok()) return ReadError();
  if (end != 0) return FormatError();
  // Bytes after the end are not part of the view and are not read.
  if (image.HasNodeBlock)
    return WalkNodeBlock(image.NodeBlock, image.ObjectName, image.NodeCount,
                         [](uint32_t, std::string_view) {});
  return {};
}

void BuildTreeAside(const TTreeImage& image, TTreeNodes& nodes, TMenuEntryList& sourceList,
                    TTreeAside& aside, const TImageTextHook& text, std::string_view overflowMark) {
  TTreeNodes& fresh = aside.Nodes;
  fresh.SetMaxLevel(nodes.MaxLevel());
  std::vector<TTextModeGuess> guesses;  // one per root
  if (image.HasNodeBlock) {
    // The walk was checked: levels go down one at a time and up any number.
    TTreeNode* last = nullptr;
    uint32_t lastLevel = 0;
    uint32_t count = 0;
    WalkNodeBlock(image.NodeBlock, image.ObjectName, count,
                  [&](uint32_t level, std::string_view stored) {
                    TTreeNode* parent = last;
                    for (uint32_t up = lastLevel + 1; up > level && parent; --up)
                      parent = parent->Parent();
                    std::string_view t = text ? text(fresh.Count(), stored) : stored;
                    // The image does not say how a source reads: guessed again from its texts.
                    if (level == 0)
                      guesses.emplace_back();
                    else if (!guesses.empty())
                      guesses.back().Feed(t);
                    last = fresh.AddChild(parent, t);
                    if (level > 0 && !overflowMark.empty() && t == overflowMark)
                      fresh.SetOmitted(last);
                    lastLevel = level;
                  });
  }
  aside.Sources.resize(fresh.RootCount());
  for (uint32_t i = 0; i < aside.Sources.size(); ++i) {
    aside.Sources[i] = std::make_unique<TMenuEntry>();
    aside.Sources[i]->Caption = fresh.Root(i)->Text();
    aside.Sources[i]->Mode = guesses[i].Mode();
    fresh.Root(i)->SetData(aside.Sources[i].get());
  }
  if (TTreeNode* first = fresh.GetFirstNode()) {
    fresh.Select(first);
    fresh.SetTopItem(first);
  }
  for (uint32_t i = 0, n = nodes.Count(); i < n; ++i)
    if (TMenuEntry* e = nodes.At(i)->Data()) aside.Held.push_back(e);
  sourceList.Reserve(aside.Sources.size());
  aside.Props = image.Props;
}

void EnterTreeAside(TTreeAside& aside, TTreeNodes& nodes, TMenuEntryList& sourceList,
                    TMenuEntryList* bookmarks) {
  nodes.BeginUpdate();
  nodes.SwapTrees(aside.Nodes);
  ReleaseEntries(std::move(aside.Held));
  for (std::unique_ptr<TMenuEntry>& e : aside.Sources) sourceList.Append(std::move(e));
  if (bookmarks)
    for (std::unique_ptr<TMenuEntry>& e : aside.Marks) bookmarks->Append(std::move(e));
  nodes.SetViewProps(std::move(aside.Props));  // told after the reset
  nodes.EndUpdate();
}

void PutTreeImage(const TTreeImage& image, TTreeNodes& nodes, TMenuEntryList& sourceList,
                  std::string_view overflowMark) {
  TTreeAside aside;
  BuildTreeAside(image, nodes, sourceList, aside, {}, overflowMark);
  EnterTreeAside(aside, nodes, sourceList);
}

TStatus ReadTreeImageFile(const std::string& fileName, const TTreeViewProps& start,
                          TByteBuffer& bytes, TTreeImage& image, const TPropertySink& each) {
  TStatus s = ReadWholeFile(fileName, kMaxImageFile, bytes);
  if (s.Kind() == TStatusKind::skTooLarge) return FormatError();
  if (!s) return s;
  return ParseTreeImage(bytes.View(), start, image, each);
}

TStatus LoadTreeImageBytes(std::string_view bytes, TTreeNodes& nodes, TMenuEntryList& sourceList,
                           std::string_view overflowMark) {
  std::optional<TTreeAside> aside;
  try {
    TTreeImage image;
    if (TStatus s = ParseTreeImage(bytes, nodes.ViewProps(), image); !s) return s;
    BuildTreeAside(image, nodes, sourceList, aside.emplace(), {}, overflowMark);
  } catch (const std::bad_alloc&) {
    return {TStatusKind::skOutOfMemory, "Out of memory"};
  }
  EnterTreeAside(*aside, nodes, sourceList);
  return {};
}

TStatus LoadTreeImage(const std::string& fileName, TTreeNodes& nodes, TMenuEntryList& sourceList,
                      std::string_view overflowMark) {
  TByteBuffer bytes;
  TStatus s = ReadWholeFile(fileName, kMaxImageFile, bytes);
  if (s.Kind() == TStatusKind::skTooLarge) return FormatError();
  if (!s) return s;
  return LoadTreeImageBytes(bytes.View(), nodes, sourceList, overflowMark);
}

std::string ImageFailureMessage(const TStatus& status, std::string_view fileName, bool saving) {
  std::string name(fileName);
  std::string why = status.Reason().empty() ? "" : "\n" + status.Reason();
  switch (status.Kind()) {
    case TStatusKind::skOk:
      return {};
    case TStatusKind::skNotFound:
    case TStatusKind::skAccess:
    case TStatusKind::skNotRegular:
    case TStatusKind::skOpenFailed:
      return "Cannot open file " + name + why;
    case TStatusKind::skCreateFailed:
      return "Cannot create file " + name + why;
    case TStatusKind::skWriteFailed:
      return "Stream write error" + why;
    case TStatusKind::skReadFailed:
      return "Stream read error" + why;
    case TStatusKind::skOutOfMemory:
      return "Out of memory";
    default:
      return status.Reason().empty() ? (saving ? "Stream write error" : "Invalid stream format")
                                     : status.Reason();
  }
}
