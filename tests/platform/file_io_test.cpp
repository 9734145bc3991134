// File access: case-insensitive resolution, line reads, atomic writes and the
// writability probe, in a fresh temporary directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"

#include "support/file_rights.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using test_files::Entries;

// The file system of the test directory has unnamed files (O_TMPFILE).
bool HasUnnamedFiles() {
  const int fd = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

class FileIoTest : public ::testing::Test {
 protected:
  static void Put(const std::string& name, const std::string& bytes) { test_files::WriteFile(name, bytes); }
  static std::string Get(const std::string& name) { return test_files::ReadFile(name); }
  test_files::TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(FileIoTest, ResolvesEachComponentWithoutRegardToCase) {
  fs::create_directories("data/Sub");
  Put("data/Sub/GenInfo.dat", "x");
  EXPECT_EQ(fileio::Resolve("DATA/SUB/geninfo.dat"), "data/Sub/GenInfo.dat");
  EXPECT_EQ(fileio::Resolve("DATA\\sub\\GENINFO.DAT"), "data/Sub/GenInfo.dat");
  // Missing components keep the spelling they were given, below an existing one too.
  EXPECT_EQ(fileio::Resolve("DATA/NEW/File.1"), "data/NEW/File.1");
  EXPECT_EQ(fileio::Resolve("Data/sub/"), "data/Sub/");
  // An exact spelling wins over a case variant.
  fs::create_directories("DATA");
  EXPECT_EQ(fileio::Resolve("DATA/x"), "DATA/x");
  // Absolute paths resolve from the root.
  std::string abs = dir_.string() + "/DATA/SUB/GENINFO.DAT";
  fs::remove("DATA");
  EXPECT_EQ(fileio::Resolve(abs), dir_.string() + "/data/Sub/GenInfo.dat");
  EXPECT_EQ(fileio::ToSlashes("A\\B\\c"), "A/B/c");
}

TEST_F(FileIoTest, ProbeTellsFilesDirectoriesAndMissingNames) {
  fs::create_directories("Dir");
  Put("File.txt", "x");
  EXPECT_EQ(fileio::Probe("dir"), fileio::Kind::kDirectory);
  EXPECT_EQ(fileio::Probe("FILE.TXT"), fileio::Kind::kFile);
  EXPECT_EQ(fileio::Probe("nothing"), fileio::Kind::kMissing);
  EXPECT_EQ(fileio::Probe("file.txt/below"), fileio::Kind::kMissing);
  EXPECT_EQ(fileio::Probe(""), fileio::Kind::kMissing);
  EXPECT_TRUE(fileio::Exists("DIR"));
  EXPECT_TRUE(fileio::SamePlace("dir", "./DIR/"));
  EXPECT_FALSE(fileio::SamePlace("dir", "file.txt"));
  EXPECT_FALSE(fileio::SamePlace("dir", "missing"));
}

TEST_F(FileIoTest, ReadLinesDropsOnlyOneCarriageReturnBeforeALineFeed) {
  Put("mixed", "a\r\nb\nc\r\r\n\nlast");
  std::vector<std::string> lines;
  ASSERT_TRUE(fileio::ReadLines("MIXED", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c\r", "", "last"}));
  Put("ended", "x\r\ny\r\n");
  ASSERT_TRUE(fileio::ReadLines("ended", lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y"}));
  std::string head;
  ASSERT_TRUE(fileio::ReadBytes("mixed", head, 4));
  EXPECT_EQ(head, "a\r\nb");
  Put("empty", "");
  ASSERT_TRUE(fileio::ReadLines("empty", lines));
  EXPECT_TRUE(lines.empty());
}

TEST_F(FileIoTest, ReadsRefuseMissingFilesAndDirectories) {
  fs::create_directories("sub");
  std::string bytes = "stale";
  std::vector<std::string> lines{"stale"};
  EXPECT_FALSE(fileio::ReadBytes("missing", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(fileio::ReadBytes("sub", bytes));
  EXPECT_FALSE(fileio::ReadLines("SUB", lines));
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(fileio::ReadBytes("", bytes));
}

// A pipe blocks an open without O_NONBLOCK until a writer comes (for good:
// keys, Ctrl+C included, are not read meanwhile) and a link to /dev/zero reads
// without end: both are refused at once, like a missing file. A hang here
// fails by the short timeout of the tests named "...WithoutBlocking".
TEST_F(FileIoTest, PipesAndDevicesAreRefusedWithoutBlocking) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  fs::create_symlink("/dev/zero", "zero");
  fs::create_symlink("pipe", "to_pipe");
  Put("plain", "data");
  fs::create_symlink("plain", "to_plain");
  for (const char* name : {"pipe", "PIPE", "zero", "to_pipe"}) {
    std::string bytes = "stale";
    std::vector<std::string> lines{"stale"};
    EXPECT_FALSE(fileio::ReadBytes(name, bytes)) << name;
    EXPECT_TRUE(bytes.empty()) << name;
    EXPECT_FALSE(fileio::ReadBytes(name, bytes, 16)) << name;
    EXPECT_FALSE(fileio::ReadLines(name, lines)) << name;
    EXPECT_TRUE(lines.empty()) << name;
    EXPECT_FALSE(fileio::Readable(name)) << name;
  }
  // A link to a plain file is read as the file.
  std::string bytes;
  EXPECT_TRUE(fileio::ReadBytes("TO_PLAIN", bytes));
  EXPECT_EQ(bytes, "data");
  EXPECT_TRUE(fileio::Readable("to_plain"));
}

TEST_F(FileIoTest, ReadableOnlyForPlainFiles) {
  fs::create_directories("Sub");
  Put("Sub/F.txt", "x");
  EXPECT_TRUE(fileio::Readable("SUB/f.TXT"));
  EXPECT_FALSE(fileio::Readable("sub"));
  EXPECT_FALSE(fileio::Readable("sub/missing"));
  EXPECT_FALSE(fileio::Readable(""));
}

TEST_F(FileIoTest, CanonicalPlaceNamesOnePlaceInAnySpelling) {
  const std::string last = fileio::CanonicalPlace("LAST");  // missing yet
  EXPECT_EQ(last, fs::current_path().string() + "/LAST");
  EXPECT_EQ(fileio::CanonicalPlace("./LAST/"), last);
  EXPECT_EQ(fileio::CanonicalPlace("X/../LAST"), last);
  fs::create_directories("last");
  fs::create_directory_symlink("last", "Link");
  const std::string real = fileio::CanonicalPlace("LAST");
  EXPECT_EQ(real, fs::current_path().string() + "/last");
  EXPECT_EQ(fileio::CanonicalPlace("link/"), real);
  EXPECT_EQ(fileio::CanonicalPlace(".\\Last"), real);
  EXPECT_NE(fileio::CanonicalPlace("LAST/SUB"), real);
}

TEST_F(FileIoTest, WriteAtomicReplacesTheFileOfAnySpellingAndLeavesNoTemporary) {
  fs::create_directories("Out");
  Put("Out/Points.dat", "old");
  std::string err;
  ASSERT_TRUE(fileio::WriteAtomic("OUT/POINTS.DAT", fileio::JoinCrLf({"1 2", "3 4"}), &err)) << err;
  EXPECT_EQ(Get("Out/Points.dat"), "1 2\r\n3 4\r\n");
  // A new file gets the spelling it was given, in the existing directory.
  ASSERT_TRUE(fileio::WriteAtomic("OUT\\params.dat", "p"));
  EXPECT_EQ(Get("Out/params.dat"), "p");
  EXPECT_EQ(Entries("Out"), (std::vector<std::string>{"Points.dat", "params.dat"}));
}

// A file written piece by piece appears whole at Commit; a writer given up
// (destroyed without Commit) leaves the old file and no temporary behind.
TEST_F(FileIoTest, AtomicFileInPiecesAppearsOnlyAtCommit) {
  Put("big.dat", "old");
  {
    fileio::AtomicFile file;
    ASSERT_TRUE(file.Open("BIG.DAT"));
    EXPECT_TRUE(file.Append("first "));
    EXPECT_TRUE(file.Append("second"));
    EXPECT_EQ(Get("big.dat"), "old");
  }
  EXPECT_EQ(Get("big.dat"), "old");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"big.dat"}));
  fileio::AtomicFile file;
  ASSERT_TRUE(file.Open("big.dat"));
  EXPECT_TRUE(file.Append("first "));
  if (HasUnnamedFiles()) {
    EXPECT_EQ(Entries("."), (std::vector<std::string>{"big.dat"})) << "the temporary has no name yet";
  }
  EXPECT_TRUE(file.Append("second"));
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(Get("big.dat"), "first second");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"big.dat"}));
}

TEST_F(FileIoTest, WriteAtomicFailureLeavesTargetUntouched) {
  std::string err;
  // No such directory: nothing is created.
  EXPECT_FALSE(fileio::WriteAtomic("nodir/file", "x", &err));
  EXPECT_EQ(err, "No such file or directory");  // the system's reason, for the message box
  EXPECT_FALSE(fs::exists("nodir"));
  // A directory in place of the file.
  fs::create_directories("adir");
  EXPECT_FALSE(fileio::WriteAtomic("ADIR", "x", &err));
  EXPECT_EQ(err, "Is a directory");
  EXPECT_TRUE(fs::is_directory("adir"));

  // A write that fails half way (the file size limit stands for a full disk,
  // and holds for root as well): the old content stays, no temporary is left.
  Put("keep.dat", "old content");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 16;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool ok = fileio::WriteAtomic("KEEP.DAT", std::string(1000, 'z'), &err);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "File too large");
  EXPECT_EQ(Get("keep.dat"), "old content");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"adir", "keep.dat"}));
}

