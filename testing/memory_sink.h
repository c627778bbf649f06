// For tests: an output that keeps everything written to it in memory, and
// counts the writes it took.
#pragma once

#include <cstddef>
#include <string>

#include "platform/output_sink.h"

class MemorySink : public OutputSink {
 public:
  void Write(const void* buffer, std::size_t count) override {
    bytes.append(static_cast<const char*>(buffer), count);
    ++writes;
  }
  std::string bytes;
  int writes = 0;
};
