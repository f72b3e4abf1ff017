#include "platform/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "tests/syntax_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;

struct stat Stat(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Runs fn in a child process with the user and group ids of `user` and hands its status back.
TStatus RunAs(uid_t user, const std::function<TStatus()>& fn) {
  int fds[2];
  if (::pipe(fds) != 0) return TStatus(TStatusKind::skOther, "pipe");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
    TStatus s = fn();
    std::string out = char('0' + int(s.Kind())) + s.Reason();
    ::_exit(::write(fds[1], out.data(), out.size()) == ssize_t(out.size()) ? 0 : 1);
  }
  ::close(fds[1]);
  std::string in;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) in.append(buf, size_t(n));
  ::close(fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  if (in.empty()) return TStatus(TStatusKind::skOther, "the child failed");
  return TStatus(TStatusKind(in[0] - '0'), in.substr(1));
}

class FileWriter : public TempDirTest {
 protected:
  // The names in the test's folder, so that a left-over temporary file shows.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      names.insert(e.path().filename().string());
    return names;
  }
  static bool Root() { return ::geteuid() == 0; }
};

// Every kind of target, through the writer, then the file system as it is afterwards.
TEST_F(FileWriter, TargetsOfEveryKind) {
  struct Case {
    const char* name;
    std::function<std::string()> setUp;  // gives the target
    TStatusKind kind;
    const char* reason;
    std::function<void(const std::string& target)> check;
  };
  const std::string kNew = "new text\n";
  std::vector<Case> cases = {
      {"regular file keeps its mode",
       [&] {
         std::string p = WriteFile("f", "old");
         ::chmod(p.c_str(), 0640);
         return p;
       },
       TStatusKind::skOk, "",
       [&](const std::string& p) {
         EXPECT_EQ(ReadFile(p), kNew);
         EXPECT_EQ(Stat(p).st_mode & 07777, 0640u);
       }},
      {"new file", [&] { return Path("fresh"); }, TStatusKind::skOk, "",
       [&](const std::string& p) { EXPECT_EQ(ReadFile(p), kNew); }},
      {"link: the file it points at is written, the link stays",
       [&] {
         WriteFile("real", "old");
         std::filesystem::create_directories(Path("sub"));
         std::filesystem::create_symlink("../real", Path("sub/link"));
         return Path("sub/link");
       },
       TStatusKind::skOk, "",
       [&](const std::string& p) {
         EXPECT_TRUE(IsLink(p));
         EXPECT_EQ(ReadFile(Path("real")), kNew);
       }},
      {"dangling link: its target is created, the link stays",
       [&] {
         std::filesystem::create_symlink("made", Path("dangling"));
         return Path("dangling");
       },
       TStatusKind::skOk, "",
       [&](const std::string& p) {
         EXPECT_TRUE(IsLink(p));
         EXPECT_EQ(ReadFile(Path("made")), kNew);
       }},
      {"link loop",
       [&] {
         std::filesystem::create_symlink("loop2", Path("loop1"));
         std::filesystem::create_symlink("loop1", Path("loop2"));
         return Path("loop1");
       },
       TStatusKind::skCreateFailed, "Too many levels of symbolic links",
       [&](const std::string& p) { EXPECT_TRUE(IsLink(p)); }},
      {"character device is written, not replaced",
       [&] {
         std::filesystem::create_symlink("/dev/null", Path("null"));
         return std::string("/dev/null");
       },
       TStatusKind::skOk, "", [&](const std::string& p) { EXPECT_TRUE(S_ISCHR(Stat(p).st_mode)); }},
      {"link to a character device",
       [&] {
         std::filesystem::create_symlink("/dev/null", Path("null"));
         return Path("null");
       },
       TStatusKind::skOk, "",
       [&](const std::string& p) {
         EXPECT_TRUE(IsLink(p));
         EXPECT_TRUE(S_ISCHR(Stat("/dev/null").st_mode));
       }},
      {"FIFO without a reader fails at once",
       [&] {
         ::mkfifo(Path("fifo").c_str(), 0600);
         return Path("fifo");
       },
       TStatusKind::skCreateFailed, "No such device or address",
       [&](const std::string& p) { EXPECT_TRUE(S_ISFIFO(Stat(p).st_mode)); }},
      {"folder",
       [&] {
         std::filesystem::create_directories(Path("folder"));
         return Path("folder");
       },
       TStatusKind::skCreateFailed, "Is a directory",
       [&](const std::string& p) { EXPECT_TRUE(S_ISDIR(Stat(p).st_mode)); }},
      {"missing folder", [&] { return Path("no/such/f"); }, TStatusKind::skCreateFailed,
       "No such file or directory", [&](const std::string&) {}},
      {"read-only file is refused, even for root",
       [&] {
         std::string p = WriteFile("ro", "old");
         ::chmod(p.c_str(), 0444);
         return p;
       },
       TStatusKind::skCreateFailed, "Permission denied",
       [&](const std::string& p) {
         EXPECT_EQ(ReadFile(p), "old");
         EXPECT_EQ(Stat(p).st_mode & 07777, 0444u);
       }},
      {"250-byte name, new and replaced",
       [&] {
         WriteFile(std::string(250, 'b'), "old");
         return Path(std::string(250, 'a'));
       },
       TStatusKind::skOk, "",
       [&](const std::string& p) {
         EXPECT_EQ(ReadFile(p), kNew);
         EXPECT_TRUE(WriteFileSafely(Path(std::string(250, 'b')), kNew).ok());
         EXPECT_EQ(ReadFile(Path(std::string(250, 'b'))), kNew);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string target = c.setUp();
    std::set<std::string> before = Names();
    if (before.empty()) before.insert(std::filesystem::path(target).filename().string());
    TStatus s = WriteFileSafely(target, kNew);
    EXPECT_EQ(s.Kind(), c.kind) << s.Reason();
    EXPECT_EQ(s.Reason(), c.reason);
    c.check(target);
    std::set<std::string> after = Names();
    for (const std::string& n : after)
      EXPECT_TRUE(before.count(n) || n == "made" || n == std::string(250, 'a'))
          << "left over: " << n;
  }
}

TEST_F(FileWriter, FifoWithAReaderReceivesTheBytes) {
  std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteFileSafely(fifo, "through the pipe").ok());
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 16);
  EXPECT_STREQ(buf, "through the pipe");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(Stat(fifo).st_mode));
}