// A save killed half way (kill -9: no destructor runs) leaves the old file
// and nothing else; a named temporary would stay behind, as large as what
// was written.
TEST_F(FileIoTest, AWriterKilledHalfWayLeavesNothingBehind) {
  if (!HasUnnamedFiles()) GTEST_SKIP() << "the file system has no unnamed files";
  Put("big.dat", "old");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    fileio::AtomicFile file;
    if (file.Open("big.dat") && file.Append(std::string(size_t{8} << 20, 'x'))) ::raise(SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer did not get as far as its data";
  EXPECT_EQ(Get("big.dat"), "old");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"big.dat"}));
}

// Where the file system refuses unnamed files, a named temporary serves: the
// same file at Commit, nothing left after Commit or when given up.
TEST_F(FileIoTest, NamedTemporaryServesWhereUnnamedFilesAreRefused) {
  struct NamedOnly {
    NamedOnly() { fileio::detail::UnnamedTemporaries = false; }
    ~NamedOnly() { fileio::detail::UnnamedTemporaries = true; }
  } named_only;
  Put("big.dat", "old");
  {
    fileio::AtomicFile file;
    ASSERT_TRUE(file.Open("big.dat"));
    EXPECT_TRUE(file.Append("new"));
    EXPECT_EQ(Entries(".").size(), 2u) << "the named temporary beside the target";
  }
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"big.dat"}));
  std::string err;
  ASSERT_TRUE(fileio::WriteAtomic("BIG.DAT", "newer", &err)) << err;
  EXPECT_EQ(Get("big.dat"), "newer");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"big.dat"}));
}

