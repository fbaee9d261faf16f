// The file class: marks, lines, buffering, protected rewrite (atomic even when killed),
// whole-file helpers and folder operations.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "options/file.h"
#include "testsupport.h"

namespace {
// Exercises TFile and the helpers around it on real files, folders, links and a FIFO. Each test
// using this fixture gets its own folder, a place below it for the notes on temporary copies, and
// scripted answers in place of the user; the notes setting is cleared again in TearDown. Tests
// mostly prepare bytes through dir, act through TFile or a helper, then look at the disk with
// dir.Read, stat or lstat, so a mistake in TFile can't hide itself. Two tests fork a child and
// kill it to prove that a rewrite replaces the old content as a whole or not at all.
struct FileTest : ::testing::Test {
  TTempDir dir;
  TScriptedAnswers answers;  // every retry question is answered "Ignore" unless a test scripts more
  void SetUp() override { SetTemporaryNotesDir(dir.Path() + "run/"); }
  void TearDown() override { SetTemporaryNotesDir(""); }
};
}  // namespace

TEST_F(FileTest, MarkDetectionTable) {
  // begin is the number of mark bytes to skip, and FileSize() leaves them out: the UTF-8 row has 7
  // bytes, begins at 3 and reports 4. The BOCU-1 row skips only 3 of its 4 bytes, so the last one
  // counts as content.
  struct Case {
    std::string bytes;
    TFileCharset cs;
    int64_t begin;
  } cases[] = {
      {"plain", fcAnsi, 0},
      {"\xEF\xBB\xBFutf8", fcUTF8, 3},
      {"\xFE\xFF\0a", fcUTF16BE, 2},
      {std::string("\xFF\xFE" "a\0", 4), fcUTF16LE, 2},
      {std::string("\xFF\xFE\0\0a\0\0\0", 8), fcUTF16LE, 2},  // UTF-32 LE: the UTF-16 LE mark comes first
      {std::string("\0\0\xFE\xFF", 4), fcUTF32BE, 4},
      {"+/v8x", fcUTF7a, 4},
      {"\xF7\x64\x4C", fcUTF1, 3},
      {"\xFB\xEE\x28\xFF", fcBOCU1, 3},
      {"\x84\x31\x95\x33", fcGB18030, 4},
      {"\xEF\xBB", fcAnsi, 0},  // too short for the mark: missing bytes count as spaces
      {"", fcAnsi, 0},
  };
  for (auto& c : cases) {
    dir.Write("m.txt", c.bytes);
    TFile f;
    ASSERT_TRUE(f.Open(dir.File("m.txt"), fmReadOnly));
    EXPECT_EQ(f.FCharset, c.cs) << c.bytes;
    EXPECT_EQ(f.FileBegin(), c.begin) << c.bytes;
    EXPECT_EQ(f.FileSize(), int64_t(c.bytes.size()) - c.begin);
    f.Close();
  }
}

TEST_F(FileTest, SeekIsAfterTheMarkAndNoMarkFlagReadsRawBytes) {
  dir.Write("u.txt", "\xEF\xBB\xBFhello");
  TFile f;
  ASSERT_TRUE(f.Open(dir.File("u.txt"), fmReadOnly));
  // Offset 0 is the first byte of content, so callers need not know how long the mark is.
  ASSERT_TRUE(f.Seek(0));
  char b[5];
  ASSERT_TRUE(f.BlockRead(b, 5));
  EXPECT_EQ(std::string(b, 5), "hello");
  f.Close();
  ASSERT_TRUE(f.Open(dir.File("u.txt"), fmReadOnly, ffNoMark));
  // With ffNoMark the 3 mark bytes count as data: 3 + 5 = 8.
  EXPECT_EQ(f.FileSize(), 8);
  f.Close();
}

