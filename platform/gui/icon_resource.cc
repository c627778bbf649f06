#include "platform/gui/icon_resource.h"

#include <wx/image.h>
#include <wx/log.h>

#include "platform/gui/dialog_template.h"

wxIconBundle LoadIconResource(UINT id) {
  const std::string path = ResourceFilePath(id);
  if (path.empty()) return {};
  if (wxImage::FindHandler(wxBITMAP_TYPE_ICO) == nullptr) wxImage::AddHandler(new wxICOHandler);
  wxLogNull quiet;  // a broken file gives no icon, not an error box
  return wxIconBundle(wxString::FromUTF8(path), wxBITMAP_TYPE_ICO);
}