// A name of one of the program's own descriptors (standard output sent to a file) is written
// through the descriptor, at its position: the file behind it keeps what was written before and
// after, and is never replaced.
TEST_F(FileWriter, OwnDescriptorsAreWrittenThroughNotReplaced) {
  const std::string log = WriteFile("log", "line1\n");
  const ino_t inode = Stat(log).st_ino;
  const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(appending, 0);
  const std::string n = std::to_string(appending);
  for (const std::string& target : {"/proc/self/fd/" + n, "/dev/fd/" + n})
    EXPECT_TRUE(WriteFileSafely(target, "x\n").ok()) << target;
  ::close(appending);
  EXPECT_EQ(ReadFile(log), "line1\nx\nx\n");
  EXPECT_EQ(Stat(log).st_ino, inode);

  // { echo HEADER; ramulix-cli ... -o /dev/stdout; echo FOOTER; } > out
  const std::string out = WriteFile("out", "");
  const pid_t child = ::fork();
  if (child == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::write(1, "HEADER\n", 7) != 7) ::_exit(2);
    if (!WriteFileSafely("/dev/stdout", "body\n").ok()) ::_exit(3);
    ::_exit(::write(1, "FOOTER\n", 7) == 7 ? 0 : 4);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(out), "HEADER\nbody\nFOOTER\n");
  EXPECT_EQ(Names(), (std::set<std::string>{"log", "out"})) << "no temporary left";
}

// A file with several names is written in place: every name sees the new text.
TEST_F(FileWriter, HardLinksKeepEveryName) {
  const std::string a = WriteFile("a", "old");
  ASSERT_EQ(::link(a.c_str(), Path("b").c_str()), 0);
  EXPECT_TRUE(WriteFileSafely(a, "new").ok());
  EXPECT_EQ(ReadFile(a), "new");
  EXPECT_EQ(ReadFile(Path("b")), "new");
  EXPECT_EQ(Stat(a).st_nlink, 2u);
  EXPECT_EQ(Stat(a).st_ino, Stat(Path("b")).st_ino);
}

