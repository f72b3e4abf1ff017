/*
 * Exercises writing and reading of tree images against byte strings spelled out by hand, so that a
 * mistake shared by writer and reader still shows. The fixture holds a tree, its source list and
 * its bookmarks; a test fills them, turns them into bytes, and loads those bytes back into the
 * same or a fresh tree. Damaged input is checked by taking a snapshot of that state before the
 * load and comparing it afterwards. Two tests lower a process resource limit, one in a forked
 * child and one in the test process itself, which must put it back.
 */
#include "image/tree_image.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/address_sanitizer.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

using namespace std::string_literals;

namespace {

// Pieces of expected bytes: a short string, and little-endian 32-bit words.
std::string S(std::string_view s) {
  // The length is a single byte, so s may have at most 255 bytes. Longer strings are spelled out
  // in the tests with their own tag and a W() length.
  return char(s.size()) + std::string(s);
}
// Gives the low byte first whatever the machine's byte order: W(30) is 1E 00 00 00.
std::string W(uint32_t v) {
  std::string b(4, '\0');
  PutLE32(b.data(), v);
  return b;
}

// Returns a copy because the view points into out, which goes away on return. A failed build is
// reported but does not stop the test, so the bytes may then be empty.
std::string Image(TTreeNodes& nodes, const TTreeViewProps& props) {
  TByteBuffer out;
  EXPECT_TRUE(BuildTreeImage(nodes, props, out).ok());
  return std::string(out.View());
}

// Writes the tree with its own current look, as a save from the window does.
std::string Image(TTreeNodes& nodes) {
  return Image(nodes, nodes.ViewProps());
}

// Collects the property names through the sink that ParseTreeImage calls for every entry, in file
// order. Each path is copied at once, since the view is valid during the call alone. Parsing
// starts from the default look.
std::vector<std::string> Paths(std::string_view bytes) {
  TTreeImage image;
  std::vector<std::string> paths;
  EXPECT_TRUE(ParseTreeImage(bytes, {}, image, [&](const TImageProperty& p) {
                paths.emplace_back(p.Path);
              }).ok());
  return paths;
}

// Everything a failed load must leave as it was.
struct WindowState {
  // Captions joined in list order, each followed by a bar, so a reordered or dropped entry changes
  // the string.
  std::string tree, sources, bookmarks;
  TTreeViewProps props;
  // Compared as an address, not by text: with a node selected, a tree rebuilt with the same
  // contents can be told from one that was left alone.
  TTreeNode* selected;
  std::vector<bool> expanded;
  // The defaulted comparison takes in every member, so a member added here is checked by all the
  // failure tests without further changes, provided StateOf fills it.
  bool operator==(const WindowState&) const = default;
};

// The braces fill the members in their order of declaration: the dump, two empty strings, a copy
// of the look, the selection and an empty flag list. The loops then complete the strings and
// flags, so reordering the members of WindowState means changing this line too.
WindowState StateOf(TTreeNodes& nodes, const TMenuEntryList& sources,
                    const TMenuEntryList& bookmarks) {
  WindowState s{DumpTree(nodes), {}, {}, nodes.ViewProps(), nodes.Selected(), {}};
  for (size_t i = 0; i < sources.Count(); ++i) s.sources += sources.At(i)->Caption + "|";
  for (size_t i = 0; i < bookmarks.Count(); ++i) s.bookmarks += bookmarks.At(i)->Caption + "|";
  for (uint32_t i = 0; i < nodes.Count(); ++i) s.expanded.push_back(nodes.At(i)->Expanded());
  return s;
}

// A window's worth of core state: a tree with sources listed, a bookmark, a changed look.
class TreeImageTest : public TempDirTest {
 protected:
  // Listing a source also fills its root's data slot, which the writer turns into a nonzero slot
  // in the record. Trees made with BuildTree alone have no source entries.
  void Fill(std::string_view text) {
    BuildTree(nodes, text);
    for (uint32_t i = 0; i < nodes.RootCount(); ++i) AddSourceListEntry(sources, nodes.Root(i));
  }
  WindowState State() { return StateOf(nodes, sources, bookmarks); }

