// Every program started with /lang:de: the texts its main window shows (captions, labels, buttons,
// the items of its lists to choose from) and the texts of the messages it asks on the way are read
// from the real windows, and none of them may be an English original whose German text differs;
// and every caption of the window has the room its German text needs.
// A text the catalogues lack, or one the code never hands to the translation, shows up here as
// English, where the user would see it.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring Unescape(const std::string& quoted) {
    std::string out;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            out += quoted[i];
            continue;
        }
        const char c = quoted[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return test::Widen(out);
}

// English original -> German text, of every German catalogue, where the two differ.
std::map<std::wstring, std::wstring> EnglishWithGerman() {
    std::map<std::wstring, std::wstring> result;
    for (const wchar_t* domain : {L"default", L"dialogs-svg", L"runtime", L"Units"}) {
        const std::wstring po = test::SourceDir() + L"\\resources\\locale\\de\\" + domain + L".po";
        std::wstring msgid, msgstr, *field = nullptr;
        auto flush = [&] {
            if (!msgid.empty() && !msgstr.empty() && msgid != msgstr) result[msgid] = msgstr;
            msgid.clear();
            msgstr.clear();
            field = nullptr;
        };
        for (const std::string& line : test::Lines(test::ReadFileBytes(po))) {
            auto quoted = [&](size_t from) { return Unescape(line.substr(from + 1, line.size() - from - 2)); };
            if (line.rfind("msgid ", 0) == 0) {
                flush();
                msgid = quoted(6);
                field = &msgid;
            } else if (line.rfind("msgstr ", 0) == 0) {
                msgstr = quoted(7);
                field = &msgstr;
            } else if (!line.empty() && line[0] == '"' && field) {
                *field += quoted(0);
            }
        }
        flush();
    }
    return result;
}

