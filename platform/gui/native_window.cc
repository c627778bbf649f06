#include "platform/gui/native_window.h"

#include <dlfcn.h>

#include <wx/msgdlg.h>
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
using WindowGroupNew = void* (*)();
using WindowGroupAddWindow = void (*)(void* group, void* window);
using ObjectUnref = void (*)(void* object);
using WidgetRealize = void (*)(void* widget);
using WidgetGetWindow = void* (*)(void* widget);
using GdkWindowSetGroup = void (*)(void* window, void* leader);
using DialogResponse = void (*)(void* dialog, int response);

constexpr int kResponseCancel = -6;  // GTK_RESPONSE_CANCEL

// GTK's "destroy-event" handler: true tells GTK the event is handled, so it
// does not destroy the widget that wxWidgets still owns.
int OnDestroyEvent(void* /*widget*/, void* /*event*/, void* data) {
  const auto* lost = static_cast<std::function<void()>*>(data);
  if (*lost) (*lost)();
  return 1;
}

void FreeCallback(void* data, void*) { delete static_cast<std::function<void()>*>(data); }

// The head of Xlib's XErrorEvent, as the display's error handler gets it.
struct XErrorEventHead {
  int type;
  void* display;
  unsigned long resourceId;
  unsigned long serial;
  unsigned char errorCode;
  unsigned char requestCode;
  unsigned char minorCode;
};
using XErrorHandler = int (*)(void* display, XErrorEventHead* event);
using SetErrorHandler = XErrorHandler (*)(XErrorHandler handler);
using DefaultXDisplay = void* (*)();
using QueryExtension = int (*)(void* display, const char* name, int* opcode, int* firstEvent, int* firstError);

constexpr unsigned char kBadWindow = 3;
constexpr unsigned char kBadPixmap = 4;  // one made for a window already gone, which therefore never was
constexpr unsigned char kBadDrawable = 9;
constexpr int kRenderErrors = 5;  // BadPictFormat, BadPicture, BadPictOp, BadGlyphSet, BadGlyph

XErrorHandler g_toolkitErrorHandler = nullptr;
int g_firstRenderError = -1;

int OnDisplayError(void* display, XErrorEventHead* event) {
  const int code = event->errorCode;
  const bool windowGone = code == kBadWindow || code == kBadPixmap || code == kBadDrawable ||
                          (g_firstRenderError >= 0 && code >= g_firstRenderError && code < g_firstRenderError + kRenderErrors);
  if (windowGone) return 0;
  return g_toolkitErrorHandler != nullptr ? g_toolkitErrorHandler(display, event) : 0;
}

}  // namespace

void SurviveErrorsOfDestroyedWindows() {
  const auto setHandler = Lookup<SetErrorHandler>("XSetErrorHandler");
  const auto defaultDisplay = Lookup<DefaultXDisplay>("gdk_x11_get_default_xdisplay");
  const auto queryExtension = Lookup<QueryExtension>("XQueryExtension");
  if (setHandler == nullptr || g_toolkitErrorHandler != nullptr) return;
  void* display = defaultDisplay != nullptr ? defaultDisplay() : nullptr;
  int opcode = 0;
  int firstEvent = 0;
  int firstError = 0;
  if (display != nullptr && queryExtension != nullptr &&
      queryExtension(display, "RENDER", &opcode, &firstEvent, &firstError) != 0) {
    g_firstRenderError = firstError;
  }
  g_toolkitErrorHandler = setHandler(&OnDisplayError);
}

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

void CancelNativeMessageBox(wxDialog* dialog) {
  // On GTK, wxMessageDialog is the toolkit's own box (the generic one is
  // another class), run by gtk_dialog_run until it gets a response.
  const auto respond = Lookup<DialogResponse>("gtk_dialog_response");
  void* widget = dynamic_cast<wxMessageDialog*>(dialog) != nullptr ? dialog->GetHandle() : nullptr;
  if (respond != nullptr && widget != nullptr) respond(widget, kResponseCancel);
}

void DetachFromProgramWindows(wxTopLevelWindow* window) {
  void* widget = window != nullptr ? window->GetHandle() : nullptr;
  if (widget == nullptr) return;
  // Input: a window group of its own, which the grabs of modal dialogs (held
  // in the program's default group) do not cover.
  const auto groupNew = Lookup<WindowGroupNew>("gtk_window_group_new");
  const auto addWindow = Lookup<WindowGroupAddWindow>("gtk_window_group_add_window");
  const auto unref = Lookup<ObjectUnref>("g_object_unref");
  if (groupNew != nullptr && addWindow != nullptr && unref != nullptr) {
    void* group = groupNew();
    addWindow(group, widget);
    unref(group);  // the window keeps it
  }
  // Stacking: its own leader, so that a modal dialog without a parent,
  // which window managers keep above every window of its group, is not
  // kept above this one.
  const auto realize = Lookup<WidgetRealize>("gtk_widget_realize");
  const auto getWindow = Lookup<WidgetGetWindow>("gtk_widget_get_window");
  const auto setGroup = Lookup<GdkWindowSetGroup>("gdk_window_set_group");
  if (realize == nullptr || getWindow == nullptr || setGroup == nullptr) return;
  realize(widget);
  if (void* native = getWindow(widget)) setGroup(native, native);
}
