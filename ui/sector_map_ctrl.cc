/*
 * Paints a SectorMap as a grid of cells and polls it for changes. SetMap and the timer only ask
 * for a repaint; OnPaint does the drawing and notes the change count it drew, which OnTimer
 * compares with the map's. The control keeps a bare pointer, so the map must outlive it or be
 * replaced through SetMap.
 */
#include "ui/sector_map_ctrl.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "platform/gui/string_table.h"
#include "res/resource.h"

namespace {

constexpr int kPollMilliseconds = 100;

}  // namespace

CSectorMapCtrl::CSectorMapCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), timer_(this) {
  // wxAutoBufferedPaintDC needs this style; it also stops the background from being erased before
  // each paint, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CSectorMapCtrl::OnPaint, this);
  Bind(wxEVT_TIMER, &CSectorMapCtrl::OnTimer, this);
  timer_.Start(kPollMilliseconds);
}

void CSectorMapCtrl::SetMap(const SectorMap* map) {
  map_ = map;
  Refresh(false);
}

wxColour CSectorMapCtrl::StateColour(SectorState state) {
  switch (state) {
    case SectorState::kNotTried: return wxColour(0xD8, 0xD8, 0xD8);
    case SectorState::kGood: return wxColour(0x3C, 0x9A, 0x3C);
    case SectorState::kDamagedKept: return wxColour(0xE6, 0xC2, 0x1E);
    case SectorState::kDamaged: return wxColour(0xE8, 0x78, 0x1E);
    case SectorState::kFailed: return wxColour(0xC8, 0x24, 0x24);
  }
  // Reached only by a value outside the enumeration.
  return *wxBLACK;
}

wxSize CSectorMapCtrl::DoGetBestSize() const { return FromDIP(wxSize(320, 420)); }

void CSectorMapCtrl::OnTimer(wxTimerEvent&) {
  if (map_ != nullptr && IsShownOnScreen() && map_->Changes() != drawnChanges_) Refresh(false);
}

void CSectorMapCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetFont(GetFont());
  dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  dc.Clear();
  if (map_ == nullptr) return;
  // Read before the cells, so a sector marked during the painting leaves this count behind and the
  // next tick repaints.
  drawnChanges_ = map_->Changes();
  const DiskGeometry& g = map_->Geometry();
  // Zero columns or cylinders would be divided by below.
  if (g.Cylinders == 0 || g.Heads == 0 || g.SectorsPerTrack == 0) return;

  // The key takes three lines at the bottom, the head names one at the top,
  // the cylinder numbers a column at the left.
  const wxSize client = GetClientSize();
  const int line = dc.GetCharHeight();
  const int labels = dc.GetTextExtent("000").x + 4;
  const int keyTop = client.y - 3 * line - 4;
  const int columns = g.Heads * g.SectorsPerTrack + (g.Heads - 1);  // a blank column between the heads
  const int top = line + 2;
  // At least one pixel per column, even when the window is too small and the grid runs past its
  // edge.
  const int gridW = std::max(columns, client.x - labels);
  const int gridH = std::max(int{g.Cylinders}, keyTop - top - 4);
  // Cells share the room out evenly: cell i spans [Edge(i), Edge(i + 1)).
  const auto columnEdge = [&](int i) { return labels + i * gridW / columns; };
  // Rounding each edge, and not a cell size, leaves no gap at the end: with 40 cylinders in 100
  // pixels the edges lie at 0, 2, 5, 7, 10 and so on, so rows are 2 or 3 pixels high.
  const auto rowEdge = [&](int i) { return top + i * gridH / g.Cylinders; };
  dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  for (WORD head = 0; head < g.Heads; ++head) {
    dc.DrawText(AfxFormatString(IDS_MAP_HEAD, {wxString::Format("%u", unsigned{head})}),
                columnEdge(head * (g.SectorsPerTrack + 1)), 0);
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (WORD cylinder = 0; cylinder < g.Cylinders; ++cylinder) {
    const int y = rowEdge(cylinder);
    const int h = rowEdge(cylinder + 1) - y;
    if (cylinder % 10 == 0) dc.DrawText(wxString::Format("%u", unsigned{cylinder}), 0, y + h / 2 - line / 2);
    for (WORD head = 0; head < g.Heads; ++head) {
      for (WORD sector = 0; sector < g.SectorsPerTrack; ++sector) {
        // With 9 sectors, head 0 fills columns 0 to 8, column 9 stays blank and head 1 starts at
        // 10.
        const int column = head * (g.SectorsPerTrack + 1) + sector;
        const int x = columnEdge(column);
        const int w = columnEdge(column + 1) - x;
        dc.SetBrush(wxBrush(StateColour(map_->At(cylinder, head, sector))));
        // A pixel of space between cells where they are large enough.
        dc.DrawRectangle(x, y, w > 3 ? w - 1 : w, h > 3 ? h - 1 : h);
      }
    }
  }

  // The key: each state's colour, name and count, in two columns.
  static constexpr UINT kNames[kSectorStateCount] = {IDS_MAP_NOT_TRIED, IDS_MAP_GOOD, IDS_MAP_DAMAGED_KEPT,
                                                     IDS_MAP_DAMAGED, IDS_MAP_FAILED};
  // The key's order differs from the enumeration's, so names and counts are indexed by the state
  // and not by i.
  static constexpr SectorState kOrder[kSectorStateCount] = {SectorState::kGood, SectorState::kDamagedKept,
                                                            SectorState::kDamaged, SectorState::kFailed,
                                                            SectorState::kNotTried};
  const auto counts = map_->Counts();
  const int half = client.x / 2;
  for (int i = 0; i < kSectorStateCount; ++i) {
    const auto state = static_cast<std::size_t>(kOrder[i]);
    const int x = (i % 2) * half;
    // Five entries in two columns take three lines; the last stands alone at the left.
    const int y = keyTop + 4 + (i / 2) * line;
    dc.SetBrush(wxBrush(StateColour(kOrder[i])));
    dc.DrawRectangle(x, y + 2, line - 4, line - 4);
    dc.DrawText(AfxFormatString(kNames[state], {wxString::Format("%u", counts[state])}), x + line, y);
  }
}
