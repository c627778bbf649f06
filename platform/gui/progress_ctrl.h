// CProgressCtrl: a horizontal progress bar drawn as a row of segments, with
// a range, a current position and a step. The position always lies within
// the range. It only shows: it never takes the keyboard focus.
#pragma once

#include <wx/control.h>

class CProgressCtrl : public wxControl {
 public:
  CProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // Sets the range; the position is moved into it.
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  // The amount StepIt advances by. Returns the previous step.
  int SetStep(int step);
  // Advances the position by the step. Returns the previous position.
  int StepIt();
  // Returns the previous position.
  int SetPos(int pos);
  int GetPos() const { return pos_; }

  bool AcceptsFocus() const override { return false; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  int Clamp(int pos) const;
  void SetPosAndRefresh(int pos);

  int lower_ = 0;
  int upper_ = 100;
  int step_ = 10;
  int pos_ = 0;
};
