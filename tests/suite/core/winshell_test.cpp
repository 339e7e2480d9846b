// Shell folders, shortcut files and file operations with real files.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Com.h"
#include "suite/core/system/WinShell.h"
#include "tests/support/TestSupport.h"

namespace {

// The shell calls of this process are written to a journal (chosen at their first use, so the
// variable is set before any test runs); each call still runs, except a delete to the bin.
std::wstring JournalPath() {
    // The lambda runs once, on the first call, because the local is static; later calls return the
    // same path without deleting the journal again. The process id in the name keeps test programs
    // running side by side from sharing a file.
    static const std::wstring path = [] {
        wchar_t temp[MAX_PATH]{};
        GetTempPathW(MAX_PATH, temp);
        std::wstring file = std::wstring(temp) + L"winshell-journal-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        DeleteFileW(file.c_str());
        SetEnvironmentVariableW(L"SUITE_SHELL_JOURNAL", file.c_str());
        // SetEnvironmentVariableW does not update the C runtime's own copy of the environment, so
        // the variable is set there too; code that reads it through _wgetenv would otherwise miss
        // it.
        _wputenv_s(L"SUITE_SHELL_JOURNAL", file.c_str());
        return file;
    }();
    return path;
}
// The initialiser of this namespace-scope constant makes the first call before the tests start.
// Without it the variable would be set by whichever test first asks for the journal, perhaps after
// a shell call.
const std::wstring journalAtStart = JournalPath();

// The journal lines written while `run` ran.
std::vector<std::string> JournalOf(const std::function<void()>& run) {
    // The journal keeps growing through the process, so its size before the run marks where the
    // new text starts; a journal not yet written counts as size 0. With 80 bytes before and 130
    // after, the last 50 are split into lines.
    const std::size_t before = test::FileExists(JournalPath()) ? test::ReadFileBytes(JournalPath()).size() : 0;
    run();
    std::string added = test::FileExists(JournalPath()) ? test::ReadFileBytes(JournalPath()).substr(before) : "";
    std::vector<std::string> lines;
    // Cuts the text at each newline and drops the newline itself: "a\nb\n" gives "a" and "b". A
    // tail without a newline is left out.
    for (std::size_t end; (end = added.find('\n')) != std::string::npos; added.erase(0, end + 1))
        lines.push_back(added.substr(0, end));
    return lines;
}

// One row of the link test. The strings are both what is written into the link and what must be
// read back, so an empty string must come back empty.
struct LinkCase {
    bool runAs;
    const wchar_t* arguments;
    const wchar_t* workDir;
    const wchar_t* description;
};

class ShellLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(ShellLinks, WrittenLinkReadsBack) {
    // COM has to be running on this thread before the link is written or read. Declared first, it
    // is also the last local to be destroyed.
    w32::ComInit com;
    test::TempDir dir;
    std::wstring target = dir.File(L"tool.exe");
    test::WriteFileBytes(target, "MZ");
    std::wstring link = dir.File(L"Tool.lnk");
    const LinkCase& c = GetParam();
    ASSERT_HRESULT_SUCCEEDED(CreateShellLink(link, target, c.arguments, c.workDir, c.description, c.runAs));
    std::wstring t, a, w, d;
    // Starts as the opposite of the expected value, so a reader that never sets the flag fails the
    // test in both rows.
    bool runAs = !c.runAs;
    ASSERT_HRESULT_SUCCEEDED(ReadShellLinkEx(link, t, a, w, d, runAs));
    // Paths are compared without regard to case, as Windows treats them; the other three strings
    // must match exactly.
    EXPECT_EQ(_wcsicmp(t.c_str(), target.c_str()), 0) << test::Narrow(t);
    EXPECT_EQ(a, c.arguments);
    EXPECT_EQ(w, c.workDir);
    EXPECT_EQ(d, c.description);
    EXPECT_EQ(runAs, c.runAs);
    // The run-as bit sits in the link's header flags (offset 20, 0x2000): check the bytes too.
    std::string bytes = test::ReadFileBytes(link);
    // Stops the test before bytes 20 and 21 are indexed in a file that is too short.
    ASSERT_GT(bytes.size(), 24u);
    // The field is little-endian, and its low two bytes are enough for this bit: 0x20 in byte 21
    // becomes 0x20 << 8 = 0x2000. The casts to unsigned char keep bytes above 0x7F from being
    // sign-extended into the higher bits.
    unsigned flags = static_cast<unsigned char>(bytes[20]) | static_cast<unsigned char>(bytes[21]) << 8;
    EXPECT_EQ((flags & 0x2000) != 0, c.runAs);
}

// One row fills every field and sets the flag, the other leaves all of them empty and the flag
// clear.
INSTANTIATE_TEST_SUITE_P(Cases, ShellLinks,
                         testing::Values(LinkCase{true, L"/force /close", L"C:\\work", L"Nightly backup"},
                                         LinkCase{false, L"", L"", L""}));

TEST(ShellLinksEx, RunAsLinkWrittenTwiceKeepsTheFlag) {
    w32::ComInit com;
    test::TempDir dir;
    std::wstring target = dir.File(L"tool.exe");
    test::WriteFileBytes(target, "MZ");
    std::wstring link = dir.File(L"a.lnk");
    ASSERT_HRESULT_SUCCEEDED(CreateShellLinkEx(link, target, L"", L"/x", L"", L"", 0, true));
    // This write meets an existing link whose run-as bit is already set. Flipping the bit instead
    // of setting it would clear it here (0x2000 ^ 0x2000 = 0), which a single write cannot show.
    // The new arguments prove that the second write took effect.
    ASSERT_HRESULT_SUCCEEDED(CreateShellLinkEx(link, target, target, L"/y", L"", L"", 0, true));
    std::wstring t, a, w, d;
    bool runAs = false;
    ASSERT_HRESULT_SUCCEEDED(ReadShellLinkEx(link, t, a, w, d, runAs));
    EXPECT_TRUE(runAs);
    EXPECT_EQ(a, L"/y");
}

TEST(ShellLinksEx, MissingAndUnreadableLinks) {
    test::TempDir dir;
    // The outputs start filled and the flag starts true, so the checks below show that a failed
    // read clears them rather than leaving old values for the caller.
    std::wstring t = L"x", a = L"x", w = L"x", d = L"x";
    bool runAs = true;
    // No COM on this thread: a missing file must be answered before any COM object is made.
    EXPECT_EQ(ReadShellLinkEx(dir.File(L"none.lnk"), t, a, w, d, runAs), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(t.empty() && a.empty() && w.empty() && d.empty());
    EXPECT_FALSE(runAs);
    // Filled again because the call before has emptied it; otherwise the next check would pass
    // without ReadShellLink doing anything.
    t = L"x";
    EXPECT_FALSE(ReadShellLink(dir.File(L"none.lnk"), t, a, w, d));
    EXPECT_TRUE(t.empty());

    // Started this late on purpose: the missing-file cases above must run without COM, while the
    // broken file exists and has to be really opened and parsed.
    w32::ComInit com;
    test::WriteFileBytes(dir.File(L"broken.lnk"), "this is not a shell link at all");
    EXPECT_TRUE(FAILED(ReadShellLinkEx(dir.File(L"broken.lnk"), t, a, w, d, runAs)));
    EXPECT_FALSE(ReadShellLink(dir.File(L"broken.lnk"), t, a, w, d));
    EXPECT_TRUE(t.empty());
}

TEST(ShellFolders, ProgramFilesKindsTakeTheEnvironmentFirst) {
    wchar_t old[1024]{};
    DWORD had = GetEnvironmentVariableW(L"ProgramFiles(x86)", old, 1024);
    // A null value removes the variable, which leaves the known folder as the source of the
    // answer.
    SetEnvironmentVariableW(L"ProgramFiles(x86)", nullptr);
    std::wstring known = GetProgramFilesFolder(2);
    PWSTR path = nullptr;
    ASSERT_HRESULT_SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFilesX86, 0, nullptr, &path));
    EXPECT_EQ(known, path);
    // SHGetKnownFolderPath hands over a string that the caller must free, and the comparison above
    // still reads it, so it is freed after that.
    CoTaskMemFree(path);
    SetEnvironmentVariableW(L"ProgramFiles(x86)", L"D:\\Apps32");
    // The changed variable shows up at once, so the folder from the first call is not cached. The
    // path is returned as it stands, with no need for it to exist.
    EXPECT_EQ(GetProgramFilesFolder(2), L"D:\\Apps32");
    // A length of 0 means that the variable was not set before, and null then removes it again, so
    // that later tests see the environment they started with.
    SetEnvironmentVariableW(L"ProgramFiles(x86)", had ? old : nullptr);
    // An unknown kind falls back to kind 0 instead of giving an empty path.
    EXPECT_EQ(GetProgramFilesFolder(9), GetProgramFilesFolder(0));
    EXPECT_FALSE(GetProgramFilesFolder(0).empty());
}

