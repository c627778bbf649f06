/*
 * Finds the resource folder, loads its XRC templates and builds dialogs from them. One registry
 * holds what the program sets at startup: candidate folders, a marker file, id names and file
 * names; a second map holds the factories for control classes. LoadDialogTemplate loads the folder
 * on first use, lets XRC create the window, with FactoryHandler making the registered classes, and
 * then corrects sizes. Names must therefore be registered before the first dialog is loaded.
 */
#include "platform/gui/dialog_template.h"

#include <filesystem>
#include <map>
#include <utility>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/statbox.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "platform/gui/animate_ctrl.h"
#include "platform/gui/combo_box.h"
#include "platform/gui/control_style.h"
#include "platform/gui/dialog.h"
#include "platform/gui/number_edit.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/gui/static_icon.h"
#include "platform/system/path.h"

namespace {

namespace fs = std::filesystem;

struct ResourceRegistry {
  std::vector<std::string> folders;
  std::string markerFile;
  std::vector<ResourceName> names{{"IDOK", IDOK}, {"IDCANCEL", IDCANCEL}, {"ID_HELP", static_cast<int>(ID_HELP)}};
  std::map<UINT, std::string> files;
  std::string dirOverride;  // tests
};

ResourceRegistry& Registry() {
  static ResourceRegistry registry;
  return registry;
}

std::map<std::string, ControlFactory>& Factories() {
  static std::map<std::string, ControlFactory> factories;
  return factories;
}

// A folder counts only if it holds the marker file; with no marker set, none does. The error code
// keeps an unreadable or missing folder from throwing, so it simply gives false.
bool HoldsTemplates(const std::string& dir) {
  std::error_code ec;
  return !Registry().markerFile.empty() && fs::is_regular_file(PathFromUtf8(dir) / PathFromUtf8(Registry().markerFile), ec);
}

template <class Control>
void RegisterStandIn(const char* className) {
  // A factory registered earlier under this name is kept, so a program can supply its own control
  // for the class.
  if (Factories().count(className) != 0) return;
  RegisterTemplateControl(className, [](wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    return new Control(parent, id, pos, size);
  });
}

// Builds the controls of the classes registered with RegisterTemplateControl.
class FactoryHandler : public wxXmlResourceHandler {
 public:
  bool CanHandle(wxXmlNode* node) override {
    const std::string cls = node->GetAttribute("class").ToStdString();
    return Factories().count(cls) != 0;
  }
  wxObject* DoCreateResource() override {
    const auto it = Factories().find(GetClass().ToStdString());
    if (it == Factories().end()) return nullptr;
    wxWindow* control = it->second(GetParentAsWindow(), GetID(), GetPosition(), GetSize());
    // Applies the attributes common to XRC windows, such as font, tooltip and the enabled state,
    // which the factory does not receive.
    if (control != nullptr) SetupWindow(control);
    return control;
  }
};

// Registers the ids and handlers, then loads every template of the folder.
// Done once per resource folder.
bool LoadTemplates() {
  // A failed load is remembered too and is not tried again for that folder. Having no folder at
  // all is not remembered, so a later call looks again.
  static std::map<std::string, bool> loaded;  // folder -> loaded without error
  const std::string dir = ResourceDir();
  if (dir.empty()) return false;
  const auto found = loaded.find(dir);
  if (found != loaded.end()) return found->second;

  wxXmlResource* res = wxXmlResource::Get();
  // The flags, ids and handlers belong to the one global wxXmlResource, so they are set up only
  // before the first folder.
  if (loaded.empty()) {
    // Templates are read once; a file changed or removed later does not matter.
    res->SetFlags(res->GetFlags() | wxXRC_NO_RELOADING);
    // The number given counts only if the name has no id yet, so this must come before any
    // template is built. It gives the button named IDOK the id 1, which CDialog binds to OnOK.
    for (const ResourceName& n : Registry().names) wxXmlResource::GetXRCID(n.name, n.id);
    RegisterStandIn<CAnimateCtrl>("CAnimateCtrl");
    RegisterStandIn<CComboBox>("CComboBox");
    RegisterStandIn<CNumberEdit>("CNumberEdit");
    RegisterStandIn<CProgressCtrl>("CProgressCtrl");
    RegisterStandIn<CStaticIcon>("CStaticIcon");
    res->InitAllHandlers();
    res->AddHandler(new FactoryHandler);
  }
  const bool ok = res->LoadAllFiles(wxString::FromUTF8(dir));
  loaded[dir] = ok;
  return ok;
}

// Reads "287,191d" (dialog units) or "430,310" (pixels) from the template's
// own <size>.
bool TemplateSize(const char* name, wxSize& size, bool& dialogUnits) {
  // Only direct children of the dialog's node are searched, so the size of a control is not
  // mistaken for the dialog's. "287,191d" loses its 'd', sets dialogUnits and gives 287 by 191;
  // "430,310" has no suffix and is taken as pixels. Text that is not two numbers gives false.
  const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(name);
  if (node == nullptr) return false;
  for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetName() != "size") continue;
    wxString text = child->GetNodeContent().Strip(wxString::both);
    dialogUnits = text.EndsWith("d", &text);
    long w = 0;
    long h = 0;
    if (!text.BeforeFirst(',').ToLong(&w) || !text.AfterFirst(',').ToLong(&h)) return false;
    size = wxSize(static_cast<int>(w), static_cast<int>(h));
    return true;
  }
  return false;
}

}  // namespace

