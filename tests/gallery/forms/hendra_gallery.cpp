// The gallery of Hendra's dialogs: the file filter, the external programs and the file list to
// confirm, with the content a backup of a phone gives them.
#include <windows.h>

#include <gtest/gtest.h>

#include "programs/hendra/dialogs/ConfirmFilesDlg.h"
#include "programs/hendra/dialogs/ExtViewDlg.h"
#include "platform/i18n/Translate.h"
#include "programs/hendra/dialogs/FilterDlg.h"
#include "suite/fileengine/readside/filter/TextFilter.h"
#include "tests/gallery/forms/Gallery.h"

namespace {

class HendraForms : public testing::Test {
protected:
    void SetUp() override {
        gallery::PrepareVariant();
        SetFilterDialogIni(L"", L"");
    }
};

TEST_F(HendraForms, Filter) {
    gallery::CaptureModal(L"hendra.filter", [] {
        TTextFilter filter(true, true);
        filter.SetFilter(L"*.jpg;*.mp4;IMG_*.png");
        ExecuteFilterDialog(_(L"Filter for filenames"), _(L"Backup files"), true, true, filter);
    });
}

TEST_F(HendraForms, ExternalPrograms) {
    gallery::CaptureModal(L"hendra.external-programs", [] {
        std::wstring view = L"C:\\Tools\\view.exe", comp = L"C:\\Program Files\\cmp tool.exe", opt = L"/x";
        ExecuteExternalViewerDialog(view, comp, opt);
    });
}

TEST_F(HendraForms, ConfirmFiles) {
    gallery::CaptureModal(L"hendra.confirm-files", [] {
        TFileTransferList list;
        const std::wstring root = L"C:\\bk\\DCIM";
        list.AddItem(L"Phone <=>", ftTarget, L"", L"", 0, 0);
        list.AddItem(root, ftRoot, root, L"", 0, 0);
        list.AddAndSelectItem(root, ftDir, root, L"", 0, 0);
        list.AddAndSelectItem(L"IMG_20240503_101512.jpg", ftFile, root + L"\\IMG_20240503_101512.jpg", L"", 46000.0,
                              2400000, 0, false);
        list.AddAndSelectItem(L"VID_20240503_101633.mp4", ftFile, root + L"\\VID_20240503_101633.mp4", L"", 45000.0,
                              81000000, 0, false);
        list.AddAndSelectItem(L".\\Camera", ftDir, root + L"\\Camera", L"", 0, 0);
        list.AddAndSelectItem(L"backup.log", ftFile, root + L"\\Camera\\backup.log", L"", 0, 5, 0, false);
        ExecuteConfirmFiles(cmCleanupFiles, cmNone, L"Phone pictures", L"C:\\bk\\", L"", L"", L"", L"", false, 4,
                            list);
    });
}

}  // namespace
