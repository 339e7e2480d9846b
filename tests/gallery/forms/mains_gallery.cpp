// The gallery of the main windows that are whole programs of their own: the real quilmar.exe
// and hendra.exe, started with their settings in a private folder of each case (Quilmar's
// "ini" option, Hendra's portable program folder), in the variant's language and style.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/gallery/forms/Gallery.h"
#include "tests/programs/hendra/gui/HendraWindow.h"
#include "tests/programs/quilmar/QuilmarFixture.h"
#include "tests/programs/quilmar/gui/QmWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Gui.h"

namespace {

// The options that show a program in the variant's language and style.
std::wstring VariantOptions() {
    const gallery::Variant& variant = gallery::CurrentVariant();
    return L"/lang:" + variant.language + (variant.dark ? L" /dark" : L"");
}

class QuilmarMain : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override {
        if (!process) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        process->Wait(60000);
    }
    test::QuilmarFixture f;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr;
};

TEST_F(QuilmarMain, MainWindow) {
    f.AddProfileFolder(L"Profiles\\x.default");
    f.AddProfileFolder(L"Profiles\\y.work");
    f.WriteProfiles({{L"default", L"x.default"}, {L"work", L"y.work"}});
    f.WriteSettings(L"default");
    gallery::BeginForm();
    process = std::make_unique<test::ChildProcess>(f.CommandLine(VariantOptions()), f.Environment(), f.dir.Path());
    ASSERT_TRUE(test::WaitUntil([&] { return (main = test::MainWindowOf(process->Id())) != nullptr; }, 60000));
    ASSERT_TRUE(test::WaitUntil([&] { return test::HasEditWithText(main, f.backupDir); }, 20000));
    test::FlushMessages(main);
    gallery::Capture(main, L"quilmar.main");
}

class HendraMain : public hendra_test::HendraWindow {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    void TearDown() override {
        if (!process) return;
        PostMessageW(main, WM_CLOSE, 0, 0);
        process->Wait(60000);
    }
};

TEST_F(HendraMain, MainWindow) {
    AddDevice(L"Phone", 6);
    AddDevice(L"Camera", 3);
    gallery::BeginForm();
    Start(VariantOptions());
    ChooseDevice(L"Phone");
    test::FlushMessages(main);
    gallery::Capture(main, L"hendra.main");
}

}  // namespace