// On a small file system: a save that cannot fit is refused before a byte is written, and a file
// written in place (no inode is left for a temporary) keeps its old text whole when the room for
// the new one is not there, with or without the size given ahead.
TEST_F(FileWriter, AFullFileSystemRefusesBeforeWriting) {
  const std::string mnt = Path("mnt");
  std::filesystem::create_directories(mnt);
  // Two inodes: the folder and the file, none for a temporary.
  if (::system(("mount -t tmpfs -o size=1m,nr_inodes=2 none " + mnt + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  const std::string f = mnt + "/f", old(300 << 10, 'o');
  std::ofstream(f, std::ios::binary) << old;
  const std::string big(3 << 20, 'n'), grown(1200 << 10, 'g');

  TStatus s = WriteFileSafely(f, big);
  EXPECT_EQ(s.Kind(), TStatusKind::skTooLarge);
  EXPECT_EQ(s.Reason().rfind("нужно 3145728 байт, свободно ", 0), 0u) << s.Reason();
  EXPECT_EQ(ReadFile(f), old);

  s = WriteFileSafely(f, grown);
  EXPECT_EQ(s.Kind(), TStatusKind::skTooLarge);
  EXPECT_EQ(ReadFile(f), old);
  {
    TSafeFileWriter w;
    ASSERT_TRUE(w.Open(f).ok());
    EXPECT_EQ(w.Mode(), TSafeFileWriter::TMode::InPlace);
    w.Write(grown);
    EXPECT_FALSE(w.Commit().ok());
  }
  EXPECT_EQ(ReadFile(f), old);
  EXPECT_TRUE(WriteFileSafely(f, "short").ok()) << "what fits is written in place";
  EXPECT_EQ(ReadFile(f), "short");
  ::system(("umount " + mnt).c_str());
}

// A file-size limit is a full disk in small: the write fails with the system's reason, the old
// file stays and nothing is left behind. Without SIGXFSZ ignored the program would be killed.
TEST_F(FileWriter, FileSizeLimitFailsTheWriteAndKeepsTheFile) {
  std::string path = WriteFile("f", "old");
  rlimit saved;
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 64 << 10;
  ::setrlimit(RLIMIT_FSIZE, &small);
  TStatus s = WriteFileSafely(path, std::string(3 << 20, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(s.Kind(), TStatusKind::skWriteFailed);
  EXPECT_EQ(s.Reason(), "File too large");
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"f"});
}

// Files of another owner and folders the user cannot write: as root the checks run in a child
// with the ids of "nobody", since root itself may write anything.
TEST_F(FileWriter, OtherOwnersAndUnwritableFolders) {
  if (!Root()) GTEST_SKIP() << "needs root to make files of another owner";
  ::chmod(dir_.c_str(), 0755);
  // Root's file, mode 0644: nobody may not write it and must not replace it.
  std::string rootsFile = WriteFile("roots", "old");
  ::chmod(rootsFile.c_str(), 0644);
  ::chmod(dir_.c_str(), 0777);  // nobody could rename over it
  TStatus s = RunAs(kNobody, [&] { return WriteFileSafely(rootsFile, "new"); });
  EXPECT_EQ(s.Kind(), TStatusKind::skCreateFailed);
  EXPECT_EQ(s.Reason(), "Permission denied");
  EXPECT_EQ(ReadFile(rootsFile), "old");
  EXPECT_EQ(Stat(rootsFile).st_uid, 0u);
  EXPECT_EQ(Names(), std::set<std::string>{"roots"});

  // Nobody's writable file in root's folder (0755): no temporary file can be made beside it,
  // so it is written in place, keeping its owner.
  ::chmod(dir_.c_str(), 0755);
  std::string nobodys = WriteFile("nobodys", "old old old");
  ASSERT_EQ(::chown(nobodys.c_str(), kNobody, kNobody), 0);
  s = RunAs(kNobody, [&] { return WriteFileSafely(nobodys, "new"); });
  EXPECT_TRUE(s.ok()) << s.Reason();
  EXPECT_EQ(ReadFile(nobodys), "new");
  EXPECT_EQ(Stat(nobodys).st_uid, kNobody);
  // A new file there cannot be made at all: the reason is the folder's.
  s = RunAs(kNobody, [&] { return WriteFileSafely(Path("fresh"), "new"); });
  EXPECT_EQ(s.Kind(), TStatusKind::skCreateFailed);
  EXPECT_EQ(s.Reason(), "Permission denied");

  // Root replacing nobody's file keeps nobody as the owner.
  EXPECT_TRUE(WriteFileSafely(nobodys, "root's text").ok());
  EXPECT_EQ(ReadFile(nobodys), "root's text");
  EXPECT_EQ(Stat(nobodys).st_uid, kNobody);
  EXPECT_EQ(Stat(nobodys).st_gid, kNobody);
  EXPECT_EQ(Names(), (std::set<std::string>{"nobodys", "roots"}));
}

// Stopped by a signal in the middle of a save: no temporary file stays, the target is as it was.
TEST_F(FileWriter, SignalDuringASaveLeavesNoTemporary) {
  std::string path = WriteFile("f", "old");
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(sig, SIG_DFL);
      TSafeFileWriter w;
      if (!w.Open(path)) ::_exit(3);
      w.Write(std::string(2 << 20, 'x'));
      ::raise(sig);
      ::_exit(4);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig) << wstatus;
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Names(), std::set<std::string>{"f"});
  }
}

TEST_F(FileWriter, DiscardedWriteLeavesTheTargetAsItWas) {
  std::string path = WriteFile("f", "old");
  {
    TSafeFileWriter w;
    ASSERT_TRUE(w.Open(path).ok());
    w.Write("half");
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Names(), std::set<std::string>{"f"});
}

}  // namespace
