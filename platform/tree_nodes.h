// The node tree behind the main window's tree view: nodes, their order, the selection, the top
// item and the view properties an image file carries. No pixels, no Qt.
//
// Memory layout: nodes live in 2 MiB-aligned chunks and refer to each other by 32-bit ids, so a
// node costs 16 bytes plus 4 bytes in its parent's child list (lists are packed into slabs,
// platform/id_lists.h). A node's level is kept once per child list (all the nodes of a list share
// it), and its text is named by a 32-bit handle into one reserved range of the tree where texts
// lie behind their length (2-byte units: up to 8 GiB of texts). The rarely filled data slots are
// kept beside the nodes. A node finds its owner and its own id from its address. While nodes
// were only ever added at the end of the pre-order (a load), ids are in pre-order and the
// pre-order index costs nothing; after other edits it takes 8 bytes a node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/id_lists.h"

struct TMenuEntry;
class TTreeNodes;
class TTreeJournal;

// One node. Owned by its TTreeNodes; the address stays valid until the node is deleted.
class TTreeNode {
 public:
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  TTreeNodes* Owner() const;
  // Never a null data pointer, even when empty: callers pass it to memchr/memcpy.
  std::string_view Text() const;
  // Level 0 for a top-level node (a source root). Kept with the child list the node is in.
  uint32_t Level() const;
  // The deepest level a node can have (the level is stored in 24 bits): loads refuse deeper
  // nesting, and no edit makes a node deeper.
  static constexpr uint32_t kMaxLevel = (uint32_t{1} << 24) - 1;
  bool Expanded() const { return flags_ & kExpanded; }
  TMenuEntry* Data() const { return flags_ & kHasData ? FilledData() : nullptr; }
  void SetData(TMenuEntry* entry);

  TTreeNode* Parent() const;
  bool HasChildren() const { return kids_ != 0; }
  uint32_t Count() const;             // number of children
  TTreeNode* Item(uint32_t i) const;  // child i, or null when out of range
  TTreeNode* GetFirstChild() const { return Item(0); }
  TTreeNode* GetLastChild() const;
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  uint32_t Index() const { return row_; }  // place among its siblings
  uint32_t AbsoluteIndex() const;          // place in pre-order over the whole tree
  // True when every ancestor is expanded.
  bool IsVisible() const;
  // True when this node is `other` or one of its ancestors.
  bool IsAncestorOf(const TTreeNode* other) const;

 private:
  friend class TTreeNodes;
  TTreeNode() = default;
  // kFresh: a reused id given to a node added while recording.
  enum : uint8_t { kExpanded = 1, kUsed = 2, kHasData = 4, kFresh = 8 };
  static std::string_view LongText(const char* stored);
  TMenuEntry* FilledData() const;

  uint32_t parent_ = 0;    // id, 0 for none
  uint32_t kids_ = 0;      // handle of the child list, 0 for none
  uint32_t row_ : 28 = 0;  // a list holds at most TIdLists::kMaxSize ids
  uint32_t flags_ : 4 = 0;
  // Handle of the stored text: its length (7 bits a byte, the high bit set on all but the last),
  // then its bytes; 0 for an empty text.
  uint32_t text_ = 0;
};

// Windows-style colour: 0x00BBGGRR, or 0x80000000 + a system colour index.
using TColor = uint32_t;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowText = 0x80000008;

enum class TFontPitch : uint8_t { fpDefault, fpVariable, fpFixed };
enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFontProps {
  std::string Name = "Courier New";
  int32_t Height = -19;   // negative: character height in pixels
  int32_t Charset = 204;  // RUSSIAN_CHARSET
  TColor Color = clWindowText;
  TFontPitch Pitch = TFontPitch::fpFixed;
  uint8_t Style = fsBold;
  bool operator==(const TFontProps&) const = default;
};

