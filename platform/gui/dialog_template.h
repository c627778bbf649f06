// Dialog templates and the other resources of a program (icons, animation
// clips, string table), kept as files in a resource folder. Templates are
// XRC files whose positions and sizes are in dialog units ("10,45d"); their
// controls are named by the identifiers the program registers and get
// exactly those numbers as window ids. The program says at start-up where
// its folder may be, which names its templates use and which file serves
// each numbered resource; nothing here knows a program.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <wx/gdicmn.h>

#include "platform/win_types.h"

class wxDialog;
class wxWindow;

// An identifier that templates may name a control (or a template) by, and
// the number it stands for. IDOK, IDCANCEL and ID_HELP are known already.
struct ResourceName {
  const char* name;
  int id;
};

// Where the resource folder may be: the first of `folders` that holds
// `markerFile`.
void SetResourceFolders(std::vector<std::string> folders, std::string markerFile);
// Makes templates able to name controls by `names`.
void RegisterResourceNames(std::initializer_list<ResourceName> names);
// Makes numbered resource `id` (an icon, a clip) the file `file` of the
// resource folder.
void RegisterResourceFile(UINT id, std::string file);
// The full path of the file of resource `id`; empty when no file is
// registered for it or the file is missing.
std::string ResourceFilePath(UINT id);

// The resource folder; empty when no folder holds the marker file.
std::string ResourceDir();
// The full path of resource file `name`; empty when there is no resource
// folder or the file is not in it.
std::string ResourcePath(const std::string& name);
// Makes `dir` the resource folder (an empty string restores the search).
void SetResourceDirForTesting(const std::string& dir);

// Creates `dlg` (constructed but not yet created) from the template named
// `name` ("IDD_MAIN") with `parent`: applies the template's font first so
// that dialog units follow it, gives the client area the template's size and
// centres the dialog. False when the template cannot be found or loaded.
bool LoadDialogTemplate(wxDialog* dlg, wxWindow* parent, const char* name);

// Makes templates able to hold controls of class `className` (a class the
// XRC format does not know): `create` builds one with the template's parent,
// id, position and size. The stand-in controls of this folder (CAnimateCtrl,
// CComboBox, CNumberEdit, CProgressCtrl, CStaticIcon) are known already.
using ControlFactory = std::function<wxWindow*(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)>;
void RegisterTemplateControl(const std::string& className, ControlFactory create);