TEST(ShellFolders, UserFoldersExist) {
    for (const std::wstring& folder :
         {GetUserAppDataFolder(), GetShellDocumentsFolder(), GetProfileFolder(), GetDesktopFolder()}) {
        ASSERT_FALSE(folder.empty());
        // Callers add the separator themselves, so a folder ending in a backslash would give a
        // doubled one.
        EXPECT_NE(folder.back(), L'\\');
        EXPECT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << test::Narrow(folder);
    }
    EXPECT_EQ(GetShellFolderByCsidl(CSIDL_APPDATA), GetUserAppDataFolder());
}

TEST(FileOperations, CopyAndMoveToAFullTargetPath) {
    test::TempDir dir;
    CreateDirectoryW(dir.File(L"src").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"dst").c_str(), nullptr);
    test::WriteFileBytes(dir.File(L"src\\a.txt"), "alpha");
    // The target names the new file itself, not the folder to put it in: a.txt arrives as b.txt.
    ASSERT_HRESULT_SUCCEEDED(FileOperationCopy(nullptr, dir.File(L"src\\a.txt"), dir.File(L"dst\\b.txt"), true));
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"dst\\b.txt")), "alpha");
    EXPECT_TRUE(test::FileExists(dir.File(L"src\\a.txt")));

    // "moved" does not exist yet, so the folder takes that name, and a.txt ends up directly in it
    // rather than in dst\moved\src.
    ASSERT_HRESULT_SUCCEEDED(FileOperationMove(nullptr, dir.File(L"src"), dir.File(L"dst\\moved"), true));
    EXPECT_FALSE(test::FileExists(dir.File(L"src")));
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"dst\\moved\\a.txt")), "alpha");

    EXPECT_EQ(ShFileOperationCopy(nullptr, dir.File(L"dst\\b.txt"), dir.File(L"c.txt"), L"", true), 0);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"c.txt")), "alpha");
}

