// Dialog initialisation data: the entries a dialog template gives its list
// controls. Inside a control of the template, <dlginit> lists them:
//   <object class="CComboBox" name="IDC_PRESET">
//     <dlginit><item>First</item><item>Second</item></dlginit>
//   </object>
// They are added when the dialog initialises, not when it is created.
#pragma once

class wxWindow;

// Adds, in template order, every entry that template `templateName` lists
// for a control to that control of `dlg` (each as the control's next entry,
// after those it already has). Controls the dialog lacks, or that hold no
// entries, are passed over.
void ExecuteDlgInit(wxWindow* dlg, const char* templateName);
