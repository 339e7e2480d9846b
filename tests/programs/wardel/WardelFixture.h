#pragma once
// What Wardel's end-to-end cases share: a temporary tree with a task file in the backup
// program's format, Wardel.ini and Corvex.ini in the session's configuration folder, the real
// program started on them, and what a test reads back (targets, the daily log, the log memo,
// the settings, its windows).
#include <windows.h>
#include <shlobj.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/programs/helpers/HelperProcess.h"
#include "tests/support/TestSupport.h"

namespace wardel_test {

using helpers_test::Process;
using helpers_test::Quoted;
using test::Utf16File;

inline std::wstring AppDataDir() {
    wchar_t path[MAX_PATH]{};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path);
    return path;
}

// The text of an edit control of another process, asked across the process boundary.
inline std::wstring EditText(HWND edit) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    std::wstring buffer(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(edit, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG, 5000, &got);
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
}

struct TaskSpec {
    std::wstring destination{};
    bool compress = false;
    bool zip = false;
    int retain = 0;
    int interval = 5;  // seconds (the shortest the window offers); -1: on demand
    bool writeLog = true;
};

class Wardel : public testing::Test {
protected:
    void SetUp() override {
        CreateDirectoryW(src_.c_str(), nullptr);
        CreateDirectoryW(dest_.c_str(), nullptr);
        CreateDirectoryW(logs_.c_str(), nullptr);
        config_ = AppDataDir() + L"\\Corvex6";
        SHCreateDirectoryExW(nullptr, config_.c_str(), nullptr);
    }
    void TearDown() override {
        if (wardel_) {
            Quit();
        }
    }

    void WriteTask(const TaskSpec& spec) {
        spec_ = spec;
        std::wstring dest = spec.destination.empty() ? dest_ : spec.destination;
        test::WriteFileBytes(task_, Utf16File(L"[Global]\r\nDestination=" + dest + L"\r\nDestMode=1\r\nDirCount=1\r\n"
                                              L"Compress=" + (spec.compress ? L"1" : L"0") + L"\r\nCompressAsZip=" +
                                              (spec.zip ? L"1" : L"0") + L"\r\n[Dir000]\r\nSource=" + src_ +
                                              L"\r\nBackupMode=1\r\nIncludeDirs=0\r\n"));
        test::WriteFileBytes(config_ + L"\\Corvex.ini", Utf16File(L"[Config]\r\nProtDir=" + logs_ +
                                                                 L"\r\nShowNotifications=0\r\n"));
        test::WriteFileBytes(config_ + L"\\Wardel.ini",
                             Utf16File(L"[Config]\r\nInterval=" + std::to_wstring(spec.interval) + L"\r\nWriteLog=" +
                                       (spec.writeLog ? L"1" : L"0") + L"\r\nSysTray=0\r\nCount=1\r\n[Monitor00]\r\nBackupTask=" +
                                       task_ + L"\r\nDirectory=" + src_ + L"\r\nRetainBak=" + std::to_wstring(spec.retain) +
                                       L"\r\nEnabled=1\r\n"));
    }

    void Start(const std::wstring& options = L" /force") {
        wardel_ = std::make_unique<Process>(Quoted(test::BinaryDir() + L"\\bin\\wardel.exe") + options);
        ASSERT_TRUE(wardel_->Started());
        // The window is shown once monitoring runs. Sub-folders are made afterwards: Wine's
        // watch may miss folders that existed before it started.
        ASSERT_TRUE(helpers_test::WaitUntil([&] { return helpers_test::TopWindowOf(wardel_->Id(), L"TfrmWardel", true); }, 30000));
        CreateDirectoryW((src_ + L"\\sub").c_str(), nullptr);
    }
    HWND Window() { return helpers_test::TopWindowOf(wardel_->Id(), L"TfrmWardel"); }
    // What a poke program does: the registered message, sent, with its result.
    LRESULT Force(WPARAM wp = 1) {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(FindWindowW(L"TfrmWardel", nullptr), RegisterWindowMessageW(L"WardelForce"), wp, 0,
                            SMTO_ABORTIFHUNG, 5000, &result);
        return static_cast<LRESULT>(result);
    }
    // The session's end as the system sends it; true when Wardel has answered.
    bool EndSession() {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(Window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 30000, &ignored) != 0;
    }
    void Quit() {
        if (HWND w = Window()) PostMessageW(w, WM_CLOSE, 0, 0);
        EXPECT_EQ(wardel_->Wait(30000), 0);
        wardel_.reset();
    }

