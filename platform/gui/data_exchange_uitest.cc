/*
 * Runs whole exchange passes against real widgets: the fixture holds one dialog and the member
 * variables, and a test sets one side, runs a pass and compares the other. A failing pass shows a
 * modal message, so the failure tests install an answerer before the pass and then look at what it
 * saw, which control failed and which values stayed. The last test needs no dialog and feeds texts
 * straight to the number parser.
 */
#include "platform/gui/data_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include "testing/ui_test_support.h"

namespace {

enum { kCheck = 101, kText = 102, kNumber = 103, kSecondNumber = 104 };

// A dialog with one control of each kind the exchange knows.
class ExchangeTest : public ::testing::Test {
 protected:
  // The dialog is shown and pending events run before a test starts, since the focus checks need a
  // window that is really on screen.
  void SetUp() override {
    dialog_ = new wxDialog(nullptr, wxID_ANY, "exchange");
    check_ = new wxCheckBox(dialog_, kCheck, "check");
    text_ = new wxTextCtrl(dialog_, kText, "", wxPoint(0, 30));
    number_ = new wxTextCtrl(dialog_, kNumber, "", wxPoint(0, 60));
    second_ = new wxTextCtrl(dialog_, kSecondNumber, "", wxPoint(0, 90));
    dialog_->Show();
    PumpEvents();
  }
  // The controls are children of the dialog and go with it, so they are not deleted here.
  void TearDown() override { dialog_->Destroy(); }

  // One exchange pass over the four values, in order, with 1..100 on the first number.
  bool Exchange(bool save) {
    CDataExchange dx(dialog_, save);
    DDX_Check(&dx, kCheck, flag_);
    DDX_Text(&dx, kText, text_value_);
    DDX_Text(&dx, kNumber, first_);
    // Must directly follow the exchange of first_, because a failure is reported about the control
    // exchanged last. The second number has no such check, so 99999 passes there.
    DDV_MinMaxInt(&dx, first_, 1, 100);
    DDX_Text(&dx, kSecondNumber, second_value_);
    failedControl_ = dx.FailedControl();
    return !dx.Failed();
  }

  wxDialog* dialog_ = nullptr;
  wxCheckBox* check_ = nullptr;
  wxTextCtrl* text_ = nullptr;
  wxTextCtrl* number_ = nullptr;
  wxTextCtrl* second_ = nullptr;
  int flag_ = 0;
  std::string text_value_;
  int first_ = 0;
  int second_value_ = 0;
  int failedControl_ = 0;
};

TEST_F(ExchangeTest, ValuesGoToTheControlsAndComeBack) {
  flag_ = 7;  // any nonzero value checks the box
  // In Windows-1252, 0xE9 is é, and 0x93 and 0x94 are the curly quotes.
  text_value_ = "caf\xe9 \x93quoted\x94";
  first_ = 20;
  second_value_ = -3;
  ASSERT_TRUE(Exchange(false));
  EXPECT_TRUE(check_->GetValue());
  EXPECT_EQ(text_->GetValue(), wxString::FromUTF8("café “quoted”"));
  EXPECT_EQ(number_->GetValue(), "20");
  EXPECT_EQ(second_->GetValue(), "-3");

  check_->SetValue(false);
  text_->ChangeValue(wxString::FromUTF8("naïve – \u4e2d"));  // a character with no byte becomes '?'
  number_->ChangeValue(" 100 ");
  second_->ChangeValue("+0");
  ASSERT_TRUE(Exchange(true));
  EXPECT_EQ(flag_, 0);
  EXPECT_EQ(text_value_, "na\xefve \x96 ?");
  EXPECT_EQ(first_, 100);
  EXPECT_EQ(second_value_, 0);
  // flag_ is 0 by now, so reading 1 shows that a checked box gives 1 and not the 7 set at the
  // start.
  check_->SetValue(true);
  ASSERT_TRUE(Exchange(true));
  EXPECT_EQ(flag_, 1);
}

TEST_F(ExchangeTest, TheFirstBadValueIsReportedAndStopsTheExchange) {
  const struct {
    const char* first;
    const char* second;
    int failed;            // 0: the exchange succeeds
    const char* message;
  } cases[] = {
      {"1", "0", 0, ""},
      {"100", "99999", 0, ""},
      {"", "5", kNumber, "Please enter a whole number."},
      {"12a", "5", kNumber, "Please enter a whole number."},
      {"0", "5", kNumber, "Please enter a whole number from 1 to 100."},
      {"101", "5", kNumber, "Please enter a whole number from 1 to 100."},
      {"0", "x", kNumber, "Please enter a whole number from 1 to 100."},  // only the first is reported
      {"50", "", kSecondNumber, "Please enter a whole number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " / " + c.second);
    // No input of the table is -1, so a member that a failed pass left alone can be recognised.
    first_ = -1;
    second_value_ = -1;
    number_->ChangeValue(c.first);
    second_->ChangeValue(c.second);
    // Must exist before the pass, or the modal message would wait for a user. Each case has its
    // own, so Seen() counts only that case's messages.
    ModalAnswerer answers([](wxDialog*) { return wxID_OK; });
    EXPECT_EQ(Exchange(true), c.failed == 0);
    EXPECT_EQ(failedControl_, c.failed);
    if (c.failed == 0) {
      EXPECT_TRUE(answers.Seen().empty());
      continue;
    }
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].message, c.message);
    EXPECT_EQ(answers.Seen()[0].title, "Scrivlet");
    EXPECT_EQ(second_value_, -1);  // nothing after the failure was taken
    wxTextCtrl* failed = c.failed == kNumber ? number_ : second_;
    EXPECT_EQ(wxWindow::FindFocus(), failed);
  }
}

TEST_F(ExchangeTest, AMissingOrMismatchedControlFailsWithoutAMessage) {
  ModalAnswerer answers([](wxDialog*) { return wxID_OK; });
  CDataExchange missing(dialog_, FALSE);
  int value = 0;
  DDX_Check(&missing, 999, value);
  EXPECT_TRUE(missing.Failed());
  EXPECT_EQ(missing.FailedControl(), 999);

  CDataExchange mismatched(dialog_, FALSE);
  wxCheckBox* box = nullptr;
  DDX_Control(&mismatched, kText, box);  // the text field is no check box
  EXPECT_EQ(box, nullptr);
  EXPECT_TRUE(mismatched.Failed());

  CDataExchange bound(dialog_, FALSE);
  // box is still null after the failed cast, so it can be bound now. This takes a new pass,
  // because a failed one ignores further calls.
  DDX_Control(&bound, kCheck, box);
  EXPECT_EQ(box, check_);
  EXPECT_FALSE(bound.Failed());
  EXPECT_TRUE(answers.Seen().empty());
}

TEST(WholeNumber, AcceptsBlanksAndASignWithinTheRangeOfInt) {
  // 2147483647 and -2147483648 are the limits of int and pass; one step beyond either fails. The
  // lower limit is written as -2147483647 - 1 because 2147483648 does not fit an int before the
  // minus applies. Leading zeros do not mean octal: 007 is 7.
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"20", true, 20},          {" 20 ", true, 20},        {"\t7", true, 7},
      {"+5", true, 5},           {"-3", true, -3},          {"007", true, 7},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},  {"-2147483649", false, 0}, {"99999999999999999999", false, 0},
      {"", false, 0},            {" ", false, 0},           {"+", false, 0},
      {"12a", false, 0},         {"1 2", false, 0},         {"0x10", false, 0},
      {"1.5", false, 0},         {"--1", false, 0},
  };
  for (const auto& c : cases) {
    int value = 0;
    EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
