// The animation control: shows a silent AVI clip (8-bit, RLE8-compressed or
// uncompressed, as AviClip reads it) frame by frame at its natural size in
// the top left corner, without centring or transparency, and plays ranges of
// it at the clip's frame rate.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/timer.h>

#include <string>
#include <vector>

#include "platform/avi_clip.h"
#include "platform/win_types.h"

class wxDC;
class wxPaintEvent;
class wxTimerEvent;

class CAnimateCtrl : public wxControl {
 public:
  // A frame number meaning the clip's last frame, and a repeat count meaning
  // without end. (UINT)-1 serves as the last frame too.
  static constexpr UINT kLastFrame = 0xFFFF;
  static constexpr UINT kForever = static_cast<UINT>(-1);

  CAnimateCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize);
  ~CAnimateCtrl() override;

  // Loads a clip, shows its first frame and sizes the control to the clip.
  // A clip that cannot be read or is malformed leaves the control blank and
  // without a clip, and returns false.
  bool Open(const std::string& path);
  // The same with the clip file registered for resource number `nID`.
  bool Open(UINT nID);
  // Plays frames `from` to `to` (kLastFrame or (UINT)-1: the last frame),
  // `repeat` times (kForever: until stopped), starting at once and then one
  // frame per frame time of the clip; after the last pass the control keeps
  // showing frame `to`. A repeat count of 0 only shows frame `from`. False,
  // and nothing changes, without a clip or when the range is empty or leaves
  // the clip.
  bool Play(UINT from, UINT to, UINT repeat);
  // Ends playing and keeps the current frame. False without a clip.
  bool Stop();
  // Ends playing and shows one frame (kLastFrame or (UINT)-1: the last).
  // False, and nothing changes, without a clip or past its end.
  bool Seek(UINT frame);

  UINT CurrentFrame() const { return frame_; }
  bool IsPlaying() const { return timer_.IsRunning(); }
  bool IsOpen() const { return clip_.IsOpen(); }
  UINT FrameCount() const { return clip_.FrameCount(); }

  // Paints what the control shows: the current frame at the top left, the
  // background colour elsewhere and everywhere while there is no clip.
  void Draw(wxDC& dc);

  bool AcceptsFocus() const override { return false; }
  bool ShouldInheritColours() const override { return true; }

 protected:
  wxSize DoGetBestClientSize() const override;

 private:
  void ShowFrame(UINT frame);
  bool ResolveFrame(UINT frame, UINT& resolved) const;
  const wxBitmap* FrameBitmap(UINT frame);
  void OnPaint(wxPaintEvent& event);
  void OnTimer(wxTimerEvent& event);

  AviClip clip_;
  std::vector<wxBitmap> frames_;  // decoded frames, filled as they are shown
  bool cacheAll_ = false;        // whether all frames fit in the cache
  wxBitmap current_;              // the shown frame when not caching all
  UINT frame_ = 0;
  UINT from_ = 0;
  UINT to_ = 0;
  UINT repeat_ = 0;
  UINT passes_ = 0;
  wxTimer timer_;
};
