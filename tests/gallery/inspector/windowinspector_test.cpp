// The window inspector on small windows built for each rule: every rule fires on the fault it
// is for and stays quiet on the same window without it; the GUI harness runs it on the forms it
// drives; the list of known findings turns a finding into a warning.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace {

// The colours a test window paints with: its background, and its labels' text and background.
struct Colours {
    COLORREF face = RGB(240, 240, 240);
    COLORREF text = RGB(0, 0, 0);
};

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* colours = reinterpret_cast<Colours*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (colours && (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN)) {
        static HBRUSH brush = nullptr;
        if (brush) DeleteObject(brush);
        brush = CreateSolidBrush(colours->face);
        SetTextColor(reinterpret_cast<HDC>(wp), colours->text);
        SetBkColor(reinterpret_cast<HDC>(wp), colours->face);
        return reinterpret_cast<LRESULT>(brush);
    }
    // A page control shows the page of the tab chosen: its pages are the windows after it.
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == static_cast<UINT>(TCN_SELCHANGE)) {
        HWND tabs = reinterpret_cast<const NMHDR*>(lp)->hwndFrom;
        const LRESULT chosen = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
        const LRESULT count = SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0);
        HWND page = GetWindow(tabs, GW_HWNDNEXT);
        for (LRESULT index = 0; page && index < count; ++index, page = GetWindow(page, GW_HWNDNEXT))
            ShowWindow(page, index == chosen ? SW_SHOW : SW_HIDE);
        return 0;
    }
    // A drawn button shows a glyph, a letter "A", in the window's text colour.
    if (colours && msg == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        HBRUSH brush = CreateSolidBrush(colours->face);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
        HGDIOBJ old = SelectObject(item->hDC, font);
        SetTextColor(item->hDC, colours->text);
        SetBkMode(item->hDC, TRANSPARENT);
        RECT r = item->rcItem;
        DrawTextW(item->hDC, L"A", 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(item->hDC, old);
        DeleteObject(font);
        return TRUE;
    }
    if (colours && msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(colours->face);
        FillRect(reinterpret_cast<HDC>(wp), &r, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

const wchar_t* TestClass() {
    static const wchar_t* name = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"InspectorTestWindow";
        RegisterClassW(&wc);
        return L"InspectorTestWindow";
    }();
    return name;
}

// A top-level window of 300 x 200 client pixels in front of everything, with Tahoma 8 pt on
// each child it is given.
class TestWindow {
public:
    explicit TestWindow(Colours colours = {}) : colours_(colours) {
        RECT r{0, 0, 300, 200};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST, TestClass(), L"Inspected", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&colours_));
        font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    }
    ~TestWindow() {
        DestroyWindow(hwnd_);
        DeleteObject(font_);
    }
    // Controls that take input are Tab stops, as the suite's are; a label holds controls as a
    // panel does (Tab goes into it).
    HWND Add(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, HWND parent = nullptr) {
        static int id = 100;
        const bool label = _wcsicmp(cls, L"STATIC") == 0;
        const bool group = _wcsicmp(cls, L"BUTTON") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX;
        const bool readOnly = _wcsicmp(cls, L"EDIT") == 0 && (style & ES_READONLY);
        if (!label && !group && !readOnly) style |= WS_TABSTOP;
        HWND child = CreateWindowExW(label ? WS_EX_CONTROLPARENT : 0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                     parent ? parent : hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(++id)),
                                     GetModuleHandleW(nullptr), nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        return child;
    }
    std::vector<test::Finding> Inspect(bool dark = false, std::vector<std::wstring> missingIcons = {}) {
        ShowWindow(hwnd_, SW_SHOW);
        SetForegroundWindow(hwnd_);
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test::PumpMessages();
        test::InspectOptions options;
        options.formName = L"test window";
        options.darkStyle = dark;
        options.missingIcons = std::move(missingIcons);
        return test::InspectWindow(hwnd_, options);
    }
    HWND Handle() const { return hwnd_; }

private:
    Colours colours_;
    HWND hwnd_;
    HFONT font_;
};

std::vector<std::wstring> Lines(const std::vector<test::Finding>& findings) {
    std::vector<std::wstring> lines;
    for (const auto& f : findings) lines.push_back(f.Line());
    return lines;
}