    // Where a file of the watched tree lands (full original structure below the destination).
    std::wstring Target(const std::wstring& rel, const std::wstring& suffix = L"") {
        return dest_ + L"\\" + (src_ + L"\\" + rel).substr(3) + suffix;
    }
    // The run's work folder of the first watched folder, where a copy is made before it gets
    // its name, and the name `rel`'s copy has there meanwhile.
    std::wstring WorkFolder() { return dest_ + L"\\~Wardel01.tmp"; }
    std::wstring Temp(const std::wstring& rel) { return WorkFolder() + L"\\" + rel.substr(rel.find_last_of(L'\\') + 1) + L".tmp"; }
    // On demand: asks for a run until `done` holds (a run takes only what is pending by then).
    template <typename Done>
    bool ForceUntil(Done done, DWORD ms = 30000) {
        return helpers_test::WaitUntil(
            [&] {
                if (done()) return true;
                Force();
                return false;
            },
            ms);
    }
    bool WaitFor(const std::wstring& path, DWORD ms = 30000) {
        return helpers_test::WaitUntil([&] { return test::FileExists(path); }, ms);
    }
    // A target Wardel still holds open (times being set after the rename) is not there yet.
    static std::string Content(const std::wstring& path) {
        try {
            return helpers_test::ReadText(path);
        } catch (const std::runtime_error&) {
            return {};
        }
    }
    bool WaitForContent(const std::wstring& path, const std::string& content, DWORD ms = 30000) {
        return helpers_test::WaitUntil([&] { return Content(path) == content; }, ms);
    }
    std::wstring LogName() {
        SYSTEMTIME now;
        GetLocalTime(&now);
        wchar_t name[64];
        swprintf(name, 64, L"\\Wardel %04u-%02u-%02u.log", now.wYear, now.wMonth, now.wDay);
        return logs_ + name;
    }
    std::string Log() { return helpers_test::ReadText(LogName()); }
    // Wardel's log memo, for failure messages.
    std::string Memo() {
        std::string text;
        EnumChildWindows(
            Window(),
            [](HWND child, LPARAM out) -> BOOL {
                wchar_t cls[32]{};
                GetClassNameW(child, cls, 32);
                if (std::wstring(cls) == L"Edit") *reinterpret_cast<std::string*>(out) += test::Narrow(EditText(child));
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&text));
        return text;
    }
    std::string Settings() { return helpers_test::ReadText(config_ + L"\\Wardel.ini"); }
    std::wstring SettingsText() {
        const std::string bytes = Settings();
        return bytes.size() < 2 ? std::wstring() : std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    }

    // A task file in the backup program's format with these source folders.
    void WriteTaskWithSources(const std::wstring& file, const std::vector<std::wstring>& sources) {
        std::wstring text = L"[Global]\r\nDestination=" + dest_ + L"\r\nDestMode=1\r\nDirCount=" + std::to_wstring(sources.size()) + L"\r\n";
        for (std::size_t i = 0; i < sources.size(); ++i) {
            wchar_t section[16];
            swprintf(section, 16, L"[Dir%03u]", static_cast<unsigned>(i));
            text += section + std::wstring(L"\r\nSource=") + sources[i] + L"\r\nBackupMode=1\r\n";
        }
        test::WriteFileBytes(file, Utf16File(text));
    }
    // Questions and error boxes go to a journal instead of the screen.
    void StartWithJournal() {
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", journal_.c_str());
        Start(L"");
        SetEnvironmentVariableW(L"SUITE_MSG_JOURNAL", nullptr);
    }
    std::string Journal() { return Content(journal_); }
    void Click(const std::wstring& caption) {
        HWND button = helpers_test::ChildWithText(Window(), caption);
        ASSERT_NE(button, nullptr) << test::Narrow(caption);
        PostMessageW(button, BM_CLICK, 0, 0);
    }
    // Wardel's status dialog (its caption is the program's name and version) once it shows.
    HWND StatusDialog(DWORD timeoutMs = 20000) {
        HWND found = nullptr;
        helpers_test::WaitUntil(
            [&] {
                found = helpers_test::TopWindowOf(wardel_->Id(), L"TShowInfoDialog", true);
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }
    // A visible top-level window of Wardel with this caption.
    HWND WardelWindow(const std::wstring& caption, DWORD timeoutMs = 20000) {
        HWND found = nullptr;
        helpers_test::WaitUntil(
            [&] {
                wchar_t text[256]{};
                for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid != wardel_->Id() || !IsWindowVisible(w)) continue;
                    GetWindowTextW(w, text, 256);
                    if (caption == text) {
                        found = w;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // "Add directory" with `task` typed into the file dialog.
    void AddThroughFileDialog(const std::wstring& task) {
        Click(L"Add directory");
        HWND dialog = WardelWindow(L"Select a backup task with the settings to be used");
        ASSERT_NE(dialog, nullptr);
        // Typed and confirmed again while the dialog stays: under load it may still be busy
        // filling its lists when the first try comes.
        EXPECT_TRUE(helpers_test::WaitUntil(
            [&] {
                if (!IsWindow(dialog)) return true;
                HWND name = GetDlgItem(dialog, cmb13);
                if (!name) name = GetDlgItem(dialog, edt1);
                DWORD_PTR ignored = 0;
                SendMessageTimeoutW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(task.c_str()), SMTO_ABORTIFHUNG, 5000, &ignored);
                PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                return helpers_test::WaitUntil([&] { return !IsWindow(dialog); }, 3000);
            },
            30000));
    }

    test::TempDir dir_;
    std::wstring src_ = dir_.File(L"src");
    std::wstring dest_ = dir_.File(L"dest");
    std::wstring logs_ = dir_.File(L"logs");
    std::wstring task_ = dir_.File(L"watch.buj");
    std::wstring journal_ = dir_.File(L"journal.txt");
    std::wstring config_;
    TaskSpec spec_;
    std::unique_ptr<Process> wardel_;
};

// The texts of the visible children of `parent`.
inline std::vector<std::wstring> ChildTexts(HWND parent) {
    std::vector<std::wstring> texts;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM out) -> BOOL {
            wchar_t text[1024]{};
            if (IsWindowVisible(child) && GetWindowTextW(child, text, 1024) > 0)
                reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The lines of every list box of `parent`.
inline std::vector<std::vector<std::wstring>> ListBoxLines(HWND parent) {
    std::vector<std::vector<std::wstring>> lists;
    for (HWND list = nullptr; (list = FindWindowExW(parent, list, L"ListBox", nullptr));) {
        std::vector<std::wstring> lines;
        DWORD_PTR count = 0;
        SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
        for (WPARAM i = 0; i < count; ++i) {
            wchar_t text[512]{};
            DWORD_PTR got = 0;
            SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
            lines.emplace_back(text);
        }
        lists.push_back(std::move(lines));
    }
    return lists;
}

}  // namespace wardel_test
