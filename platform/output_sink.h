// Where recovered text goes. The word filter writes through this interface
// only, so tests can capture its output in memory.
#pragma once

#include <cstddef>

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Appends `count` bytes unchanged. Never throws; failures are kept by the
  // implementation and reported through its own interface.
  virtual void Write(const void* buffer, std::size_t count) = 0;
};
