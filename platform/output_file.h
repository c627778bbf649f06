// CFile: the recovered-text file. Opens (creating or truncating) a file for
// writing, appends through its own buffer so that many tiny writes cost few
// system calls, and reports failure instead of hiding it.
#pragma once

#include <cstddef>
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

  CFile();
  ~CFile() override;  // closes (and flushes) a file still open
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // Opens `path` for writing (modeWrite is required); with modeCreate the
  // file is created (mode 0666 less the umask) or emptied, without it an
  // existing file is overwritten from its start. Returns false when it
  // cannot, and Error() then says why: "open '<path>': <system error text>".
  // Opening an open CFile closes it first (a failure of that close is not
  // reported; call Close() to learn it) and starts with no failure recorded.
  bool Open(const std::string& path, unsigned flags);

  // Appends the bytes. Does nothing once a failure has been recorded or when
  // the file is not open (which also records a failure).
  void Write(const void* buffer, std::size_t count) override;

  // Hands the bytes written so far to the system, so that they survive the
  // end of this process however it ends. Returns false if this or any
  // earlier write failed.
  bool Flush();

  // Flushes, waits until the system has put the file's data on the disk (for
  // a regular file: one fdatasync, which also reports writes the system
  // accepted but could not store), and closes the file. Returns false if
  // this or any earlier write, flush or close failed. Safe to call when not
  // open, and again.
  bool Close();

  bool IsOpen() const;
  // True once any open, write, flush or close has failed.
  bool Failed() const;
  // The first failure, as "<what> '<path>': <system error text>"; empty when none.
  const std::string& Error() const;

 private:
  bool WriteThrough(const char* data, std::size_t count);
  void RecordFailure(const std::string& what, int err);

  int fd_ = -1;
  std::string path_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string error_;
};
