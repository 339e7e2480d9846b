// The long-path rule and the system-call seam: paths are made full before they get the "\\?\"
// prefix (which switches off the system's own translations), and in test builds a long path
// reaching the system without the prefix is reported.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/runtime/files/LongPath.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring Repeat(wchar_t c, std::size_t n) { return std::wstring(n, c); }

// The current folder, for a while.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder) : saved_(rtl::CurrentDirectory()) {
        SetCurrentDirectoryW(folder.c_str());
    }
    ~CurrentFolder() { SetCurrentDirectoryW(saved_.c_str()); }

private:
    std::wstring saved_;
};

TEST(ExtendedLengthPath, MakesThePathFullBeforeThePrefix) {
    test::TempDir dir;
    CurrentFolder current(dir.Path());
    const std::wstring here = dir.Path();
    const std::wstring drive = here.substr(0, 2);
    const std::wstring name = Repeat(L'n', 250);
    const struct {
        std::wstring in, out;
    } cases[] = {
        {L"sub\\" + name, L"\\\\?\\" + here + L"\\sub\\" + name},                       // relative
        {drive + name, L"\\\\?\\" + here + L"\\" + name},                                // drive-relative ("C:x")
        {L"C:/a/" + name, L"\\\\?\\C:\\a\\" + name},                                     // "/" as delimiter
        {L"C:\\a\\.\\b\\..\\" + name, L"\\\\?\\C:\\a\\" + name},                          // "." and ".." steps
        {L"//server/share/" + name, L"\\\\?\\UNC\\server\\share\\" + name},              // network path with "/"
        {L"C:\\" + name + L"\\..\\short", L"C:\\short"},                                 // long only before it is resolved
        {L"\\\\.\\" + name, L"\\\\.\\" + name},                                          // a device
        {L"sub\\short", L"sub\\short"},                                                   // short: the system resolves it
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::ExtendedLengthPath(c.in), c.out) << test::Narrow(c.in);
}

// A file past 260 characters reached by a relative name with "/" delimiters: the rule's full
// form is what the system opens.
TEST(ExtendedLengthPath, ARelativeLongNameWithSlashesOpens) {
    test::TempDir dir;
    CurrentFolder current(dir.Path());
    std::wstring relative = L".";
    for (int i = 0; i < 5; ++i) {
        relative += L"/" + Repeat(L'd', 60);
        ASSERT_TRUE(sysfile::CreateDir(relative)) << GetLastError();
    }
    const std::wstring file = relative + L"/file.txt";
    HANDLE h = sysfile::Open(file, GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(h);
    EXPECT_TRUE(sysfile::Exists(dir.Path() + L"\\" + relative.substr(2) + L"\\file.txt"));
    EXPECT_TRUE(sysfile::Delete(file));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(sysfile::RemoveDir(relative)) << GetLastError();
        relative.resize(relative.size() - 61);
    }
}

TEST(SystemFiles, CreateDirTreeMakesEveryMissingFolderOfALongPath) {
    test::TempDir dir;
    std::wstring deep = dir.Path();
    while (deep.size() < 400) deep += L"\\" + Repeat(L't', 70);
    EXPECT_EQ(sysfile::CreateDirTree(deep), 0u);
    EXPECT_TRUE(sysfile::IsDirectory(deep));
    EXPECT_EQ(sysfile::CreateDirTree(deep), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    while (deep.size() > dir.Path().size()) {
        EXPECT_TRUE(sysfile::RemoveDir(deep)) << GetLastError();
        deep.resize(deep.find_last_of(L'\\'));
    }
}

// The seam writes a long path without its prefix to the log the test support reads, and
// nothing for a prefixed or a short one.
TEST(SystemFiles, TheSeamReportsALongPathWithoutItsPrefix) {
    test::TempDir dir;
    const std::wstring log = dir.File(L"long-paths.log");
    const std::wstring outer = rtl::EnvironmentVariable(L"SUITE_LONG_PATH_LOG");
    SetEnvironmentVariableW(L"SUITE_LONG_PATH_LOG", log.c_str());
    const std::wstring bare = L"C:\\" + Repeat(L'p', 245);
    sysfile::CheckSystemPath(L"\\\\?\\" + bare);
    sysfile::CheckSystemPath(L"C:\\short");
    EXPECT_FALSE(test::FileExists(log));
    sysfile::CheckSystemPath(bare);
    SetEnvironmentVariableW(L"SUITE_LONG_PATH_LOG", outer.empty() ? nullptr : outer.c_str());
    ASSERT_TRUE(test::FileExists(log));
    EXPECT_NE(test::ReadFileBytes(log).find(test::Narrow(bare)), std::string::npos);
}

// Texts of any length from the system, whatever it answers for a buffer too small.
TEST(StringFromSystem, GrowsUntilTheAnswerFits) {
    const std::wstring longValue = Repeat(L'v', 5000);
    SetEnvironmentVariableW(L"SUITE_TEST_LONG_VALUE", longValue.c_str());
    EXPECT_EQ(rtl::EnvironmentVariable(L"SUITE_TEST_LONG_VALUE"), longValue);
    SetEnvironmentVariableW(L"SUITE_TEST_LONG_VALUE", nullptr);
    EXPECT_EQ(rtl::EnvironmentVariable(L"SUITE_TEST_LONG_VALUE"), L"");
    // GetModuleFileName answers a small buffer with its size, not the size needed.
    const std::wstring module = rtl::ModuleFileName();
    EXPECT_GT(module.size(), 4u);
    EXPECT_EQ(module.substr(module.size() - 4), L".exe");
    EXPECT_EQ(rtl::StringFromSystem([](wchar_t* b, DWORD n) { return GetModuleFileNameW(nullptr, b, n); }, 3), module);
}

}  // namespace
