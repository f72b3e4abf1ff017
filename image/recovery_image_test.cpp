/*
 * Round-trip and damage tests for recovery images, then tests of the folder that keeps them. A
 * small window, a tree with its two entry lists, is streamed to bytes and loaded over another
 * window, and the two are compared through a one-line dump of their state. The damage cases cut
 * those bytes or flip single bits at places worked out from the footer. The folder tests use real
 * files and real locks: an open slot stands for a running window, and a killed child process for
 * one that crashed.
 */
#include "image/recovery_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "image/recovery_store.h"
#include "image/recovery_writer.h"
#include "tests/syntax_fixture.h"
#include "tests/tree_text.h"

namespace {

// A window's parts: the tree with its two entry lists, the look and the text height.
struct TWindowParts {
  TTreeNodes nodes;
  TMenuEntryList sources, marks;
  uint32_t percent = 80;

  // The parts point into this object, so it must outlive their use. The time is fixed by default
  // so that two images of the same window are equal byte for byte.
  TRecoveryParts Parts(int64_t time = 1700000000) {
    TRecoveryParts p;
    p.Nodes = &nodes;
    p.Sources = &sources;
    p.Bookmarks = &marks;
    p.Props = nodes.ViewProps();
    p.TextPercent = percent;
    p.Time = time;
    return p;
  }

  // Everything a recovery brings back: texts whole, "+" expanded, "[caption/name]" the entry in
  // the data slot, "*" selected, "^" top item; both lists in order; look and text height.
  std::string State() {
    // Marks are added in a fixed order, so equal dumps mean equal state: an expanded node holding
    // entry r shows as "+[r/...]".
    std::string out = DumpTreeMarked(nodes, [this](const TTreeNode* n) {
      std::string mark;
      if (n->Expanded()) mark += '+';
      if (n->Data()) mark += "[" + n->Data()->Caption + "/" + n->Data()->Name + "]";
      if (n == nodes.Selected()) mark += '*';
      if (n == nodes.TopItem()) mark += '^';
      return mark;
    });
    for (TMenuEntryList* list : {&sources, &marks}) {
      out += " |";
      for (size_t i = 0; i < list->Count(); ++i) out += " " + list->At(i)->Caption;
    }
    out += " | indent " + std::to_string(nodes.ViewProps().Indent);
    out += " | text " + std::to_string(percent);
    return out;
  }
};

// Both texts are longer than an image's text limit, so they come back whole only through the
// block's long texts: kLong has 1000 bytes, kLongRoot 5 + 300 + 2 = 307.
const std::string kLong(1000, 'L');
const std::string kLongRoot = "/src/" + std::string(300, 'n') + ".c";

// r{a b{c d} e{f}} s{g}, c's text 1000 bytes and s's name 300; sources listed s before r,
// bookmarks y on f before x on c; r and b expanded, d selected, b on top, indent 40, text 55 %.
void Fill(TWindowParts& w) {
  BuildTree(w.nodes, "r{a b{c d} e{f}} s{g}");
  // Kept as a pointer, because the next line replaces the text by which it could be found.
  TTreeNode* s = w.nodes.Root(1);
  w.nodes.SetText(s, kLongRoot);
  w.nodes.SetText(Find(w.nodes, "c"), kLong);
  TMenuEntry* second = w.sources.Append("&s");
  second->Name = "MItem2";
  s->SetData(second);
  // The source list gets s before r while the tree has r before s, so a list rebuilt in tree order
  // would not match.
  w.nodes.Root(0)->SetData(w.sources.Append("r"));
  Find(w.nodes, "f")->SetData(w.marks.Append("&y"));
  // Pre-order index 3 is c (r 0, a 1, b 2, c 3); its text is kLong by now, so a search for "c"
  // would miss it.
  w.nodes.At(3)->SetData(w.marks.Append("x"));
  w.nodes.SetExpanded(w.nodes.Root(0), true);
  w.nodes.SetExpanded(Find(w.nodes, "b"), true);
  w.nodes.Select(Find(w.nodes, "d"));
  w.nodes.SetTopItem(Find(w.nodes, "b"));
  w.nodes.ViewProps().Indent = 40;
  w.percent = 55;
}

std::string Recovery(TWindowParts& w, uint64_t* size = nullptr, int64_t time = 1700000000) {
  std::string out;
  // EXPECT and not ASSERT, since a fatal assertion cannot return from a function that has a
  // result.
  EXPECT_TRUE(StreamRecoveryImage(
                  w.Parts(time), [&](std::string_view piece) { out += piece; }, size)
                  .ok());
  return out;
}

// Reads the footer's first field, the image length. The footer is 32 bytes: three u64 and an
// eight-byte mark, so the field starts 32 from the end. It is little-endian, so the loop goes from
// the highest byte down: 2C 01 followed by zeros gives 0x012C = 300. The cast to uint8_t keeps a
// byte above 127 from being sign-extended. The input must hold at least 32 bytes.
uint64_t ImageEnd(const std::string& bytes) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | uint8_t(bytes[bytes.size() - 32 + i]);
  return v;
}

