// Windows helpers against the real system of the test's Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/core/system/WinApiUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// A null module stands for the running test program, which the tests use as a process and file
// known to exist.
std::wstring OwnExePath() {
    wchar_t path[MAX_PATH]{};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// Windows paths and names ignore case, so both sides of a comparison are raised to capitals first.
std::wstring Upper(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
}

// Sets an environment variable for one test and puts the old value back.
class EnvScope {
public:
    // Only the pointer to the name is stored, so the name must outlive the object, as a literal
    // does. An absent variable leaves had_ false, and the destructor then passes null, which
    // removes the variable again.
    EnvScope(const wchar_t* name, const wchar_t* value) : name_(name) {
        wchar_t old[2048];
        DWORD n = GetEnvironmentVariableW(name, old, 2048);
        had_ = n > 0 && n < 2048;
        if (had_) old_.assign(old, n);
        SetEnvironmentVariableW(name, value);
    }
    ~EnvScope() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

private:
    const wchar_t* name_;
    bool had_ = false;
    std::wstring old_;
};

TEST(WinApiUtils, VersionResourceOfASystemLibrary) {
    std::wstring dll = GetWindowsDir() + L"\\system32\\kernel32.dll";
    TFileVersionInfo info;
    ASSERT_TRUE(ReadFileVersionInfo(dll, info));
    // An empty version has to end the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(info.Version.empty());
    EXPECT_NE(info.Version.back(), L' ');
    std::wstring shortVersion = GetShortFileVersion(dll, L"none");
    EXPECT_EQ(info.Version.substr(0, shortVersion.size()), shortVersion);
    // The short version must end at a part boundary. Without this check "6.1.76" would pass as a
    // prefix of "6.1.7601.0".
    EXPECT_EQ(info.Version[shortVersion.size()], L'.');
}

TEST(WinApiUtils, VersionResourceOfASuiteProgram) {
    std::wstring exe = test::BinaryDir() + L"\\bin\\rebbo.exe";
    TFileVersionInfo info;
    ASSERT_TRUE(ReadFileVersionInfo(exe, info));
    EXPECT_EQ(info.InternalName, L"Rebbo");
    EXPECT_EQ(info.Company, L"Corvane");
    EXPECT_EQ(info.Description, L"Restart helper");
    EXPECT_EQ(info.ProductName, L"Corvane suite");
    EXPECT_TRUE(info.Copyright.empty());
    // The short form leaves out the fourth part, which is 0 for this program.
    EXPECT_EQ(GetShortFileVersion(exe, L"x") + L".0", info.Version);
}

TEST(WinApiUtils, FileWithoutVersionResource) {
    TFileVersionInfo info;
    // The old content shows that a failed read still clears the structure, so callers never see
    // data of an earlier file.
    info.Company = L"stale";
    EXPECT_FALSE(ReadFileVersionInfo(OwnExePath(), info));
    EXPECT_TRUE(info.Company.empty());
    EXPECT_EQ(GetShortFileVersion(OwnExePath(), L"0.0.0.0"), L"0.0.0.0");
    test::TempDir dir;
    EXPECT_EQ(GetShortFileVersion(dir.File(L"missing.exe"), L"x"), L"x");
}

TEST(WinApiUtils, ProcessListFindsThisProgram) {
    std::wstring path = OwnExePath();
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    // With false the bare file name is compared, with true the full path; capitals in the argument
    // must not matter.
    EXPECT_TRUE(IsProcessRunning(Upper(name), false));
    EXPECT_TRUE(IsProcessRunning(Upper(path), true));
    EXPECT_FALSE(IsProcessRunning(name, true));  // a bare name never equals a full path
    EXPECT_FALSE(IsProcessRunning(L"no-such-program-4711.exe", false));
    EXPECT_EQ(Upper(GetProcessImagePath(GetCurrentProcessId())), Upper(path));
    // No process has this id, and the answer is an empty path.
    EXPECT_EQ(GetProcessImagePath(0xFFFFFFF0u), L"");
}

TEST(WinApiUtils, LoadLibrarySafeIgnoresAPlantedLibrary) {
    test::TempDir dir;
    // A real library under a new name is used, so that loading it could succeed and its name
    // matches nothing in the system folders.
    ASSERT_TRUE(CopyFileW((GetWindowsDir() + L"\\system32\\version.dll").c_str(),
                          dir.File(L"suiteplanted.dll").c_str(), FALSE));
    wchar_t oldDir[MAX_PATH]{};
    GetCurrentDirectoryW(MAX_PATH, oldDir);
    ASSERT_TRUE(SetCurrentDirectoryW(dir.Path().c_str()));
    // This load proves that the trap works; without it a null from LoadLibrarySafe could just mean
    // an unusable copy.
    HMODULE planted = LoadLibraryW(L"suiteplanted.dll");  // the unsafe search finds it
    // The copy must be released before the next call, because a bare name also finds a module that
    // is already loaded.
    if (planted) FreeLibrary(planted);
    HMODULE safe = LoadLibrarySafe(L"suiteplanted.dll", SEM_NOOPENFILEERRORBOX);
    // The directory is put back before any check and before the temporary folder goes away, since
    // Windows does not delete a process's current directory.
    SetCurrentDirectoryW(oldDir);
    EXPECT_NE(planted, nullptr) << "the planted copy should be loadable by a bare-name search";
    EXPECT_EQ(safe, nullptr);
    if (safe) FreeLibrary(safe);

    // Genuine system libraries must still load, otherwise a function that always returns null
    // would pass.
    HMODULE powrprof = LoadLibrarySafe(L"powrprof.dll", SEM_NOOPENFILEERRORBOX);
    EXPECT_NE(powrprof, nullptr);
    if (powrprof) FreeLibrary(powrprof);
    EXPECT_NE(SetSuspendStateEntry(), nullptr);
}

TEST(WinApiUtils, LoadLibrarySafeRestoresErrorModeAndFloatingPointMask) {
    // SetErrorMode returns the previous mode, so the mode is read by setting 0 and immediately
    // restoring it. _controlfp with a zero mask only reads.
    UINT before = SetErrorMode(0);
    SetErrorMode(before);
    unsigned int mask = _controlfp(0, 0);
    HMODULE module = LoadLibrarySafe(L"secur32.dll", SEM_NOOPENFILEERRORBOX);
    EXPECT_NE(module, nullptr);
    if (module) FreeLibrary(module);
    EXPECT_EQ(_controlfp(0, 0), mask);
    // The same call reads the mode left behind and restores the old one, so later tests are
    // unaffected even if the next check fails.
    UINT after = SetErrorMode(before);
    EXPECT_EQ(after, before);
}

TEST(WinApiUtils, NamesAndFolders) {
    EXPECT_FALSE(GetCurrentUserName().empty());
    EXPECT_FALSE(GetLocalComputerName().empty());
    std::wstring domainUser = GetDomainUserName();
    ASSERT_FALSE(domainUser.empty());
    // The form of the combined name is left open; it only has to contain the user name, in any
    // case.
    EXPECT_NE(Upper(domainUser).find(Upper(GetCurrentUserName())), std::wstring::npos);
    std::wstring temp = GetTempDir();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_NE(GetFileAttributesW(GetWindowsDir().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WinApiUtils, AllUsersProfileWithoutTheVariableStaysAsWritten) {
    {
        // The inner block ends the change before the next part begins. An unknown variable stays
        // in the text with its percent signs, so the result is not empty.
        EnvScope unset(L"ALLUSERSPROFILE", nullptr);
        EXPECT_EQ(GetAllUsersProfileDir(), L"%ALLUSERSPROFILE%");
    }
    EnvScope set(L"PUBLIC", L"C:\\users\\Public");
    EXPECT_EQ(GetPublicDir(), L"C:\\users\\Public");
}

TEST(WinApiUtils, FailedLogonStartIsNeverReportedAsSuccess) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The user does not exist, so the start must fail, and the function has to return a nonzero
    // error code.
    std::uint32_t code = CreateProcessWithLogon(L"no-such-user", L"", L"wrong", 0, L"cmd.exe /c exit", 0, L"",
                                                startup, info);
    EXPECT_NE(code, 0u);
    // Should the start succeed after all, the handles are closed so that the failing test does not
    // leak them.
    if (code == 0) {
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
}

TEST(WinApiUtils, PlatformTests) {
    // These answers describe the environment the suite is run in, 64-bit Wine; on Windows proper
    // the first one fails.
    EXPECT_TRUE(IsRunningOnWine());
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_TRUE(Is64BitProcessor());
    EXPECT_TRUE(Is64BitWindows());
}

TEST(WinApiUtils, StreamEnumerationReportsAnErrorCodeWithoutAnOpenHandle) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"a.txt"), "x");
    TWin32FindStream stream;
    // Old content shows that the name is cleared when the search fails.
    stream.Name = L"stale";
    std::uint32_t code = FindFirstFileStream(dir.File(L"a.txt"), stream);
    if (code == 0) {
        // Windows proper: the unnamed data stream comes first.
        EXPECT_EQ(stream.Name, L"::$DATA");
        EXPECT_EQ(stream.Size, 1);
        FindClose(stream.FindHandle);
    } else {
        // Wine's FindFirstStreamW is a stub that answers 38.
        EXPECT_EQ(stream.FindHandle, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(stream.Name.empty());
    }
}

// Runs in a child started by MissingOptionalEntriesReportFailure, with every optional entry
// missing; it marks the file named by SUITE_TEST_CHILD_DONE when all its checks passed.
TEST(WinApiUtils, ChildWithoutOptionalEntries) {
    wchar_t done[MAX_PATH]{};
    // In a normal run the variable is missing and the test is skipped, because the optional
    // entries are then present and the checks would not hold.
    if (!GetEnvironmentVariableW(L"SUITE_TEST_CHILD_DONE", done, MAX_PATH)) GTEST_SKIP() << "run as a child only";
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"a.txt"), "x");
    TWin32FindStream stream;
    // 120 is ERROR_CALL_NOT_IMPLEMENTED. The handle must be invalid as well, and continuing with
    // it gives the same code.
    EXPECT_EQ(FindFirstFileStream(dir.File(L"a.txt"), stream), 120u);
    EXPECT_EQ(stream.FindHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindNextFileStream(stream), 120u);
    EXPECT_EQ(GetProcessImagePath(GetCurrentProcessId()), L"");
    // This program is running, but a search by full path cannot find it while image paths are
    // unavailable.
    EXPECT_FALSE(IsProcessRunning(OwnExePath(), true));
    EXPECT_EQ(SetSuspendStateEntry(), nullptr);
    EXPECT_EQ(CreateProcessWithLogonEntry(), nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    EXPECT_EQ(CreateProcessWithLogon(L"u", L"", L"p", 0, L"cmd.exe", 0, L"", startup, info), 120u);
    // The marker is written last and only without failures, so its presence proves that the checks
    // ran and passed.
    if (!HasFailure()) test::WriteFileBytes(done, "passed");
}

TEST(WinApiUtils, MissingOptionalEntriesReportFailure) {
    test::TempDir dir;
    std::wstring done = dir.File(L"done.txt");
    // The child inherits both variables at its start. They are removed right after it, before
    // ASSERT_TRUE can leave the test, so later tests in this process do not see them.
    SetEnvironmentVariableW(L"SUITE_TEST_NO_OPTIONAL_API", L"1");
    SetEnvironmentVariableW(L"SUITE_TEST_CHILD_DONE", done.c_str());
    // The filter limits the child to the one test; without it the child would run this test too
    // and start further children.
    std::wstring line = L"\"" + OwnExePath() + L"\" --gtest_filter=WinApiUtils.ChildWithoutOptionalEntries";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"SUITE_TEST_NO_OPTIONAL_API", nullptr);
    SetEnvironmentVariableW(L"SUITE_TEST_CHILD_DONE", nullptr);
    ASSERT_TRUE(started);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
    // Starting at 1 makes a failed query count as a failure.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(code, 0u);
    // The exit code is also 0 when the child skips its test or the filter matches nothing, so the
    // marker file is checked too.
    EXPECT_TRUE(test::FileExists(done));
}

}  // namespace