// A list box with `entries`, each a line.
HWND AddList(TestWindow& w, DWORD style, int width, std::initializer_list<const wchar_t*> entries) {
    HWND list = w.Add(L"LISTBOX", L"", WS_BORDER | LBS_NOINTEGRALHEIGHT | style, 10, 10, width, 82);
    for (const wchar_t* entry : entries) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    return list;
}

// A list view in report view with two columns of the given widths and one row.
HWND AddReport(TestWindow& w, int nameWidth, int sizeWidth) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    HWND list = w.Add(WC_LISTVIEWW, L"", WS_BORDER | LVS_REPORT, 10, 10, 280, 120);
    const wchar_t* titles[] = {L"Filename", L"Size"};
    const int widths[] = {nameWidth, sizeWidth};
    for (int c = 0; c < 2; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(titles[c]);
        column.cx = widths[c];
        ListView_InsertColumn(list, c, &column);
    }
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"IMG_20240503_101512.jpg");
    ListView_InsertItem(list, &item);
    ListView_SetItemText(list, 0, 1, const_cast<wchar_t*>(L"81,000,000 bytes"));
    return list;
}

// A page control of 280 x 150 pixels at (10, 10) with one page per title, as the suite makes
// it: the tabs a Tab stop, the pages their siblings right after them, lying in their body, which
// the tabs leave to them. `pagesInside` makes the pages the tabs' children instead (the tabs a
// parent of controls, which Tab goes into but never stops on).
struct PageControl {
    HWND tabs;
    std::vector<HWND> pages;
};