class RecoveryImage : public TempDirTest {};

TEST_F(RecoveryImage, BringsBackTheWholeWindowOverAnotherTree) {
  TWindowParts w;
  Fill(w);
  uint64_t size = 0;
  const std::string bytes = Recovery(w, &size);
  EXPECT_EQ(size, bytes.size());

  // The other window starts with a tree and entries of its own, so anything the load failed to
  // replace shows up in its dump.
  TWindowParts other;
  BuildTree(other.nodes, "old{x y}");
  other.nodes.Root(0)->SetData(other.sources.Append("old"));
  Find(other.nodes, "y")->SetData(other.marks.Append("gone"));
  ASSERT_TRUE(
      LoadRecoveryImageBytes(bytes, other.nodes, other.sources, other.marks, other.percent).ok());
  EXPECT_EQ(other.State(), w.State());
  // State prints only the indent of the look, so the whole of it is compared here.
  EXPECT_EQ(other.nodes.ViewProps(), w.nodes.ViewProps());
}

TEST_F(RecoveryImage, StartsWithTheImageAnImageSaveWritesAndLoadsAsOne) {
  TWindowParts w;
  Fill(w);
  const std::string bytes = Recovery(w);
  TByteBuffer image;
  ASSERT_TRUE(BuildTreeImage(w.nodes, w.nodes.ViewProps(), image).ok());
  // The same tree and look give the same image, so its size is where the block must start and its
  // bytes are the file's beginning.
  EXPECT_EQ(ImageEnd(bytes), image.Size());
  EXPECT_EQ(bytes.substr(0, image.Size()), image.View());

  // Where images load it loads as the image, texts cut.
  TWindowParts loaded;
  ASSERT_TRUE(LoadTreeImageBytes(bytes, loaded.nodes, loaded.sources).ok());
  // The image part holds only the first kMaxImageText of c's 1000 bytes, so c is found by that cut
  // text.
  EXPECT_EQ(Find(loaded.nodes, std::string(kMaxImageText, 'L'))->Text().size(), kMaxImageText);
}

// With no nodes the bitmap takes (0 + 7) / 8 = 0 bytes, and selection and top item are stored as
// 0, for none.
TEST_F(RecoveryImage, AnEmptyTreeComesBackEmpty) {
  TWindowParts w, other;
  BuildTree(other.nodes, "x{y}");
  ASSERT_TRUE(
      LoadRecoveryImageBytes(Recovery(w), other.nodes, other.sources, other.marks, other.percent)
          .ok());
  EXPECT_EQ(other.nodes.Count(), 0u);
}