// A result file may be a link to a place elsewhere: the write goes to what
// the link points to, whether that exists yet or not, and the link stays. The
// temporary is made beside the real target (so the rename stays atomic),
// with named temporaries as with unnamed ones.
TEST_F(FileIoTest, WriteAtomicWritesThroughLiveAndDanglingLinks) {
  for (const bool unnamed : {true, false}) {
    struct Mode {
      explicit Mode(bool u) { fileio::detail::UnnamedTemporaries = u; }
      ~Mode() { fileio::detail::UnnamedTemporaries = true; }
    } mode(unnamed);
    SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
    fs::remove_all("real");
    fs::remove_all("res");
    fs::create_directories("real");
    fs::create_directories("res");
    Put("real/live.dat", "old");
    fs::create_symlink("../real/live.dat", "res/live.dat");  // relative to the link's directory
    fs::create_symlink("../real/new.dat", "res/dangling.dat");
    fs::create_symlink(fs::absolute("real/chain.dat").string(), "res/second");
    fs::create_symlink("second", "res/chain.dat");  // a link to a dangling link
    for (const char* name : {"RES/live.dat", "res/dangling.dat", "res/chain.dat"}) {
      fileio::AtomicFile file;
      ASSERT_TRUE(file.Open(name)) << name;
      ASSERT_TRUE(file.Append(std::string("new ") + name));
      if (!unnamed) {
        EXPECT_EQ(Entries("res").size(), 4u) << "no temporary beside the link: " << name;
      }
      ASSERT_TRUE(file.Commit()) << name;
    }
    EXPECT_EQ(Get("real/live.dat"), "new RES/live.dat");
    EXPECT_EQ(Get("real/new.dat"), "new res/dangling.dat");
    EXPECT_EQ(Get("real/chain.dat"), "new res/chain.dat");
    for (const char* link : {"res/live.dat", "res/dangling.dat", "res/chain.dat", "res/second"}) {
      EXPECT_TRUE(fs::is_symlink(link)) << link << " stays a link";
    }
    EXPECT_EQ(fs::read_symlink("res/dangling.dat"), "../real/new.dat");
    EXPECT_EQ(Entries("real"), (std::vector<std::string>{"chain.dat", "live.dat", "new.dat"}));
    EXPECT_EQ(Entries("res"), (std::vector<std::string>{"chain.dat", "dangling.dat", "live.dat", "second"}));
  }
}