PageControl AddPageControl(TestWindow& w, std::initializer_list<const wchar_t*> titles, bool pagesInside = false) {
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_TAB_CLASSES};
    InitCommonControlsEx(&init);
    PageControl made{w.Add(WC_TABCONTROLW, L"", WS_CLIPSIBLINGS, 10, 10, 280, 150), {}};
    WPARAM index = 0;
    for (const wchar_t* title : titles) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(title);
        SendMessageW(made.tabs, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
    }
    RECT body{0, 0, 280, 150};
    SendMessageW(made.tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
    if (pagesInside) {
        SetWindowLongW(made.tabs, GWL_EXSTYLE, GetWindowLongW(made.tabs, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    } else {
        HRGN shape = CreateRectRgn(0, 0, 280, 150);
        HRGN pageArea = CreateRectRgnIndirect(&body);
        CombineRgn(shape, shape, pageArea, RGN_DIFF);
        DeleteObject(pageArea);
        SetWindowRgn(made.tabs, shape, TRUE);
        OffsetRect(&body, 10, 10);
    }
    for (size_t i = 0; i < titles.size(); ++i)
        made.pages.push_back(w.Add(L"STATIC", L"", WS_CLIPSIBLINGS, body.left, body.top, body.right - body.left,
                                   body.bottom - body.top, pagesInside ? made.tabs : nullptr));
    return made;
}

void NoTabStop(HWND control) { SetWindowLongW(control, GWL_STYLE, GetWindowLongW(control, GWL_STYLE) & ~WS_TABSTOP); }

struct RuleCase {
    const char* name;
    const wchar_t* rule;
    const wchar_t* control;  // pattern of the control the finding names
    // Builds the window; `faulty` false builds the same window without the fault.
    std::function<void(TestWindow& w, bool faulty)> build;
    Colours colours{};
    bool dark = false;
    std::vector<std::wstring> missingIcons{};
};

const Colours kDarkColours{RGB(32, 32, 32), RGB(230, 230, 230)};
const Colours kDarkGreyOnDark{RGB(32, 32, 32), RGB(80, 80, 80)};
const Colours kBlackOnDark{RGB(32, 32, 32), RGB(0, 0, 0)};

std::vector<RuleCase> RuleCases() {
    return {
        {"ButtonBeyondTheRightEdge", test::kRuleOutsideParent, L"Button#* \"Cancel\"",
         [](TestWindow& w, bool faulty) { w.Add(L"BUTTON", L"Cancel", 0, faulty ? 260 : 210, 160, 75, 23); }},
        {"ControlInAPanelBeyondItsBottom", test::kRuleOutsideParent, L"Edit#*",
         [](TestWindow& w, bool faulty) {
             HWND panel = w.Add(L"STATIC", L"", SS_ETCHEDFRAME, 10, 10, 200, 60);
             w.Add(L"EDIT", L"text", WS_BORDER, 10, faulty ? 45 : 20, 100, 21, panel);
         }},
        {"EditOverAButton", test::kRuleOverlap, L"Button#* \"Mail settings\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Mail settings", 0, 10, 10, 120, 25);
             w.Add(L"EDIT", L"5", WS_BORDER, faulty ? 100 : 140, 12, 40, 21);
         }},
        {"ButtonAcrossAGroupFrame", test::kRuleOverlap, L"Button#* \"Options\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Options", BS_GROUPBOX, 10, 10, 200, 100);
             w.Add(L"BUTTON", L"Start", 0, faulty ? 150 : 110, 40, 90, 25);
         }},
        {"ButtonHiddenInsideAList", test::kRuleOverlap, L"Button#* \"Add\"",
         [](TestWindow& w, bool faulty) {
             AddList(w, 0, 150, {L"C:\\Data"});
             w.Add(L"BUTTON", L"Add", 0, faulty ? 40 : 170, 40, 75, 25);
         }},
        {"PushButtonCaptionTooLong", test::kRuleCaptionClipped, L"Button#* \"Edit expressions and more\"",
         [](TestWindow& w, bool faulty) { w.Add(L"BUTTON", L"Edit expressions and more", 0, 10, 10, faulty ? 90 : 180, 25); }},
        {"CheckBoxCaptionTooLong", test::kRuleCaptionClipped, L"Button#* \"Use regular expressions\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Use regular expressions", BS_AUTOCHECKBOX, 10, 10, faulty ? 110 : 180, 19);
         }},
        {"LabelCaptionTooLong", test::kRuleCaptionClipped, L"Static#* \"No compression for these types:\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"STATIC", L"No compression for these types:", SS_LEFTNOWORDWRAP, 10, 10, faulty ? 120 : 200, 15);
         }},
        {"WrappedLabelTooShort", test::kRuleCaptionClipped, L"Static#* \"On waking up the computer*",
         [](TestWindow& w, bool faulty) {
             w.Add(L"STATIC", L"On waking up the computer, run the task at once", SS_LEFT, 10, 10, 120, faulty ? 15 : 45);
         }},
        {"GroupCaptionTooLong", test::kRuleCaptionClipped, L"Button#* \"Combine the expressions\"",
         [](TestWindow& w, bool faulty) { w.Add(L"BUTTON", L"Combine the expressions", BS_GROUPBOX, 10, 10, faulty ? 80 : 200, 60); }},
        {"ListEntryWiderThanTheList", test::kRuleItemClipped, L"ListBox#*",
         [](TestWindow& w, bool faulty) {
             AddList(w, 0, faulty ? 120 : 220, {L"Date (e.g. 2010-12-04)", L"Number of day of week (Monday = 1)"});
         }},
        {"EntryWiderThanItsColumn", test::kRuleItemClipped, L"ListBox#*",
         [](TestWindow& w, bool faulty) {
             HWND list = AddList(w, LBS_MULTICOLUMN, 134, {L"zip", L"jpeg", L"mp3", L"docx", L"7z", L"mpeg"});
             SendMessageW(list, LB_SETCOLUMNWIDTH, faulty ? 22 : 44, 0);
         }},
        {"ReportColumnNarrowerThanItsEntry", test::kRuleItemClipped, L"SysListView32#* column 2",
         [](TestWindow& w, bool faulty) { AddReport(w, 170, faulty ? 60 : 105); }},
        {"SimpleComboWithNoRoomForItsList", test::kRuleItemClipped, L"ComboBox#*",
         [](TestWindow& w, bool faulty) {
             HWND combo = w.Add(L"COMBOBOX", L"", (faulty ? CBS_SIMPLE : CBS_DROPDOWN) | WS_VSCROLL, 10, 10, 200,
                                faulty ? 24 : 200);
             SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"D:\\Backup\\Phone"));
         }},
        {"LabelUnderAnOpaqueSibling", test::kRuleCovered, L"Static#* \"Use regular expressions\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"STATIC", L"Use regular expressions", SS_LEFTNOWORDWRAP, 20, 20, 150, 15);
             // Created later, so on top: a frame that fills its inside hides what lies in it.
             if (faulty) w.Add(L"STATIC", L"", SS_GRAYRECT, 10, 10, 200, 60);
         }},
        {"ReadOnlyLogKeepsTheTabKey", test::kRuleKeyboard, L"Edit#* \"copied a.jpg*",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Start", 0, 10, 10, 75, 25);
             // A multi-line edit asks for every key: Tab typed into the log stays there.
             w.Add(L"EDIT", L"copied a.jpg\r\ncopied b.jpg", WS_BORDER | ES_READONLY | (faulty ? ES_MULTILINE : ES_AUTOHSCROLL),
                   10, 45, 200, 60);
             w.Add(L"BUTTON", L"Quit", 0, 10, 120, 75, 25);
         }},
        {"ReadOnlyFieldIsATabStop", test::kRuleKeyboard, L"Edit#* \"C:\\Backup\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"EDIT", L"C:\\Backup", WS_BORDER | ES_READONLY | (faulty ? WS_TABSTOP : 0), 10, 10, 200, 21);
             w.Add(L"BUTTON", L"Change", 0, 215, 9, 75, 23);
         }},
        {"ButtonTheTabKeyNeverReaches", test::kRuleKeyboard, L"Button#* \"Options\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Start", 0, 10, 10, 75, 25);
             HWND options = w.Add(L"BUTTON", L"Options", 0, 95, 10, 75, 25);
             if (faulty) SetWindowLongW(options, GWL_STYLE, GetWindowLongW(options, GWL_STYLE) & ~WS_TABSTOP);
         }},
        {"QuitBeforeSettingsInTheRow", test::kRuleKeyboard, L"Button#* \"Settings\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Start", 0, 10, 160, 75, 25);
             // The Tab order is the order of creation.
             if (!faulty) w.Add(L"BUTTON", L"Settings", 0, 110, 160, 75, 25);
             w.Add(L"BUTTON", L"Quit", 0, 210, 160, 75, 25);
             if (faulty) w.Add(L"BUTTON", L"Settings", 0, 110, 160, 75, 25);
         }},
        // Tab reaches a radio group at one button and the arrow keys the others, within the
        // group's marks: WS_GROUP on its first button and on the window after its last.
        {"RadioGroupThatRunsOnIntoTheNextControl", test::kRuleKeyboard, L"Button#* \"AND\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"OR", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 19);
             NoTabStop(w.Add(L"BUTTON", L"AND", BS_AUTORADIOBUTTON, 10, 35, 80, 19));
             w.Add(L"BUTTON", L"Start", faulty ? 0 : WS_GROUP, 10, 70, 75, 25);
         }},
        {"RadioGroupWithNoMarkOnItsFirstButton", test::kRuleKeyboard, L"Button#* \"AND\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"Start", WS_GROUP, 10, 10, 75, 25);
             w.Add(L"BUTTON", L"OR", BS_AUTORADIOBUTTON | (faulty ? 0 : WS_GROUP), 10, 45, 80, 19);
             NoTabStop(w.Add(L"BUTTON", L"AND", BS_AUTORADIOBUTTON, 10, 70, 80, 19));
             w.Add(L"BUTTON", L"Quit", WS_GROUP, 10, 100, 75, 25);
         }},
        // The tabs of a page control switch its pages from the keyboard: Tab must stop on them,
        // which it never does on a window it goes into for the controls it holds.
        {"PageControlsTabsTabGoesInto", test::kRuleKeyboard, L"SysTabControl32#*",
         [](TestWindow& w, bool faulty) {
             const PageControl pages = AddPageControl(w, {L"General"}, faulty);
             w.Add(L"BUTTON", L"Start", 0, 10, 10, 75, 25, pages.pages[0]);
         }},
        // Tab goes round from the control first on the screen, whichever the form made first:
        // the step from the last back to it is the round's end.
        {"FieldsBelowTheButtonsMadeFirst", test::kRuleKeyboard, L"Edit#* \"C:\\Backup\"",
         [](TestWindow& w, bool faulty) {
             w.Add(L"BUTTON", L"OK", 0, 130, 160, 75, 25);
             w.Add(L"BUTTON", L"Cancel", 0, 215, 160, 75, 25);
             if (faulty) w.Add(L"EDIT", L"C:\\Backup", WS_BORDER, 10, 40, 200, 21);
             w.Add(L"EDIT", L"Daily", WS_BORDER, 10, 10, 200, 21);
             if (!faulty) w.Add(L"EDIT", L"C:\\Backup", WS_BORDER, 10, 40, 200, 21);
         }},
        {"CheckBoxOffItsSecondPage", test::kRuleOutsideParent, L"Button#* \"Hide\"",
         [](TestWindow& w, bool faulty) {
             const PageControl pages = AddPageControl(w, {L"General", L"Tray"});
             w.Add(L"BUTTON", L"Start", 0, 10, 10, 75, 25, pages.pages[0]);
             w.Add(L"BUTTON", L"Hide", BS_AUTOCHECKBOX, faulty ? 230 : 10, 10, 100, 19, pages.pages[1]);
             ShowWindow(pages.pages[1], SW_HIDE);
         }},
        {"IconNoPictureHolds", test::kRuleMissingIcon, L"icon \"list-add\"",
         [](TestWindow& w, bool) { w.Add(L"BUTTON", L"Add", 0, 10, 10, 75, 25); }, {}, false, {L"list-add"}},
        {"DarkGreyTextOnDarkGround", test::kRuleLowContrast, L"Static#* \"Status display time\"",
         [](TestWindow& w, bool) { w.Add(L"STATIC", L"Status display time", SS_LEFTNOWORDWRAP, 10, 10, 150, 15); },
         kDarkGreyOnDark, true},
        // The white box beside the text stands out: the text itself does not.
        {"CheckBoxBlackTextOnDarkGround", test::kRuleLowContrast, L"Button#* \"Write log to file\"",
         [](TestWindow& w, bool) { w.Add(L"BUTTON", L"Write log to file", BS_AUTOCHECKBOX, 10, 10, 150, 19); },
         kBlackOnDark, true},
        {"GlyphOnlyButtonDarkOnDark", test::kRuleLowContrast, L"Button#*",
         [](TestWindow& w, bool) { w.Add(L"BUTTON", L"", BS_OWNERDRAW, 10, 10, 30, 30); }, kDarkGreyOnDark, true},
    };
}