TEST(FileOperations, FailedCopyIsNotReportedAsDone) {
    test::TempDir dir;
    EXPECT_TRUE(FAILED(FileOperationCopy(nullptr, dir.File(L"missing.txt"), dir.File(L"x.txt"), true)));
    // The older call returns 0 for success and an error number otherwise, so it is tested against
    // 0, not with FAILED.
    EXPECT_NE(ShFileOperationCopy(nullptr, dir.File(L"missing.txt"), dir.File(L"x.txt"), L"", true), 0);
    EXPECT_FALSE(test::FileExists(dir.File(L"x.txt")));
}

TEST(FileOperations, FlagsReachTheShell) {
    test::TempDir dir;
    CreateDirectoryW(dir.File(L"tree").c_str(), nullptr);
    test::WriteFileBytes(dir.File(L"a.txt"), "a");
    using Lines = std::vector<std::string>;
    // Wine's file-operation object is a stub, so each modern call ends in the older one.
    EXPECT_EQ(JournalOf([&] { FileOperationCopy(nullptr, dir.File(L"a.txt"), dir.File(L"b.txt"), true); }),
              (Lines{"IFileOperation kind=2 flags=0x102694", "SHFileOperation func=2 flags=0x2695 owner=0"}));
    EXPECT_EQ(JournalOf([&] { FileOperationDeleteDir(nullptr, dir.File(L"tree"), true, true); }),
              (Lines{"IFileOperation kind=3 flags=0x102654", "SHFileOperation func=3 flags=0x2654 owner=0"}));
    // The tree is still there, because the journal holds back the delete to the bin made just
    // before. A title adds its text to the line.
    EXPECT_EQ(JournalOf([&] { ShFileOperationDelete(nullptr, dir.File(L"tree"), L"Deleting", true, false); }),
              (Lines{"SHFileOperation func=3 flags=0x2151 owner=0 title=Deleting"}));
    // The title also adds 0x100 to the flags: the copy without one ends in 0x2695, this one in
    // 0x2795.
    EXPECT_EQ(JournalOf([&] { ShFileOperationCopy(nullptr, dir.File(L"a.txt"), dir.File(L"c.txt"), L"Copying", true); }),
              (Lines{"SHFileOperation func=2 flags=0x2795 owner=0 title=Copying"}));
    // Needs the c.txt that the copy above made. That d.txt then exists shows that journalled
    // copies and moves are really carried out.
    EXPECT_EQ(JournalOf([&] { ShFileOperationMove(nullptr, dir.File(L"c.txt"), dir.File(L"d.txt"), L"", true); }),
              (Lines{"SHFileOperation func=1 flags=0x2695 owner=0"}));
    EXPECT_TRUE(test::FileExists(dir.File(L"d.txt")));
}