void SetResourceFolders(std::vector<std::string> folders, std::string markerFile) {
  Registry().folders = std::move(folders);
  Registry().markerFile = std::move(markerFile);
}

// The names are read once, when the first template folder is loaded; those added later are not
// passed to XRC.
void RegisterResourceNames(std::initializer_list<ResourceName> names) {
  Registry().names.insert(Registry().names.end(), names.begin(), names.end());
}

void RegisterResourceFile(UINT id, std::string file) { Registry().files[id] = std::move(file); }

std::string ResourceFilePath(UINT id) {
  const auto it = Registry().files.find(id);
  return it != Registry().files.end() ? ResourcePath(it->second) : std::string();
}

std::string ResourceDir() {
  const std::string& override = Registry().dirOverride;
  // An override without the marker file gives no folder at all; the registered ones are not tried
  // in its place.
  if (!override.empty()) return HoldsTemplates(override) ? override : std::string();
  for (const std::string& dir : Registry().folders) {
    // The first match wins, so the order of the folders matters. Normalising turns
    // "/app/bin/../share" into "/app/share" without touching the disk.
    if (HoldsTemplates(dir)) return Utf8Path(PathFromUtf8(dir).lexically_normal());
  }
  return {};
}

// Empty when there is no resource folder or when the name is no regular file in it, so a non-empty
// result named an existing file at the time of the call.
std::string ResourcePath(const std::string& name) {
  const std::string dir = ResourceDir();
  if (dir.empty()) return {};
  const fs::path path = PathFromUtf8(dir) / PathFromUtf8(name);
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? Utf8Path(path) : std::string();
}

void SetResourceDirForTesting(const std::string& dir) { Registry().dirOverride = dir; }

bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, const char* name) {
  ApplyControlStyle();
  if (!LoadTemplates()) return false;
  if (!wxXmlResource::Get()->LoadDialog(dlg, parent, name)) return false;
  // The toolkit sizes the dialog before it applies the template's font; size
  // it again now that dialog units follow that font.
  wxSize size;
  bool dialogUnits = false;
  if (TemplateSize(name, size, dialogUnits)) {
    // The template gives the size of the client area, without title bar and borders.
    dlg->SetClientSize(dialogUnits ? dlg->ConvertDialogToPixels(size) : size);
  }
  // GTK draws a check box's indicator at a fixed least size: a box given a
  // smaller height overflows it and GTK complains, so such boxes grow
  // downwards to the height GTK needs. Everything else keeps its size.
  for (wxWindow* child : dlg->GetChildren()) {
    if (auto* box = dynamic_cast<wxStaticBox*>(child)) IndentGroupBoxLabel(box);
    if (dynamic_cast<wxCheckBox*>(child) == nullptr) continue;
    const wxSize given = child->GetSize();
    const int needed = child->GetBestSize().y;
    // Only the height changes: a box given 12 pixels where 17 are needed becomes 17 high, with its
    // width and top left corner as before.
    if (given.y < needed) child->SetSize(wxSize(given.x, needed));
  }
  // Comes last, since centring depends on the final size.
  dlg->Centre();
  return true;
}

// A second registration under the same name replaces the first.
void RegisterTemplateControl(const std::string& className, ControlFactory create) {
  Factories()[className] = std::move(create);
}
