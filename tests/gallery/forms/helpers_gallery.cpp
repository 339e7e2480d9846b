// The gallery of the helpers' windows: Ostrop's uninstaller, Haltex's notice and Fenrik's
// message. Their first showing acts at once (Ostrop looks for the backup program, Haltex ends
// it), so the gallery shows them without that step: the window as the user first sees it.
#include <windows.h>

#include <gtest/gtest.h>

#include "programs/helpers/fenrik/CvWdStartMain.h"
#include "programs/helpers/haltex/CvTermMain.h"
#include "programs/helpers/ostrop/UninstallMain.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"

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
