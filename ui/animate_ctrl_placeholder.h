// Stand-in for the animation control until the real one is in the tree:
// same interface, draws nothing, keeps the frame and play state.
#pragma once

#include <string>

#include <wx/control.h>
#include <wx/filefn.h>

#include "platform/win_types.h"

class CAnimateCtrl : public wxControl {
 public:
  CAnimateCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
      : wxControl(parent, id, pos, size, wxBORDER_NONE) {}
  bool Open(const std::string& path) {
    opened_ = wxFileExists(wxString::FromUTF8(path));
    return opened_;
  }
  bool Play(UINT, UINT, UINT) {
    playing_ = opened_;
    return opened_;
  }
  bool Stop() {
    playing_ = false;
    return true;
  }
  bool Seek(UINT frame) {
    if (!opened_) return false;
    frame_ = frame;
    return true;
  }
  UINT CurrentFrame() const { return frame_; }
  bool IsPlaying() const { return playing_; }

 private:
  bool opened_ = false;
  bool playing_ = false;
  UINT frame_ = 0;
};
