// CFile: the recovered-text file. Opens (creating, or replacing whole) a
// file for writing, appends through its own buffer so that many tiny writes
// cost few system calls, and reports failure instead of hiding it.
// output_file_common.cc holds what every system shares; output_file.cc
// (POSIX) and output_file_win32.cc hold each system's own calls.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/output_sink.h"

class CFile : public OutputSink {
 public:
  enum OpenFlags : unsigned {
    modeWrite = 0x0001,
    modeCreate = 0x1000,
  };

  // Bytes gathered before they are handed to the system.
  static constexpr std::size_t kBufferSize = 64 * 1024;
  // How long a write waits for a reader that takes nothing once a stop has
  // been asked for (see SetStopFlag).
  static constexpr std::chrono::milliseconds kStopGrace{2000};

  CFile();
  ~CFile() override;  // closes (and flushes) a file still open
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens `path` for writing (modeWrite is required). With modeCreate a
  // new file is created (on POSIX systems mode 0666 less the umask), and a
  // regular file already there (after symbolic links) is replaced whole: the
  // text goes to a new hidden file beside it, ".<name>.tmp-<pid>-<serial>",
  // which takes its place only when Close() succeeds, so that until then and
  // after any failure the old file stays as it was. The replacement keeps
  // the old file's permission bits and, where allowed, its owner (POSIX), or
  // its attributes (Windows; its access rights are those of any new file in
  // that folder). On Windows a file marked read-only, like one the user may
  // not write, is refused here. A new file is written in place, and removed
  // again when it fails before it received a byte. Without modeCreate an
  // existing file is overwritten from its start.
  // "/dev/stdout", "/dev/stderr" and "/dev/fd/N" name the descriptor this
  // process already holds, as in the shells: it is written as it is, not
  // reopened nor emptied, so a redirection's append mode holds. A pipe, a
  // terminal or console, or a device is written as it is, never replaced.
  // Opening never waits: a named pipe that no program is reading fails at
  // once. Returns false when it cannot, and Error() then says why:
  // "open '<path>': <reason>". Opening an open CFile closes it first (a
  // failure of that close is not reported; call Close() to learn it) and
  // starts with no failure recorded.
  bool Open(const std::string& path, unsigned flags);

  // Appends the bytes. Does nothing once a failure has been recorded or when
  // the file is not open (which also records a failure). A pipe whose
  // reader has gone is a failure ("Broken pipe", and ReaderGone()), never
  // the end of the process by SIGPIPE.
  void Write(const void* buffer, std::size_t count) override;

  // Hands the bytes written so far to the system, so that they survive the
  // end of this process however it ends. Returns false if this or any
  // earlier write failed.
  bool Flush();

  // Flushes, waits until the system has put the file's data on the disk (for
  // a regular file: one fdatasync, or FlushFileBuffers on Windows, which also
  // reports writes the system accepted but could not store), closes the
  // file, and puts a replacement in the old file's place (or, after a
  // failure, removes it). Returns false if this or any earlier write, flush,
  // close or replacement failed. Safe to call when not open, and again.
  bool Close();

  // A pipe or terminal whose reader stops reading holds up every write to
  // it. Once `*stop` is nonzero, a write whose reader has taken nothing for
  // kStopGrace fails ("the program reading it stopped taking text") instead
  // of waiting on, so that a stopped scan can end. Null (the default): writes
  // wait for the reader as long as it takes. `stop` must outlive the writes.
  void SetStopFlag(const std::atomic<std::int32_t>* stop) { stop_ = stop; }

  bool IsOpen() const;
  // True while the text goes to a replacement of a file that was there.
  bool Replacing() const { return !temporary_.empty(); }
  // True once any open, write, flush or close has failed.
  bool Failed() const;
  // True when the failure is that the file is a pipe or socket whose reader
  // closed it: the reader took all it wanted (`| head`), nothing went wrong.
  bool ReaderGone() const { return readerGone_; }
  // The first failure, as "<what> '<path>': <reason>"; empty when none.
  const std::string& Error() const;

 private:
  // The descriptor a shell-style name stands for: /dev/stdout, /dev/stderr,
  // /dev/fd/N.
  static std::optional<int> InheritedDescriptor(const std::string& path);

  // Each system's own (output_file.cc, output_file_win32.cc):
  // opens fd_ for `path`, recording any failure.
  bool OpenDescriptor(const std::string& path, unsigned flags);
  // Sets stream_ and pipe_ from what fd_ is; false (recorded) when it
  // cannot tell.
  bool LearnKind();
  bool WriteThrough(const char* data, std::size_t count);
  bool WaitForReader();
  // Puts fd_'s data on the disk and releases fd_, recording any failure.
  void SyncAndRelease();
  // Moves the finished temporary_ over replaces_, recording any failure.
  void PutReplacementInPlace();
  // Removes a file this CFile made and gave up.
  static void RemoveFile(const std::string& path);

  // Shared: opens fd_ on a new temporary file beside `target`.
  bool OpenReplacement(const std::string& target);
  void RecordFailure(const std::string& what, int err);
  void RecordFailure(const std::string& what, const std::string& reason);

  int fd_ = -1;
  bool stream_ = false;  // a pipe, socket or terminal: written as its reader takes it
  bool pipe_ = false;    // a pipe or socket: its reader can go away
  std::string path_;
  std::string replaces_;   // the regular file a replacement goes over on Close
  std::string temporary_;  // the replacement being written, beside it
  std::string created_;    // a file this Open created
  std::uint64_t written_ = 0;  // bytes handed to the system since Open
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string error_;
  bool readerGone_ = false;
  const std::atomic<std::int32_t>* stop_ = nullptr;
};
