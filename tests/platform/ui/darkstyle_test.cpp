// The dark style on every kind of control: a real form with one control of each kind, shown on
// the display in the dark style; the pixels where each control shows its text are read from the
// screen and the text must stand out from its background by a contrast ratio of at least 4.5.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Form.h"
#include "tests/support/Contrast.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"

namespace {

// A rectangle of `control` in the coordinates of its whole window (as ScreenPixels reads it).
RECT InWindow(HWND control, RECT client) {
    // The way goes through screen coordinates: a point at client 0,0 in a window with a 2-pixel
    // border comes out as 2,2, which is its place in a picture of the whole window.
    RECT window{};
    GetWindowRect(control, &window);
    // Passing two points converts both corners of the rectangle in one call.
    MapWindowPoints(control, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
    OffsetRect(&client, -window.left, -window.top);
    return client;
}

// The inset cuts off frames that a control paints inside its own client area, so that their
// colours are not measured as text or background.
RECT Client(HWND control, int inset) {
    RECT r{};
    GetClientRect(control, &r);
    InflateRect(&r, -inset, -inset);
    return InWindow(control, r);
}

// Where a caption of `text` in the control's font starts at `left`, `top`.
RECT TextBox(HWND control, const std::wstring& text, int left, int top) {
    HDC dc = GetDC(control);
    // The text has to be measured in the control's own font; a fresh device context holds the
    // system font, which gives other widths.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The old font goes back in before the context is released, since the control's font is not to
    // stay selected in it.
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return InWindow(control, RECT{left, top, left + size.cx, top + size.cy});
}

// The programs' manifest asks for version 6 of the common controls (the visual styles and the
// custom-draw notices of buttons); a test program has no manifest, so it takes the same version
// through an activation context for the time of a test.
class CommonControls6 {
public:
    CommonControls6() {
        // The manifest has to exist as a file because the activation context is created from a
        // path. The temporary folder is the first member and is therefore ready before this body
        // runs.
        const std::wstring file = dir_.File(L"controls.manifest");
        test::WriteFileBytes(
            file,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">"
            "<dependency><dependentAssembly><assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
            "version=\"6.0.0.0\" processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>"
            "</dependentAssembly></dependency></assembly>");
        ACTCTXW context{};
        context.cbSize = sizeof(context);
        context.lpSource = file.c_str();
        context_ = CreateActCtxW(&context);
        // If the context cannot be made the test still runs, with whatever version the process
        // has, and the destructor then finds nothing to undo.
        if (context_ != INVALID_HANDLE_VALUE) ActivateActCtx(context_, &cookie_);
        // The classes are registered after the activation, so that they come from the version the
        // manifest names.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&icc);
    }
    ~CommonControls6() {
        if (context_ == INVALID_HANDLE_VALUE) return;
        // Undone in reverse order: the context is taken out of use with the cookie from its
        // activation, on the same thread, and released after that.
        DeactivateActCtx(0, cookie_);
        ReleaseActCtx(context_);
    }
    // A copy would deactivate and release the same context a second time.
    CommonControls6(const CommonControls6&) = delete;
    CommonControls6& operator=(const CommonControls6&) = delete;

private:
    test::TempDir dir_;
    HANDLE context_ = INVALID_HANDLE_VALUE;
    // Has a meaning only while context_ is a valid handle.
    ULONG_PTR cookie_ = 0;
};

// The style is a setting of the whole program, so it is switched on before a test creates its
// first window and off again afterwards; left on, it would colour the tests that follow. The
// activation context is a member, so it is in force before SetUp and ends after the windows of the
// test body are gone.
class DarkStyle : public testing::Test {
protected:
    void SetUp() override {
        ui::App().Initialize();
        ui::SetDarkStyle(true);
    }
    void TearDown() override { ui::SetDarkStyle(false); }
    CommonControls6 controls6_;
};

// One row of the table of controls. Both functions are called late, inside the loop and again for
// every new picture, so a control may still move or repaint in between.
struct Case {
    const char* kind;
    // Refers to the local variables of the test and must not be kept beyond it.
    std::function<HWND()> window;        // the window whose pixels are read
    std::function<RECT(HWND)> textArea;  // where it shows its text, in its window's coordinates
};

// Builds one form with all the controls, shows it on the display, and then works in four stages
// that depend on their order. First the table of text areas is measured, then the edges of the
// fields, then the open list of a combo box, and at the end the calendar of the date picker. The
// drop-downs come last because an open one could cover other controls, and each is closed again
// before the next picture is taken.
TEST_F(DarkStyle, EveryKindOfControlShowsItsTextReadably) {
    ui::Form form{{.caption = L"Dark", .clientWidth = 640, .clientHeight = 460, .position = ui::Position::ScreenCenter}};
    ui::Label label(form, {.bounds = {10, 10, 150, 16}, .caption = L"Label text"});
    ui::GroupBox group(form, {.bounds = {10, 30, 200, 110}, .caption = L"Group caption"});
    ui::CheckBox check(group, {.bounds = {10, 20, 150, 20}, .caption = L"Check box"});
    ui::RadioButton radio(group, {.bounds = {10, 44, 150, 20}, .caption = L"Radio button"});
    ui::CheckBox disabledCheck(group, {.bounds = {10, 68, 150, 20}, .enabled = false, .caption = L"Disabled check"});
    ui::Button button(form, {.bounds = {10, 150, 100, 28}, .caption = L"Button"});
    ui::Button defaultButton(form, {.bounds = {120, 150, 100, 28}, .caption = L"Default", .isDefault = true});
    ui::Button disabledButton(form, {.bounds = {230, 150, 100, 28}, .enabled = false, .caption = L"Disabled"});
    ui::Edit edit(form, {.bounds = {10, 190, 150, 22}, .text = L"Edit text"});
    ui::Edit readOnly(form, {.bounds = {170, 190, 150, 22}, .text = L"Read-only", .readOnly = true});
    ui::Edit disabledEdit(form, {.bounds = {330, 190, 150, 22}, .enabled = false, .text = L"Disabled edit"});
    ui::ComboBox list(form, {.bounds = {10, 220, 150, 0}, .items = {L"Drop-down list", L"Second"}, .itemIndex = 0});
    ui::ComboBox combo(form, {.bounds = {170, 220, 150, 0}, .style = ui::ComboStyle::DropDown, .items = {L"Combo edit"}, .itemIndex = 0});
    ui::ListBox listBox(form, {.bounds = {10, 250, 150, 60}, .items = {L"List box item", L"Second"}});
    ui::ListView view(form, {.bounds = {170, 250, 200, 80}, .columns = {{L"Name", 100}, {L"Size", 80}}});
    view.Add({L"List view row", L"12"});
    view.Add({L"Selected row", L"34"});
    // Row 1 is selected so that the table can check a plain row and a selected one in the same
    // list.
    view.SetItemIndex(1);
    ui::TreeView tree(form, {.bounds = {380, 250, 200, 80}});
    // Selected while another control has the focus.
    tree.Select(tree.Add(TVI_ROOT, L"Tree item"));
    ui::PageControl pages(form, {.bounds = {220, 10, 260, 120}, .pages = {L"Selected", L"Other tab"}});
    ui::StatusBar status(form, {.panelWidths = {200, -1}});
    status.SetPanelText(0, L"Status text");
    // Date and time pickers, made as the scheduling forms make them.
    INITCOMMONCONTROLSEX dateClasses{sizeof(dateClasses), ICC_DATE_CLASSES};
    InitCommonControlsEx(&dateClasses);
    // These are bare windows without a wrapper object, so the style has to be applied to them by
    // hand. As children of the form they are destroyed along with it.
    const auto picker = [&](DWORD style, int top) {
        HWND hwnd = CreateWindowExW(0, DATETIMEPICK_CLASSW, L"", WS_CHILD | WS_VISIBLE | style, 490, top, 130, 24,
                                    form.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        ui::ApplyStyleToControl(hwnd);
        return hwnd;
    };
    HWND datePicker = picker(DTS_SHORTDATEFORMAT, 190);
    HWND timePicker = picker(DTS_TIMEFORMAT | DTS_UPDOWN, 220);
    form.Show();
    SetForegroundWindow(form.Handle());
    SetFocus(form.Handle());  // no caret or focus frame in the areas read

    // A tooltip as the forms make them, shown where it can be read.
    HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                               0, form.Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // The tooltip is also created directly and would keep the system's colours without this call.
    ui::ApplyStyleToControl(tip);
    std::wstring tipText = L"Tooltip text";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // Tracking mode shows the tooltip on request and at a given place, where it would otherwise
    // wait for the mouse to rest on a tool.
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = form.Handle();
    tool.uId = 1;
    // The structure takes a pointer to writable text, which is why tipText is a variable of its
    // own and not const.
    tool.lpszText = tipText.data();
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    RECT formRect{};
    GetWindowRect(form.Handle(), &formRect);
    // Ten pixels below the form, so that it hides none of the controls whose pixels are read from
    // the screen.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(formRect.left + 20, formRect.bottom + 10));
    SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    // Lets the windows handle their waiting messages, painting among them, before any area or
    // pixel is asked for.
    test::PumpMessages();

    COMBOBOXINFO comboInfo{};
    // The call fails unless the size is filled in first. Its result is used twice: for the text
    // area of the closed list here and for the window of the open one further down.
    comboInfo.cbSize = sizeof(comboInfo);
    GetComboBoxInfo(list.Handle(), &comboInfo);
    // The header is a child window of the list view with a window and a picture of its own, so it
    // is measured as a separate control.
    HWND header = reinterpret_cast<HWND>(SendMessageW(view.Handle(), LVM_GETHEADER, 0, 0));

    // The fixed offsets lead to where the text begins: 18 pixels skip the mark of a check box or
    // radio button, and 10 pixels the start of the group's frame. For the pickers a sample in the
    // shape of a date or time gives the width, whatever value is shown.
    const Case cases[] = {
        {"label", [&] { return label.Handle(); }, [](HWND w) { return Client(w, 0); }},
        {"group-box caption", [&] { return group.Handle(); }, [](HWND w) { return TextBox(w, L"Group caption", 10, 0); }},
        {"check box", [&] { return check.Handle(); }, [](HWND w) { return TextBox(w, L"Check box", 18, 2); }},
        {"radio button", [&] { return radio.Handle(); }, [](HWND w) { return TextBox(w, L"Radio button", 18, 2); }},
        {"disabled check box", [&] { return disabledCheck.Handle(); }, [](HWND w) { return TextBox(w, L"Disabled check", 18, 2); }},
        {"push button", [&] { return button.Handle(); }, [](HWND w) { return Client(w, 3); }},
        {"default push button", [&] { return defaultButton.Handle(); }, [](HWND w) { return Client(w, 3); }},
        {"disabled push button", [&] { return disabledButton.Handle(); }, [](HWND w) { return Client(w, 3); }},
        {"edit", [&] { return edit.Handle(); }, [](HWND w) { return Client(w, 1); }},
        {"read-only edit", [&] { return readOnly.Handle(); }, [](HWND w) { return Client(w, 1); }},
        {"disabled edit", [&] { return disabledEdit.Handle(); }, [](HWND w) { return Client(w, 1); }},
        {"drop-down list", [&] { return list.Handle(); }, [&](HWND w) { return InWindow(w, comboInfo.rcItem); }},
        {"combo box edit part", [&] { return combo.Handle(); }, [&](HWND w) { return Client(GetWindow(w, GW_CHILD), 0); }},
        {"list box", [&] { return listBox.Handle(); }, [](HWND w) { return Client(w, 0); }},
        {"list view row",
         [&] { return view.Handle(); },
         [](HWND w) {
             // The message reads the wanted kind of rectangle from the left field before it writes
             // the answer over it, so the field must be set before every call.
             RECT row{LVIR_BOUNDS, 0, 0, 0};
             SendMessageW(w, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
             return InWindow(w, row);
         }},
        {"selected list view row",
         [&] { return view.Handle(); },
         [](HWND w) {
             // Set again for the same reason as for the row above; index 1 is the row selected
             // when the list was filled.
             RECT row{LVIR_BOUNDS, 0, 0, 0};
             SendMessageW(w, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row));
             return InWindow(w, row);
         }},
        {"list view header", [&] { return header; }, [](HWND w) { return Client(w, 2); }},
        {"selected tree item",
         [&] { return tree.Handle(); },
         [](HWND w) {
             // The handle of the item goes into the first bytes of the rectangle, where the
             // message expects it and which it overwrites with the result. TRUE asks for the text
             // alone, without the indent and the empty rest of the row.
             RECT item{};
             *reinterpret_cast<HTREEITEM*>(&item) = reinterpret_cast<HTREEITEM>(SendMessageW(w, TVM_GETNEXTITEM, TVGN_ROOT, 0));
             SendMessageW(w, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item));
             return InWindow(w, item);
         }},
        {"selected tab",
         [&] { return pages.Handle(); },
         [](HWND w) {
             RECT tab{};
             SendMessageW(w, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
             // Three pixels less on each side leave out the border of the tab and keep the
             // caption.
             InflateRect(&tab, -3, -3);
             return InWindow(w, tab);
         }},
        {"other tab",
         [&] { return pages.Handle(); },
         [](HWND w) {
             RECT tab{};
             SendMessageW(w, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tab));
             InflateRect(&tab, -3, -3);
             return InWindow(w, tab);
         }},
        {"status bar",
         [&] { return status.Handle(); },
         [](HWND w) {
             RECT part{};
             SendMessageW(w, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
             // Takes off the lines between the panels, which are not part of the text.
             InflateRect(&part, -2, -2);
             return InWindow(w, part);
         }},
        {"tooltip", [&] { return tip; }, [](HWND w) { return Client(w, 2); }},
        // The text left of the drop-down button and the arrows.
        {"date picker", [&] { return datePicker; }, [](HWND w) { return TextBox(w, L"0000-00-00", 3, 3); }},
        {"time picker", [&] { return timePicker; }, [](HWND w) { return TextBox(w, L"00:00:00", 3, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HWND window = c.window();
        ASSERT_TRUE(window);
        // Lives outside the wait, so the checks below judge the last picture taken, also when the
        // three seconds ran out.
        test::TextContrast contrast;
        // The first picture may be taken before everything was painted.
        test::WaitForCondition(
            [&] {
                // Picture and text area are both fetched anew on each attempt, as the first may
                // still show an unpainted control.
                contrast = test::MeasureTextContrast(test::ScreenPixels(window), c.textArea(window));
                return contrast.textPixels > 0 && contrast.ratio >= 4.5;
            },
            3000);
        // Checked apart from the ratio, so that an area in which no text was found is reported as
        // such.
        EXPECT_GT(contrast.textPixels, 0);
        EXPECT_GE(contrast.ratio, 4.5) << std::hex << "text " << contrast.text << " on " << contrast.back;
        // Dark means dark: the background of every kind is darker than mid grey.
        EXPECT_LT(test::RelativeLuminance(contrast.back), 0.2) << std::hex << contrast.back;
    }

    // The sunken edges of the fields: not the system's white and grey.
    // (Combo boxes draw theirs inside their client area.)
    const std::pair<const char*, HWND> fields[] = {{"edit", edit.Handle()},         {"list box", listBox.Handle()},
                                                   {"list view", view.Handle()},    {"tree view", tree.Handle()},
                                                   {"drop-down list", list.Handle()}, {"combo box", combo.Handle()}};
    for (const auto& [kind, field] : fields) {
        SCOPED_TRACE(kind);
        const test::Pixels pixels = test::ScreenPixels(field);
        // The points are the outermost and the second pixel on the left, the middle of the top
        // edge, the right edge, and the last row but one, where a sunken border would show its
        // light and grey lines.
        for (const POINT at : {POINT{0, pixels.Height() / 2}, POINT{1, pixels.Height() / 2}, POINT{pixels.Width() / 2, 0},
                               POINT{pixels.Width() - 1, pixels.Height() / 2}, POINT{pixels.Width() / 2, pixels.Height() - 2}})
            EXPECT_LT(test::RelativeLuminance(pixels.At(at.x, at.y)), 0.2)
                << std::hex << pixels.At(at.x, at.y) << " at " << std::dec << at.x << "," << at.y;
        COMBOBOXINFO parts{};
        parts.cbSize = sizeof(parts);
        // The call fails for a window that is no combo box, so the edit, the list box and the two
        // views stop here.
        if (!GetComboBoxInfo(field, &parts)) continue;
        // A combo box's field has no light ring, and its drop-down button is dark too.
        const int middle = (parts.rcItem.top + parts.rcItem.bottom) / 2;
        // These are the pixel just outside the item area and the first one in it. The rectangle
        // can be used on the picture as it is, because a combo box has its edges inside the client
        // area and both begin at the same corner.
        for (const int x : {static_cast<int>(parts.rcItem.left) - 1, static_cast<int>(parts.rcItem.left)})
            EXPECT_LT(test::RelativeLuminance(pixels.At(x, middle)), 0.2) << std::hex << pixels.At(x, middle) << " at " << std::dec << x;
        const test::TextContrast button = test::MeasureTextContrast(pixels, parts.rcButton);
        EXPECT_LT(test::RelativeLuminance(button.back), 0.2) << std::hex << "drop-down button " << button.back;
    }

    // The open list of a drop-down list.
    SendMessageW(list.Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    // The list has to paint itself before its picture is taken.
    test::PumpMessages();
    // The open list is a top-level window of its own, so it is read by the handle from comboInfo
    // and not through the combo box.
    const test::TextContrast dropped = test::MeasureTextContrast(test::ScreenPixels(comboInfo.hwndList), Client(comboInfo.hwndList, 1));
    EXPECT_GE(dropped.ratio, 4.5) << std::hex << "open list: text " << dropped.text << " on " << dropped.back;
    SendMessageW(list.Handle(), CB_SHOWDROPDOWN, FALSE, 0);

    // The calendar the date picker drops down, opened with a click on its button.
    const SIZE pickerSize = test::ClientSizeOf(datePicker);
    // Six pixels from the right edge and halfway down is a point on the drop-down button.
    SendMessageW(datePicker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pickerSize.cx - 6, pickerSize.cy / 2));
    SendMessageW(datePicker, WM_LBUTTONUP, 0, MAKELPARAM(pickerSize.cx - 6, pickerSize.cy / 2));
    test::PumpMessages();
    HWND calendar = reinterpret_cast<HWND>(SendMessageW(datePicker, DTM_GETMONTHCAL, 0, 0));
    // The picker has a calendar window only while it is dropped down; without one the measuring
    // below would have nothing to read.
    ASSERT_TRUE(calendar && IsWindowVisible(calendar));
    test::TextContrast month;
    test::WaitForCondition(
        [&] {
            month = test::MeasureTextContrast(test::ScreenPixels(calendar), Client(calendar, 2));
            // Waits for the dark background too, since dark text on a calendar that is still light
            // would also reach the ratio.
            return month.ratio >= 4.5 && test::RelativeLuminance(month.back) < 0.2;
        },
        3000);
    // Saved ahead of the checks, so the picture is there whatever they find.
    test::SaveScreenshot(test::BinaryDir() + L"\\dark-calendar.bmp");
    EXPECT_GE(month.ratio, 4.5) << std::hex << "calendar: text " << month.text << " on " << month.back;
    EXPECT_LT(test::RelativeLuminance(month.back), 0.2) << std::hex << month.back;
    // Closed before the next screenshot, which is meant to show the controls without the calendar
    // over them.
    SendMessageW(datePicker, DTM_CLOSEMONTHCAL, 0, 0);
    test::PumpMessages();

    test::SaveScreenshot(test::BinaryDir() + L"\\dark-controls.bmp");
    DestroyWindow(tip);
}

// A pop-up menu runs its own message loop: while a watch lives, `whileOpen` is called from that
// loop every 100 ms with the menu's window once it shows, until it returns true; then the menu
// is closed. After ten seconds the menu is closed anyway.
class MenuWatch {
public:
    // The timer belongs to no window, and the menu's own loop delivers it while Popup has not yet
    // returned. The watch must therefore exist before the menu is opened, on the same thread.
    explicit MenuWatch(std::function<bool(HWND menu)> whileOpen) {
        check_ = std::move(whileOpen);
        started_ = GetTickCount();
        // A timer callback gets no pointer to an object and the lambda cannot capture one, which
        // is why the function and the start time are static.
        timer_ = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
            HWND menu = test::FindProcessWindow(GetCurrentProcessId(), L"#32768");
            // The function is not called before a menu window exists. The time limit applies with
            // or without one, so a menu that cannot be read does not block the test run.
            if ((menu && check_(menu)) || GetTickCount() - started_ > 10000) EndMenu();
        });
    }
    ~MenuWatch() { KillTimer(nullptr, timer_); }
    MenuWatch(const MenuWatch&) = delete;
    MenuWatch& operator=(const MenuWatch&) = delete;

private:
    // Shared by all watches, so two of them must not live at once: the second would replace the
    // function of the first.
    static inline std::function<bool(HWND)> check_;
    static inline DWORD started_ = 0;
    UINT_PTR timer_ = 0;
};

// The outcome of one look at an open menu; the test keeps the latest one and checks it after the
// menu has closed.
struct MenuReading {
    std::vector<test::TextContrast> items;  // one per item, separators included
    COLORREF frame = CLR_INVALID;           // the menu's background beside the items
};

MenuReading ReadMenu(HWND window) {
    MenuReading reading;
    // An open menu is a window whose handle is no HMENU, and this message gives the menu behind
    // it.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    RECT outer{};
    GetWindowRect(window, &outer);
    const test::Pixels pixels = test::ScreenPixels(window);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        RECT item{};
        // Without a window the rectangles of a pop-up menu come in screen coordinates, so the
        // corner of the menu window is subtracted next.
        GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &item);
        OffsetRect(&item, -outer.left, -outer.top);
        reading.items.push_back(test::MeasureTextContrast(pixels, item));
    }
    // One row below the top edge, in the middle, is above the first item and so shows the menu's
    // own background.
    reading.frame = pixels.At(pixels.Width() / 2, 1);
    return reading;
}

TEST_F(DarkStyle, PopupMenusAreDarkWithReadableItems) {
    ui::Form form{{.caption = L"Menu", .clientWidth = 300, .clientHeight = 200, .position = ui::Position::ScreenCenter}};
    form.Show();
    SetForegroundWindow(form.Handle());
    test::PumpMessages();
    // A menu of plain items, as the lists' context menus are made: nothing of it is owner-drawn
    // by its maker.
    ui::PopupMenu menu({{.caption = L"&Open"}, {.caption = L"Show &files", .checked = true}, {.caption = L"-"},
                        {.caption = L"&Delete", .enabled = false}});
    MenuReading reading;
    // Declared before the call to Popup, which does not return until the menu closes. Every call
    // replaces the reading, and a picture taken too early returns false and is tried again 100 ms
    // later.
    const MenuWatch watch([&](HWND window) {
        reading = ReadMenu(window);
        const bool read = reading.items.size() == 4 && reading.items[0].textPixels > 0 && reading.items[0].ratio >= 4.5;
        if (read) test::SaveScreenshot(test::BinaryDir() + L"\\dark-menu.bmp");
        return read;
    });
    RECT at{};
    GetWindowRect(form.Handle(), &at);
    // The watch closes the menu without a choice, and Popup reports that as -1.
    EXPECT_EQ(menu.Popup(form.Handle(), at.left + 20, at.top + 40), -1);
    // Four readings must be there, separator included, because names is indexed alongside them.
    ASSERT_EQ(reading.items.size(), 4u);
    const char* const names[] = {"item", "checked item", "separator", "disabled item"};
    for (size_t i = 0; i < reading.items.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const test::TextContrast& item = reading.items[i];
        EXPECT_LT(test::RelativeLuminance(item.back), 0.2) << std::hex << item.back;
        if (i == 2) continue;  // a line, not text
        EXPECT_GT(item.textPixels, 0);
        EXPECT_GE(item.ratio, 4.5) << std::hex << "text " << item.text << " on " << item.back;
    }
    EXPECT_LT(test::RelativeLuminance(reading.frame), 0.2) << std::hex << reading.frame;
}

TEST_F(DarkStyle, APopupMenuDrawnDarkStillTakesItsHotKeys) {
    ui::Form form{{.caption = L"Menu", .clientWidth = 300, .clientHeight = 200, .position = ui::Position::ScreenCenter}};
    form.Show();
    SetForegroundWindow(form.Handle());
    test::PumpMessages();
    std::wstring clicked;
    ui::PopupMenu menu({{.caption = L"&Open", .onClick = [&] { clicked = L"Open"; }},
                        {.caption = L"Show &files", .onClick = [&] { clicked = L"Show files"; }}});
    bool typed = false;
    const MenuWatch watch([&](HWND window) {
        // The timer calls this every 100 ms while the menu is open, so the flag makes sure the key
        // is posted once. The letter is the one marked with & in the second caption.
        if (!typed) PostMessageW(window, WM_CHAR, L'f', 0);
        typed = true;
        return false;  // the key closes the menu
    });
    RECT at{};
    GetWindowRect(form.Handle(), &at);
    // The result is the position of the chosen item, counted from 0, and its handler has run by
    // the time Popup returns. A key that was not taken would leave the menu open until the time
    // limit and give -1.
    EXPECT_EQ(menu.Popup(form.Handle(), at.left + 20, at.top + 40), 1);
    EXPECT_EQ(clicked, L"Show files");
}

// Contrast figures of the guidelines, so the rule above measures what it says.
TEST(ContrastRatio, FollowsTheGuidelines) {
    // Black has luminance 0 and white 1, and the formula adds 0.05 to both: 1.05 / 0.05 = 21, the
    // largest possible ratio.
    EXPECT_NEAR(test::ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    // The lighter colour is always the one divided, so swapping text and background changes
    // nothing.
    EXPECT_NEAR(test::ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0, 1e-9);
    // This grey stays just under the limit of 4.5, so it shows that the measure is fine enough to
    // tell the two sides of the limit apart.
    EXPECT_NEAR(test::ContrastRatio(RGB(119, 119, 119), RGB(255, 255, 255)), 4.48, 0.01);
    // The dark grey has a luminance of about 0.024, which gives 0.074 / 0.05, about 1.48: black
    // text on a dark background fails the limit by far.
    EXPECT_NEAR(test::ContrastRatio(RGB(0, 0, 0), RGB(43, 43, 43)), 1.48, 0.01);
}

}  // namespace
