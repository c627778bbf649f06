/*
 * Caps the window's size to the display's client area, measures the room on both sides of the main
 * window, then picks a side and clamps the position.
 */
#include "platform/gui/window_placement.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/toplevel.h>

void PlaceBesideMainWindow(wxTopLevelWindow* window) {
  const wxWindow* program = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
  if (program == nullptr || !program->IsShown()) return;
  const wxRect beside = program->GetScreenRect();
  const int display = wxDisplay::GetFromWindow(program);
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
  constexpr int kGap = 8;
  constexpr int kNarrowest = 400;
  wxSize size = window->GetSize();
  size.x = std::min(size.x, screen.width);
  size.y = std::min(size.y, screen.height);
  // GetRight() is the last pixel inside, hence each + 1: a main window ending at 999 on a screen
  // of 0 to 1919 leaves 1920 - 1008 = 912.
  const int roomRight = screen.GetRight() + 1 - (beside.GetRight() + 1 + kGap);
  const int roomLeft = beside.GetLeft() - kGap - screen.GetLeft();
  // When neither side fits, a tie goes to the right.
  const bool right = roomRight >= size.x || (roomLeft < size.x && roomRight >= roomLeft);
  const int room = right ? roomRight : roomLeft;
  if (room < size.x && room >= kNarrowest) size.x = room;
  const int x = right ? std::min(beside.GetRight() + 1 + kGap, screen.GetRight() + 1 - size.x)
                      : std::max(beside.GetLeft() - kGap - size.x, screen.GetLeft());
  // std::clamp needs an upper bound not below its lower one.
  const int y = std::clamp(beside.GetTop(), screen.GetTop(), std::max(screen.GetTop(), screen.GetBottom() + 1 - size.y));
  window->SetSize(x, y, size.x, size.y);
}
