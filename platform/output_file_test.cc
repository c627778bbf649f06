#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

namespace {

// Bytes that differ from their neighbours, so a lost, repeated or
// reordered piece shows.
std::string Pattern(std::size_t size, std::size_t seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 251) & 0xFF);
  return s;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
  std::string File() const { return dir_ / "out.txt"; }

  ScopedTempDir dir_;
};

TEST_F(OutputFileTest, ManyOneByteWritesArriveInOrder) {
  const std::string expected = Pattern(300000, 1);
  CFile file;
  ASSERT_TRUE(file.Open(File(), CFile::modeCreate | CFile::modeWrite));
  for (char c : expected) file.Write(&c, 1);
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(ReadWholeFile(File()), expected);
}

// Pieces that fit the buffer, fill it exactly, pass it by one or are
// several times its size, mixed, must come out whole and in order.
TEST_F(OutputFileTest, WritesAroundTheBufferSizeKeepTheirOrder) {
  const std::size_t b = CFile::kBufferSize;
  const std::vector<std::size_t> sizes = {0, 3, b - 3, 1, b, b - 1, 2, b + 1, 5, 3 * b + 7, 0, 1, 2 * b};
  std::string expected;
  CFile file;
  ASSERT_TRUE(file.Open(File(), CFile::modeCreate | CFile::modeWrite));
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string piece = Pattern(sizes[i], i);
    file.Write(piece.data(), piece.size());
    expected += piece;
  }
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadWholeFile(File()), expected);
}

TEST_F(OutputFileTest, DestructorFlushesAndCloses) {
  {
    CFile file;
    ASSERT_TRUE(file.Open(File(), CFile::modeCreate | CFile::modeWrite));
    file.Write("kept", 4);
  }
  EXPECT_EQ(ReadWholeFile(File()), "kept");
}

TEST_F(OutputFileTest, OpenCreatesOrReplacesTheFile) {
  struct Case {
    const char* what;
    unsigned flags;
    bool exists;
    bool opens;
    std::string after;
  };
  const Case cases[] = {
      {"create a new file", CFile::modeCreate | CFile::modeWrite, false, true, "new"},
      {"replace an old file", CFile::modeCreate | CFile::modeWrite, true, true, "new"},
      {"overwrite an old file", CFile::modeWrite, true, true, "new3456789"},
      {"no file to overwrite", CFile::modeWrite, false, false, ""},
      {"not for writing", CFile::modeCreate, true, false, "0123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(File());
    if (c.exists) WriteWholeFile(File(), "0123456789");
    CFile file;
    EXPECT_EQ(file.Open(File(), c.flags), c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    EXPECT_EQ(file.Failed(), !c.opens);
    file.Write("new", 3);
    EXPECT_EQ(file.Close(), c.opens);
    EXPECT_EQ(ReadWholeFile(File()), c.after);
  }
}

// A file already there is replaced whole, and only by a file that closed
// without a failure: until then, and after one, it stays as it was. The
// replacement keeps its permission bits, and a link keeps pointing at it.
TEST_F(OutputFileTest, AnOldFileStaysUntilItsReplacementIsWhole) {
  const std::string target = dir_ / "kept/old.txt";
  const std::string link = dir_ / "link.txt";
  ASSERT_TRUE(std::filesystem::create_directory(dir_ / "kept"));
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const struct {
    const char* what;
    bool failWrite;  // the writes meet a file size limit, as they would a full disk
  } cases[] = {{"a replacement that closes cleanly", false}, {"a replacement that fails", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(target, "old text");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    CFile file;
    ASSERT_TRUE(file.Open(link, CFile::modeCreate | CFile::modeWrite));
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit unlimited = limit;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.failWrite) limit.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    file.Write("new text", 8);
    EXPECT_EQ(file.Flush(), !c.failWrite);
    EXPECT_EQ(ReadWholeFile(target), "old text") << "the old file stays while the new one is written";
    EXPECT_EQ(file.Close(), !c.failWrite) << file.Error();
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadWholeFile(target), c.failWrite ? "old text" : "new text");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_ / "kept")) ++files;
    EXPECT_EQ(files, 1u) << "no replacement is left beside it";
  }
}

TEST_F(OutputFileTest, NewFileTakesItsPermissionsFromTheUmask) {
  const mode_t old = ::umask(027);
  CFile file;
  const bool opened = file.Open(File(), CFile::modeCreate | CFile::modeWrite);
  ::umask(old);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(file.Close());
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(OutputFileTest, OpenFailureIsReported) {
  const std::string path = dir_ / "missing/out.txt";
  CFile file;
  EXPECT_FALSE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Failed());
  EXPECT_EQ(file.Error(), "open '" + path + "': No such file or directory");
  file.Write("x", 1);
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.Error(), "open '" + path + "': No such file or directory");
}

