/*
 * Maps the view's settings to tagged stream entries and back, with one table, kSlots, deciding
 * which paths are accepted, what kind of value each takes and where it goes. Writing goes straight
 * from the props to the stream, by name where a value has one. Reading takes two steps:
 * ReadImageValue decodes a tag and its payload without knowing the property, then
 * ApplyImageProperty finds the slot, checks the value against it and only then changes the props.
 * The name tables serve both directions, so a name written here is also one that reading accepts.
 */
#include "image/image_props.h"

#include <iterator>

#include "platform/ascii_text.h"
#include "platform/hex_text.h"
#include "platform/view_values.h"

namespace {

struct TNamedValue {
  const char* Name;
  int64_t Value;
};

constexpr TNamedValue kAlignments[] = {{"alNone", 0}, {"alTop", 1},   {"alBottom", 2},
                                       {"alLeft", 3}, {"alRight", 4}, {"alClient", 5}};
constexpr TNamedValue kDragModes[] = {{"dmManual", 0}, {"dmAutomatic", 1}};
constexpr TNamedValue kPitches[] = {{"fpDefault", 0}, {"fpVariable", 1}, {"fpFixed", 2}};
// The values are bits, not ordinals: WriteImageProps tests each with & and ApplyImageProperty ORs
// them together. The order here is also the order in which set members are written.
constexpr TNamedValue kStyles[] = {{"fsBold", fsBold},
                                   {"fsItalic", fsItalic},
                                   {"fsUnderline", fsUnderline},
                                   {"fsStrikeOut", fsStrikeOut}};

// Exact lookup by value; a value that is not in the table gives an empty view.
template <size_t N>
std::string_view NameOf(const TNamedValue (&table)[N], int64_t value) {
  for (const TNamedValue& n : table)
    if (n.Value == value) return n.Name;
  return {};
}

// Leaves value untouched when the name is unknown, so the caller has to look at the result and not
// at value.
template <size_t N>
bool ValueOf(const TNamedValue (&table)[N], std::string_view name, int64_t& value) {
  for (const TNamedValue& n : table) {
    if (EqualsNoCase(name, n.Name)) {
      value = n.Value;
      return true;
    }
  }
  return false;
}

// The stream stores an integer in one of three widths, and a property accepts whichever was used.
bool IsInteger(uint8_t tag) {
  return tag == vaInt8 || tag == vaInt16 || tag == vaInt32;
}

// The kinds of value the view's settings take.
enum class TKind {
  Integer,
  Color,
  Charset,
  String,
  Boolean,
  Alignment,
  DragMode,
  Pitch,
  Style,
  Component,
  Block
};

// A setting of the view: the kind of value it takes and where an applied value goes (null:
// checked and left as it is).
using TSetter = void (*)(TTreeViewProps&, int64_t n, std::string_view text);
// Min and Max are looked at only for TKind::Integer; the other kinds have their checks in
// ApplyImageProperty. A slot without bounds takes the whole 32-bit range.
struct TPropertySlot {
  const char* Path;
  TKind Kind;
  TSetter Set = nullptr;
  int32_t Min = INT32_MIN, Max = INT32_MAX;  // integers the view can take
};

// The font height and the indent are bounded where the view could not draw them.
constexpr int32_t kMaxPixels = 32767;

// Paths must differ by more than letter case, since the lookup ignores case. The setters capture
// nothing, which is what lets them convert to the plain function pointer TSetter.
constexpr TPropertySlot kSlots[] = {
    {"Left", TKind::Integer},
    {"Top", TKind::Integer},
    {"Width", TKind::Integer},
    {"Height", TKind::Integer},
    {"Align", TKind::Alignment},
    {"Color", TKind::Color, [](TTreeViewProps& p, int64_t n, auto) { p.Color = TColor(n); }},
    {"DragMode", TKind::DragMode},
    {"Font.Charset", TKind::Charset,
     [](TTreeViewProps& p, int64_t n, auto) { p.Font.Charset = int32_t(n); }},
    {"Font.Color", TKind::Color,
     [](TTreeViewProps& p, int64_t n, auto) { p.Font.Color = TColor(n); }},
    {"Font.Height", TKind::Integer,
     [](TTreeViewProps& p, int64_t n, auto) { p.Font.Height = int32_t(n); }, -kMaxPixels,
     kMaxPixels},
    {"Font.Name", TKind::String,
     // Empty counts as absent, as a save leaves an empty name out.
     [](TTreeViewProps& p, int64_t, std::string_view s) {
       if (!s.empty()) p.Font.Name = std::string(s);
     }},
    {"Font.Pitch", TKind::Pitch,
     [](TTreeViewProps& p, int64_t n, auto) { p.Font.Pitch = TFontPitch(n); }},
    {"Font.Style", TKind::Style,
     [](TTreeViewProps& p, int64_t n, auto) { p.Font.Style = uint8_t(n); }},
    {"HideSelection", TKind::Boolean},
    {"Indent", TKind::Integer, [](TTreeViewProps& p, int64_t n, auto) { p.Indent = int32_t(n); }, 0,
     kMaxPixels},
    {"ParentFont", TKind::Boolean},
    {"PopupMenu", TKind::Component},
    {"ShowButtons", TKind::Boolean,
     [](TTreeViewProps& p, int64_t n, auto) { p.ShowButtons = n != 0; }},
    {"ShowLines", TKind::Boolean, [](TTreeViewProps& p, int64_t n, auto) { p.ShowLines = n != 0; }},
    {"ShowRoot", TKind::Boolean, [](TTreeViewProps& p, int64_t n, auto) { p.ShowRoot = n != 0; }},
    {"TabOrder", TKind::Integer},
    {"Items.Data", TKind::Block},
};

// An unnamed colour goes out as a signed number, so one with the top bit set is negative in the
// file: 0x80000005 becomes -2147483643. Reading casts back through uint32_t to get the same bits.
void WriteColor(TStreamWriter& w, TColor c) {
  std::string_view name = ColorToIdent(c);
  if (name.empty())
    w.Integer(int32_t(c));
  else
    w.Ident(name);
}

}  // namespace