TEST(FileOperations, DeleteDirRemovesTheTree) {
    test::TempDir dir;
    CreateDirectoryW(dir.File(L"tree").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"tree\\sub").c_str(), nullptr);
    test::WriteFileBytes(dir.File(L"tree\\sub\\a.txt"), "a");
    // A neighbour of the deleted folder, to show that the delete stays within the tree it was
    // given.
    test::WriteFileBytes(dir.File(L"keep.txt"), "k");
    ASSERT_HRESULT_SUCCEEDED(FileOperationDeleteDir(nullptr, dir.File(L"tree"), false, true));
    EXPECT_FALSE(test::FileExists(dir.File(L"tree")));
    EXPECT_TRUE(test::FileExists(dir.File(L"keep.txt")));

    CreateDirectoryW(dir.File(L"old").c_str(), nullptr);
    test::WriteFileBytes(dir.File(L"old\\b.txt"), "b");
    EXPECT_EQ(ShFileOperationDelete(nullptr, dir.File(L"old"), L"", false, true), 0);
    EXPECT_FALSE(test::FileExists(dir.File(L"old")));
}

// Paths past what the shell takes never reach it (older systems crash there): the suite copies,
// moves and deletes them itself; into the Recycle Bin they go by their short form.
TEST(FileOperations, PathsPastTheShellLimitAreCopiedMovedAndDeletedByTheSuite) {
    test::TempDir dir;
    const std::wstring deep = test::MakeDeepFolder(dir.Path(), 300);
    ASSERT_FALSE(deep.empty());
    const std::wstring x = L"\\\\?\\";  // the test reads and writes by the long form
    test::WriteFileBytes(dir.File(L"a.txt"), "alpha");
    using Lines = std::vector<std::string>;
    // An empty journal is the proof that the shell was never called. The steps build on each
    // other: b.txt is copied to c.txt, and the folder must have become "moved" before c.txt can go
    // into it.
    EXPECT_EQ(JournalOf([&] {
                  EXPECT_HRESULT_SUCCEEDED(FileOperationCopy(nullptr, dir.File(L"a.txt"), deep + L"\\b.txt", true));
                  EXPECT_EQ(ShFileOperationCopy(nullptr, deep + L"\\b.txt", deep + L"\\c.txt", L"", true), 0);
                  CreateDirectoryW((x + deep + L"\\tree").c_str(), nullptr);
                  test::WriteFileBytes(x + deep + L"\\tree\\t.txt", "tee");
                  EXPECT_HRESULT_SUCCEEDED(FileOperationMove(nullptr, deep + L"\\tree", deep + L"\\moved", true));
                  EXPECT_EQ(ShFileOperationMove(nullptr, deep + L"\\c.txt", deep + L"\\moved\\c.txt", L"", true), 0);
              }),
              Lines{});
    EXPECT_EQ(test::ReadFileBytes(x + deep + L"\\b.txt"), "alpha");
    EXPECT_EQ(test::ReadFileBytes(x + deep + L"\\moved\\t.txt"), "tee");
    EXPECT_EQ(test::ReadFileBytes(x + deep + L"\\moved\\c.txt"), "alpha");
    EXPECT_FALSE(test::FileExists(x + deep + L"\\tree"));
    EXPECT_FALSE(test::FileExists(x + deep + L"\\c.txt"));

    // The Recycle Bin is the shell's alone: it gets the short form (the journal's double only
    // writes a delete into the bin down).
    EXPECT_EQ(JournalOf([&] { EXPECT_EQ(ShFileOperationDelete(nullptr, deep + L"\\b.txt", L"", true, true), 0); }),
              Lines{"SHFileOperation func=3 flags=0x2655 owner=0"});
    // The call reported success, yet the file remains because the journal held the delete back;
    // the last step needs it as its own target.
    EXPECT_TRUE(test::FileExists(x + deep + L"\\b.txt"));

    // For good: by the suite. (A folder goes through the tree deletion, whose link checks need
    // final paths, which Wine 8 gives only up to MAX_PATH: under Wine it refuses such a tree.)
    EXPECT_EQ(JournalOf([&] { EXPECT_EQ(ShFileOperationDelete(nullptr, deep + L"\\b.txt", L"", false, true), 0); }),
              Lines{});
    EXPECT_FALSE(test::FileExists(x + deep + L"\\b.txt"));
}