class Rules : public testing::TestWithParam<RuleCase> {};

TEST_P(Rules, FireOnTheFaultAndOnlyThere) {
    const RuleCase& c = GetParam();
    for (bool faulty : {true, false}) {
        const bool hasFault = faulty;
        Colours colours = c.colours;
        // The same window without the fault: readable colours, no missing icon.
        if (!faulty && c.dark) colours = kDarkColours;
        TestWindow window(colours);
        c.build(window, faulty);
        const std::vector<test::Finding> findings =
            window.Inspect(c.dark, faulty ? c.missingIcons : std::vector<std::wstring>{});
        if (hasFault) {
            ASSERT_EQ(findings.size(), 1u) << testing::PrintToString(Lines(findings));
            EXPECT_EQ(findings[0].rule, c.rule);
            EXPECT_EQ(findings[0].form, L"test window");
            EXPECT_TRUE(test::MatchesPattern(c.control, findings[0].control)) << test::Narrow(findings[0].Line());
        } else {
            EXPECT_TRUE(findings.empty()) << testing::PrintToString(Lines(findings));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inspector, Rules, testing::ValuesIn(RuleCases()),
                         [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(Inspector, AListThatScrollsSidewaysMayHoldLongEntries) {
    TestWindow window;
    HWND list = AddList(window, WS_HSCROLL, 120, {L"Number of day of week (Monday = 1)"});
    SendMessageW(list, LB_SETHORIZONTALEXTENT, 400, 0);
    const std::vector<test::Finding> findings = window.Inspect();
    EXPECT_TRUE(findings.empty()) << testing::PrintToString(Lines(findings));
}

TEST(Inspector, ControlsInsideAGroupFrameAreHeldNotOverlapping) {
    TestWindow window;
    window.Add(L"BUTTON", L"Combine", BS_GROUPBOX, 10, 10, 200, 100);
    window.Add(L"BUTTON", L"OR", BS_AUTORADIOBUTTON, 20, 30, 80, 19);
    window.Add(L"BUTTON", L"AND", BS_AUTORADIOBUTTON, 20, 55, 80, 19);
    // Neighbours rounded to the same line of pixels at a high DPI are no overlap either.
    window.Add(L"BUTTON", L"OK", 0, 10, 150, 75, 25);
    window.Add(L"BUTTON", L"Cancel", 0, 84, 150, 75, 25);
    // A label of several lines of its own is measured line by line.
    window.Add(L"STATIC", L"Directories to be monitored\r\n1. Directory: C:\\Data", SS_LEFTNOWORDWRAP, 10, 115, 200, 30);
    EXPECT_TRUE(window.Inspect().empty()) << testing::PrintToString(Lines(window.Inspect()));
}

TEST(Inspector, LightTextOnTheDarkGroundPasses) {
    TestWindow window(kDarkColours);
    window.Add(L"STATIC", L"Status display time", SS_LEFTNOWORDWRAP, 10, 10, 150, 15);
    EXPECT_TRUE(window.Inspect(true).empty());
    EXPECT_NEAR(test::ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 0.01);
    EXPECT_NEAR(test::ContrastRatio(RGB(118, 118, 118), RGB(255, 255, 255)), 4.54, 0.01);
}

// The icon loader lists a name it has no picture for; the inspector names it.
TEST(Inspector, TheIconLoadersMissesReachTheInspector) {
    ClearMissingIconNames();
    ui::ImageList list(16);
    AddBuiltinIcons(list, {L"ok", L"no-such-glyph"});
    TestWindow window;
    const auto findings = window.Inspect(false, MissingIconNames());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].control, L"icon \"no-such-glyph\"");
    ClearMissingIconNames();
}

// A program shows the names its icon loader missed to the inspector in another process: here
// the inspector reads this process's own record the same way, without being handed the names.
TEST(Inspector, TheIconsAProcessMissedReachTheInspectorThroughItsChannel) {
    ClearMissingIconNames();
    ui::ImageList list(16);
    AddBuiltinIcons(list, {L"ok", L"no-such-glyph"});
    TestWindow window;
    const auto findings = window.Inspect();
    ClearMissingIconNames();
    ASSERT_EQ(findings.size(), 1u) << testing::PrintToString(Lines(findings));
    EXPECT_EQ(findings[0].control, L"icon \"no-such-glyph\"");
    EXPECT_TRUE(window.Inspect().empty()) << "a cleared record still reached the inspector";
}

TEST(KnownFindings, MatchFormControlAndRuleByPattern) {
    const test::KnownFindings known = test::KnownFindings::Parse(
        "# comment\n"
        "\n"
        "TShowInfoDialog | Button#* \"Start\" | overlap | mended on another branch\r\n"
        "Filter* | Static#12* | covered | the group fills its inside\n");
    EXPECT_EQ(known.Size(), 2u);
    const test::Finding start{L"wardel status", L"Button#1005 \"Start\"", test::kRuleOverlap, L"", L"TShowInfoDialog", L""};
    EXPECT_TRUE(known.Covers(start));
    test::Finding otherRule = start;
    otherRule.rule = test::kRuleCaptionClipped;
    EXPECT_FALSE(known.Covers(otherRule));
    const test::Finding byCaption{L"x", L"Static#1203 \"Edit\"", test::kRuleCovered, L"", L"SuiteForm", L"Filter files"};
    EXPECT_TRUE(known.Covers(byCaption));
    EXPECT_TRUE(test::MatchesPattern(L"a*c*e", L"ABCDE"));
    EXPECT_FALSE(test::MatchesPattern(L"a*c*f", L"abcde"));
}

// Every form the harness drives is inspected as its step starts: a clipped caption fails the test.
TEST(GuiHarnessInspection, AFormWithAClippedCaptionFailsTheTest) {
    ui::App().Initialize();
    ui::Form form({.caption = L"Clipped", .clientWidth = 200, .clientHeight = 80});
    ui::Button button(form, {.bounds = {10, 10, 40, 25}, .caption = L"A caption far too long"});
    EXPECT_NONFATAL_FAILURE(
        {
            test::DialogDriver driver;
            driver.Then([](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
            form.ShowModal();
        },
        "caption-clipped");
}

}  // namespace