TEST_F(OutputFileTest, WriteWithoutOpenIsAFailure) {
  CFile file;
  file.Write("x", 1);
  EXPECT_TRUE(file.Failed());
  EXPECT_FALSE(file.Error().empty());
  EXPECT_FALSE(file.Close());
}

// On a full disk the failure shows, whether the bytes were buffered (and
// fail when flushed at Close) or large enough to go straight through; the
// first failure is the one kept.
TEST_F(OutputFileTest, FullDiskIsReportedNotHidden) {
  for (std::size_t size : {std::size_t{10}, 2 * CFile::kBufferSize}) {
    SCOPED_TRACE(size);
    CFile file;
    ASSERT_TRUE(file.Open("/dev/full", CFile::modeCreate | CFile::modeWrite));
    const std::string bytes(size, 'x');
    file.Write(bytes.data(), bytes.size());
    file.Write(bytes.data(), bytes.size());  // dropped once a write has failed
    EXPECT_FALSE(file.Close());
    EXPECT_TRUE(file.Failed());
    EXPECT_EQ(file.Error(), "write '/dev/full': No space left on device");
    EXPECT_FALSE(file.ReaderGone());
    EXPECT_FALSE(file.Close()) << "a second Close keeps the answer";
  }
}

TEST_F(OutputFileTest, CloseCanBeCalledAgain) {
  CFile file;
  EXPECT_TRUE(file.Close()) << "never opened";
  ASSERT_TRUE(file.Open(File(), CFile::modeCreate | CFile::modeWrite));
  file.Write("abc", 3);
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadWholeFile(File()), "abc");
}

TEST_F(OutputFileTest, OpeningAgainFinishesTheFirstFileAndStartsClean) {
  CFile file;
  ASSERT_TRUE(file.Open("/dev/full", CFile::modeCreate | CFile::modeWrite));
  file.Write(std::string(2 * CFile::kBufferSize, 'x').data(), 2 * CFile::kBufferSize);
  ASSERT_TRUE(file.Failed());
  ASSERT_TRUE(file.Open(File(), CFile::modeCreate | CFile::modeWrite));
  EXPECT_FALSE(file.Failed());
  EXPECT_EQ(file.Error(), "");
  file.Write("first", 5);
  ASSERT_TRUE(file.Open(dir_ / "second.txt", CFile::modeCreate | CFile::modeWrite));
  file.Write("second", 6);
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(ReadWholeFile(File()), "first");
  EXPECT_EQ(ReadWholeFile(dir_ / "second.txt"), "second");
}

extern "C" void IgnoreAlarm(int) {}

// A pipe that is read slowly while a timer signal keeps interrupting the
// writer gives interrupted and partial writes; every byte must still arrive
// once, in order.
TEST_F(OutputFileTest, InterruptedAndPartialWritesLoseNothing) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  std::thread reader([&] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the signals go to the writer
    char chunk[4096];
    for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) != 0;) {
      if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
      if (received.size() % 65536 < 4096) ::usleep(200);
    }
  });
  struct sigaction action {};
  struct sigaction previous {};
  action.sa_handler = IgnoreAlarm;  // no SA_RESTART: blocked writes return early
  sigaction(SIGALRM, &action, &previous);
  itimerval timer{{0, 300}, {0, 300}};
  setitimer(ITIMER_REAL, &timer, nullptr);

  const std::string expected = Pattern(4 * 1024 * 1024, 3);
  CFile file;
  const bool opened = file.Open("/proc/self/fd/" + std::to_string(fds[1]), CFile::modeWrite);
  if (opened) {
    for (std::size_t at = 0; at < expected.size(); at += 300000) {
      const std::size_t n = std::min<std::size_t>(300000, expected.size() - at);
      file.Write(expected.data() + at, n);
    }
  }
  const bool closed = file.Close();
  itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &previous, nullptr);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);

  ASSERT_TRUE(opened) << file.Error();
  EXPECT_TRUE(closed) << file.Error();
  EXPECT_TRUE(received == expected) << "received " << received.size() << " of " << expected.size() << " bytes";
}

