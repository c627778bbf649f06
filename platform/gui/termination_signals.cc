#include "platform/gui/termination_signals.h"

#include <dlfcn.h>

#include <csignal>
#include <cstdint>

namespace {

// GLib, the event loop under the toolkit, turns a signal into an event of
// its loop safely (no work inside the signal handler). Looked up in the
// library the process already runs on, so building needs no GLib headers.
using SourceFunc = int (*)(void* data);
using UnixSignalAdd = unsigned (*)(int signum, SourceFunc handler, void* data);
constexpr int kKeepWatching = 1;  // G_SOURCE_CONTINUE

std::function<void(int)>& Handler() {
  static std::function<void(int)> handler;
  return handler;
}

int OnSignal(void* data) {
  const int signal = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
  if (Handler()) Handler()(signal);
  return kKeepWatching;
}

bool Watch(int signal) {
  const auto add = reinterpret_cast<UnixSignalAdd>(::dlsym(RTLD_DEFAULT, "g_unix_signal_add"));
  if (add == nullptr) return false;
  return add(signal, OnSignal, reinterpret_cast<void*>(static_cast<std::intptr_t>(signal))) != 0;
}

}  // namespace

bool CatchTerminationSignals(std::function<void(int signal)> handler) {
  static const bool watching = Watch(SIGTERM) && Watch(SIGHUP) && Watch(SIGINT);
  Handler() = std::move(handler);
  return watching;
}
