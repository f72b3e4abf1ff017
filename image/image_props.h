// The property list of a tree image: the look of the tree view written as named, tagged values
// in a fixed order, and read back and applied in file order. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component_stream.h"
#include "platform/status.h"
#include "platform/tree_nodes.h"

// One value as a file holds it. Views point into the file's bytes.
struct TImageValue {
  uint8_t Tag = vaNull;
  int32_t Int = 0;                        // vaInt8, vaInt16, vaInt32
  std::string_view Text;                  // vaString, vaLString, vaIdent
  std::vector<std::string_view> Members;  // vaSet
  std::string_view Block;                 // vaBinary
};

struct TImageProperty {
  std::string_view Path;
  TImageValue Value;
};

// The path of the node block.
inline constexpr std::string_view kItemsData = "Items.Data";
// The pop-up menu the program's view names: the main window's object, then its menu.
inline constexpr std::string_view kPopupMenuName = "Ramulixcn.PopupMenu1";

// Writes the property entries of props, every one but "Items.Data", in the format's order and
// with its conditions.
void WriteImageProps(TStreamWriter& w, const TTreeViewProps& props);

// Reads one value (tag and payload). When the bytes end the reader fails (check it first);
// otherwise false for a tag the format does not have.
bool ReadImageValue(TStreamReader& r, TImageValue& value);

// Applies one entry to props. Paths are matched without regard to letter case, identifiers of
// colours, character sets and enumerations too. Left, Top, Width and Height are checked and then
// left as props has them, because the view fills its window; Align, DragMode, HideSelection,
// ParentFont, PopupMenu and TabOrder are checked and left, because the program's view always
// has them as it writes them. "Items.Data" only checks that the value is a byte block.
// A path the view does not have, or a value of the wrong kind or out of the range the view can
// take, gives skBadFormat with the message "Error reading <object>.<path>: <reason>".
TStatus ApplyImageProperty(const TImageProperty& p, std::string_view objectName,
                           TTreeViewProps& props);

// The failure text for a property, as the platform words it.
std::string PropertyErrorText(std::string_view objectName, std::string_view path,
                              std::string_view reason);

// A value as readable text for dumps: 12, clWhite, 'Courier New', [fsBold], True, (N bytes).
std::string ImageValueText(const TImageValue& value);
