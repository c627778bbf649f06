#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/output_file.h"
#include "platform/system/win32_text.h"
#include "testing/temp_dir.h"

namespace {

DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(WideFromUtf8(path).c_str()); }

// Memory the system may not read: WriteFile from it fails, as a write to a
// full disk does. Larger than CFile's buffer, so that it goes straight to
// the system.
class UnreadableBlock {
 public:
  static constexpr std::size_t kSize = 2 * CFile::kBufferSize;
  UnreadableBlock() : data_(::VirtualAlloc(nullptr, kSize, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS)) {}
  ~UnreadableBlock() { ::VirtualFree(data_, 0, MEM_RELEASE); }
  UnreadableBlock(const UnreadableBlock&) = delete;
  UnreadableBlock& operator=(const UnreadableBlock&) = delete;
  const void* data() const { return data_; }

 private:
  void* data_;
};

// A program that has the file open and lets others read and write it, but
// not delete or rename it (as many editors and viewers do).
class Holder {
 public:
  explicit Holder(const std::string& path)
      : handle_(::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { Release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holds() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (holds()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// An earlier result is replaced whole, and only by a new text that closed
// without a failure: while it is written, and after a failure, the old
// file stays as it was. The new text is written to a hidden file beside it,
// which is gone afterwards in every case; the replacement keeps the old
// file's attributes without the hidden mark.
TEST(OutputFileWin32, AnEarlierResultStaysUntilItsReplacementIsWhole) {
  ScopedTempDir dir;
  const std::string target = dir / "out.txt";
  UnreadableBlock unreadable;
  enum class Fault { kNone, kWriteFails, kFileHeldOpen };
  const struct {
    const char* what;
    Fault fault;
    const char* says;  // part of the error
  } cases[] = {
      {"a replacement that closes cleanly", Fault::kNone, ""},
      {"a write that fails", Fault::kWriteFails, "write '"},
      {"an old file another program holds", Fault::kFileHeldOpen, "rename '"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(target, "old text");
    ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(target).c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE));
    CFile file;
    ASSERT_TRUE(file.Open(target, CFile::modeCreate | CFile::modeWrite)) << file.Error();
    EXPECT_TRUE(file.Replacing());
    file.Write("new text", 8);
    EXPECT_TRUE(file.Flush());
    if (c.fault == Fault::kWriteFails) file.Write(unreadable.data(), UnreadableBlock::kSize);
    EXPECT_EQ(ReadWholeFile(target), "old text") << "the old file stays while the new one is written";
    const std::vector<std::string> entries = dir.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind(".out.txt.tmp-", 0), 0u) << entries[0];
    EXPECT_NE(AttributesOf(dir / entries[0]) & FILE_ATTRIBUTE_HIDDEN, 0u);

    Holder holder(target);
    if (c.fault == Fault::kFileHeldOpen) {
      ASSERT_TRUE(holder.holds());
    } else {
      holder.Release();
    }
    const bool fails = c.fault != Fault::kNone;
    EXPECT_EQ(file.Close(), !fails) << file.Error();
    EXPECT_NE(file.Error().find(c.says), std::string::npos) << file.Error();
    holder.Release();
    EXPECT_EQ(ReadWholeFile(target), fails ? "old text" : "new text");
    const DWORD attributes = AttributesOf(target);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_SYSTEM, 0u) << std::hex << attributes;
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_HIDDEN, 0u) << std::hex << attributes;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"}) << "no replacement is left beside it";
    ::SetFileAttributesW(WideFromUtf8(target).c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// A file that was not there is written in place; one that fails before it
// received a byte is removed again, one that received some is kept.
TEST(OutputFileWin32, ANewFileIsWrittenInPlaceAndRemovedIfItGotNothing) {
  ScopedTempDir dir;
  const std::string target = dir / "new.txt";
  UnreadableBlock unreadable;
  const struct {
    const char* what;
    std::string first;  // written before the failing write, if any
    bool fails;
    std::vector<std::string> left;
  } cases[] = {
      {"a new file written whole", "text", false, {"new.txt"}},
      {"a new file that fails at once", "", true, {}},
      {"a new file that fails after some text", "text", true, {"new.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFile file;
    ASSERT_TRUE(file.Open(target, CFile::modeCreate | CFile::modeWrite)) << file.Error();
    EXPECT_FALSE(file.Replacing());
    file.Write(c.first.data(), c.first.size());
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(ReadWholeFile(target), c.first) << "the text goes to the file itself";
    if (c.fails) file.Write(unreadable.data(), UnreadableBlock::kSize);
    EXPECT_EQ(file.Close(), !c.fails) << file.Error();
    EXPECT_EQ(dir.Entries(), c.left);
    ::DeleteFileW(WideFromUtf8(target).c_str());
  }
}

// What is not a plain file is written as it is, and without modeCreate a
// file is written over from its start: neither is replaced.
TEST(OutputFileWin32, OnlyAPlainFileIsReplaced) {
  ScopedTempDir dir;
  const std::string target = dir / "out.txt";
  const struct {
    const char* what;
    std::string path;
    unsigned flags;
    bool replacing;
    std::string after;
  } cases[] = {
      {"a plain file", target, CFile::modeCreate | CFile::modeWrite, true, "new"},
      {"a plain file, written over", target, CFile::modeWrite, false, "new3456789"},
      {"the null device", "NUL", CFile::modeCreate | CFile::modeWrite, false, "0123456789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(target, "0123456789");
    CFile file;
    ASSERT_TRUE(file.Open(c.path, c.flags)) << file.Error();
    EXPECT_EQ(file.Replacing(), c.replacing);
    file.Write("new", 3);
    EXPECT_TRUE(file.Close()) << file.Error();
    EXPECT_EQ(ReadWholeFile(target), c.after);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.txt"});
  }
}

// A file marked read-only is refused when it is opened, before any text is
// written, and stays as it was.
TEST(OutputFileWin32, AReadOnlyFileIsRefusedAndKept) {
  ScopedTempDir dir;
  const std::string target = dir / "kept.txt";
  WriteWholeFile(target, "keep");
  ASSERT_TRUE(::SetFileAttributesW(WideFromUtf8(target).c_str(), FILE_ATTRIBUTE_READONLY));
  CFile file;
  EXPECT_FALSE(file.Open(target, CFile::modeCreate | CFile::modeWrite));
  EXPECT_FALSE(file.Replacing());
  EXPECT_EQ(file.Error(), "open '" + target + "': " + SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(file.Close());
  EXPECT_EQ(ReadWholeFile(target), "keep");
  EXPECT_NE(AttributesOf(target) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.txt"});
  ::SetFileAttributesW(WideFromUtf8(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
