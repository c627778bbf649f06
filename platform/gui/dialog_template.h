// Dialog templates and the other resources of the program (icon, animation
// clip, help book), kept as files in a resource folder. Templates are XRC
// files whose positions and sizes are in dialog units ("10,45d"); their
// controls are named by the identifiers of res/resource.h and get exactly
// those numbers as window ids.
#pragma once

#include <functional>
#include <string>

#include <wx/gdicmn.h>

class wxDialog;
class wxWindow;

// The resource folder: the first of <executable's folder>/res,
// <executable's folder>/../share/scrivlet and the source tree's res/ that
// holds the main dialog's template. Empty when none does.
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
// id, position and size.
using ControlFactory = std::function<wxWindow*(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)>;
void RegisterTemplateControl(const std::string& className, ControlFactory create);