std::wstring WindowText(HWND hwnd) {
    wchar_t text[1024]{};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// What a window and its children show: texts of visible windows and the items of combo boxes.
std::vector<std::wstring> ShownTexts(HWND top) {
    std::vector<std::wstring> texts{WindowText(top)};
    EnumChildWindows(
        top,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto& out = *reinterpret_cast<std::vector<std::wstring>*>(lp);
            if (!IsWindowVisible(hwnd)) return TRUE;
            wchar_t cls[64]{};
            GetClassNameW(hwnd, cls, 64);
            if (_wcsicmp(cls, L"Edit") == 0) return TRUE;  // the user's data, not the program's texts
            out.push_back(WindowText(hwnd));
            if (_wcsicmp(cls, L"ComboBox") == 0) {
                const LRESULT count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count && i < 100; ++i) {
                    wchar_t item[512]{};
                    if (SendMessageW(hwnd, CB_GETLBTEXTLEN, i, 0) < 511) SendMessageW(hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                    out.push_back(item);
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The font a control draws with, made again in this process (a font handle belongs to its
// process); the forms' Tahoma 8 when the control's cannot be read.
HFONT FontLike(HWND control) {
    LOGFONTW lf{};
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    if (!font || GetObjectW(font, sizeof lf, &lf) != sizeof lf) {
        lf = LOGFONTW{};
        lf.lfHeight = -MulDiv(8, ScreenDpi(), 72);
        wcscpy(lf.lfFaceName, L"Tahoma");
    }
    return CreateFontIndirectW(&lf);
}

// Captions that the control cuts: the room the caption needs (with the control's own parts, the
// box of a check box, the frame of a button) against the control's client area.
std::vector<std::string> CutCaptions(HWND top) {
    std::vector<std::string> cut;
    EnumChildWindows(
        top,
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto& out = *reinterpret_cast<std::vector<std::string>*>(lp);
            const std::wstring text = WindowText(hwnd);
            if (!IsWindowVisible(hwnd) || text.empty()) return TRUE;
            wchar_t cls[64]{};
            GetClassNameW(hwnd, cls, 64);
            const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
            RECT client{};
            GetClientRect(hwnd, &client);
            const int dpi = ScreenDpi();
            int extra = 0;
            bool wraps = false;
            if (_wcsicmp(cls, L"Static") == 0) {
                const LONG kind = style & SS_TYPEMASK;
                if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_LEFTNOWORDWRAP) return TRUE;
                wraps = kind != SS_LEFTNOWORDWRAP;
            } else if (_wcsicmp(cls, L"Button") == 0) {
                const LONG kind = style & BS_TYPEMASK;
                if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON ||
                    kind == BS_3STATE || kind == BS_AUTO3STATE)
                    extra = MulDiv(13 + 6, dpi, 96);
                else if (kind == BS_GROUPBOX)
                    extra = MulDiv(16, dpi, 96);
                else
                    extra = MulDiv(8, dpi, 96);
                wraps = (style & BS_MULTILINE) != 0;
            } else {
                return TRUE;
            }
            HDC dc = GetDC(hwnd);
            HFONT font = FontLike(hwnd);
            HGDIOBJ old = SelectObject(dc, font);
            const int width = client.right - client.left - extra;
            RECT need{0, 0, width, 0};
            bool fits = true;
            if (wraps) {
                // Every word fits the width, and the lines the height.
                DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL);
                fits = need.right <= width && need.bottom <= client.bottom - client.top;
                size_t from = 0;
                while (fits && from < text.size()) {
                    size_t to = text.find_first_of(L" \r\n", from);
                    if (to == std::wstring::npos) to = text.size();
                    RECT word{0, 0, 0, 0};
                    DrawTextW(dc, text.c_str() + from, static_cast<int>(to - from), &word, DT_CALCRECT | DT_SINGLELINE);
                    fits = word.right <= width;
                    from = to + 1;
                }
            } else {
                DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_SINGLELINE);
                fits = need.right <= width;
            }
            SelectObject(dc, old);
            DeleteObject(font);
            ReleaseDC(hwnd, dc);
            if (!fits)
                out.push_back(test::Narrow(text) + " (" + test::Narrow(cls) + ": needs " + std::to_string(need.right + extra) +
                              " x " + std::to_string(need.bottom) + " px, has " + std::to_string(client.right) + " x " +
                              std::to_string(client.bottom) + ")");
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&cut));
    return cut;
}

// The first visible window with a title bar that the process shows.
HWND MainWindowOf(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(hwnd, &pid);
            if (pid != s->processId || !IsWindowVisible(hwnd) || !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CAPTION)) return TRUE;
            s->found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class GermanMainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH]{};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"german-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  test::Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
        CreateDirectoryW(folder_.c_str(), nullptr);
        journal_ = folder_ + L"\\messages.txt";
    }

    // Starts the program, reads its window and the messages it asked on the way, and ends it.
    void Check(const std::wstring& exe, const std::wstring& args) {
        const auto english = EnglishWithGerman();
        ASSERT_GT(english.size(), 500u);
        test::ChildProcess program(L"\"" + test::BinaryDir() + L"\\bin\\" + exe + L"\" " + args + L" /lang:de",
                                   {{L"SUITE_MSG_JOURNAL", journal_}, {L"SUITE_QM_MAILCLIENT_DIR", folder_},
                                    {L"SUITE_QM_DOCUMENTS_DIR", folder_}, {L"SUITE_TASK_SCHEDULER", folder_},
                                    {L"SUITE_EVENT_SOURCE", L"present"}, {L"SUITE_TEST_LOGON_TYPE", L"2"}},
                                   folder_);
        ASSERT_TRUE(program.Started());
        HWND window = nullptr;
        const DWORD start = GetTickCount();
        while (!(window = MainWindowOf(program.Id())) && GetTickCount() - start < 60000) Sleep(50);
        ASSERT_NE(window, nullptr) << "no window of " << test::Narrow(exe);
        Sleep(1500);  // the texts that follow the start (status lines, lists) are in
        std::vector<std::wstring> shown = ShownTexts(window);
        for (const std::string& caption : CutCaptions(window)) ADD_FAILURE() << test::Narrow(exe) << " cuts " << caption;
        if (test::FileExists(journal_))
            for (const std::string& line : test::Lines(test::ReadFileBytes(journal_)))
                for (const std::wstring& part : test::SplitTabs(test::Widen(line))) shown.push_back(part);
        std::set<std::wstring> reported;
        for (std::wstring text : shown) {
            for (size_t p; (p = text.find(L"\\n")) != std::wstring::npos;) text.replace(p, 2, L"\r\n");
            auto it = english.find(text);
            if (it != english.end() && reported.insert(text).second)
                ADD_FAILURE() << test::Narrow(exe) << " shows the English \"" << test::Narrow(text) << "\" (German: \""
                              << test::Narrow(it->second) << "\")";
        }
        EXPECT_GT(shown.size(), 1u);
    }

    std::wstring folder_, journal_;
};

TEST_F(GermanMainWindow, Quilmar) { Check(L"quilmar.exe", L""); }
TEST_F(GermanMainWindow, Lunsett) { Check(L"lunsett.exe", L""); }
TEST_F(GermanMainWindow, Hendra) { Check(L"hendra.exe", L""); }
TEST_F(GermanMainWindow, Kalvo) { Check(L"kalvo.exe", L""); }
TEST_F(GermanMainWindow, Wardel) { Check(L"wardel.exe", L"/force"); }
TEST_F(GermanMainWindow, Ostrop) { Check(L"ostrop.exe", L""); }
TEST_F(GermanMainWindow, Fenrik) { Check(L"fenrik.exe", L""); }

}  // namespace