TEST_F(RecoveryImage, ADamagedFileChangesNothing) {
  TWindowParts w;
  Fill(w);
  const std::string bytes = Recovery(w);
  const size_t end = ImageEnd(bytes);
  struct TDamage {
    const char* what;
    std::string bytes;
  };
  // Flips one bit and keeps the length, so the footer stays where it was and only the contents are
  // wrong.
  auto flip = [&](size_t at) {
    std::string b = bytes;
    b[at] = char(b[at] ^ 0x20);
    return b;
  };
  // The offsets follow the layout. At end come the mark (8 bytes), the time (8), the node count at
  // end + 16 and the source count at end + 20. The first source starts at end + 24: index 4,
  // length 4, "&s" 2, length 4, so its name starts at end + 38 and a cut at end + 40 falls inside
  // "MItem2". The flipped count goes from 9 to 41. Counted from the file's end, the mark takes the
  // last 8 bytes and the checksum the 8 before them, so size - 10 lies in the checksum. "image
  // only" is a valid tree image and is still refused, as it has no footer.
  const TDamage cases[] = {
      {"empty", ""},
      {"image only", bytes.substr(0, end)},
      {"cut in the block", bytes.substr(0, end + 40)},
      {"cut in the footer", bytes.substr(0, bytes.size() - 1)},
      {"a text byte", flip(end - 300)},
      {"a node count", flip(end + 16)},
      {"the checksum", flip(bytes.size() - 10)},
      {"the footer's mark", flip(bytes.size() - 1)},
      {"bytes after the footer", bytes + "x"},
  };
  for (const TDamage& c : cases) {
    SCOPED_TRACE(c.what);
    TWindowParts other;
    Fill(other);
    const std::string before = other.State();
    TStatus s =
        LoadRecoveryImageBytes(c.bytes, other.nodes, other.sources, other.marks, other.percent);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.Kind(), TStatusKind::skBadFormat);
    EXPECT_EQ(other.State(), before);
  }
}

TEST_F(RecoveryImage, IsWrittenForItsOwnerAloneAndSummedUpFromItsEnd) {
  TWindowParts w;
  Fill(w);
  const std::string file = Path("a.sve");
  ASSERT_TRUE(WriteRecoveryImage(w.Parts(1234), file).ok());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The same time, 1234, goes into both, since the block stores it and the bytes would differ
  // otherwise.
  EXPECT_EQ(ReadFile(file), Recovery(w, nullptr, 1234));

  TRecoverySummary summary;
  ASSERT_TRUE(ReadRecoverySummary(file, summary).ok());
  EXPECT_EQ(summary.Time, 1234);
  EXPECT_EQ(summary.NodeCount, 9u);
  // The captions come in the order of the source list, s before r, not in that of the tree.
  EXPECT_EQ(summary.Sources, (std::vector<std::string>{"&s", "r"}));

  const std::string bytes = ReadFile(file);
  // Five bytes less cut the footer's mark short and shift every field that is found by its
  // distance from the end.
  WriteFile("cut.sve", bytes.substr(0, bytes.size() - 5));
  EXPECT_EQ(ReadRecoverySummary(Path("cut.sve"), summary).Kind(), TStatusKind::skBadFormat);
}

TEST_F(RecoveryImage, AChildWritesWhatTheTreeWasWhenItStarted) {
  TWindowParts w;
  Fill(w);
  const std::string expected = Recovery(w);
  TRecoveryWriter writer;
  ASSERT_TRUE(writer.Start(w.Parts(), Path("child.sve")).ok());
  EXPECT_TRUE(writer.Running());
  EXPECT_FALSE(writer.Start(w.Parts(), Path("other.sve")).ok());  // one at a time
  // Changed between Start and Wait: a writer that still read the live tree could produce bytes
  // other than the expected ones.
  w.nodes.SetText(w.nodes.Root(0), "changed after the start");
  ASSERT_TRUE(writer.Wait());
  EXPECT_TRUE(writer.Result().ok()) << writer.Result().Reason();
  EXPECT_EQ(ReadFile(Path("child.sve")), expected);

  // A write into a folder that is not there fails with the reason.
  ASSERT_TRUE(writer.Start(w.Parts(), Path("none/x.sve")).ok());
  // Start succeeds although the folder is absent; the failure of the write is known from Result
  // once Wait has returned.
  ASSERT_TRUE(writer.Wait());
  EXPECT_FALSE(writer.Result().ok());
  EXPECT_NE(writer.Result().Reason(), "");
}

