// The gallery of Wardel's forms: the status dialog of the tray icon, the filter of a watched
// folder and the start screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/wardel/MonTask.h"
#include "programs/wardel/ShowFilterDialog.h"
#include "programs/wardel/ShowInfoDialog.h"
#include "programs/wardel/StartScreen.h"
#include "tests/gallery/forms/Gallery.h"
#include "tests/support/Gui.h"

namespace {

class WardelForms : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
};

TEST_F(WardelForms, StatusDialog) {
    gallery::CaptureModal(
        L"wardel.status",
        [] {
            MONITORINFO info{};
            info.cbSize = sizeof(info);
            GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
            ShowInfoDialog(L"Wardel - Vers. 1.1",
                           L"Directories to be monitored\r\n1. Directory: C:\\Users\\Ann\\Documents\r\n"
                           L"2. Directory: D:\\Projects\\Website",
                           L"Edit monitoring", StatusDialogAnchor(ABE_BOTTOM, info.rcWork, 50), true, true, true,
                           [](std::vector<std::wstring>& list) {
                               list = {L"C:\\Users\\Ann\\Documents\\letter.docx", L"D:\\Projects\\Website\\index.html"};
                           });
        },
        [](HWND) {
            UpdateInfoDialogStatus(L"Next backup in 4 min", L"2 changed files");
            test::PumpMessages();
        });
}

TEST_F(WardelForms, Filter) {
    gallery::CaptureModal(L"wardel.filter", [] {
        TMonFilter filter;
        filter.IncludeSubDirs = true;
        filter.IncludeExts = true;
        filter.SubDirList.Add(L"Drafts");
        filter.ExtList.Add(L"docx");
        filter.ExtList.Add(L"xlsx");
        ShowFilterDialog(filter);
    });
}

TEST_F(WardelForms, StartScreen) {
    gallery::BeginForm();
    TStartScreen screen;
    screen.ShowMsg(L"Wardel - Vers. 1.1 (64-bit)");
    test::PumpMessages();
    gallery::Capture(screen.Handle(), L"wardel.start-screen");
}

}  // namespace
