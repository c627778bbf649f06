/*
 * Fills the tables through which dialog templates, icons, the clip and strings are looked up. It
 * has to run before the first dialog is created, since templates name controls and dialogs by text
 * that is resolved here. It sets the folders to search first, then the names, the one custom
 * control and the files.
 */
#include "ui/resources.h"

#include <filesystem>
#include <string>
#include <vector>

#include <wx/stdpaths.h>

#include "platform/gui/dialog_template.h"
#include "platform/gui/string_table.h"
#include "platform/system/path.h"
#include "res/resource.h"
#include "ui/sector_map_ctrl.h"

void RegisterProgramResources() {
  // Beside the program (the build tree links it there), or where `cmake
  // --install` puts it; the folder is the one holding the main template.
  const std::filesystem::path exeDir =
      PathFromUtf8(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path();
  // For a program at /opt/x/bin/scrivlet the folders are /opt/x/bin/res and /opt/x/share/scrivlet.
  SetResourceFolders({Utf8Path(exeDir / "res"), Utf8Path(exeDir.parent_path() / "share" / "scrivlet")}, "main_dlg.xrc");

  // Each name stands twice, as text and as its constant, because a template holds the text alone;
  // a new identifier used in a template needs an entry here.
  RegisterResourceNames({
      {"IDC_ADVANCED", IDC_ADVANCED},
      {"IDC_START", IDC_START},
      {"IDC_PROGRESS", IDC_PROGRESS},
      {"IDC_SHOW_ADVANCED", IDC_SHOW_ADVANCED},
      {"IDC_OUTPUT", IDC_OUTPUT},
      {"IDC_ANIMATION", IDC_ANIMATION},
      {"IDC_SELECT_OUTPUT", IDC_SELECT_OUTPUT},
      {"IDC_HELP_BUTTON", IDC_HELP_BUTTON},
      {"IDC_OUTPUT_FILE", IDC_OUTPUT_FILE},
      {"IDC_DRIVE_A_TEXT", IDC_DRIVE_A_TEXT},
      {"IDC_DRIVE_A", IDC_DRIVE_A},
      {"IDC_SOURCE", IDC_SOURCE},
      {"IDC_BROWSE_SOURCE", IDC_BROWSE_SOURCE},
      {"IDC_FORMAT", IDC_FORMAT},
      {"IDC_MAPFILE", IDC_MAPFILE},
      {"IDC_BROWSE_MAPFILE", IDC_BROWSE_MAPFILE},
      {"IDC_KEEP_DAMAGED", IDC_KEEP_DAMAGED},
      {"IDC_EVERY_SECTOR", IDC_EVERY_SECTOR},
      {"IDC_ENCODING", IDC_ENCODING},
      {"IDC_WRITE_MAPFILE", IDC_WRITE_MAPFILE},
      {"IDC_SECTOR_MAP", IDC_SECTOR_MAP},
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
      {"IDD_DRIVE_A", IDD_DRIVE_A},
      {"IDD_SECTOR_MAP", IDD_SECTOR_MAP},
  });

  // A wxWidgets parent window deletes its children, so nothing here has to keep the pointer.
  RegisterTemplateControl("CSectorMapCtrl", [](wxWindow* parent, int id, const wxPoint& pos, const wxSize& size) {
    return new CSectorMapCtrl(parent, id, pos, size);
  });

  RegisterResourceFile(IDR_MAINFRAME, "scrivlet.ico");
  RegisterResourceFile(IDR_SCAN_ANIMATION, "scan.avi");
  SetStringTableFile("strings.txt");
}
