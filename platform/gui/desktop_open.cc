/*
 * Opens a path with the desktop's default application, unless a replacement function is set, which
 * then receives the path and supplies the result instead.
 */
#include "platform/gui/desktop_open.h"

#include <utility>

#include <wx/utils.h>

namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

}  // namespace

bool OpenWithDesktop(const std::string& path) {
  if (Opener()) return Opener()(path);
  return wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> open) { Opener() = std::move(open); }