TEST_F(FileTest, LinesInEveryConvertedCharset) {
  dir.Write("a.txt", "one\r\ntwo\nthree");
  // The length must be given, because the bytes contain zeros: 2 for the mark and 5 characters of
  // 2 bytes each make 12.
  dir.Write("w.txt", std::string("\xFF\xFEo\0n\0\r\0\n\0\xE9\0", 12));
  TFile f;
  std::string line;
  ASSERT_TRUE(f.Open(dir.File("a.txt"), fmReadOnly));
  std::vector<std::string> got;
  while (f.Readln(line)) got.push_back(line);
  // Both CR LF and a bare LF end a line, and the last line counts although nothing ends it.
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
  f.Close();
  ASSERT_TRUE(f.Open(dir.File("w.txt"), fmReadOnly));
  ASSERT_TRUE(f.Readln(line));
  EXPECT_EQ(line, "on");
  ASSERT_TRUE(f.Readln(line));
  // Lines come back as UTF-8 whatever the file holds, so the single unit 00E9 turns into two
  // bytes.
  EXPECT_EQ(line, "\xC3\xA9");
  EXPECT_FALSE(f.Readln(line));
  f.Close();
}

TEST_F(FileTest, AppendWritesMarkOnlyIntoEmptyFile) {
  TFile f;
  ASSERT_TRUE(f.Open(dir.File("e.txt"), fmAppend));
  f.Writeln("x");
  f.Close();
  EXPECT_EQ(dir.Read("e.txt"), "\xEF\xBB\xBFx\r\n");
  // The file now has content, so a second mark here would land in the middle of the text.
  ASSERT_TRUE(f.Open(dir.File("e.txt"), fmAppend));
  f.Writeln("y");
  f.Close();
  EXPECT_EQ(dir.Read("e.txt"), "\xEF\xBB\xBFx\r\ny\r\n");
}

TEST_F(FileTest, BufferedWritesCrossWindowsAndTruncate) {
  TFile f;
  f.FBufferSize = 7;  // tiny windows exercise every boundary
  ASSERT_TRUE(f.Open(dir.File("b.bin"), fmRewrite, ffNoMark));
  std::string data;
  // The 100 bytes fill fourteen windows of 7 and leave 2 over, so the last window is only partly
  // used.
  for (int i = 0; i < 100; ++i) data += char('a' + i % 26);
  ASSERT_TRUE(f.WriteNoConversion(data));
  ASSERT_TRUE(f.Seek(10));
  ASSERT_TRUE(f.WriteNoConversion("XYZ"));
  ASSERT_TRUE(f.Seek(50));
  // The cut is made at the current position, and bytes still waiting in the buffer must respect
  // it.
  ASSERT_TRUE(f.Truncate());
  ASSERT_TRUE(f.Close());
  // The expected result is built on a plain string, independent of any window logic.
  std::string expect = data.substr(0, 50);
  expect.replace(10, 3, "XYZ");
  EXPECT_EQ(dir.Read("b.bin"), expect);
}