// The look of the tree view that menus, dialogs and image files read and set.
struct TTreeViewProps {
  std::string Name = "TreeView1";
  int32_t Left = 0, Top = 0, Width = 365, Height = 232;
  bool ShowLines = true, ShowButtons = true, ShowRoot = true;
  int32_t Indent = 29;
  TColor Color = clWindow;
  TFontProps Font;
  bool operator==(const TTreeViewProps&) const = default;
};

// Told about every change; the Qt model turns these into its signals. Between BeginUpdate and
// EndUpdate only BeginReset/EndReset arrive (and ViewPropsChanged after the reset, when the props
// were set meanwhile).
class TTreeObserver {
 public:
  virtual ~TTreeObserver() = default;
  virtual void NodeAboutToInsert(TTreeNode* parent, uint32_t row) {}
  virtual void NodeInserted(TTreeNode* node) {}
  // Children first..last of parent (null: top level) go, each with its branch.
  virtual void NodesAboutToRemove(TTreeNode* parent, uint32_t first, uint32_t last) {}
  virtual void NodesRemoved(TTreeNode* parent) {}
  // node leaves its parent for newParent; newRow is counted before the node is taken out.
  virtual void NodeAboutToMove(TTreeNode* node, TTreeNode* newParent, uint32_t newRow) {}
  virtual void NodeMoved(TTreeNode* node) {}
  virtual void NodeChanged(TTreeNode* node) {}
  virtual void ExpandedChanged(TTreeNode* node) {}
  virtual void BeginReset() {}
  virtual void EndReset() {}
  virtual void SelectionChanged() {}
  virtual void TopItemChanged() {}
  virtual void ViewPropsChanged() {}
  // The tree is being destroyed: forget it (no RemoveObserver is needed any more).
  virtual void TreeDestroyed() {}
};

class TTreeNodes;

// A bulk update (BeginUpdate ... EndUpdate) that is closed however the scope is left.
class TTreeUpdate {
 public:
  explicit TTreeUpdate(TTreeNodes& nodes);
  ~TTreeUpdate();
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;

 private:
  TTreeNodes& nodes_;
};

// One recorded change of the tree: what the tree needs to take it back and make it again. Nodes
// are named by their ids in the tree that recorded it; only that tree reads the fields.
struct TTreeEdit {
  enum TKind : uint8_t {
    teInsert,          // Node, a branch of new nodes, came in at Parent, Row
    teDetach,          // Node with its branch left Parent at Row
    teDetachChildren,  // every child branch of Parent left at once, as one list (List)
    teMove,            // Node went from Parent, Row to NewParent, NewRow
    teText,            // Node's text changed; Text is the other text (swapped at each turn)
    teExpanded,        // Node's expanded flag changed from Flag
    teData,            // Node's data slot changed; Data is the other entry (swapped)
    teCollapse,        // Node's branch was closed; List holds the nodes of it that were open
  };
  TKind Kind = teInsert;
  bool Flag = false;
  uint32_t Node = 0, Parent = 0, Row = 0, NewParent = 0, NewRow = 0;
  // Nodes this edit holds detached as things stand: a teInsert taken back, or a teDetach /
  // teDetachChildren made. 0 otherwise.
  uint32_t Held = 0;
  union {
    TMenuEntry* Data = nullptr;
    uint32_t Text;  // a text handle
    uint32_t List;
  };
};

// Receives the tree's changes while it records (TTreeNodes::StartRecording).
class TTreeJournal {
 public:
  virtual ~TTreeJournal() = default;
  virtual void Record(const TTreeEdit& edit) = 0;
  // Every node went, held ones included: recorded edits name nothing any more.
  virtual void StorageReleased() = 0;
  // Adds the place of every text handle that a recorded edit holds (TTreeEdit::Text of a
  // teText), so that the texts can be moved when their store is compacted.
  virtual void TextHandles(std::vector<uint32_t*>& out) {}
};

// The node collection with its selection and top item.
class TTreeNodes {
 public:
  TTreeNodes();
  ~TTreeNodes();
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;

