// Message boxes shown for real: the icon the style names is there, beside
// the text, under the caption.
#include "platform/gui/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(MessageBox, ALongSentenceWrapsAtSpacesInsteadOfWideningTheBox) {
  const std::string path = "/home/someone/Documents/" + std::string(40, 'x') + "/damaged-disk.img";
  const std::string text = "The output file '" + path +
                           "' is on the disk being recovered; nothing was written to it. Choose a file on "
                           "another disk.";
  Watchdog watchdog(20s, "the long message box");
  int lines = 0;
  int widest = 0;
  int limit = 0;
  std::string shown;
  wxDialog* seen = nullptr;
  ModalAnswerer answers([&](wxDialog* box) {
    if (box == seen) return static_cast<int>(wxID_NONE);  // the toolkit's box asks twice
    seen = box;
    CallAfter([&, box] {
      PumpUntil([box] { return box->IsShown(); }, 5s);
      limit = box->FromDIP(460);  // the widest line, with a little room
      for (wxWindow* child : box->GetChildren()) {
        if (auto* line = dynamic_cast<wxStaticText*>(child)) {
          ++lines;
          const std::string label = line->GetLabelText().utf8_string();
          // A word wider than a line (the path) stands alone, as wide as it is.
          if (label.find(' ') != std::string::npos) widest = std::max(widest, line->GetSize().x);
          shown += label + " ";
        }
      }
      box->EndModal(wxID_OK);
    });
    return static_cast<int>(wxID_NONE);
  });
  MessageBoxA(nullptr, text, "Scrivlet", MB_ICONERROR);
  EXPECT_GT(lines, 1);
  EXPECT_LE(widest, limit);
  // Every word is there, in order, the path whole on a line of its own.
  std::string words;
  for (char c : shown) {
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  }
  EXPECT_EQ(words, text + " ");
}

}  // namespace
