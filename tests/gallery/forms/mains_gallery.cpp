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

// The programs run from a folder of the case's own, where they look for their catalogues.
void CopyCatalogues(const std::wstring& programDir) {
    const std::wstring from = test::BinaryDir() + L"\\bin\\locale\\de\\LC_MESSAGES\\";
    std::wstring to = programDir;
    for (const wchar_t* part : {L"\\locale", L"\\de", L"\\LC_MESSAGES"}) {
        to += part;
        CreateDirectoryW(to.c_str(), nullptr);
    }
    for (const wchar_t* name : {L"default.mo", L"runtime.mo", L"Units.mo"})
        CopyFileW((from + name).c_str(), (to + L"\\" + name).c_str(), FALSE);
}

class QuilmarMain : public testing::Test {
protected:
    void SetUp() override { gallery::PrepareVariant(); }
    // The picture is all the gallery needs: the program is ended without closing its window
    // (its private settings go with the case's folder).
    void TearDown() override { process.reset(); }
    test::QuilmarFixture f;
    std::unique_ptr<test::ChildProcess> process;
    HWND main = nullptr;
};

TEST_F(QuilmarMain, MainWindow) {
    f.AddProfileFolder(L"Profiles\\x.default");
    f.AddProfileFolder(L"Profiles\\y.work");
    f.WriteProfiles({{L"default", L"x.default"}, {L"work", L"y.work"}});
    f.WriteSettings(L"default");
    CopyCatalogues(f.programDir);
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
    void TearDown() override { process.reset(); }
};

TEST_F(HendraMain, MainWindow) {
    AddDevice(L"Phone", 6);
    AddDevice(L"Camera", 3);
    CopyCatalogues(programDir);
    gallery::BeginForm();
    Start(VariantOptions());
    ChooseDevice(L"Phone");
    test::FlushMessages(main);
    gallery::Capture(main, L"hendra.main");
}

}  // namespace
