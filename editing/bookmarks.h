// Bookmarks: named marks on nodes other than source roots. A bookmark is an entry of the
// bookmark list (the menu "&Закладки" after its fixed items) held in the marked node's data
// slot; place k of the bookmark dialog's list is entry k of that list. The dialog only reads its
// controls and calls these. No Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/menu_entries.h"
#include "platform/tree_nodes.h"

// A caption as the dialog's list shows it: every "&" taken out.
std::string RemoveAccelerators(std::string_view caption);

// The dialog's list: the names of the bookmarks in menu order, without "&".
std::vector<std::string> BookmarkNames(const TMenuEntryList& bookmarks);

// "&Добавить": a new entry captioned `name` (bytes as typed: not trimmed, not compared with
// other names) goes into the selected node's data slot and at the end of the list. Refused (null,
// nothing changed) for an empty name, when nothing is selected, for a source root and when the
// selected node's slot is filled.
TMenuEntry* AddBookmark(TTreeNodes& nodes, TMenuEntryList& bookmarks, std::string_view name);

// "&Удалить": the bookmark at list place `chosen` (-1: no line chosen) leaves its holder's slot,
// the list and the menu, and is destroyed. False, nothing changed, when no line is chosen or no
// node holds the entry.
bool DeleteBookmark(TTreeNodes& nodes, TMenuEntryList& bookmarks, int chosen);

// "&Заменить": the bookmark at list place `chosen` moves to the selected node, keeping its name
// and its place in the list. False, nothing changed, when no line is chosen, nothing is selected,
// the selected node is a source root or its slot is filled, or no node holds the entry.
bool ReplaceBookmark(TTreeNodes& nodes, TMenuEntryList& bookmarks, int chosen);
