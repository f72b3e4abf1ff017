// Tree image files: the whole node tree and the look of the tree view in one file, written and
// read in the platform's component stream format. No Qt.
//
// A load reads and checks the whole file before it touches the tree: a file that is missing,
// not an image, truncated or corrupt leaves the tree, its menu entries and its view properties
// exactly as they were. A save goes through the safe file writer: a save that fails leaves an
// existing file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/image_props.h"
#include "platform/menu_entries.h"
#include "platform/status.h"
#include "platform/tree_nodes.h"
#include "platform/whole_file.h"

// The longest node text the format holds; longer texts are stored cut to this.
constexpr size_t kMaxImageText = 255;

// The number of node texts longer than kMaxImageText.
uint32_t CountLongImageTexts(TTreeNodes& nodes);

// The whole image of nodes with the look props (written as given: the caller puts the view's
// place and size in), built in out. skTooLarge when the node block would not fit the format's
// 4-byte length.
TStatus BuildTreeImage(TTreeNodes& nodes, const TTreeViewProps& props, TByteBuffer& out);

// The pieces of an image, for writers that stream it: the bytes before the node records (for
// count nodes whose block, root count included, has blockSize bytes), one node's record (at
// most TreeImageRecordSize bytes at p; returns its end), and the bytes after the records.
uint64_t TreeImageBlockSize(TTreeNodes& nodes);
size_t TreeImageRecordSize(const TTreeNode* n);
std::string TreeImageHead(const TTreeViewProps& props, uint32_t count, uint64_t blockSize);
char* PutTreeImageRecord(char* p, const TTreeNode* n);
inline constexpr std::string_view kTreeImageTail{"\0\0", 2};  // end of properties, of children

// Builds the image and writes it to fileName through the safe file writer. skCreateFailed: the
// file could not be created or may not be written; skWriteFailed: writing or replacing failed.
// Either way an existing file is as it was (unless the writer had to write it in place).
TStatus SaveTreeImage(TTreeNodes& nodes, const TTreeViewProps& props, const std::string& fileName);

// What a checked image holds. Views point into the bytes that were parsed. The property entries
// themselves are not kept: each is applied as it is read (a later entry of a path overrides an
// earlier one), so that memory beyond the file stays the same however many entries it has.
struct TTreeImage {
  std::string_view ClassName, ObjectName;
  TTreeViewProps Props;       // the starting props with every property applied
  bool HasNodeBlock = false;  // the file has "Items.Data"
  std::string_view NodeBlock;
  uint32_t NodeCount = 0;
};

// Parses and checks a whole image: signature, names, every property against the view's settings
// and the whole node block. Nothing is allocated beyond what the bytes can hold; the node block is
// walked without recursion. skBadFormat on failure, the reason in the platform's words
// ("Invalid stream format", "Stream read error", "Error reading TreeView1.Indent: Invalid
// property value"); skTooLarge for a tree deeper than a node's level can count.
// each, when given, sees every property entry in file order as it is read (views into bytes,
// valid during the call).
using TPropertySink = std::function<void(const TImageProperty& property)>;
TStatus ParseTreeImage(std::string_view bytes, const TTreeViewProps& start, TTreeImage& image,
                       const TPropertySink& each = {});

// Puts a checked image into the tree: every menu entry held in a data slot is released, every
// node goes, the image's nodes come in (collapsed, empty data slots), the first node is selected
// and on top, each source root gets its source-list entry in tree order, and the view takes the
// image's props. One bulk update. The new tree is built aside first: std::bad_alloc is thrown
// before anything has changed (or by an observer told of the change, once it is whole).
// An image keeps an overflow mark as its text only: a node below the roots whose text is
// overflowMark (when not empty) is taken for one again, and omitted from saves.
void PutTreeImage(const TTreeImage& image, TTreeNodes& nodes, TMenuEntryList& sourceList,
                  std::string_view overflowMark = {});

// An image's tree built aside with everything it brings in, ready to be put in whole.
struct TTreeAside {
  TTreeNodes Nodes;
  std::vector<std::unique_ptr<TMenuEntry>> Sources;  // the source list to come, in order
  std::vector<std::unique_ptr<TMenuEntry>> Marks;    // the bookmarks to come, in order
  std::vector<TMenuEntry*> Held;                     // the old tree's entries, to release
  TTreeViewProps Props;
};

// The text a node of the image gets, given its pre-order index and the text the image stores.
using TImageTextHook = std::function<std::string_view(uint32_t index, std::string_view stored)>;

// Everything of a load that may fail: builds a checked image's tree aside (collapsed, one source
// entry per root in tree order, the first node selected and on top) and reserves room in
// sourceList. text, when given, gives each node's text; nodes below the roots whose text is
// overflowMark (when not empty) are overflow marks again. Throws std::bad_alloc; the tree, the
// lists and the look are as they were either way.
void BuildTreeAside(const TTreeImage& image, TTreeNodes& nodes, TMenuEntryList& sourceList,
                    TTreeAside& aside, const TImageTextHook& text = {},
                    std::string_view overflowMark = {});

// Puts the tree built aside in, in one bulk update: the old tree's entries are released and the
// new ones appended (bookmarks only when given; the caller reserves room there). The core
// allocates nothing here; what observers do when told is theirs.
void EnterTreeAside(TTreeAside& aside, TTreeNodes& nodes, TMenuEntryList& sourceList,
                    TMenuEntryList* bookmarks = nullptr);

// Reads fileName whole, parses and checks it, and only then replaces the tree with it. On
// any failure, memory included, the tree, the lists, the props and the history are untouched.
// An observer that runs out of memory when told of the new tree throws std::bad_alloc, as for
// any other change.
TStatus LoadTreeImage(const std::string& fileName, TTreeNodes& nodes, TMenuEntryList& sourceList,
                      std::string_view overflowMark = {});

// The same for an image already in memory.
TStatus LoadTreeImageBytes(std::string_view bytes, TTreeNodes& nodes, TMenuEntryList& sourceList,
                           std::string_view overflowMark = {});

// Reading without loading, keeping the read bytes and the parsed image for the caller (the dump).
TStatus ReadTreeImageFile(const std::string& fileName, const TTreeViewProps& start,
                          TByteBuffer& bytes, TTreeImage& image, const TPropertySink& each = {});

// The window's message for a failed load or save, in the platform's words: "Cannot open file
// %s", "Cannot create file %s", "Stream write error", "Stream read error", or the format's
// reason.
std::string ImageFailureMessage(const TStatus& status, std::string_view fileName, bool saving);
