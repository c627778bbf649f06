/*
 * Fills a new dialog's list controls from the <dlginit> entries of its template. The template's
 * XML tree is walked from the top, parents before nested controls, and each named control is
 * looked up in the dialog by its resource id. Running it twice on one dialog would add the entries
 * twice.
 */
#include "platform/gui/dialog_init.h"

#include <wx/ctrlsub.h>
#include <wx/window.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

namespace {

void AddEntries(wxWindow* dlg, const wxXmlNode* control) {
  const wxString name = control->GetAttribute("name");
  if (name.empty()) return;
  for (const wxXmlNode* child = control->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "dlginit") continue;
    auto* list = dynamic_cast<wxItemContainer*>(dlg->FindWindow(wxXmlResource::GetXRCID(name)));
    // wxItemContainer is the toolkit's common interface of controls with entries; the cast gives
    // null for a missing window as well as for one of another kind.
    if (list == nullptr) return;
    for (const wxXmlNode* item = child->GetChildren(); item != nullptr; item = item->GetNext()) {
      if (item->GetType() == wxXML_ELEMENT_NODE && item->GetName() == "item") list->Append(item->GetNodeContent());
    }
  }
}

void Walk(wxWindow* dlg, const wxXmlNode* node) {
  for (const wxXmlNode* child = node->GetChildren(); child != nullptr; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "object") continue;
    AddEntries(dlg, child);
    Walk(dlg, child);
  }
}

}  // namespace

void ExecuteDlgInit(wxWindow* dlg, const char* templateName) {
  if (dlg == nullptr || templateName == nullptr) return;
  const wxXmlNode* node = wxXmlResource::Get()->GetResourceNode(templateName);
  if (node != nullptr) Walk(dlg, node);
}
