#include "platform/gui/control_style.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

#include <wx/statbox.h>

namespace {

// The program's style sheet: check boxes and drop-down lists as high as the
// line of text they show, which is what the templates allow them.
constexpr const char kStyleSheet[] =
    "checkbutton { padding: 0; min-height: 0; }\n"
    "checkbutton check { min-width: 10px; min-height: 10px; margin: 0 3px 0 0; }\n"
    "combobox button { min-height: 0; padding-top: 0; padding-bottom: 0; }\n"
    "combobox arrow { min-height: 0; }\n";

// The few GTK calls needed, looked up in the toolkit the process already
// runs on (so building needs no GTK headers). Priority 600 is the
// application's level, above the theme's.
using ProviderNew = void* (*)();
using LoadFromData = int (*)(void* provider, const char* data, std::intptr_t length, void** error);
using ScreenGetDefault = void* (*)();
using AddProviderForScreen = void (*)(void* screen, void* provider, unsigned priority);
constexpr unsigned kApplicationPriority = 600;
using FrameSetLabelAlign = void (*)(void* frame, float xalign, float yalign);

template <class F>
F Lookup(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void ApplyControlStyle() {
  static bool applied = false;
  if (applied) return;
  applied = true;
  const auto providerNew = Lookup<ProviderNew>("gtk_css_provider_new");
  const auto loadFromData = Lookup<LoadFromData>("gtk_css_provider_load_from_data");
  const auto screenGetDefault = Lookup<ScreenGetDefault>("gdk_screen_get_default");
  const auto addProvider = Lookup<AddProviderForScreen>("gtk_style_context_add_provider_for_screen");
  if (providerNew == nullptr || loadFromData == nullptr || screenGetDefault == nullptr || addProvider == nullptr) return;
  void* screen = screenGetDefault();
  if (screen == nullptr) return;
  void* provider = providerNew();
  if (provider == nullptr) return;
  if (loadFromData(provider, kStyleSheet, -1, nullptr) != 0) addProvider(screen, provider, kApplicationPriority);
  // The screen keeps the provider for the rest of the run.
}

void IndentGroupBoxLabel(wxStaticBox* box) {
  static const auto setLabelAlign = Lookup<FrameSetLabelAlign>("gtk_frame_set_label_align");
  if (box == nullptr || setLabelAlign == nullptr || box->GetHandle() == nullptr) return;
  // GTK places the label at this fraction of the room the label leaves on
  // the frame's top edge.
  const int room = box->GetSize().x - box->GetTextExtent(box->GetLabelText()).x;
  if (room <= 0) return;
  const float xalign = std::clamp(static_cast<float>(2 * box->GetCharWidth()) / static_cast<float>(room), 0.0f, 1.0f);
  setLabelAlign(box->GetHandle(), xalign, 0.5f);
}