void WriteImageProps(TStreamWriter& w, const TTreeViewProps& p) {
  auto path = [&](std::string_view name) { w.ShortString(name); };
  // The comma operator runs left to right, so the path always precedes its value in the stream.
  path("Left"), w.Integer(p.Left);
  path("Top"), w.Integer(p.Top);
  path("Width"), w.Integer(p.Width);
  path("Height"), w.Integer(p.Height);
  path("Align"), w.Ident("alClient");
  // Entries under a condition are left out at one particular value. Applying a file touches only
  // the settings it lists, so a reader ends up with that value only if its props held it
  // beforehand.
  if (p.Color != clWindow) path("Color"), WriteColor(w, p.Color);
  path("DragMode"), w.Ident("dmAutomatic");
  path("Font.Charset");
  if (std::string_view name = CharsetToIdent(p.Font.Charset); !name.empty())
    w.Ident(name);
  else
    w.Integer(p.Font.Charset);
  path("Font.Color"), WriteColor(w, p.Font.Color);
  path("Font.Height"), w.Integer(p.Font.Height);
  if (!p.Font.Name.empty()) path("Font.Name"), w.String(p.Font.Name);
  if (p.Font.Pitch != TFontPitch::fpDefault)
    path("Font.Pitch"), w.Ident(NameOf(kPitches, int64_t(p.Font.Pitch)));
  // The set is written even with no style bits on, as a begin followed directly by its end.
  path("Font.Style"), w.SetBegin();
  for (const TNamedValue& s : kStyles)
    if (p.Font.Style & s.Value) w.SetMember(s.Name);
  w.SetEnd();
  path("HideSelection"), w.Boolean(false);
  path("Indent"), w.Integer(p.Indent);
  path("ParentFont"), w.Boolean(false);
  path("PopupMenu"), w.Ident(kPopupMenuName);
  if (!p.ShowButtons) path("ShowButtons"), w.Boolean(false);
  if (!p.ShowLines) path("ShowLines"), w.Boolean(false);
  if (!p.ShowRoot) path("ShowRoot"), w.Boolean(false);
  path("TabOrder"), w.Integer(1);
}

bool ReadImageValue(TStreamReader& r, TImageValue& v) {
  // Clears what an earlier read left, above all Members, which the set case only appends to.
  v = TImageValue();
  v.Tag = r.Byte();
  switch (v.Tag) {
    case vaInt8:
      // The cast through int8_t keeps the sign: byte 0xFF reads as -1.
      v.Int = int8_t(r.Byte());
      return true;
    case vaInt16: {
      // The low byte is read in a statement of its own because the operands of | have no fixed
      // order of evaluation. Bytes 0xFE 0xFF give 0xFFFE, which the cast turns into -2.
      uint16_t lo = r.Byte();
      v.Int = int16_t(lo | uint16_t(r.Byte()) << 8);
      return true;
    }
    case vaInt32:
      v.Int = int32_t(r.Int32());
      return true;
    case vaString:
    case vaIdent:
      v.Text = r.ShortString();
      return true;
    case vaLString:
      v.Text = r.Bytes(r.Int32());
      return true;
    case vaFalse:
    case vaTrue:
      // These tags have no payload; the tag itself is the value.
      return true;
    case vaBinary:
      v.Block = r.Bytes(r.Int32());
      return true;
    case vaSet:
      // Each member takes at least its length byte, so the list cannot outgrow the bytes.
      for (std::string_view m = r.ShortString(); r.Ok() && !m.empty(); m = r.ShortString())
        v.Members.push_back(m);
      return true;
    default:
      return false;
  }
}