// --- The folder ---

class RecoveryFolder : public TempDirTest {
 protected:
  // Three levels below the test's directory, none of them there at first, so preparing it has to
  // make the parents too.
  std::string Folder() { return Path("state/ramulix/recovery"); }
  // An image as a window of the given parts leaves it.
  void Leave(const std::string& file, int64_t time, const char* tree = "r{a}") {
    TWindowParts w;
    BuildTree(w.nodes, tree);
    // The tree's text doubles as the source caption, so a summary tells which window an image came
    // from.
    w.nodes.Root(0)->SetData(w.sources.Append(tree));
    ASSERT_TRUE(WriteRecoveryImage(w.Parts(time), file).ok());
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (const TRecoveryListing& l : ListRecoveryImages(Folder()))
      names.push_back(std::filesystem::path(l.File).filename().string() +
                      (l.Broken ? " broken" : ""));
    return names;
  }
};

TEST_F(RecoveryFolder, IsMadeForItsOwnerAndRefusedOtherwise) {
  ASSERT_TRUE(PrepareRecoveryFolder(Folder()).ok());
  struct stat st {};
  ASSERT_EQ(::lstat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  struct TCase {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  // The case's name is also the name of the file or folder made for it. chmod follows mkdir
  // because the umask may take bits off mkdir's mode. The link points to a folder that passes
  // every check, so it is refused for being a link alone.
  const TCase cases[] = {
      {"open to others",
       [](const std::string& f) {
         ::mkdir(f.c_str(), 0755);
         ::chmod(f.c_str(), 0755);
       },
       "открыта не только владельцу (права 0755)"},
      {"a link", [this](const std::string& f) { ::symlink(Folder().c_str(), f.c_str()); },
       "— символическая ссылка"},
      {"a file",
       [this](const std::string& f) {
         WriteFile("plain", "");
         ::rename(Path("plain").c_str(), f.c_str());
       },
       "— не папка"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string f = Path(c.what);
    c.make(f);
    TStatus s = PrepareRecoveryFolder(f);
    EXPECT_EQ(s.Kind(), TStatusKind::skAccess);
    EXPECT_EQ(s.Reason(), "папка «" + f + "» " + c.reason);
  }
  // Only root may give a folder to another user, so the check is left out for others.
  if (::geteuid() == 0) {
    const std::string f = Path("foreign");
    ::mkdir(f.c_str(), 0700);
    ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    EXPECT_EQ(PrepareRecoveryFolder(f).Reason(),
              "папка «" + f + "» принадлежит другому пользователю");
  }
}

TEST_F(RecoveryFolder, ListsOnlyImagesOfWindowsNoLongerRunningNewestFirst) {
  ASSERT_TRUE(PrepareRecoveryFolder(Folder()).ok());
  TRecoverySlot b;
  ASSERT_TRUE(b.Open(Folder()).ok());
  Leave(b.FileName(), 200);
  // A window killed after its write: its image stays, its lock file too, unlocked.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The child kills itself so that no destructor runs: its lock file stays, and the kernel drops
  // the lock with its last descriptor. The child's inherited copy of b's descriptor does not
  // matter, since a flock lasts until all copies are closed and the parent keeps its own.
  if (::fork() == 0) {
    TRecoverySlot a;
    if (a.Open(Folder()).ok()) {
      Leave(a.FileName(), 100);
      const std::string name = std::filesystem::path(a.FileName()).filename().string();
      if (::write(fds[1], name.data(), name.size()) < 0) ::_exit(1);
    }
    ::raise(SIGKILL);
  }
  ::close(fds[1]);
  char buffer[256];
  // The parent has closed its write end, so a child that dies without writing gives end of file,
  // 0, and not an endless wait.
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  ASSERT_GT(n, 0);
  const std::string aName(buffer, size_t(n));
  // Once the child is reaped its descriptors are closed, so its lock is surely free before the
  // listing.
  while (::wait(nullptr) > 0) {
  }
  EXPECT_NE(aName, std::filesystem::path(b.FileName()).filename().string());
  EXPECT_TRUE(
      std::filesystem::exists(Folder() + "/" + aName.substr(0, aName.size() - 4) + ".lock"));
  // b's image is in the folder too, but b holds its lock, so it is left out.
  EXPECT_EQ(Listed(), std::vector<std::string>{aName});
  // A broken file is listed as such (at its file's time), beside the good ones; the newest
  // first.
  WriteFile("state/ramulix/recovery/9-broken.sve", "TPF0 and nothing more");
  Leave(Folder() + "/8-new.sve", 300);
  // The broken file is sorted by its modification time, which is the present, far later than the
  // 300 and 100 seconds after 1970 of the others.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"9-broken.sve broken", "8-new.sve", aName}));

  // Closed the normal way: the lock goes, the image stays until removed.
  const std::string bName = std::filesystem::path(b.FileName()).filename().string();
  b.Close();
  // Without its lock b's image is listed as well: the broken one, 8-new, b at 200 and the killed
  // window's at 100.
  EXPECT_EQ(Listed().size(), 4u);
  EXPECT_TRUE(RemoveRecoveryImage(b.FileName()).ok());
  EXPECT_EQ(Listed().size(), 3u);
}

TEST_F(RecoveryFolder, AWindowTakesAnImageOverAndSetsItsOwnAside) {
  ASSERT_TRUE(PrepareRecoveryFolder(Folder()).ok());
  TRecoverySlot slot;
  ASSERT_TRUE(slot.Open(Folder()).ok());
  Leave(slot.FileName(), 100, "mine{x}");
  Leave(Folder() + "/1-old.sve", 50, "old{y}");
  ASSERT_EQ(Listed(), std::vector<std::string>{"1-old.sve"});
  slot.SetAside();
  // The image set aside has a name with no lock file, so it counts as one of no running window.
  EXPECT_EQ(Listed().size(), 2u);
  ASSERT_TRUE(slot.Adopt(Folder() + "/1-old.sve").ok());
  TRecoverySummary summary;
  ASSERT_TRUE(ReadRecoverySummary(slot.FileName(), summary).ok());
  EXPECT_EQ(summary.Sources, std::vector<std::string>{"old{y}"});
  EXPECT_EQ(Listed().size(), 1u);  // the one set aside
  // A running window's image cannot be taken or removed.
  TRecoverySlot other;
  // Two descriptors opened separately exclude each other under flock even in one process, so two
  // slots can stand for two windows.
  ASSERT_TRUE(other.Open(Folder()).ok());
  EXPECT_FALSE(other.Adopt(slot.FileName()).ok());
  EXPECT_FALSE(RemoveRecoveryImage(slot.FileName()).ok());
}

TEST_F(RecoveryFolder, KeepsTheNewestTwentyOfAtMostThirtyDays) {
  ASSERT_TRUE(PrepareRecoveryFolder(Folder()).ok());
  const int64_t now = 1700000000;
  TRecoverySlot running;
  ASSERT_TRUE(running.Open(Folder()).ok());
  Leave(running.FileName(), now - 40 * 86400);  // running: never removed
  for (int i = 0; i < 24; ++i) Leave(Folder() + "/" + std::to_string(100 + i) + ".sve", now - i);
  Leave(Folder() + "/old.sve", now - 31 * 86400);
  PruneRecoveryImages(Folder(), now);
  std::vector<std::string> left = Listed();
  // The running window's image takes one of the twenty places though it is 40 days old, which
  // leaves 19 for the others: 100 to 118, as a higher number means an older image. 119 to 123 go
  // for want of a place.
  ASSERT_EQ(left.size(), 19u);  // twenty with the running window's
  EXPECT_EQ(left.front(), "100.sve");
  EXPECT_EQ(left.back(), "118.sve");
}

}  // namespace