  TTreeNodes nodes;
  TMenuEntryList sources, bookmarks;
};

// The byte order, the order of the properties and each value's tag are pinned here. Any change to
// this string means files already written would read differently.
TEST_F(TreeImageTest, WorkedExampleComesOutByteForByte) {
  Fill("a.txt{x}");
  // The first record's size is 25 + 5 = 30 for "a.txt" and the second's 25 + 1 = 26 for "x"; the
  // size field does not count itself. The root's slot is 1 because it holds a source entry, the
  // child's is 0.
  const std::string block = W(1) +                                          // one root
                            W(30) + W(0) + W(0) + W(~0u) + W(~0u) + W(1) +  // slot filled
                            W(1) + S("a.txt") +                             // one child
                            W(26) + W(0) + W(0) + W(~0u) + W(~0u) + W(0) + W(0) + S("x");
  // Integers take the narrowest form that holds them: the width 6D 01 is 365 in two bytes, the
  // indent 1D is 29 in one, and the font height ED is -19 since the byte is signed. A set ends
  // with an empty name, and the last two zero bytes end the properties and the list of children.
  const std::string expected = "TPF0" + S("TTreeView") + S("TreeView1") +                     //
                               S("Left") + "\x02\x00"s + S("Top") + "\x02\x00"s +             //
                               S("Width") + "\x03\x6D\x01" + S("Height") + "\x03\xE8\x00"s +  //
                               S("Align") + "\x07" + S("alClient") +                          //
                               S("DragMode") + "\x07" + S("dmAutomatic") +                    //
                               S("Font.Charset") + "\x07" + S("RUSSIAN_CHARSET") +            //
                               S("Font.Color") + "\x07" + S("clWindowText") +                 //
                               S("Font.Height") + "\x02\xED" +                                //
                               S("Font.Name") + "\x06" + S("Courier New") +                   //
                               S("Font.Pitch") + "\x07" + S("fpFixed") +                      //
                               S("Font.Style") + "\x0B" + S("fsBold") + "\x00"s +             //
                               S("HideSelection") + "\x08" + S("Indent") + "\x02\x1D" +       //
                               S("ParentFont") + "\x08" + S("PopupMenu") + "\x07" +
                               S("Ramulixcn.PopupMenu1") + S("TabOrder") + "\x02\x01" +  //
                               S("Items.Data") + "\x0A" + W(uint32_t(block.size())) + block +
                               "\x00\x00"s;
  EXPECT_EQ(Image(nodes), expected);

  // Read back into another window: the same tree, listed, selected, collapsed.
  std::string path = WriteFile("a.sve", expected);
  // A separate tree and list, so nothing seen below can be left over from the tree that was
  // written.
  TTreeNodes other;
  TMenuEntryList otherSources;
  ASSERT_TRUE(LoadTreeImage(path, other, otherSources).ok());
  EXPECT_EQ(DumpTree(other), "a.txt{x}");
  EXPECT_EQ(other.ViewProps(), TTreeViewProps());
  ASSERT_EQ(otherSources.Count(), 1u);
  // Same address, not just an equal caption: the root's slot points at the very entry that the
  // source list owns after the load.
  EXPECT_EQ(other.Root(0)->Data(), otherSources.At(0));
}

// Property entries are applied as they are read, never gathered: an image of millions of
// entries (here "Top = 0" over and over, 30 MB) takes no memory beyond its bytes, the last
// entry of a path wins, and the image-dump sees every entry in order.
TEST_F(TreeImageTest, ManyPropertyEntriesTakeNoMemoryBeyondTheFile) {
  TTreeNodes nodes;
  BuildTree(nodes, "r{a}");
  const std::string image = Image(nodes);
  // Finds the length byte in front of the name, so the new entries go in at a boundary between two
  // properties.
  const size_t top = image.find("\x03Top");
  ASSERT_NE(top, std::string::npos);
  std::string entries;
  // Each entry is 6 bytes: a length byte, three letters, a tag and one value byte. The remainder
  // keeps the value between 0 and 99, which fits a signed byte.
  for (int i = 0; i < 5000000; ++i) entries.append("\x03Top\x02", 5) += char(i % 100);
  const std::string big = image.substr(0, top) + entries + image.substr(top);
  size_t seen = 0;
  TTreeImage parsed;
  ASSERT_TRUE(ParseTreeImage(big, {}, parsed, [&](const TImageProperty&) { ++seen; }).ok());
  // The image has 18 entries of its own, 17 for the look and one for the node block, so the count
  // must go past the five million inserted ones.
  EXPECT_GT(seen, 5000000u);
  EXPECT_EQ(parsed.Props.Top, 0) << "the file's own Top comes last";
  // Gathered as records, the entries would take about 80 bytes each: 400 MB. (The address
  // sanitizer's own mappings would not fit such a limit.)
  if (kAddressSanitizer) return;
  // The limit is set in a child because it would otherwise stay with the test process and starve
  // the tests that follow.
  const pid_t child = ::fork();
  if (child == 0) {
    // The limit covers the data the child inherits as well, the big string included. It must leave
    // room for that and still lie below the 400 MB that gathered entries would need.
    rlimit limit{size_t{300} << 20, size_t{300} << 20};
    ::setrlimit(RLIMIT_DATA, &limit);
    TTreeImage again;
    ::_exit(ParseTreeImage(big, {}, again).ok() ? 0 : 1);
  }
  // If the fork or the wait fails, status keeps -1, which WIFEXITED does not take for a normal
  // exit, so the test fails instead of passing by default.
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(TreeImageTest, PropertyOrderAndConditions) {
  // The entries written for the default look, in file order. The cases below are stated as
  // differences from this list.
  const std::vector<std::string> always = {
      "Left",          "Top",        "Width",       "Height",    "Align",      "DragMode",
      "Font.Charset",  "Font.Color", "Font.Height", "Font.Name", "Font.Pitch", "Font.Style",
      "HideSelection", "Indent",     "ParentFont",  "PopupMenu", "TabOrder"};
  // Takes the list by value, so the shared one stays as it is. Inserting several names before the
  // same one keeps the order of the calls, and a name that is not found puts the new path at the
  // end.
  auto with = [&](std::vector<std::string> paths, const std::string& before,
                  const std::string& path) {
    paths.insert(std::find(paths.begin(), paths.end(), before), path);
    return paths;
  };
  auto without = [&](std::vector<std::string> paths, const std::string& path) {
    std::erase(paths, path);
    return paths;
  };
  // change alters a default look; paths is what the writer must then list. A font name or pitch at
  // its empty or default value is left out, while an empty font style is still written as an empty
  // set.
  struct TCase {
    const char* name;
    std::function<void(TTreeViewProps&)> change;
    std::vector<std::string> paths;
  } cases[] = {
      {"default look", [](TTreeViewProps&) {}, always},
      {"background", [](TTreeViewProps& p) { p.Color = 0xFFFFFF; },
       with(always, "DragMode", "Color")},
      {"lines off", [](TTreeViewProps& p) { p.ShowLines = false; },
       with(always, "TabOrder", "ShowLines")},
      {"buttons, lines, root off",
       [](TTreeViewProps& p) { p.ShowButtons = p.ShowLines = p.ShowRoot = false; },
       with(with(with(always, "TabOrder", "ShowButtons"), "TabOrder", "ShowLines"), "TabOrder",
            "ShowRoot")},
      {"no font name", [](TTreeViewProps& p) { p.Font.Name.clear(); },
       without(always, "Font.Name")},
      {"default pitch", [](TTreeViewProps& p) { p.Font.Pitch = TFontPitch::fpDefault; },
       without(always, "Font.Pitch")},
      {"no style", [](TTreeViewProps& p) { p.Font.Style = 0; }, always},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without nodes there is no "Items.Data" entry, so the paths are those of the look alone.
    TTreeNodes empty;
    TTreeViewProps props;
    c.change(props);
    std::string bytes = Image(empty, props);
    EXPECT_EQ(Paths(bytes), c.paths);
    // Read back over another look, the look is the one written; what the file leaves out stays.
    TTreeViewProps start;
    // These two differ from the defaults, so a property missing from the file shows up as the
    // starting value rather than as a default.
    start.Font.Name = "Other";
    start.Font.Pitch = TFontPitch::fpVariable;
    TTreeViewProps expected = props;
    // An entry that was left out cannot override the starting look, so the value expected is the
    // one from start and not the one from props.
    if (props.Font.Name.empty()) expected.Font.Name = "Other";
    if (props.Font.Pitch == TFontPitch::fpDefault) expected.Font.Pitch = TFontPitch::fpVariable;
    TTreeImage image;
    ASSERT_TRUE(ParseTreeImage(bytes, start, image).ok());
    EXPECT_EQ(image.Props, expected);
  }
  // With nodes, the node block comes last.
  Fill("r");
  // The empty name matches no path, so "Items.Data" is expected at the very end.
  EXPECT_EQ(Paths(Image(nodes)), with(always, "", "Items.Data"));
}

TEST_F(TreeImageTest, ValuesAsTheFormatWritesThem) {
  TTreeNodes empty;
  TTreeViewProps props;
  // Builds a new image at each call from the current props, so every change below is seen by the
  // next check.
  auto has = [&](const std::string& piece) {
    return Image(empty, props).find(piece) != std::string::npos;
  };
  props.Color = 0xFFFFFF;
  EXPECT_TRUE(has(S("Color") + "\x07" + S("clWhite")));
  // A colour without a name is written as a four-byte integer instead of an identifier.
  props.Color = 0x00FF8000;
  EXPECT_TRUE(has(S("Color") + "\x04" + W(0x00FF8000)));
  props.Font.Style = 0;
  // The next property's name is part of the piece searched for: it proves that the set's end mark
  // follows the tag directly, with no style in between.
  EXPECT_TRUE(has(S("Font.Style") + "\x0B\x00"s + S("HideSelection")));
  // Given in another order than expected below: the styles are written in the format's fixed
  // order.
  props.Font.Style = fsStrikeOut | fsBold | fsItalic;
  EXPECT_TRUE(
      has(S("Font.Style") + "\x0B" + S("fsBold") + S("fsItalic") + S("fsStrikeOut") + "\x00"s));
  props.Font.Charset = 100;  // no name
  EXPECT_TRUE(has(S("Font.Charset") + "\x02\x64"));
  // Below -128, so one byte is too small: -200 is FF38 in 16 bits, stored as 38 FF.
  props.Font.Height = -200;
  EXPECT_TRUE(has(S("Font.Height") + "\x03\x38\xFF"));
  // Above 32767, the largest signed 16-bit value, so the four-byte form is needed.
  props.Indent = 40000;
  EXPECT_TRUE(has(S("Indent") + "\x04" + W(40000)));
  // Past the 255 bytes a one-byte length can count, so the long form with a four-byte length is
  // used.
  props.Font.Name = std::string(300, 'f');
  EXPECT_TRUE(has(S("Font.Name") + "\x0C" + W(300) + std::string(300, 'f')));
}

TEST_F(TreeImageTest, LongTextsComeBackCutTo255Bytes) {
  std::string text(300, 'y');
  // The last byte kept and the first one dropped get different letters, so a cut one byte too
  // early or too late changes the result.
  text[254] = 'A';
  text[255] = 'B';
  TTreeNode* root = nodes.AddChild(nullptr, "r");
  nodes.AddChild(root, text);
  nodes.AddChild(root, std::string(255, 'z'));
  // Just the 300-byte text counts; one of exactly 255 bytes fits whole.
  EXPECT_EQ(CountLongImageTexts(nodes), 1u);
  std::string bytes = Image(nodes);
  TTreeNodes back;
  TMenuEntryList list;
  ASSERT_TRUE(LoadTreeImageBytes(bytes, back, list).ok());
  EXPECT_EQ(back.At(1)->Text(), text.substr(0, 255));
  EXPECT_EQ(back.At(2)->Text(), std::string(255, 'z'));
}

// An image holds a mark's text only: loaded with the mark of the Settings, nodes below the roots
// with that text are marks again (left out of saves); a root of that name stays a source.
TEST_F(TreeImageTest, OverflowMarksComeBackByTheirText) {
  Fill("m{a m{x} b} n{m}");
  std::string bytes = Image(nodes);
  // Both rounds load the same bytes, so the difference comes from the mark alone. An empty mark
  // turns the recognition off.
  for (std::string_view mark : {"m", ""}) {
    ASSERT_TRUE(LoadTreeImageBytes(bytes, nodes, sources, mark).ok());
    std::string omitted;
    for (uint32_t i = 0; i < nodes.Count(); ++i) omitted += nodes.Omitted(nodes.At(i)) ? '1' : '0';
    // In pre-order the nodes are m, a, m, x, b, n, m. Positions 2 and 6 are marked; position 0 has
    // the same text but is a root.
    EXPECT_EQ(omitted, mark.empty() ? "0000000" : "0010001") << mark;
  }
}

TEST_F(TreeImageTest, EmptyTreeHasNoNodeBlockAndLoadsEmpty) {
  TTreeNodes empty;
  std::string bytes = Image(empty);
  EXPECT_EQ(bytes.find("Items.Data"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\x00\x00"s);
  // Starts from a filled tree, so the load has to remove the old nodes and release their source
  // entries.
  Fill("a{b} c");
  ASSERT_TRUE(LoadTreeImageBytes(bytes, nodes, sources).ok());
  EXPECT_EQ(nodes.Count(), 0u);
  EXPECT_EQ(sources.Count(), 0u);
  EXPECT_EQ(nodes.Selected(), nullptr);
}

TEST_F(TreeImageTest, SourcesComeBackInOrderListedSelectedAndCollapsed) {
  Fill("one{a{b} c} two{d} three");
  TTreeNode* mark = Find(nodes, "b");
  // Puts a bookmark entry in a slot below the roots. The load releases the entries found in the
  // old tree's slots, which is why the bookmark list is empty afterwards.
  mark->SetData(bookmarks.Append("&mark"));
  nodes.FullExpand();
  nodes.Select(Find(nodes, "d"));
  nodes.ViewProps().Indent = 12;
  nodes.ViewProps().ShowRoot = false;
  std::string path = Path("three.sve");
  ASSERT_TRUE(SaveTreeImage(nodes, nodes.ViewProps(), path).ok());

  // Back to the defaults, so the indent of 12 and the hidden root lines checked at the end can
  // come from the file alone.
  nodes.ViewProps() = TTreeViewProps();
  ASSERT_TRUE(LoadTreeImage(path, nodes, sources).ok());
  EXPECT_EQ(DumpTree(nodes), "one{a{b} c} two{d} three");
  ASSERT_EQ(sources.Count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes.Root(i)->Data(), sources.At(i));
    EXPECT_EQ(sources.At(i)->Caption, nodes.Root(i)->Text());
  }
  EXPECT_EQ(bookmarks.Count(), 0u) << "bookmarks go with the old tree";
  for (uint32_t i = 0; i < nodes.Count(); ++i) {
    EXPECT_FALSE(nodes.At(i)->Expanded());
    if (nodes.At(i)->Level() > 0) {
      // The record of "b" was written with a filled slot, yet the slot comes back empty: a stored
      // slot value is not turned into an entry.
      EXPECT_EQ(nodes.At(i)->Data(), nullptr);
    }
  }
  EXPECT_EQ(nodes.Selected(), nodes.Root(0));
  EXPECT_EQ(nodes.TopItem(), nodes.Root(0));
  EXPECT_EQ(nodes.ViewProps().Indent, 12);
  EXPECT_FALSE(nodes.ViewProps().ShowRoot);
}

// The image does not carry a source's mode: a load guesses it again from each source's texts, so
// that a tree written and read shows as a fresh load of its sources would.
TEST_F(TreeImageTest, EachSourcesModeIsGuessedAgainFromItsTexts) {
  Fill("u{a{b}} c{d} e{f}");
  nodes.SetText(Find(nodes, "b"), "\xD0\xBF\xD1\x80\xD0\xB8");  // UTF-8 "при"
  nodes.SetText(Find(nodes, "d"), "\xEF\xF0\xE8");              // code page 1251 "при"
  nodes.SetText(Find(nodes, "e"), "\xD1\x84.c");                // a UTF-8 name, ASCII lines
  // Set to the opposite of what the texts suggest, so the Cp1251 expected below shows that the
  // mode was guessed anew.
  sources.At(1)->Mode = TTextMode::Utf8;                        // a user's choice is not written
  std::string path = Path("modes.sve");
  ASSERT_TRUE(SaveTreeImage(nodes, nodes.ViewProps(), path).ok());
  ASSERT_TRUE(LoadTreeImage(path, nodes, sources).ok());
  ASSERT_EQ(sources.Count(), 3u);
  EXPECT_EQ(sources.At(0)->Mode, TTextMode::Utf8);
  EXPECT_EQ(sources.At(1)->Mode, TTextMode::Cp1251);
  // Texts below the root feed the guess, the root's own text does not. Here the one text fed is
  // the plain "f".
  EXPECT_EQ(sources.At(2)->Mode, TTextMode::Cp1251) << "the file name is not one of its texts";
}

TEST_F(TreeImageTest, PlaceAndSizeStayTheViews) {
  TTreeViewProps written;
  written.Left = 7, written.Top = 8, written.Width = 900, written.Height = 700;
  TTreeNodes empty;
  std::string bytes = Image(empty, written);
  // Differs from both the default width and the 900 in the image, so keeping 500 rules out either
  // of them being taken.
  nodes.ViewProps().Width = 500;
  ASSERT_TRUE(LoadTreeImageBytes(bytes, nodes, sources).ok());
  EXPECT_EQ(nodes.ViewProps().Left, 0);
  EXPECT_EQ(nodes.ViewProps().Width, 500);
  EXPECT_EQ(nodes.ViewProps().Height, TTreeViewProps().Height);
}

// The reader takes what the platform's files may hold beyond what this program writes.
TEST_F(TreeImageTest, ReaderAcceptsEveryFormThePlatformWrites) {
  // Puts the optional flag bytes between signature and class name, where the reader looks for
  // them. A byte from F0 up counts as a flag; the class name's length byte, 9, does not. With F2,
  // bit 0x02 announces an integer, here 03 05 00.
  auto file = [](const std::string& flag, const std::string& props) {
    return "TPF0" + flag + S("TTreeView") + S("View2") + props + "\x00\x00"s;
  };
  struct TCase {
    const char* name;
    std::string bytes;
    std::function<void(const TTreeViewProps&)> check;
  } cases[] = {
      {"flag byte", file("\xF0", ""), [](auto& p) { EXPECT_EQ(p.Name, "View2"); }},
      {"flag byte with a position", file("\xF2\x03\x05\x00"s, S("Indent") + "\x02\x05"),
       [](auto& p) { EXPECT_EQ(p.Indent, 5); }},
      {"integer in a wider tag", file("", S("Indent") + "\x04" + W(17)),
       [](auto& p) { EXPECT_EQ(p.Indent, 17); }},
      {"identifiers in any case",
       file("", S("color") + "\x07" + S("CLWHITE") + S("Font.Charset") + "\x07" + S("oem_charset") +
                    S("FONT.PITCH") + "\x07" + S("FPVARIABLE")),
       [](auto& p) {
         EXPECT_EQ(p.Color, 0xFFFFFFu);
         // The name was given in lower case and still yields the number that stands for it.
         EXPECT_EQ(p.Font.Charset, 255);
         EXPECT_EQ(p.Font.Pitch, TFontPitch::fpVariable);
       }},
      {"colour and charset as integers",
       file("", S("Color") + "\x04" + W(0x80000010) + S("Font.Charset") + "\x02\x01"),
       [](auto& p) {
         // The top bit is set, so the value is negative as a signed integer; it must come through
         // with all 32 bits unchanged.
         EXPECT_EQ(p.Color, 0x80000010u);
         EXPECT_EQ(p.Font.Charset, 1);
       }},
      {"long string", file("", S("Font.Name") + "\x0C" + W(4) + "Mono"),
       [](auto& p) { EXPECT_EQ(p.Font.Name, "Mono"); }},
      // A save leaves an empty name out, so loading one keeps the name as it was: what is
      // loaded saves and loads again the same.
      {"empty font name", file("", S("Font.Name") + "\x06\x00"s),
       [](auto& p) { EXPECT_EQ(p.Font.Name, "Courier New"); }},
      {"other pop-up menu and alignment",
       file("", S("PopupMenu") + "\x07" + S("Other.Menu") + S("Align") + "\x07" + S("alNone")),
       [](auto& p) { EXPECT_EQ(p.Name, "View2"); }},
      {"trailing bytes after the end", file("", "") + "junk",
       [](auto& p) { EXPECT_EQ(p.Indent, 29); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TTreeImage image;
    // Parsed over the default look, so a case can also check a property its bytes do not mention,
    // such as the indent of 29.
    TStatus s = ParseTreeImage(c.bytes, {}, image);
    ASSERT_TRUE(s.ok()) << s.Reason();
    c.check(image.Props);
  }
}

TEST_F(TreeImageTest, FormatErrorsInThePlatformsWords) {
  Fill("r{a}");
  const std::string good = Image(nodes);
  // The search lands after the path's length byte, so the distance is 10 letters + 1 tag byte + 4
  // length bytes = 15.
  const size_t block = good.find("Items.Data") + 15;  // past the path, tag and length
  // Changes the first match. Names are mostly searched with their length byte or tag so that the
  // intended entry is hit.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // Overwrites without changing the length, so the block's stored length stays true and the walk
  // over the records has to find the fault. Offset 0 is the root count, 4 the first record's size,
  // and 28 = 4 + 24 its child count.
  auto atBlock = [&](size_t offset, const std::string& bytes) {
    std::string s = good;
    s.replace(block + offset, bytes.size(), bytes);
    return s;
  };
  const std::string items = "Error reading TreeView1.Items.Data: Invalid property value";
  // A count too large for the bytes left gives a read error, a value outside its range an invalid
  // property. With two roots announced, 2 * 29 = 58 still fits the 60 bytes of records; after the
  // first record and its one child, 58 no longer fits the remaining 30.
  struct TCase {
    const char* name;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"empty file", "", "Stream read error"},
      {"not an image", "TPF1" + good.substr(4), "Invalid stream format"},
      {"text file", "hello world\n", "Invalid stream format"},
      {"ends early", good.substr(0, good.size() - 1), "Stream read error"},
      {"unknown property", replaced(S("TabOrder"), S("TabOrdex")),
       "Error reading TreeView1.TabOrdex: Property does not exist"},
      {"wrong kind", replaced(S("Indent") + "\x02", S("Indent") + "\x08\x08"),
       "Error reading TreeView1.Indent: Invalid property value"},
      {"unknown tag", replaced(S("Indent") + "\x02", S("Indent") + "\x05"),
       "Error reading TreeView1.Indent: Invalid property value"},
      {"unknown colour", replaced("clWindowText", "clWindowTexx"),
       "Error reading TreeView1.Font.Color: Invalid property value"},
      {"unknown style", replaced("fsBold", "fsBald"),
       "Error reading TreeView1.Font.Style: Invalid property value"},
      {"indent out of range", replaced(S("Indent") + "\x02\x1D", S("Indent") + "\x02\xFF"),
       "Error reading TreeView1.Indent: Invalid property value"},
      {"child object", good.substr(0, good.size() - 1) + "\x01", "Invalid stream format"},
      {"record size below 25", atBlock(4, W(24)), items},
      {"record size above 280", atBlock(4, W(281)), items},
      {"record size not 25 + L", atBlock(4, W(31)), items},
      {"negative root count", atBlock(0, W(~0u)), items},
      {"negative child count", atBlock(28, W(0x80000000)), items},
      {"root count past the block", atBlock(0, W(2)), "Stream read error"},
      {"child count past the block", atBlock(28, W(0x7FFFFFFF)), "Stream read error"},
      {"records shorter than the block", atBlock(28, W(0)), items},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken anew for each case, though every load here must fail and leave the same tree for the
    // next.
    WindowState before = State();
    TStatus s = LoadTreeImageBytes(c.bytes, nodes, sources);
    EXPECT_EQ(s.Kind(), TStatusKind::skBadFormat);
    EXPECT_EQ(ImageFailureMessage(s, "x.sve", false), c.message);
    EXPECT_TRUE(State() == before) << "a failed load leaves the tree as it was";
  }
}

TEST_F(TreeImageTest, FileFailuresNameTheFile) {
  std::filesystem::create_directory(Path("dir.sve"));
  std::string missing = Path("missing.sve");
  WindowState before = State();
  TStatus s = LoadTreeImage(missing, nodes, sources);
  EXPECT_EQ(s.Kind(), TStatusKind::skNotFound);
  EXPECT_EQ(ImageFailureMessage(s, missing, false),
            "Cannot open file " + missing + "\nNo such file or directory");
  s = LoadTreeImage(Path("dir.sve"), nodes, sources);
  EXPECT_EQ(s.Kind(), TStatusKind::skNotRegular);
  // Compares the fixed wording and the name, 18 characters, and leaves the system's reason open.
  EXPECT_EQ(ImageFailureMessage(s, "d", false).substr(0, 18), "Cannot open file d");
  EXPECT_TRUE(State() == before);

  std::string nowhere = Path("no/such/folder.sve");
  s = SaveTreeImage(nodes, nodes.ViewProps(), nowhere);
  EXPECT_EQ(s.Kind(), TStatusKind::skCreateFailed);
  EXPECT_EQ(ImageFailureMessage(s, nowhere, true),
            "Cannot create file " + nowhere + "\nNo such file or directory");
}

TEST_F(TreeImageTest, SaveFailingHalfWayKeepsTheOldFile) {
  BuildTree(nodes, "r{" + std::string(200, 'a') + " " + std::string(200, 'b') + "}");
  // Each of these records takes 29 + 100 = 129 bytes, 387,000 in all, well past the 64 KiB limit
  // set below.
  for (int i = 0; i < 3000; ++i) nodes.AddChild(nodes.Root(0), std::string(100, 'c'));
  std::string path = WriteFile("old.sve", "the old image");
  // A file size limit makes the write fail part way, as a full disk would.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowers the soft limit alone. The hard one stays, so the old value can be restored without
  // special rights.
  small.rlim_cur = 64 << 10;
  // Going past the limit raises this signal, which ends the process by default. Ignored, the write
  // returns an error instead, and that is the path under test.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  TStatus s = SaveTreeImage(nodes, nodes.ViewProps(), path);
  // Restored before the checks, so that neither they nor later tests run under the small limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(s.Kind(), TStatusKind::skWriteFailed);
  EXPECT_EQ(ImageFailureMessage(s, path, true).substr(0, 18), "Stream write error");
  EXPECT_EQ(ReadFile(path), "the old image");
  // The target is the one file expected in the test's folder, so a count of two would mean a
  // leftover.
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_)) files += !e.is_directory();
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(TreeImageTest, TruncatedCopiesAtEveryLengthFailAndLeaveTheTree) {
  Fill("one{a{b} " + std::string(40, 'c') + "} two");
  // A selected node makes the comparison of states depend on a node's address, so replacing the
  // tree with an equal one would not go unnoticed.
  nodes.Select(Find(nodes, "b"));
  const std::string good = Image(nodes);
  const WindowState before = State();
  // Stops one byte short of the whole image, which would load. Length 0 is included.
  for (size_t n = 0; n < good.size(); ++n) {
    std::string path = WriteFile("cut.sve", good.substr(0, n));
    TStatus s = LoadTreeImage(path, nodes, sources);
    ASSERT_FALSE(s.ok()) << n;
    ASSERT_TRUE(State() == before) << n;
  }
}

TEST_F(TreeImageTest, BitFlippedCopiesLoadWholeOrNotAtAll) {
  Fill("one{a{b} c} two{d}");
  const std::string good = Image(nodes);
  // Two bits of every byte: the high one and one that moves along.
  for (size_t i = 0; i < good.size(); ++i) {
    // The moving bit runs from 0 to 6, so it never coincides with bit 7 and each byte is tried in
    // two different ways.
    for (int bit : {int(i % 7), 7}) {
      std::string bad = good;
      bad[i] ^= char(1 << bit);
      // A new tree for each flip, since some flips, such as one in a node's text, still give a
      // valid image and replace the tree.
      TTreeNodes tree;
      TMenuEntryList list, marks;
      BuildTree(tree, "old{x}");
      AddSourceListEntry(list, tree.Root(0));
      WindowState before = StateOf(tree, list, marks);
      TTreeImage image;
      // Uses the same bytes and starting look as the load after it, so the two must agree on
      // whether the image is good.
      TStatus parsed = ParseTreeImage(bad, tree.ViewProps(), image);
      TStatus s = LoadTreeImageBytes(bad, tree, list);
      ASSERT_EQ(s.ok(), parsed.ok());
      if (!s.ok()) {
        ASSERT_TRUE(StateOf(tree, list, marks) == before) << i << ":" << bit;
      } else {
        // A load that succeeds must bring in every node the check counted, and the list must hold
        // one entry per new root, with the old one gone.
        ASSERT_EQ(tree.Count(), image.NodeCount);
        ASSERT_EQ(list.Count(), tree.RootCount());
      }
    }
  }
}

TEST_F(TreeImageTest, DeepChainsAreWrittenAndReadWithoutRecursion) {
  TTreeNode* n = nodes.AddChild(nullptr, "root");
  // Deep enough that a function calling itself once per level would risk running out of stack.
  for (int i = 0; i < 200000; ++i) n = nodes.AddChild(n, "x");
  // A root after the deepest node makes the reader climb from level 200000 back to the top in one
  // go.
  nodes.AddChild(nullptr, "second");
  std::string bytes = Image(nodes);
  TTreeNodes back;
  TMenuEntryList list;
  ASSERT_TRUE(LoadTreeImageBytes(bytes, back, list).ok());
  EXPECT_EQ(back.Count(), nodes.Count());
  // In a single chain the pre-order index equals the level, so this is the last "x".
  EXPECT_EQ(back.At(200000)->Level(), 200000u);
  EXPECT_EQ(back.Root(1)->Text(), "second");
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
