// The gallery of the helpers' windows: Ostrop's uninstaller, Haltex's notice and Fenrik's
// message. Their first showing acts at once (Ostrop looks for the backup program, Haltex ends
// it), so the gallery shows them without that step: the window as the user first sees it.
// Ostrop's later steps show their messages: those of its showing as it shows them, those of
// its removal (which would remove the session's settings) as the same boxes with its texts.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/i18n/Translate.h"
#include "programs/helpers/fenrik/CvWdStartMain.h"
#include "programs/helpers/haltex/CvTermMain.h"
#include "programs/helpers/ostrop/UninstallMain.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/ExtSysUtils.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

class HelperForms : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
};

template <typename Form>
void ShowWithoutFirstStep(Form& form, const wchar_t* name) {
    form.OnShow = nullptr;
    form.Show();
    test::PumpMessages();
    gallery::Capture(form.Handle(), name);
}

TEST_F(HelperForms, Ostrop) {
    gallery::BeginForm();
    TMainForm form;
    ShowWithoutFirstStep(form, L"ostrop.main");
}

// Shown where the gallery runs, Ostrop finds neither the backup program nor the uninstaller
// beside it: one message each, then its window closes.
TEST_F(HelperForms, OstropFindsNothing) {
    TMainForm form;
    form.CvPath.clear();
    gallery::BeginForm();
    test::DialogDriver driver(60000);
    const struct {
        const wchar_t* form;
        std::wstring message;
    } messages[] = {{L"ostrop.backup-program-missing", SafeFormat(_(L"\"%s\" not found on this system!"), {L"Corvex.exe"})},
                    {L"ostrop.uninstaller-missing", _(L"Uninstaller not found!")}};
    for (const auto& m : messages)
        driver.Then([&m](HWND dialog) {
            EXPECT_NE(test::FindChild(dialog, m.message), nullptr) << test::Narrow(m.form) << " shows another window";
            gallery::Capture(dialog, m.form);
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        });
    form.Show();
    test::PumpMessages();
    EXPECT_TRUE(driver.Done());
}

TEST_F(HelperForms, OstropRemovalMessages) {
    gallery::CaptureModal(L"ostrop.delete-folder-failed", [] {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"Error deleting directory: \"%s\""),
                                                       {L"C:\\Users\\Ann\\AppData\\Roaming\\Corvex6\\"})));
    });
    gallery::CaptureModal(L"ostrop.uninstaller-failed", [] {
        ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"Starting Uninstaller failed (%s)!"),
                                                       {SystemErrorMessage(ERROR_ACCESS_DENIED)})));
    });
}

TEST_F(HelperForms, Haltex) {
    gallery::BeginForm();
    THauptForm form;
    ShowWithoutFirstStep(form, L"haltex.main");
}

TEST_F(HelperForms, Fenrik) {
    gallery::BeginForm();
    TfrmStartWdBackup form({});
    ShowWithoutFirstStep(form, L"fenrik.main");
}

}  // namespace
