// Message boxes shown for real: the icon the style names is there, beside
// the text, under the caption.
#include "platform/gui/message_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "testing/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
  if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
  const wxImage ia = a.ConvertToImage();
  const wxImage ib = b.ConvertToImage();
  return std::memcmp(ia.GetData(), ib.GetData(), static_cast<std::size_t>(ia.GetWidth() * ia.GetHeight() * 3)) == 0;
}

// What the box shows, as the user sees it.
struct Shown {
  std::string title;
  std::string text;
  int pictures = 0;  // static pictures in the box
  wxBitmap picture;  // the last of them
};

void Collect(wxWindow* window, Shown& shown) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* picture = dynamic_cast<wxStaticBitmap*>(child)) {
      ++shown.pictures;
      shown.picture = picture->GetBitmap();
    } else if (auto* text = dynamic_cast<wxStaticText*>(child)) {
      shown.text += text->GetLabelText().utf8_string();
    }
    Collect(child, shown);
  }
}

TEST(MessageBox, ShowsTheIconItsStyleNames) {
  const struct {
    const char* name;
    UINT style;
    wxArtID icon;
  } cases[] = {
      {"error", MB_ICONERROR, wxART_ERROR},
      {"warning", MB_ICONEXCLAMATION, wxART_WARNING},
      {"information", MB_ICONINFORMATION, wxART_INFORMATION},
      {"question", MB_ICONQUESTION | MB_YESNO, wxART_QUESTION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(20s, std::string("the ") + c.name + " message box");
    Shown shown;
    wxDialog* seen = nullptr;
    ModalAnswerer answers([&](wxDialog* box) {
      if (box == seen) return static_cast<int>(wxID_NONE);  // the toolkit's box asks twice
      seen = box;
      CallAfter([box, &shown] {
        // Inside the box's own modal loop, once it is up.
        PumpUntil([box] { return box->IsShown(); }, 5s);
        shown.title = box->GetTitle().utf8_string();
        Collect(box, shown);
        box->EndModal(wxID_CANCEL);
      });
      return static_cast<int>(wxID_NONE);
    });
    MessageBoxA(nullptr, "Please choose an output file first.", "Notice", c.style);
    EXPECT_EQ(shown.title, "Notice");
    EXPECT_NE(shown.text.find("Please choose an output file first."), std::string::npos) << shown.text;
    EXPECT_EQ(shown.pictures, 1);
    EXPECT_TRUE(SamePicture(shown.picture, wxArtProvider::GetBitmap(c.icon, wxART_MESSAGE_BOX)));
  }
}

}  // namespace