std::string PropertyErrorText(std::string_view objectName, std::string_view path,
                              std::string_view reason) {
  // Names and paths come from the file: their control bytes must not reach a message raw.
  std::string s = "Error reading ", scratch;
  s += ControlEscaped(objectName, scratch);
  if (!objectName.empty()) s += '.';
  s += ControlEscaped(path, scratch);  // s holds a copy of the first by now
  s += ": ";
  s += reason;
  return s;
}

TStatus ApplyImageProperty(const TImageProperty& p, std::string_view objectName,
                           TTreeViewProps& props) {
  // Null after the loop means that no slot has this path.
  const TPropertySlot* slot = nullptr;
  for (const TPropertySlot& s : kSlots)
    if (EqualsNoCase(p.Path, s.Path)) slot = &s;
  if (!slot)
    return {TStatusKind::skBadFormat,
            PropertyErrorText(objectName, p.Path, "Property does not exist")};
  const TImageValue& v = p.Value;
  int64_t n = 0;
  bool ok = false;
  switch (slot->Kind) {
    case TKind::Integer:
      ok = IsInteger(v.Tag) && v.Int >= slot->Min && v.Int <= slot->Max;
      n = v.Int;
      break;
    case TKind::Color:
      // An identifier that names no colour falls to the else branch, where its tag is not an
      // integer one, so it is refused.
      if (TColor c = 0; v.Tag == vaIdent && IdentToColor(v.Text, c)) {
        ok = true;
        n = c;
      } else {
        ok = IsInteger(v.Tag);
        // Widened without sign, so -2147483643 becomes 2147483653, the number whose bits are
        // 0x80000005.
        n = uint32_t(v.Int);
      }
      break;
    case TKind::Charset:
      if (int32_t c = 0; v.Tag == vaIdent && IdentToCharset(v.Text, c)) {
        ok = true;
        n = c;
      } else {
        ok = IsInteger(v.Tag) && v.Int >= 0 && v.Int <= 255;
        n = v.Int;
      }
      break;
    case TKind::String:
      ok = v.Tag == vaString || v.Tag == vaLString;
      break;
    case TKind::Boolean:
      ok = v.Tag == vaFalse || v.Tag == vaTrue;
      n = v.Tag == vaTrue;
      break;
    case TKind::Alignment:
      ok = v.Tag == vaIdent && ValueOf(kAlignments, v.Text, n);
      break;
    case TKind::DragMode:
      ok = v.Tag == vaIdent && ValueOf(kDragModes, v.Text, n);
      break;
    case TKind::Pitch:
      ok = v.Tag == vaIdent && ValueOf(kPitches, v.Text, n);
      break;
    case TKind::Style:
      ok = v.Tag == vaSet;
      // One unknown member refuses the whole set. An empty set is valid and gives 0, which clears
      // all styles; a repeated member changes nothing, as its bit is already on.
      for (std::string_view m : v.Members) {
        int64_t bit = 0;
        ok = ok && ValueOf(kStyles, m, bit);
        n |= bit;
      }
      break;
    case TKind::Component:
      // Whatever it names, the view keeps the program's own pop-up menu.
      ok = v.Tag == vaIdent;
      break;
    case TKind::Block:
      ok = v.Tag == vaBinary;
      break;
  }
  // Here the path is known, so the message takes the table's spelling rather than the file's.
  if (!ok)
    return {TStatusKind::skBadFormat,
            PropertyErrorText(objectName, slot->Path, "Invalid property value")};

  // Reached only after every check has passed, so a refused entry leaves props as they were.
  if (slot->Set) slot->Set(props, n, v.Text);
  return {};
}

std::string ImageValueText(const TImageValue& v) {
  auto quoted = [](std::string_view s) {
    std::string q = "'";
    // A quote inside the text is doubled so that the end stays recognisable: O'Neil prints as
    // 'O''Neil'.
    for (char c : s) (q += c) += c == '\'' ? "'" : "";
    return q + "'";
  };
  switch (v.Tag) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
      return std::to_string(v.Int);
    case vaString:
    case vaLString:
      return quoted(v.Text);
    case vaIdent:
      return std::string(v.Text);
    case vaFalse:
      return "False";
    case vaTrue:
      return "True";
    case vaBinary:
      return "(" + std::to_string(v.Block.size()) + " bytes)";
    case vaSet: {
      std::string s = "[";
      for (size_t i = 0; i < v.Members.size(); ++i) (s += i ? ", " : "") += v.Members[i];
      return s + "]";
    }
  }
  // Tags without a case above end here, among them the vaNull of a value that was never read.
  return "?";
}
