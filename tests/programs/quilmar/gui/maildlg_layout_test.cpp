// The mail dialog's closing row in English and German: Test, OK and Cancel from the right edge,
// their designed gaps apart, each as wide as its caption needs beside its glyph. In German
// "Abbrechen" needs more than the designed width: the row would come closer to the action group
// than designed, so the dialog widens by what it lacks and what ends at its right edge follows.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ui/Application.h"
#include "suite/mail/MailDlg.h"
#include "tests/programs/german/GermanTexts.h"
#include "tests/support/Gui.h"

namespace {

class NoSender : public TTestMailSender {
public:
    bool SendTestMail(const TMailData&, TSendErrors&) override { return false; }
    std::wstring LogFile() const override { return L""; }
};

int RightOf(const ui::Window& w) { return w.Left() + w.Width(); }

TEST(MailDialogLayout, ClosingRowGrowsToItsCaptionsAndTheDialogWidensByWhatItLacks) {
    ui::App().Initialize();
    for (const bool german : {false, true}) {
        SCOPED_TRACE(german ? "German" : "English");
        std::optional<german_test::GermanScope> language;
        if (german) language.emplace();
        NoSender sender;
        TMailData data = DefaultMailData();
        TMailMode mode = mmAlways;
        TMailDialog d;
        test::DialogDriver driver;
        driver.Then([&](HWND hwnd) {
            const int right = d.ClientSize().cx - d.Scale(8);
            EXPECT_EQ(RightOf(d.CancelBtn), right);
            EXPECT_EQ(RightOf(d.OKBtn) + d.Scale(4), d.CancelBtn.Left());
            EXPECT_EQ(RightOf(d.btnTest) + d.Scale(4), d.OKBtn.Left());
            for (TNxButton* b : {&d.btnTest, &d.OKBtn, &d.CancelBtn})
                EXPECT_GE(b->Width(), b->FitWidth()) << test::Narrow(b->Caption);
            // What ends at the right edge follows it.
            for (const ui::Window* w : std::initializer_list<const ui::Window*>{&d.btnPwd, &d.cbReplyTo, &d.btnEditFile})
                EXPECT_EQ(RightOf(*w), right);
            if (german) {
                EXPECT_GT(d.CancelBtn.Width(), d.Scale(78));
                EXPECT_GT(d.ClientSize().cx, d.Scale(560));
                EXPECT_EQ(d.btnTest.Left() - RightOf(d.rgAction), d.Scale(10));
            } else {
                EXPECT_EQ(d.CancelBtn.Width(), d.Scale(78));
                EXPECT_EQ(d.ClientSize().cx, d.Scale(560));
                EXPECT_EQ(d.btnTest.Left(), d.Scale(336));
            }
            EXPECT_EQ(german_test::InspectDrawn(hwnd), 0);
            test::ClickButton(d.CancelBtn.Handle());
        });
        EXPECT_FALSE(d.Execute(sender, L"Backup mail data", data, mode));
        EXPECT_TRUE(driver.Done());
    }
}

}  // namespace