  // Total number of nodes.
  uint32_t Count() const { return count_; }
  // Node at an absolute index (pre-order, collapsed branches included), null when out of range.
  TTreeNode* At(uint32_t absoluteIndex);
  uint32_t AbsoluteIndexOf(const TTreeNode* node);
  // Whether a comes before b in pre-order. Right after a change the order index is stale, and
  // numbering the whole tree again would make every single edit cost the whole tree: nodes up to
  // kPathLevels deep are then compared by their paths instead, until the paths walked since the
  // index went stale add up to the size of the tree (then the tree is numbered after all).
  bool Precedes(const TTreeNode* a, const TTreeNode* b);
  static constexpr uint32_t kPathLevels = 64;
  uint32_t RootCount() const { return lists_.Size(roots_); }
  TTreeNode* Root(uint32_t i) const;
  TTreeNode* GetFirstNode() const { return Root(0); }

  // Adding; every new node is collapsed, with an empty data slot and no children.
  // Last child of parent, or last top-level node when parent is null.
  TTreeNode* AddChild(TTreeNode* parent, std::string_view text);
  // Last sibling of sibling, or last top-level node when sibling is null.
  TTreeNode* Add(TTreeNode* sibling, std::string_view text);
  // Immediately before `before`, as its sibling.
  TTreeNode* Insert(TTreeNode* before, std::string_view text);

  // Deletes node with its branch. A selection inside the branch moves to a neighbour (next
  // sibling, else previous sibling, else parent); none only when the tree is empty.
  void Delete(TTreeNode* node);
  // Deletes every child branch; the node stays, collapsed.
  void DeleteChildren(TTreeNode* node);
  // Removes every node.
  void Clear();

  // Moves `node` with its branch before `target`, as its sibling, keeping the node itself (its
  // text, data slot, children). Refused when target lies in node's branch or when a node of the
  // branch would land deeper than MaxLevel(); nothing changes when
  // node already is target's previous sibling. Otherwise target's parent is expanded, node's
  // branch collapsed, an old parent left without children collapsed. False when refused.
  bool MoveTo(TTreeNode* node, TTreeNode* target);

  void SetText(TTreeNode* node, std::string_view text);
  // Omitted nodes stand for no byte of their source (the overflow marks a load adds): a save
  // leaves them out. A node is omitted while its text is the one it had when SetOmitted was
  // called, so an edit makes it an ordinary line and undoing the edit a mark again; deleting the
  // node forgets it, and copies and tree images carry only its text.
  void SetOmitted(TTreeNode* node);
  bool Omitted(const TTreeNode* node) const { return !omitted_.empty() && IsOmitted(node); }
  void SetExpanded(TTreeNode* node, bool expanded);
  void Expand(TTreeNode* node, bool recursive);
  void Collapse(TTreeNode* node, bool recursive);
  void FullExpand();
  void FullCollapse();

  // Nested bulk update: observers see one reset at the outermost EndUpdate. Prefer TTreeUpdate,
  // which closes the bracket on every way out.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return updating_ > 0; }

  TTreeNode* Selected() const { return node(selected_); }
  // Selecting expands the node's collapsed ancestors so that it can be shown.
  void Select(TTreeNode* node);
  TTreeNode* TopItem() const { return node(topItem_); }
  // The first row shown; expands collapsed ancestors.
  void SetTopItem(TTreeNode* node);
  // Top-level ancestor of the selected node (itself when it is a root), or null.
  TTreeNode* SelectedSourceRoot() const;

  // The deepest level a node may get: TTreeNode::kMaxLevel, or less where a test lowers it so
  // as not to nest sixteen million levels. Loads refuse and edits avoid deeper nodes.
  uint32_t MaxLevel() const { return maxLevel_; }
  void SetMaxLevel(uint32_t level) {
    maxLevel_ = level < TTreeNode::kMaxLevel ? level : TTreeNode::kMaxLevel;
  }

