/*
 * Tests the animation control in a real frame window against the clip in res, and the program
 * icon's image sizes. The pixel checks compare what Draw paints on a bitmap with the same frame
 * decoded by a separate AviClip, so the expected pixels do not pass through the control's cache or
 * painting. Playback moves only while events are dispatched, so tests that wait for it use
 * PumpUntil or PumpFor with a time limit.
 */
#include "platform/gui/animate_ctrl.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/panel.h>
#include <wx/rawbmp.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/avi_clip.h"
#include "testing/temp_dir.h"
#include "testing/ui_test_support.h"

namespace {

const std::string kClipPath = std::string(SCRIVLET_SOURCE_DIR) + "/res/scan.avi";
const std::string kIconPath = std::string(SCRIVLET_SOURCE_DIR) + "/res/scrivlet.ico";

// What the control paints, as red, green, blue bytes of a w x h area.
std::vector<std::uint8_t> Painted(CAnimateCtrl& control, int w, int h) {
  wxBitmap bitmap(w, h, 24);
  {
    // The inner scope ends the DC before the conversion, since a bitmap should not be read while
    // it is selected into one.
    wxMemoryDC dc(bitmap);
    control.Draw(dc);
  }
  const wxImage image = bitmap.ConvertToImage();
  return std::vector<std::uint8_t>(image.GetData(), image.GetData() + 3 * w * h);
}

class AnimateCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "animation");
    auto* panel = new wxPanel(frame_);
    // Made 60 x 20, unlike the clip's 170 x 35, so the size check after Open shows that the
    // control was resized. The panel owns the control and the frame owns the panel, so destroying
    // the frame takes all three.
    control_ = new CAnimateCtrl(panel, 1005, wxPoint(7, 7), wxSize(60, 20));
    frame_->Show();
  }
  void TearDown() override { frame_->Destroy(); }

  std::vector<std::uint8_t> DecodedRgb(std::uint32_t frame) {
    AviClip clip;
    EXPECT_TRUE(clip.Open(kClipPath));
    std::vector<std::uint8_t> rgb;
    EXPECT_TRUE(clip.DecodeFrameRgb(frame, rgb));
    return rgb;
  }

  wxFrame* frame_ = nullptr;
  CAnimateCtrl* control_ = nullptr;
};

TEST_F(AnimateCtrlTest, OpenShowsTheFirstFrameAtTheClipsSize) {
  ASSERT_TRUE(control_->Open(kClipPath));
  EXPECT_TRUE(control_->IsOpen());
  EXPECT_EQ(control_->FrameCount(), 82u);
  EXPECT_EQ(control_->CurrentFrame(), 0u);
  EXPECT_FALSE(control_->IsPlaying());
  EXPECT_EQ(control_->GetClientSize(), wxSize(170, 35));
  EXPECT_EQ(control_->GetPosition(), wxPoint(7, 7));
  EXPECT_EQ(Painted(*control_, 170, 35), DecodedRgb(0));
}

TEST_F(AnimateCtrlTest, SeekShowsThatFrameWithoutPlaying) {
  ASSERT_TRUE(control_->Open(kClipPath));
  ASSERT_TRUE(control_->Seek(33));
  EXPECT_EQ(control_->CurrentFrame(), 33u);
  EXPECT_FALSE(control_->IsPlaying());
  EXPECT_EQ(Painted(*control_, 170, 35), DecodedRgb(33));
  // Outside the clip the control shows its background.
  const std::vector<std::uint8_t> wide = Painted(*control_, 180, 35);
  const wxColour background = control_->GetBackgroundColour();
  // Byte 3 * 175 = 525 is the red of pixel 175 in the top row, to the right of the 170-wide clip.
  EXPECT_EQ(wide[3 * 175], background.Red());
  EXPECT_EQ(wide[3 * 175 + 1], background.Green());
  EXPECT_EQ(wide[3 * 175 + 2], background.Blue());
  ASSERT_TRUE(control_->Seek(CAnimateCtrl::kLastFrame));
  EXPECT_EQ(control_->CurrentFrame(), 81u);
}

TEST_F(AnimateCtrlTest, PlayForeverAdvancesUntilStopped) {
  ASSERT_TRUE(control_->Open(kClipPath));
  ASSERT_TRUE(control_->Play(0, static_cast<UINT>(-1), static_cast<UINT>(-1)));
  EXPECT_TRUE(control_->IsPlaying());
  EXPECT_EQ(control_->CurrentFrame(), 0u);
  EXPECT_TRUE(PumpUntil([&] { return control_->CurrentFrame() != 0; }, std::chrono::seconds(10)));
  // Seeing frame 0 again after a later frame shows the loop wrapped around.
  UINT highest = 0;
  EXPECT_TRUE(PumpUntil(
      [&] {
        highest = std::max(highest, control_->CurrentFrame());
        // With frames 0 to 81, only a wrap can bring the number from above 70 to below 10. The
        // bounds are loose because a poll can miss single frames.
        return highest > 70 && control_->CurrentFrame() < 10;
      },
      std::chrono::seconds(20)));
  EXPECT_TRUE(control_->IsPlaying());
  ASSERT_TRUE(control_->Stop());
  EXPECT_FALSE(control_->IsPlaying());
  const UINT stoppedAt = control_->CurrentFrame();
  PumpFor(std::chrono::milliseconds(200));
  EXPECT_EQ(control_->CurrentFrame(), stoppedAt);
  ASSERT_TRUE(control_->Seek(33));
  EXPECT_EQ(Painted(*control_, 170, 35), DecodedRgb(33));
}