TEST_F(FileTest, ProtectedRewriteKeepsLinksAndMode) {
  dir.Write("real.txt", "old");
  // Mode 0640 is set explicitly, since the mode of a new file depends on the umask. A rewrite that
  // puts a new file in place has to carry it over.
  chmod(dir.File("real.txt").c_str(), 0640);
  ASSERT_EQ(symlink(dir.File("real.txt").c_str(), dir.File("link.txt").c_str()), 0);
  ASSERT_TRUE(WriteStringToFile(dir.File("link.txt"), "new", false, fcAnsi));
  struct stat st;
  // lstat looks at the link itself and stat at its target; both are needed to show that the link
  // survived and the target changed.
  ASSERT_EQ(lstat(dir.File("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.Read("real.txt"), "new");
  ASSERT_EQ(stat(dir.File("real.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileTest, ALinkInASharedFolderIsReplacedNeverFollowed) {
  // In a folder others may write (sticky, like /tmp) a link may have been planted: a rewrite
  // replaces the link itself. So does every write that asks for it, in any folder.
  const std::string shared = dir.File("shared/");
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  // mkdir applies the umask and may drop the write bits for others, so the shared, sticky mode
  // needs its own chmod.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  dir.Write("victim.txt", "precious");
  ASSERT_EQ(symlink(dir.File("victim.txt").c_str(), (shared + "a.txt").c_str()), 0);
  ASSERT_TRUE(WriteStringToFile(shared + "a.txt", "new", false, fcAnsi));
  ASSERT_EQ(symlink(dir.File("victim.txt").c_str(), dir.File("own.txt").c_str()), 0);
  TFile f;
  // This folder is private, where a link would normally be followed, so the flag alone causes the
  // replacement. It has to be set before Open.
  f.FReplaceLinks = true;
  ASSERT_TRUE(f.Open(dir.File("own.txt"), fmRewrite, ffNoMark));
  ASSERT_TRUE(f.WriteNoConversion("mine"));
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(dir.Read("victim.txt"), "precious");
  for (const std::string& name : {shared + "a.txt", dir.File("own.txt")}) {
    struct stat st;
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
  }
  EXPECT_EQ(dir.Read("shared/a.txt"), "new");
  // Other opens that must not follow a link fail instead.
  ASSERT_EQ(symlink(dir.File("victim.txt").c_str(), dir.File("append.txt").c_str()), 0);
  TFile a;
  a.FReplaceLinks = true;
  // The failure is expected, so no question should be raised for it.
  a.FReportErrors = false;
  EXPECT_FALSE(a.Open(dir.File("append.txt"), fmAppend));
}

TEST_F(FileTest, OnlyRegularFilesAreOpened) {
  // A FIFO would block open() for good; a folder is not the program's file. Neither is opened,
  // neither is replaced, and the user is told.
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  for (const char* name : {"fifo", "folder"}) {
    for (TFileMode mode : {fmReadOnly, fmRewrite, fmAppend, fmReadAndWrite}) {
      SCOPED_TRACE(std::string(name) + " " + FileModeNames[mode]);
      // Cleared on every round, so the count below belongs to this one open.
      answers.Shown.clear();
      TFile f;
      EXPECT_FALSE(f.Open(dir.File(name), mode));
      ASSERT_EQ(answers.Shown.size(), 1u);
      EXPECT_NE(answers.Shown[0].Text.find("Not a regular file"), std::string::npos) << answers.Shown[0].Text;
    }
    // The whole-file helpers must refuse these names as well, not just TFile.
    std::string text;
    EXPECT_FALSE(ReadFileToString(dir.File(name), text));
    EXPECT_FALSE(WriteStringToFile(dir.File(name), "x"));
  }
  struct stat st;
  // After all the refused rewrites the FIFO must still be there under its name.
  ASSERT_EQ(lstat(dir.File("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(NonRegularKind(dir.File("fifo")), "a FIFO");
  EXPECT_EQ(NonRegularKind(dir.File("folder")), "a folder");
  // An empty answer also covers a name that does not exist, so it doesn't prove that there is a
  // regular file.
  EXPECT_EQ(NonRegularKind(dir.File("nothing")), "");
}

TEST_F(FileTest, IdenticalWriteLeavesModificationTime) {
  ASSERT_TRUE(WriteStringToFile(dir.File("same.txt"), "content"));
  // The time is moved back to January 1970, so that any new write shows at once, however coarse
  // the clock of the file system is.
  struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.File("same.txt").c_str(), old, 0), 0);
  ASSERT_TRUE(WriteStringToFile(dir.File("same.txt"), "content"));
  struct stat st;
  stat(dir.File("same.txt").c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000);
  // Different content must change the time; otherwise the check above would also pass for a helper
  // that never writes.
  ASSERT_TRUE(WriteStringToFile(dir.File("same.txt"), "other"));
  stat(dir.File("same.txt").c_str(), &st);
  EXPECT_NE(st.st_mtim.tv_sec, 1000000);
  std::string text;
  ASSERT_TRUE(ReadFileToString(dir.File("same.txt"), text));
  EXPECT_EQ(text, "other");
  EXPECT_FALSE(WriteStringToFile(dir.File("x.txt"), "a", false, fcUTF16LE));  // "Unsupported charset."
}

TEST_F(FileTest, FailuresAskToRetryAndReturnFalse) {
  TFile f;
  EXPECT_FALSE(f.Open(dir.File("missing/none.txt"), fmReadOnly));
  ASSERT_FALSE(answers.Shown.empty());
  // rfind with position 0 asks whether the text starts with this prefix. Code 2 is ENOENT, and the
  // rest of the text is left open.
  EXPECT_EQ(answers.Shown.back().Text.rfind("Error Code 2 - ", 0), 0u);
  EXPECT_TRUE(answers.Shown.back().Retry);
  EXPECT_EQ(answers.Shown.back().Param, std::vector<std::string>{dir.File("missing/none.txt")});
  // Retry once, then ignore: the open is attempted twice.
  answers.Shown.clear();
  // Here 0 picks the retry and 1 ends it. Each failed attempt asks once, hence two messages.
  answers.Answers = {0, 1};
  EXPECT_FALSE(f.Open(dir.File("missing/none.txt"), fmReadOnly));
  EXPECT_EQ(answers.Shown.size(), 2u);
  // The open failed, so there is nothing to close and Close reports that as a failure.
  EXPECT_FALSE(f.Close());  // "Cannot again close file %1."
  std::string text;
  EXPECT_FALSE(ReadFileToString(dir.File("nothing"), text));
}

TEST_F(FileTest, ShortReadWarnsAndCountersGrow) {
  dir.Write("s.bin", "abc");
  // The counters are shared by the whole process and earlier tests have raised them, so only
  // differences from this copy mean anything.
  TFileCounters before = FileCounters;
  TFile f;
  ASSERT_TRUE(f.Open(dir.File("s.bin"), fmReadOnly, ffNoMark));
  char buf[10];
  // Asking for 10 bytes of a 3-byte file returns false, yet the 3 bytes that did arrive are
  // counted.
  EXPECT_FALSE(f.BlockRead(buf, 10));
  EXPECT_GT(FileCounters.ReadCount, before.ReadCount);
  EXPECT_EQ(FileCounters.ReadBytes - before.ReadBytes, 3);
  ASSERT_FALSE(answers.Shown.empty());
  EXPECT_EQ(answers.Shown.back().Text.rfind("Reading only ", 0), 0u);
  f.Close();
}

// A child rewrites a file in a loop with content that identifies a whole version; the parent
// kills it at random moments. The file must always hold one whole version.
TEST_F(FileTest, KilledRewriteNeverCorruptsTheFile) {
  std::string target = dir.File("atomic.txt");
  auto version = [](int v) { return std::string(20000 + v % 7 * 1000, char('A' + v % 26)); };
  // A complete first version must exist, since a child may be killed before it finishes any
  // rewrite.
  ASSERT_TRUE(WriteStringToFile(target, version(0)));
  // A fixed seed repeats the same delays on each run, though the scheduling of the processes still
  // varies.
  std::mt19937 rng(12345);
  int corrupt = 0;
  for (int round = 0; round < 1000; ++round) {
    pid_t pid = fork();
    if (pid == 0) {
      // The child inherits the parent's scripted presenter through fork and lets go of it here.
      SetMessagePresenter(nullptr);
      for (int v = 1;; ++v) {
        TFile f;
        // At least 20000 bytes through a 4096-byte buffer take several writes, so a kill can land
        // between two of them.
        f.FBufferSize = 4096;  // several writes per version
        // _exit leaves without running the exit handlers that the child inherited from the test
        // program.
        if (!f.Open(target, fmRewrite)) _exit(3);
        f.WriteNoConversion(version(v));
        f.Close();
      }
    }
    usleep(useconds_t(rng() % 3000));
    kill(pid, SIGKILL);
    int st;
    // Waiting reaps the child and makes sure it is gone before the file is read.
    waitpid(pid, &st, 0);
    std::string bytes = dir.Read("atomic.txt");
    // Three bytes are the UTF-8 mark. The assertion also protects substr, which throws when it
    // starts past the end.
    ASSERT_GE(bytes.size(), 3u);
    std::string body = bytes.substr(3);
    bool whole = !body.empty() && body.find_first_not_of(body[0]) == std::string::npos &&
                 body.size() == version(body[0] - 'A').size();
    if (!whole) ++corrupt;
  }
  EXPECT_EQ(corrupt, 0);
  // Every killed child may have left a temporary copy: the next start sweeps them all.
  SweepTemporaryCopies();
  int leftovers = 0;
  // Temporary copies lie beside their target and start with ".~", so looking through this one
  // folder is enough.
  for (auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename().string().rfind(".~", 0) == 0) ++leftovers;
  EXPECT_EQ(leftovers, 0);
}

TEST_F(FileTest, KilledBeforeCloseLeavesOldContent) {
  std::string target = dir.File("old.txt");
  ASSERT_TRUE(WriteStringToFile(target, "previous"));
  pid_t pid = fork();
  if (pid == 0) {
    TFile f;
    f.Open(target, fmRewrite);
    f.WriteNoConversion(std::string(1 << 20, 'x'));
    // The megabyte is pushed out of the buffer but must stay invisible under the target name,
    // because only Close puts it there.
    f.FlushFileBuffers();
    // SIGKILL can't be caught and no destructor runs, so neither Close nor any cleanup happens in
    // the child.
    kill(getpid(), SIGKILL);
  }
  int st;
  waitpid(pid, &st, 0);
  std::string text;
  ASSERT_TRUE(ReadFileToString(target, text));
  EXPECT_EQ(text, "previous");
  // The return value is the number of copies removed, here the one the dead child left behind.
  EXPECT_EQ(SweepTemporaryCopies(), 1);
}

TEST_F(FileTest, FolderOperations) {
  dir.Write("src/a.txt", "a");
  dir.Write("src/sub/b.txt", "b");
  // The link points back to its own ancestor, so a copy that followed it would never come to an
  // end.
  ASSERT_EQ(symlink(dir.File("src").c_str(), dir.File("src/sub/loop").c_str()), 0);
  ASSERT_TRUE(CopyDir(dir.File("src"), dir.File("dst")));
  EXPECT_EQ(dir.Read("dst/a.txt"), "a");
  EXPECT_EQ(dir.Read("dst/sub/b.txt"), "b");
  EXPECT_FALSE(DirectoryExists(dir.File("dst/sub/loop")));  // links to folders are not followed
  ASSERT_TRUE(CreateDirEx(dir.File("x/y/z")));
  EXPECT_TRUE(DirectoryExists(dir.File("x/y/z")));
  ASSERT_TRUE(RemoveDirsEx(dir.File("dst"), true));
  EXPECT_FALSE(DirectoryExists(dir.File("dst")));
  dir.Write("keep/k.txt", "k");
  dir.Write("victim/v.txt", "v");
  ASSERT_EQ(symlink(dir.File("keep").c_str(), dir.File("victim/link").c_str()), 0);
  ASSERT_TRUE(RemoveDirsEx(dir.File("victim"), true));
  EXPECT_TRUE(FileExists(dir.File("keep/k.txt")));  // a link is removed, never followed
  EXPECT_FALSE(RemoveDirsEx(dir.File("nowhere"), true));
  ASSERT_TRUE(CopyFile(dir.File("src/a.txt"), dir.File("c.txt")));
  // With the third argument true an existing target is not overwritten.
  EXPECT_FALSE(CopyFile(dir.File("src/a.txt"), dir.File("c.txt"), true));
  ASSERT_TRUE(MoveFile(dir.File("c.txt"), dir.File("d.txt")));
  EXPECT_FALSE(FileExists(dir.File("c.txt")));
  EXPECT_TRUE(DeleteFileEx(dir.File("d.txt")));
  EXPECT_FALSE(DeleteFileEx(dir.File("d.txt")));
}

TEST(FilePaths, FullAndShortForms) {
  SetFileWorkDir("/opt/plurix/");
  setenv("PLURIX_T_DATA", "/srv/data", 1);
  EXPECT_EQ(FullDir(""), "/opt/plurix/");
  EXPECT_EQ(FullDir("Graphics/x.jpg"), "/opt/plurix/Graphics/x.jpg");
  EXPECT_EQ(FullDir("/abs/x"), "/abs/x");
  EXPECT_EQ(FullDir("%PLURIX_T_DATA%/p.png"), "/srv/data/p.png");
  // An unknown variable stays as plain text, which makes the path relative, so it is put below the
  // work folder.
  EXPECT_EQ(FullDir("%NO_SUCH_VAR_X%/p"), "/opt/plurix/%NO_SUCH_VAR_X%/p");
  EXPECT_EQ(ShortDir("/opt/plurix/Graphics/x.jpg"), "Graphics/x.jpg");
  // ShortDir is given no variable name; it finds one whose value is the leading folder of the
  // path.
  EXPECT_EQ(ShortDir("/srv/data/p.png"), "%PLURIX_T_DATA%/p.png");
  EXPECT_EQ(ShortDir("/srv/database/p.png"), "/srv/database/p.png");  // whole components only
  // Environment and work folder belong to the whole process, so both are reset for the tests that
  // follow.
  unsetenv("PLURIX_T_DATA");
  SetFileWorkDir("");
}

TEST(FileFilters, Texts) {
  EXPECT_EQ(AllFiles(), "All Files (*.*)|*.*");
  EXPECT_EQ(SoundFilter(), "Sound Wave (*.wav)|*.wav");
  // The first entry joins all patterns; then each extension is paired with the title at the same
  // index.
  EXPECT_EQ(MakeFilters({"bmp", "png"}, {"Bitmap", "PNG"}),
            "Any (bmp, png)|*.bmp;*.png|Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png|");
}

TEST(FilePaths, FileDialogStartsInTheNearestExistingFolder) {
  TTempDir dir;
  dir.Write("pics/holiday/a.png", "a");
  SetFileWorkDir(dir.Path());
  // The folder is cut back until it exists, while the name part is kept: pics/gone/deeper/b.png
  // loses deeper, then gone, and starts in pics/ with b.png. For fckFolder the whole path is the
  // folder and the part stays empty.
  struct Case {
    std::string name;
    TFileChooserKind kind;
    std::string folder, part;
  } cases[] = {
      {dir.File("pics/holiday/a.png"), fckOpen, dir.File("pics/holiday/"), "a.png"},
      {dir.File("pics/gone/deeper/b.png"), fckSave, dir.File("pics/"), "b.png"},  // the name part stays
      {"pics/holiday/a.png", fckOpen, dir.File("pics/holiday/"), "a.png"},        // relative to the program
      {"%PLURIX_T_PICS%/c.png", fckOpen, dir.File("pics/holiday/"), "c.png"},     // a stored short form
      {dir.File("pics/holiday"), fckFolder, dir.File("pics/holiday/"), ""},        // a folder opens itself
      {dir.File("pics/holiday/"), fckFolder, dir.File("pics/holiday/"), ""},
      {dir.File("pics/none/"), fckFolder, dir.File("pics/"), ""},
      {"/no/such/root/x.png", fckOpen, "/", "x.png"},
      {"", fckOpen, dir.Path(), ""},  // nothing yet: the program's folder
  };
  // The rows only hold the unexpanded text, so setting the variable before the loop is early
  // enough.
  setenv("PLURIX_T_PICS", dir.File("pics/holiday").c_str(), 1);
  for (const Case& c : cases) {
    std::string folder, part;
    FileDialogStart(c.name, c.kind, folder, part);
    EXPECT_EQ(folder, c.folder) << c.name;
    EXPECT_EQ(part, c.part) << c.name;
  }
  unsetenv("PLURIX_T_PICS");
  SetFileWorkDir("");
}
