// CSectorMapCtrl: a picture of a SectorMap, drawn as ddrescueview and
// floppy tools draw a disk: a row for each cylinder (0 at the top), in each
// row the sectors of head 0, then those of head 1, one cell each, coloured
// by what became of it; under the picture a key with the number of
// sectors in each state. While shown it looks for changes ten times a
// second, so that it follows a scan as it goes.
#pragma once

#include <cstdint>

#include <wx/control.h>
#include <wx/timer.h>

#include "ui/sector_map.h"

class CSectorMapCtrl : public wxControl {
 public:
  CSectorMapCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // The map to show; null: none (an empty picture).
  void SetMap(const SectorMap* map);

  // The colour of each state, for tests and the key.
  static wxColour StateColour(SectorState state);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);

  const SectorMap* map_ = nullptr;
  std::uint32_t drawnChanges_ = 0;
  wxTimer timer_;
};
