#pragma once
// What the German tests read from a window: the English originals of the German catalogues, the
// texts a window shows, and the captions it cuts.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "suite/core/startup/LangUtils.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace german_test {

// The German user interface for a scope, as the programs start it (the button texts from the
// runtime library's catalogue); English again when the scope ends.
struct GermanScope {
    GermanScope() {
        i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
        i18n::AddDomainForResourceString(kRuntimeTextDomain);
        i18n::UseLanguage(L"de");
    }
    ~GermanScope() { i18n::UseLanguage(L""); }
    GermanScope(const GermanScope&) = delete;
    GermanScope& operator=(const GermanScope&) = delete;
};

// The window inspector's failures on a dialog of the test's own process, drawn now (the drawn
// buttons keep where their captions went as they draw), without the rules that read pixels or
// list entries.
inline int InspectDrawn(HWND dialog) {
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpMessages();
    test::InspectOptions look;
    look.pixelRules = false;
    look.listEntries = false;
    return test::ReportFindings(test::InspectWindow(dialog, look));
}

inline std::wstring Unescape(const std::string& quoted) {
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
inline std::map<std::wstring, std::wstring> EnglishWithGerman() {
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

inline std::wstring WindowText(HWND hwnd) {
    wchar_t text[1024]{};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// What a window and its children show: texts of visible windows and the items of combo boxes.
inline std::vector<std::wstring> ShownTexts(HWND top) {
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

inline int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// The font a control draws with, made again in this process (a font handle belongs to its
// process); the forms' Tahoma 8 when the control's cannot be read.
inline HFONT FontLike(HWND control) {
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
inline std::vector<std::string> CutCaptions(HWND top) {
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

}  // namespace german_test
