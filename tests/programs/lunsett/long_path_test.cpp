// Lunsett with its settings in a folder whose path passes 260 characters: it starts, shows its
// window and saves its settings there when the window closes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "suite/fileengine/XlFileUtils.h"
#include "tests/programs/lunsett/LunsettFixture.h"
#include "tests/support/ChildProcess.h"

namespace {

TEST(LunsettLongPath, SettingsInAFolderPast260CharactersAreSavedOnClose) {
    test::LunsettFixture f;
    std::wstring folder = f.dir.Path();
    while (folder.size() < 300) {
        folder += L"\\" + std::wstring(60, L'l');
        ASSERT_TRUE(CreateDirectoryW(MakeXLPath(folder).c_str(), nullptr)) << GetLastError();
    }
    const std::wstring settings = folder + L"\\Lunsett.ini";
    HANDLE file = CreateFileW(MakeXLPath(settings).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const std::string bytes = test::Utf16File(L"[Config]\r\nLastDir=C:\\kept\r\n");
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);

    test::ChildProcess p(L"\"" + f.programDir + L"\\lunsett.exe\" \"/ini:" + folder + L"\\\"",
                         {{L"CORVEX_JOURNAL", f.corvexJournal},
                          {L"CORVEX_SCENARIO", f.corvexScenario},
                          {L"SUITE_MSG_JOURNAL", f.messageJournal}},
                         f.dir.Path());
    HWND main = nullptr;
    ASSERT_TRUE(test::WaitFor([&] { return (main = test::FindTopWindowOfClass(p.Id(), L"TLunsettMainForm")) != nullptr; }, 30000));
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.Wait(30000), 0);

    WIN32_FILE_ATTRIBUTE_DATA info{};
    ASSERT_TRUE(GetFileAttributesExW(MakeXLPath(settings).c_str(), GetFileExInfoStandard, &info));
    EXPECT_GT(info.nFileSizeLow, bytes.size());  // written back whole, with its other sections
    // Nothing else (no temporary file) is left beside it.
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(MakeXLPath(folder + L"\\*.tmp").c_str(), &data);
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
}

}  // namespace
