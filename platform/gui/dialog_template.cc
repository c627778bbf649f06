#include "platform/gui/dialog_template.h"

#include <filesystem>
#include <map>
#include <utility>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "platform/gui/animate_ctrl.h"
#include "platform/gui/control_style.h"
#include "platform/gui/progress_ctrl.h"
#include "platform/gui/static_icon.h"
#include "res/resource.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarkerFile = "main_dlg.xrc";

std::string& ResourceDirOverride() {
  static std::string dir;
  return dir;
}

std::map<std::string, ControlFactory>& Factories() {
  static std::map<std::string, ControlFactory> factories;
  return factories;
}

bool HoldsTemplates(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / kMarkerFile, ec);
}

// The identifiers a template may name, with their numbers.
struct NamedId {
  const char* name;
  int id;
};
constexpr NamedId kIds[] = {
    {"IDOK", IDOK},
    {"IDCANCEL", IDCANCEL},
    {"ID_HELP", ID_HELP},
    {"IDC_ADVANCED", IDC_ADVANCED},
    {"IDC_START", IDC_START},
    {"IDC_PROGRESS", IDC_PROGRESS},
    {"IDC_SHOW_ADVANCED", IDC_SHOW_ADVANCED},
    {"IDC_OUTPUT", IDC_OUTPUT},
    {"IDC_ANIMATION", IDC_ANIMATION},
    {"IDC_SELECT_OUTPUT", IDC_SELECT_OUTPUT},
    {"IDC_HELP_BUTTON", IDC_HELP_BUTTON},
    {"IDC_APPLY_PRESET", IDC_APPLY_PRESET},
    {"IDC_ALPHABETICAL", IDC_ALPHABETICAL},
    {"IDC_NUMERIC", IDC_NUMERIC},
    {"IDC_PUNCTUATION", IDC_PUNCTUATION},
    {"IDC_IGNORE", IDC_IGNORE},
    {"IDC_MAX_WORD_LENGTH", IDC_MAX_WORD_LENGTH},
    {"IDC_MAX_DIRTINESS", IDC_MAX_DIRTINESS},
    {"IDC_PRESET", IDC_PRESET},
    {"IDC_LABEL_SECTOR_DATA", IDC_LABEL_SECTOR_DATA},
    {"IDC_OTHER_VALID", IDC_OTHER_VALID},
    {"IDR_MAINFRAME", IDR_MAINFRAME},
    {"IDD_ABOUTBOX", IDD_ABOUTBOX},
    {"IDD_MAIN", IDD_MAIN},
    {"IDD_ADVANCED", IDD_ADVANCED},
};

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
    if (control != nullptr) SetupWindow(control);
    return control;
  }
};

// Registers the ids and handlers, then loads every template of the folder.
// Done once per resource folder.
bool LoadTemplates() {
  static std::map<std::string, bool> loaded;  // folder -> loaded without error
  const std::string dir = ResourceDir();
  if (dir.empty()) return false;
  const auto found = loaded.find(dir);
  if (found != loaded.end()) return found->second;

  wxXmlResource* res = wxXmlResource::Get();
  if (loaded.empty()) {
    for (const NamedId& n : kIds) wxXmlResource::GetXRCID(n.name, n.id);
    if (Factories().count("CProgressCtrl") == 0) {
      RegisterTemplateControl("CProgressCtrl", [](wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
        return new CProgressCtrl(parent, id, pos, size);
      });
    }
    if (Factories().count("CAnimateCtrl") == 0) {
      RegisterTemplateControl("CAnimateCtrl", [](wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
        return new CAnimateCtrl(parent, id, pos, size);
      });
    }
    if (Factories().count("CStaticIcon") == 0) {
      RegisterTemplateControl("CStaticIcon", [](wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
        return new CStaticIcon(parent, id, pos, size);
      });
    }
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

std::string ResourceDir() {
  if (!ResourceDirOverride().empty()) {
    return HoldsTemplates(ResourceDirOverride()) ? ResourceDirOverride() : std::string();
  }
  const fs::path exeDir =
      fs::path(wxStandardPaths::Get().GetExecutablePath().ToStdString()).parent_path();
  const fs::path candidates[] = {
      exeDir / "res",
      exeDir.parent_path() / "share" / "scrivlet",
#ifdef SCRIVLET_SOURCE_DIR
      fs::path(SCRIVLET_SOURCE_DIR) / "res",
#endif
  };
  for (const fs::path& dir : candidates) {
    if (HoldsTemplates(dir)) return dir.lexically_normal().string();
  }
  return {};
}

std::string ResourcePath(const std::string& name) {
  const std::string dir = ResourceDir();
  if (dir.empty()) return {};
  const fs::path path = fs::path(dir) / name;
  std::error_code ec;
  return fs::is_regular_file(path, ec) ? path.string() : std::string();
}

void SetResourceDirForTesting(const std::string& dir) { ResourceDirOverride() = dir; }

bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, const char* name) {
  ApplyControlStyle();
  if (!LoadTemplates()) return false;
  if (!wxXmlResource::Get()->LoadDialog(dlg, parent, name)) return false;
  // The toolkit sizes the dialog before it applies the template's font; size
  // it again now that dialog units follow that font.
  wxSize size;
  bool dialogUnits = false;
  if (TemplateSize(name, size, dialogUnits)) {
    dlg->SetClientSize(dialogUnits ? dlg->ConvertDialogToPixels(size) : size);
  }
  // GTK draws a check box's indicator at a fixed least size: a box given a
  // smaller height overflows it and GTK complains, so such boxes grow
  // downwards to the height GTK needs. Everything else keeps its size.
  for (wxWindow* child : dlg->GetChildren()) {
    if (dynamic_cast<wxCheckBox*>(child) == nullptr) continue;
    const wxSize given = child->GetSize();
    const int needed = child->GetBestSize().y;
    if (given.y < needed) child->SetSize(wxSize(given.x, needed));
  }
  dlg->Centre();
  return true;
}

void RegisterTemplateControl(const std::string& className, ControlFactory create) {
  Factories()[className] = std::move(create);
}