// A link that leads nowhere writable fails like any write, and is left as it was.
TEST_F(FileIoTest, WriteAtomicThroughALinkThatCannotBeFollowed) {
  fs::create_symlink("nodir/file.dat", "lost.dat");
  fs::create_symlink("loop.dat", "loop.dat");
  std::string err;
  EXPECT_FALSE(fileio::WriteAtomic("lost.dat", "x", &err));
  EXPECT_EQ(err, "No such file or directory");
  EXPECT_FALSE(fileio::WriteAtomic("loop.dat", "x", &err));
  EXPECT_EQ(err, "Too many levels of symbolic links");
  EXPECT_EQ(fs::read_symlink("lost.dat"), "nodir/file.dat");
  EXPECT_EQ(fs::read_symlink("loop.dat"), "loop.dat");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"loop.dat", "lost.dat"}));
}

TEST_F(FileIoTest, DirectoryWritableNeverTouchesAnExistingGarbageFile) {
  fs::create_directories("Work");
  Put("Work/garbage", "the user's own data");
  EXPECT_TRUE(fileio::DirectoryWritable("WORK"));
  EXPECT_TRUE(fileio::DirectoryWritable("work/"));
  EXPECT_EQ(Get("Work/garbage"), "the user's own data");
  EXPECT_EQ(Entries("Work"), (std::vector<std::string>{"garbage"}));
  EXPECT_FALSE(fileio::DirectoryWritable("missing"));
  EXPECT_FALSE(fileio::DirectoryWritable("Work/garbage"));
}

TEST_F(FileIoTest, WriteAtomicKeepsAReadOnlyFile) {
  Put("ro.dat", "kept");
  fs::permissions("ro.dat", fs::perms::owner_read);
  // Root may write any file otherwise.
  EXPECT_TRUE(test_files::WithoutFileRights([] { EXPECT_FALSE(fileio::WriteAtomic("RO.DAT", "new")); }));
  EXPECT_EQ(Get("ro.dat"), "kept");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"ro.dat"});
  fs::permissions("ro.dat", fs::perms::owner_all);
}

TEST_F(FileIoTest, WriteAtomicWithALongName) {
  const std::string name(200, 'n');
  ASSERT_TRUE(fileio::WriteAtomic(name, "x"));
  EXPECT_EQ(Get(name), "x");
  EXPECT_EQ(Entries("."), std::vector<std::string>{name});
}

TEST_F(FileIoTest, DirectoryWritableIsFalseForAReadOnlyDirectory) {
  fs::create_directories("ro");
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  // Root may write into any directory otherwise.
  EXPECT_TRUE(test_files::WithoutFileRights([] { EXPECT_FALSE(fileio::DirectoryWritable("ro")); }));
  fs::permissions("ro", fs::perms::owner_all);
}

TEST_F(FileIoTest, MakeDirectoryAndRemove) {
  fs::create_directories("Top");
  EXPECT_TRUE(fileio::MakeDirectory("TOP/New"));
  EXPECT_TRUE(fs::is_directory("Top/New"));
  EXPECT_TRUE(fileio::MakeDirectory("top/new"));  // already there
  Put("plain", "x");
  EXPECT_FALSE(fileio::MakeDirectory("PLAIN"));
  EXPECT_FALSE(fileio::MakeDirectory("missing/child"));
  EXPECT_TRUE(fileio::Remove("PLAIN"));
  EXPECT_FALSE(fs::exists("plain"));
  EXPECT_FALSE(fileio::Remove("plain"));
}

}  // namespace
