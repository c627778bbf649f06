#include "platform/gui/native_window.h"

#include <dlfcn.h>

#include <wx/toplevel.h>

namespace {

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

using Callback = void (*)();
using DestroyNotify = void (*)(void* data, void* closure);
using SignalConnectData = unsigned long (*)(void* instance, const char* signal, Callback handler, void* data,
                                            DestroyNotify destroy, int flags);
using HandlerDisconnect = void (*)(void* instance, unsigned long id);

// GTK's "destroy-event" handler: true tells GTK the event is handled, so it
// does not destroy the widget that wxWidgets still owns.
int OnDestroyEvent(void* /*widget*/, void* /*event*/, void* data) {
  const auto* lost = static_cast<std::function<void()>*>(data);
  if (*lost) (*lost)();
  return 1;
}

void FreeCallback(void* data, void*) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

unsigned long WatchForeignDestroy(wxTopLevelWindow* window, std::function<void()> lost) {
  const auto connect = Lookup<SignalConnectData>("g_signal_connect_data");
  void* widget = window != nullptr ? window->GetHandle() : nullptr;
  if (connect == nullptr || widget == nullptr) return 0;
  auto* data = new std::function<void()>(std::move(lost));
  return connect(widget, "destroy-event", reinterpret_cast<Callback>(&OnDestroyEvent), data, &FreeCallback, 0);
}

void StopWatchingForeignDestroy(wxTopLevelWindow* window, unsigned long watch) {
  const auto disconnect = Lookup<HandlerDisconnect>("g_signal_handler_disconnect");
  void* widget = window != nullptr ? window->GetHandle() : nullptr;
  if (disconnect != nullptr && widget != nullptr && watch != 0) disconnect(widget, watch);
}