  TTreeViewProps& ViewProps() { return props_; }
  // Within a bulk update, observers hear of the new props after its reset.
  void SetViewProps(const TTreeViewProps& props);
  // The same, taking props over: allocates nothing.
  void SetViewProps(TTreeViewProps&& props) noexcept;

  void AddObserver(TTreeObserver* o);
  void RemoveObserver(TTreeObserver* o);

  // --- Journal: what an undo history needs of the tree ---
  // The journal is told of every change made while recording is on (bulk updates included);
  // deleted branches are then detached and held, not freed. StorageReleased reaches it when
  // Clear (or the last node's deletion) frees every node, held ones included.
  void SetJournal(TTreeJournal* journal) { journal_ = journal; }
  void StartRecording();
  void StopRecording();
  bool Recording() const { return recording_; }
  // Takes back (Revert) or makes again (Replay) one recorded change. Changes go back newest
  // first and come again oldest first, each over the tree exactly as the change left it (or
  // found it). Observers hear nothing: call between BeginUpdate and EndUpdate. Not while
  // recording.
  void Revert(TTreeEdit& edit);
  void Replay(TTreeEdit& edit);
  // Frees what an edit holds in the state it is in now: its detached nodes (TTreeEdit::Held), the
  // other text of a teText, the node list of a teCollapse. The edit is forgotten after this.
  void FreeHeld(TTreeEdit& edit);
  // Bytes an edit holds beyond its own record: held nodes with their texts and list slots, a
  // teText's other text, a teCollapse's list. *textBytes (when given) gets the texts' part.
  size_t EditBytes(const TTreeEdit& edit, size_t* textBytes = nullptr) const;
  // Takes in advance every allocation that reverting (back: from the last edit to the first) or
  // replaying (from the first) these edits will need, so that the turn itself cannot fail half
  // way. Throws std::bad_alloc with the tree unchanged. Call FinishTurn after the turn, or
  // instead of it when the turn is not made.
  void PrepareTurn(const TTreeEdit* edits, size_t count, bool back);
  void FinishTurn();
  // Selection and top item as they were, without opening anything; null for none.
  void RestoreSelection(TTreeNode* selected, TTreeNode* top);
  // Nodes held detached by edits, not counted in Count().
  uint32_t HeldCount() const { return held_; }
  // The node a recorded edit names by its id (TTreeEdit::Node, Parent, NewParent); null for 0.
  TTreeNode* EditNode(uint32_t id) const { return node(id); }

  // Bytes held by nodes, child lists, the order index and texts (capacity, not use).
  size_t MemoryUsage() const;
  // Bytes of the stored texts that nodes (held ones included) and recorded edits hold.
  size_t TextBytes() const;
  // Bytes the text store has taken from the system.
  size_t TextStoreBytes() const;
  // Texts replaced or deleted leave their space behind. Once what of it is still in memory
  // outgrows half the live texts by kTextSlack, the live ones are moved together and the rest is
  // given back, so that the store stays within 1.5 times its live texts plus a few MiB. Moving them
  // makes every view of a node text invalid: call only between commands (the history does at the
  // end of each step, undo and redo).
  void ReclaimTexts();
  static constexpr size_t kTextSlack = size_t{2} << 20;
  // Texts at least this long give their pages back as soon as nobody holds them.
  static constexpr size_t kDropTextPagesFrom = size_t{256} << 10;

  // How far the node and text stores are filled at a moment.
  struct TStoreMark {
    uint32_t NextId = 1;
    size_t TextBytes = 0;
    uint64_t Compactions = 0;  // texts moved since: their bytes are not given back
  };
  TStoreMark StoreMark() const;
  // Gives the node and text storage taken since mark back to the system. Only for work that is
  // undone whole: every node added since the mark is deleted again and no other text was stored
  // meanwhile (a load cut short). Child lists keep their blocks for reuse.
  void GiveBackSince(const TStoreMark& mark);