TEST(FileOperations, RecursiveDeletesRefuseEmptyRelativeAndRootPaths) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"keep.txt"), "k");
    wchar_t oldDir[MAX_PATH]{};
    GetCurrentDirectoryW(MAX_PATH, oldDir);
    // Makes the relative entries below point at real things: "keep.txt" and "." would name this
    // test's file and folder if a delete accepted them.
    SetCurrentDirectoryW(dir.Path().c_str());
    // "C:" and "c:relative" depend on the drive's current folder, and "C:\windows\.." looks like a
    // subfolder but resolves to the root, so the path has to be resolved before it is judged.
    for (const wchar_t* path : {L"", L"\\", L"keep.txt", L".", L"sub\\dir", L"C:", L"C:\\", L"c:relative",
                                L"\\\\server\\share", L"\\\\server\\share\\", L"\\\\?\\C:\\", L"C:\\windows\\..",
                                L"\\\\?\\UNC\\server\\share"}) {
        SCOPED_TRACE(test::Narrow(path));
        // The exact codes matter: they tell a refusal of the argument from a delete that was tried
        // and failed. The first function reports an HRESULT, the second a Win32 error number.
        EXPECT_EQ(FileOperationDeleteDir(nullptr, path, false, true), E_INVALIDARG);
        EXPECT_EQ(ShFileOperationDelete(nullptr, path, L"", false, true), ERROR_INVALID_PARAMETER);
    }
    // Must come before `dir` goes out of scope, since Windows does not remove a folder that is a
    // process's current directory. The loop uses EXPECT, so a failed check still gets here.
    SetCurrentDirectoryW(oldDir);
    EXPECT_TRUE(test::FileExists(dir.File(L"keep.txt")));
}

}  // namespace

namespace {

// Answers the shell's first dialog of this process with `command` (IDCANCEL, IDNO, ...), as a
// user would; gives up after ten seconds.
class DialogAnswerer {
public:
    explicit DialogAnswerer(WPARAM command) : command_(command) {
        // Started in the body, when all members have their initial values, because the new thread
        // uses this object at once. Create the object before the call that shows the dialog, as
        // that call blocks the test's thread.
        thread_ = CreateThread(nullptr, 0, &DialogAnswerer::Run, this, 0, nullptr);
    }
    ~DialogAnswerer() {
        // The thread works on this object, so it must end first. The search sleeps for at most 200
        // x 50 ms = 10 s, which leaves 5 s to spare.
        WaitForSingleObject(thread_, 15000);
        CloseHandle(thread_);
    }
    bool Answered() const { return answered_; }

private:
    static BOOL CALLBACK Find(HWND wnd, LPARAM param) {
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        wchar_t cls[64]{};
        GetClassNameW(wnd, cls, 64);
        // "#32770" is the window class of standard dialogs. The process check keeps dialogs of
        // other programs from being answered.
        if (pid == GetCurrentProcessId() && IsWindowVisible(wnd) && wcscmp(cls, L"#32770") == 0) {
            *reinterpret_cast<HWND*>(param) = wnd;
            // FALSE ends the enumeration, so the first match is kept.
            return FALSE;
        }
        return TRUE;
    }
    static DWORD WINAPI Run(LPVOID self) {
        auto* me = static_cast<DialogAnswerer*>(self);
        for (int i = 0; i < 200; ++i) {
            HWND dialog = nullptr;
            EnumWindows(&DialogAnswerer::Find, reinterpret_cast<LPARAM>(&dialog));
            if (dialog) {
                // Posted rather than sent, so this thread does not wait for the dialog to handle
                // it. A button's id with a zero high word reads as a click on that button.
                PostMessageW(dialog, WM_COMMAND, me->command_, 0);
                me->answered_ = true;
                return 0;
            }
            Sleep(50);
        }
        return 0;
    }

    WPARAM command_;
    HANDLE thread_ = nullptr;
    bool answered_ = false;
};

TEST(FileOperations, CancelledOverwriteIsNotReportedAsDone) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File(L"a.txt"), "new");
    test::WriteFileBytes(dir.File(L"b.txt"), "old");
    int result = 0;
    HRESULT hr = S_OK;
    {
        // Has its own block so that the thread has ended before the result is checked. An answerer
        // serves one dialog, which is why the second copy gets a new one.
        DialogAnswerer answerer(IDCANCEL);
        // The last argument is false here, so the shell asks before replacing b.txt; with true
        // there would be no dialog to cancel.
        result = ShFileOperationCopy(nullptr, dir.File(L"a.txt"), dir.File(L"b.txt"), L"", false);
    }
    EXPECT_EQ(result, ERROR_CANCELLED);
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"b.txt")), "old");
    {
        DialogAnswerer answerer(IDCANCEL);
        hr = FileOperationCopy(nullptr, dir.File(L"a.txt"), dir.File(L"b.txt"), false);
    }
    // The same Win32 error as above, 1223, wrapped as an HRESULT: 0x800704C7.
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(test::ReadFileBytes(dir.File(L"b.txt")), "old");
}

}  // namespace