// Opening never waits for a reader: with none the open fails at once and
// says why; with one the text reaches it.
TEST_F(OutputFileTest, ANamedPipeIsWrittenOnlyWhileSomeoneReadsIt) {
  const std::string fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  CFile file;
  EXPECT_FALSE(file.Open(fifo, CFile::modeCreate | CFile::modeWrite));
  EXPECT_EQ(file.Error(), "open '" + fifo + "': it is a named pipe that no program is reading");

  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(file.Open(fifo, CFile::modeCreate | CFile::modeWrite)) << file.Error();
  file.Write("recovered", 9);
  EXPECT_TRUE(file.Close()) << file.Error();
  char got[32] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 9);
  EXPECT_EQ(std::string(got), "recovered");
  EXPECT_EQ(::read(reader, got, sizeof got), 0) << "closed: the reader sees the end";
  ::close(reader);
}

// "/dev/stdout" and "/dev/fd/N" write to the descriptor already held, as a
// shell redirection set it up: nothing is emptied, append mode holds, and
// the descriptor stays open for its owner.
TEST_F(OutputFileTest, ShellNamesOfDescriptorsWriteTheOneAlreadyOpen) {
  for (const bool viaStdout : {false, true}) {
    SCOPED_TRACE(viaStdout ? "/dev/stdout" : "/dev/fd/N");
    WriteWholeFile(File(), "before,");
    const int held = ::open(File().c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(held, 0);
    const int savedStdout = ::dup(STDOUT_FILENO);
    if (viaStdout) ::dup2(held, STDOUT_FILENO);
    CFile file;
    const bool opened = file.Open(viaStdout ? "/dev/stdout" : "/dev/fd/" + std::to_string(held),
                                  CFile::modeCreate | CFile::modeWrite);
    file.Write("text,", 5);
    const bool closed = file.Close();
    const bool stillOpen = ::write(viaStdout ? STDOUT_FILENO : held, "owner", 5) == 5;
    ::dup2(savedStdout, STDOUT_FILENO);
    ::close(savedStdout);
    ::close(held);
    EXPECT_TRUE(opened) << file.Error();
    EXPECT_TRUE(closed) << file.Error();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ReadWholeFile(File()), "before,text,owner");
  }
  CFile closedOne;
  EXPECT_FALSE(closedOne.Open("/dev/fd/999", CFile::modeWrite));
  EXPECT_EQ(closedOne.Error(), "open '/dev/fd/999': Bad file descriptor");
}

// A reader that goes away ends the writing with a failure the caller can
// report; the process is not killed by SIGPIPE (its default action here).
TEST_F(OutputFileTest, AReaderThatGoesAwayIsAFailureNotTheEnd) {
  struct sigaction byDefault {};
  struct sigaction previous {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(SIGPIPE, &byDefault, &previous);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  const std::string name = "/dev/fd/" + std::to_string(fds[1]);
  CFile file;
  ASSERT_TRUE(file.Open(name, CFile::modeWrite)) << file.Error();
  file.Write("lost", 4);
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(file.Error(), "write '" + name + "': Broken pipe");
  EXPECT_TRUE(file.ReaderGone());
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0) << "no SIGPIPE left to arrive later";
  ::close(fds[1]);
  sigaction(SIGPIPE, &previous, nullptr);
}

// Once a stop is asked for, a reader that takes nothing no longer holds the
// writer; one that keeps reading, however slowly, still gets every byte.
TEST_F(OutputFileTest, AStopGivesUpOnAReaderThatTakesNothing) {
  const std::string text = Pattern(256 * 1024, 5);
  for (const bool readerReads : {false, true}) {
    SCOPED_TRACE(readerReads ? "slow reader" : "stuck reader");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string received;
    std::thread reader([&] {
      if (!readerReads) return;
      char chunk[16384];
      for (ssize_t n; (n = ::read(fds[0], chunk, sizeof chunk)) > 0;) {
        received.append(chunk, static_cast<std::size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    const std::atomic<std::int32_t> stop{1};
    CFile file;
    file.SetStopFlag(&stop);
    ASSERT_TRUE(file.Open("/dev/fd/" + std::to_string(fds[1]), CFile::modeWrite)) << file.Error();
    file.Write(text.data(), text.size());
    const bool closed = file.Close();
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    if (readerReads) {
      EXPECT_TRUE(closed) << file.Error();
      EXPECT_TRUE(received == text) << received.size() << " of " << text.size() << " bytes";
    } else {
      EXPECT_FALSE(closed);
      EXPECT_EQ(file.Error(), "write '/dev/fd/" + std::to_string(fds[1]) +
                                  "': the program reading it stopped taking text");
    }
  }
}

}  // namespace