  // Exchanges the whole tree (nodes, texts, data slots, selection, top item) with other's,
  // allocating nothing, so that a tree built aside comes in whole or not at all. Observers of
  // this tree see a reset and its journal forgets (its edits name nodes now in other); other
  // must be a scratch tree with no observers, journal or held nodes. View props, the level limit
  // and update state stay with each tree.
  void SwapTrees(TTreeNodes& other) noexcept;

 private:
  friend class TTreeNode;
  struct Chunk;
  struct Arena;
  // Every node chunk is aligned to kChunkAlign and begins with its owner.
  static constexpr size_t kChunkAlign = size_t{2} << 20;
  static TTreeNodes* OwnerOf(const TTreeNode* n) {
    auto chunk = reinterpret_cast<uintptr_t>(n) & ~(uintptr_t{kChunkAlign} - 1);
    return *reinterpret_cast<TTreeNodes* const*>(chunk);
  }
  static const char* TextBaseOf(const TTreeNode* n) { return OwnerOf(n)->textBase_; }
  // The level of the nodes in parentId's children (0: the top-level nodes).
  uint32_t ChildLevel(uint32_t parentId) const { return lists_.Tag(Siblings(parentId)); }
  uint32_t LevelOf(const TTreeNode* n) const { return n->parent_ ? ChildLevel(n->parent_) : 0; }
  // Texts start at even offsets of the range, so that 32-bit handles reach 8 GiB.
  static constexpr size_t kTextUnit = 2;
  uint32_t StoreText(std::string_view text);
  // The text of handle h (not 0) is held by nobody any more.
  void FreeText(uint32_t h);
  void CompactTexts();
  static uint32_t IdOf(const TTreeNode* n);

  static constexpr size_t kChunkHeader = 64;
  static constexpr uint32_t kPerChunk = (kChunkAlign - kChunkHeader) / sizeof(TTreeNode);
  TTreeNode* node(uint32_t id) const {
    if (id == 0) return nullptr;
    auto* chunk = reinterpret_cast<char*>(chunks_[id / kPerChunk]);
    return reinterpret_cast<TTreeNode*>(chunk + kChunkHeader) + id % kPerChunk;
  }
  TTreeNode* NewNode(std::string_view text, uint32_t* id);
  bool IsOmitted(const TTreeNode* n) const;
  void AddChunk();
  // AddChild for the case of a load, or null where that does not apply.
  TTreeNode* AppendLoaded(TTreeNode* parent, std::string_view text);
  void FreeBranch(uint32_t id, uint32_t& counter);
  void ReleaseStorage(bool tellJournal = true);
  void Record(const TTreeEdit& edit);
  bool IsFresh(uint32_t id) const;
  uint32_t BranchSize(TTreeNode* n);
  // Takes n's branch out of the tree (it stays allocated); returns the number of its nodes.
  uint32_t Unhook(TTreeNode* n);
  void Rehook(TTreeNode* n, uint32_t parentId, uint32_t row, uint32_t size);
  // Takes every child branch of e.Parent out as one held list.
  void UnhookChildren(TTreeEdit& e);
  // Moves n (in the tree) to row of parentId's children.
  void Place(TTreeNode* n, uint32_t parentId, uint32_t row);
  void Swap(TTreeEdit& e, bool back);
  void DropFromView(TTreeNode* n);
  // The list that holds the children of parentId (0: the top-level nodes).
  TIdLists::Handle& Siblings(uint32_t parentId);
  TIdLists::Handle Siblings(uint32_t parentId) const {
    return parentId == 0 ? roots_ : node(parentId)->kids_;
  }
  TTreeNode* InsertAt(TTreeNode* parent, uint32_t row, std::string_view text);
  void Detach(TTreeNode* n);
  void Attach(TTreeNode* n, uint32_t parentId, uint32_t row);
  void SetLevels(TTreeNode* n, uint32_t level);
  // The level of the deepest node in n's branch.
  uint32_t DeepestLevel(const TTreeNode* n) const;
  // Pre-order over id's branch by the links alone: nothing is allocated, however deep or large.
  template <typename F>
  void WalkBranch(uint32_t id, F f) const;
  // While recording, the list of the open nodes of n's branch (0 for none) for a teCollapse;
  // otherwise 0.
  TIdLists::Handle OpenNodes(const TTreeNode* n);
  // Closes n's branch; observers hear of n alone. While recording, `opened` (from OpenNodes)
  // names the nodes to close and goes to the recorded edit.
  void CollapseBranch(TTreeNode* n, TIdLists::Handle opened);
  // A node left without children by an undo or redo cannot stay open.
  void CloseIfChildless(uint32_t id);
  void EnsureOrder();
  void AppendToOrder(uint32_t id);
  void RebuildSpine();
  void Renumber(TIdLists::Handle list, uint32_t from, uint32_t to);
  template <typename F>
  void ForEachChild(const TTreeNode* n, F f) const;
  void ExpandAncestors(TTreeNode* n);
  uint32_t Neighbour(TTreeNode* n) const;
  template <typename F>
  void Notify(F f);