TEST_F(AnimateCtrlTest, CountedPlayEndsOnTheLastFrameOfTheRange) {
  ASSERT_TRUE(control_->Open(kClipPath));
  // Each pass has four frames, 78 to 81, and the second must end on 81 rather than back on 78.
  ASSERT_TRUE(control_->Play(78, CAnimateCtrl::kLastFrame, 2));
  EXPECT_TRUE(PumpUntil([&] { return !control_->IsPlaying(); }, std::chrono::seconds(10)));
  EXPECT_EQ(control_->CurrentFrame(), 81u);
  ASSERT_TRUE(control_->Play(10, 20, 0));  // nothing to play
  EXPECT_FALSE(control_->IsPlaying());
  EXPECT_EQ(control_->CurrentFrame(), 10u);
}

TEST_F(AnimateCtrlTest, RangesOutsideTheClipAreRefused) {
  ASSERT_TRUE(control_->Open(kClipPath));
  ASSERT_TRUE(control_->Seek(5));
  struct Range {
    UINT from, to;
  };
  // In turn: an empty range, a start one past the last frame 81, an end one past it, and the two
  // last-frame markers as start. The markers are translated only for the end, so as a start they
  // are just numbers beyond the clip.
  for (const Range r : {Range{6, 5}, Range{82, CAnimateCtrl::kLastFrame}, Range{0, 82}, Range{0xFFFF, 0xFFFF},
                        Range{static_cast<UINT>(-1), static_cast<UINT>(-1)}}) {
    EXPECT_FALSE(control_->Play(r.from, r.to, 1)) << r.from << ".." << r.to;
  }
  EXPECT_FALSE(control_->Seek(82));
  EXPECT_FALSE(control_->IsPlaying());
  // Still at the sought frame, so no refused call moved the control.
  EXPECT_EQ(control_->CurrentFrame(), 5u);
}

TEST_F(AnimateCtrlTest, ABadClipLeavesTheControlBlank) {
  ScopedTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string bad = dir / "half.avi";
  const std::string clip = ReadWholeFile(kClipPath);
  WriteWholeFile(bad, clip.substr(0, clip.size() / 2));
  // A good clip is playing first, so the failed Open has a running timer and a loaded clip to
  // clear away.
  ASSERT_TRUE(control_->Open(kClipPath));
  ASSERT_TRUE(control_->Play(0, CAnimateCtrl::kLastFrame, CAnimateCtrl::kForever));
  EXPECT_FALSE(control_->Open(bad));
  EXPECT_FALSE(control_->Open("/nonexistent/clip.avi"));
  EXPECT_FALSE(control_->IsOpen());
  EXPECT_FALSE(control_->IsPlaying());
  EXPECT_FALSE(control_->Play(0, CAnimateCtrl::kLastFrame, 1));
  EXPECT_FALSE(control_->Seek(0));
  EXPECT_FALSE(control_->Stop());
  const wxColour background = control_->GetBackgroundColour();
  const std::vector<std::uint8_t> painted = Painted(*control_, 170, 35);
  for (std::size_t i = 0; i < painted.size(); i += 3) {
    ASSERT_EQ(painted[i], background.Red());
    ASSERT_EQ(painted[i + 1], background.Green());
    ASSERT_EQ(painted[i + 2], background.Blue());
  }
  // Painted on the screen too, the blank control shows only its background.
  int paints = 0;
  // Handlers bound later run first, so this one must pass the event on or the control would not
  // paint.
  control_->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    ++paints;
    event.Skip();  // on to the control's own painting
  });
  control_->Refresh();
  ASSERT_TRUE(PumpUntil([&] { return paints > 0; }, std::chrono::seconds(10))) << "the control was never painted";
  // The failed Open did not resize the control, so it keeps the size the good clip gave it.
  const wxSize size = control_->GetClientSize();
  ASSERT_GT(size.x * size.y, 0);
  wxBitmap shown(size.x, size.y, 24);
  {
    // Copies what is on the window itself, where the earlier check only called Draw on a bitmap.
    wxClientDC screen(control_);
    wxMemoryDC copy(shown);
    ASSERT_TRUE(copy.Blit(0, 0, size.x, size.y, &screen, 0, 0));
  }
  const wxImage image = shown.ConvertToImage();
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      ASSERT_EQ(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)), background)
          << "at " << x << ", " << y;
    }
  }
}

TEST(ProgramIconTest, HoldsBothSizes) {
  wxInitAllImageHandlers();
  const wxIconBundle icons(kIconPath, wxBITMAP_TYPE_ICO);
  ASSERT_FALSE(icons.IsEmpty());
  EXPECT_EQ(icons.GetIconCount(), 2u);
  for (int size : {32, 16}) {
    // Without a fallback a missing size gives an invalid icon; otherwise the 32-pixel image could
    // stand in for the 16-pixel one.
    const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
    ASSERT_TRUE(icon.IsOk()) << size;
    EXPECT_EQ(icon.GetWidth(), size);
  }
}

}  // namespace