  std::vector<Chunk*> chunks_;
  uint32_t freeHead_ = 0;  // a deleted node's id, reused first; its parent_ links the next
  uint32_t nextId_ = 1;    // id 0 means none
  uint32_t count_ = 0;
  TIdLists lists_;  // the child lists, named by TTreeNode::kids_, and roots_
  TIdLists::Handle roots_ = 0;
  // Pre-order: when orderIsIds_, node id i + 1 is at absolute index i and both vectors are
  // empty; otherwise order_ holds the ids in pre-order and pos_[id] the absolute index. Either
  // is current while orderValid_.
  std::vector<uint32_t> order_;
  std::vector<uint32_t> pos_;
  bool orderValid_ = true;
  uint64_t pathSteps_ = 0;  // levels walked by Precedes since the order was last numbered
  bool orderIsIds_ = true;
  // The right spine: the last top-level node, its last child, and so on down. A node added as
  // the last child of a spine node lands at the very end of the pre-order. Rebuilt on demand
  // after edits that may change it.
  std::vector<uint32_t> spine_;
  bool spineValid_ = true;
  uint32_t selected_ = 0;
  uint32_t topItem_ = 0;
  int updating_ = 0;
  bool propsHeld_ = false;  // props set during the bulk update, not told yet
  uint32_t maxLevel_ = TTreeNode::kMaxLevel;
  std::unique_ptr<Arena> arena_;
  const char* textBase_ = nullptr;                  // the arena's range, once reserved
  std::unordered_map<uint32_t, TMenuEntry*> data_;  // filled data slots by node id
  // Omitted nodes by id, each with the place of its text among omittedTexts_ (one text serves
  // all the marks of a load).
  std::unordered_map<uint32_t, uint32_t> omitted_;
  std::vector<std::string> omittedTexts_;
  TTreeViewProps props_;
  std::vector<TTreeObserver*> observers_;
  TTreeJournal* journal_ = nullptr;
  bool recording_ = false;
  // While recording, nodes added under a node added in the same recording are not told one by
  // one (their top's teInsert brings them all back), until the first move or detach: from then
  // on a position inside such a branch may be recorded, and every insert is told.
  bool skipFresh_ = false;
  uint32_t freshFrom_ = 0;             // ids from here on are new in this recording
  std::vector<uint32_t> reusedFresh_;  // reused ids marked kFresh in this recording
  uint32_t held_ = 0;
  uint64_t compactions_ = 0;
};

inline std::string_view TTreeNode::Text() const {
  if (!text_) return std::string_view("", 0);
  const char* stored = TTreeNodes::TextBaseOf(this) + size_t{text_} * TTreeNodes::kTextUnit;
  auto len = static_cast<uint8_t>(stored[0]);
  return len < 0x80 ? std::string_view(stored + 1, len) : LongText(stored);
}

inline uint32_t TTreeNode::Level() const {
  return TTreeNodes::OwnerOf(this)->LevelOf(this);
}
