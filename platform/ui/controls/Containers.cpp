/*
 * Builds four controls on top of Windows messages: a plain area, a group of radio buttons, tabs
 * with their pages, and a status bar. Each Create makes the window first and then fills it, since
 * child buttons, tabs and parts need its handle. State such as the chosen button, the selected tab
 * and the panel texts is read back from the Windows controls instead of being kept twice.
 * HandleMessage adjusts the layout on size or move and, in the dark style, takes over painting;
 * otherwise tabs and status bar leave drawing to Windows.
 */
#include "platform/ui/controls/Containers.h"

#include <commctrl.h>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Form.h"

namespace ui {

// --- Panel

void Panel::Create(Window& parent, const PanelParams& params) {
    // Clipping the children keeps the panel's fill from drawing over them, and the control-parent
    // style lets Tab go into the controls inside.
    CreateControl(parent, OwnWindowClass(L"SuitePanel"), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT | (params.border ? WS_EX_STATICEDGE : 0),
                  L"", PlacementOf(params), false);
}

bool Panel::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    auto paint = [this](HDC dc) {
        RECT client{};
        GetClientRect(Handle(), &client);
        Form* form = OwnerForm();
        // A panel without an owner form falls back to the system's face colour. The fill comes
        // first, so OnPaint draws on a clean ground.
        FillRect(dc, &client, form ? form->FaceBrush() : GetSysColorBrush(COLOR_BTNFACE));
        if (OnPaint) OnPaint(dc, client);
    };
    return HandlePaintMessage(msg, wp, result, paint);
}

// --- Radio group

namespace {

// A radio button that is not chosen is no Tab stop (Windows takes it off); with none chosen
// the first keeps one, or Tab would never come to the group.
void KeepTabStop(const std::vector<std::unique_ptr<RadioButton>>& buttons) {
    for (const auto& button : buttons)
        if (button->Checked()) return;
    // front() on an empty vector is undefined, so a group without items leaves here.
    if (buttons.empty()) return;
    HWND first = buttons.front()->Handle();
    SetWindowLongW(first, GWL_STYLE, GetWindowLongW(first, GWL_STYLE) | WS_TABSTOP);
}

}  // namespace

void RadioGroup::Create(Window& parent, const RadioGroupParams& params) {
    // The box must exist before the loop, because each button takes it as parent.
    GroupBox::Create(parent, {.bounds = params.bounds, .anchors = params.anchors, .align = params.align,
                              .hint = params.hint, .visible = params.visible, .enabled = params.enabled,
                              .caption = params.caption});
    const int columns = params.columns > 0 ? params.columns : 1;
    const int count = static_cast<int>(params.items.size());
    // Rounds up so that no item is left over: 5 items in 2 columns give (5 + 1) / 2 = 3 rows,
    // filled column by column, items 0 to 2 in the first and 3 and 4 in the second.
    const int rows = (count + columns - 1) / columns;
    // Leaves 8 at each side, and 18 above (for the caption) and 6 below. A box 216 wide and 84
    // high has 200 by 60 left; 2 columns start at 8 and 108, 3 rows at 18, 38 and 58.
    const int innerW = params.bounds.width - 16, innerH = params.bounds.height - 24;
    for (int i = 0; i < count; ++i) {
        const int col = i / (rows ? rows : 1), row = i % (rows ? rows : 1);
        auto button = std::make_unique<RadioButton>();
        // Multiplying before dividing spreads the rounding over the rows: 50 in 3 rows gives
        // offsets 0, 16 and 33, where adding up a rounded height would drift.
        button->Create(*this, {.bounds = {8 + col * innerW / columns, 18 + row * innerH / (rows ? rows : 1),
                                          innerW / columns, std::min(20, innerH / (rows ? rows : 1))},
                               .caption = params.items[static_cast<size_t>(i)],
                               .checked = i == params.itemIndex,
                               .firstOfGroup = i == 0});
        // OnClick is looked up at the time of the click, so it can be set or changed after Create.
        // The captured pointer ties the buttons to this object's address.
        button->OnClick = [this] {
            if (OnClick) OnClick();
        };
        buttons_.push_back(std::move(button));
    }
    KeepTabStop(buttons_);
}

// Gives -1 when no button is checked.
int RadioGroup::ItemIndex() const {
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->Checked()) return static_cast<int>(i);
    return -1;
}

// An index that fits no button, such as -1, clears them all; the first button then needs its Tab
// stop back, which KeepTabStop sees to.
void RadioGroup::SetItemIndex(int index) {
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == index);
    KeepTabStop(buttons_);
}

// --- Page control

// The tabs are a Tab stop of their own, where the arrow keys switch pages. The dialog keys never
// stop on a window that holds controls, so the pages are the tabs' siblings, right after them:
// Tab goes from the tabs into the page shown.
void PageControl::Create(Window& parent, const PageControlParams& params) {
    CreateControl(parent, WC_TABCONTROLW, 0, 0, L"", PlacementOf(params), false);
    for (size_t i = 0; i < params.pages.size(); ++i) {
        const std::wstring caption = Translate(params.pages[i]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        // pszText is not const because the same struct also serves for reading; inserting only
        // reads it. The caption has to live until SendMessageW returns.
        item.pszText = const_cast<wchar_t*>(caption.c_str());
        SendMessageW(Handle(), TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
        auto page = std::make_unique<Panel>();
        // Pages are added in tab order, so tab i belongs to pages_[i]. They have no bounds of
        // their own until PlacePages runs.
        page->Create(parent, {.visible = i == 0});
        pages_.push_back(std::move(page));
    }
    // Has to wait for the tabs and pages: the height of the tab row counts in the page area, and a
    // size message during creation finds no pages to place.
    PlacePages();
}

void PageControl::PlacePages() {
    RECT client{};
    GetClientRect(Handle(), &client);
    RECT r = client;
    // FALSE asks for the page area that belongs to the given window rectangle, not the reverse.
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    // The tabs lie over their pages: they leave the pages' area to them, to draw and to click.
    HRGN shape = CreateRectRgnIndirect(&client);
    HRGN pageArea = CreateRectRgnIndirect(&r);
    CombineRgn(shape, shape, pageArea, RGN_DIFF);
    DeleteObject(pageArea);
    SetWindowRgn(Handle(), shape, TRUE);  // the window owns the region now
    // The region above needed the tabs' own coordinates, but the pages are placed in the parent's,
    // so the mapping comes last. With the tabs at (10, 10), a page area from (4, 26) to (296, 176)
    // puts each page at (14, 36), sized 292 by 150.
    MapWindowPoints(Handle(), GetParent(Handle()), reinterpret_cast<POINT*>(&r), 2);
    for (auto& page : pages_) page->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int PageControl::ActivePage() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)); }

// TCM_SETCURSEL sends no TCN_SELCHANGE, so a switch from code does not raise OnChange. An index
// that fits no page hides them all.
void PageControl::SetActivePage(int index) {
    SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->SetVisible(static_cast<int>(i) == index);
}

bool PageControl::HandleReflected(UINT msg, WPARAM, LPARAM lp, LRESULT&) {
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == static_cast<UINT>(TCN_SELCHANGE)) {
        // The tab control has already moved its selection when this notice comes, so ActivePage
        // gives the new tab and only the pages have to follow.
        SetActivePage(ActivePage());
        if (OnChange) OnChange();
        return true;
    }
    return false;
}

bool PageControl::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    // The pages are siblings and do not move along with the tabs, so a move needs a new placement
    // as much as a resize.
    if (msg == WM_SIZE || msg == WM_MOVE) PlacePages();
    // The themed tabs draw their captions in the theme's colour: the dark style draws them here.
    if (IsDarkStyle()) return HandlePaintMessage(msg, wp, result, [this](HDC dc) { PaintDarkTabs(dc); });
    return false;
}

void PageControl::PaintDarkTabs(HDC dc) {
    RECT client{};
    GetClientRect(Handle(), &client);
    const ControlColors face = ColorsOf(ControlKind::TabSelected);
    FillColor(dc, client, face.back);
    RECT body = client;
    SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&body));
    // One pixel outwards, since the page area itself is cut out of this window's region and a
    // border drawn inside it would not show.
    InflateRect(&body, 1, 1);
    FrameColor(dc, body, face.border);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    const int selected = ActivePage();
    const int count = static_cast<int>(SendMessageW(Handle(), TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT tab{};
        if (!SendMessageW(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tab))) continue;
        const ControlColors colors = ColorsOf(i == selected ? ControlKind::TabSelected : ControlKind::Tab, Enabled());
        if (i == selected) InflateRect(&tab, 2, 2);
        // With body.top at 24, the selected tab ends at 25 and covers the body's border row 24.
        // The others end at 24, and their frame, one pixel longer, puts its lower edge on that
        // row.
        tab.bottom = i == selected ? body.top + 1 : body.top;
        FillColor(dc, tab, colors.back);
        RECT edge = tab;
        edge.bottom += i == selected ? 0 : 1;
        FrameColor(dc, edge, colors.border);
        if (i == selected) {
            // The selected tab opens into its page.
            RECT joint{tab.left + 1, tab.bottom - 1, tab.right - 1, tab.bottom};
            FillColor(dc, joint, colors.back);
        }
        wchar_t text[260] = L"";
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 260;
        SendMessageW(Handle(), TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        SetTextColor(dc, colors.text);
        DrawTextW(dc, text, -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    // The font goes out of the DC again, as the DC does not belong to this method.
    if (oldFont) SelectObject(dc, oldFont);
}

// --- Status bar

void StatusBar::Create(Window& parent, const StatusBarParams& params) {
    // Set before the window is made, because a size message during creation already leads to
    // ApplyPanels. Keeping the unscaled widths lets each DPI change start from them without adding
    // up rounding.
    widths96_ = params.panelWidths;
    Placement placement = PlacementOf(params);
    placement.bounds.height = placement.bounds.height ? placement.bounds.height : 22;
    // These styles stop the status bar from placing and sizing itself, so the given placement
    // holds.
    CreateControl(parent, STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE | SBARS_SIZEGRIP, 0, L"", placement, false);
    ApplyPanels();
}

void StatusBar::ApplyPanels() {
    if (widths96_.empty()) {
        SendMessageW(Handle(), SB_SIMPLE, TRUE, 0);
        return;
    }
    std::vector<int> edges;
    int x = 0;
    for (int w : widths96_) {
        // SB_SETPARTS wants right edges, not widths: {100, 50, -1} at 96 DPI becomes 100, 150, -1,
        // where -1 reaches to the window's right end. A negative width belongs last, since the sum
        // would go on from -1.
        x = w < 0 ? -1 : x + Scale(w);
        edges.push_back(x);
    }
    SendMessageW(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

void StatusBar::SetPanelText(int panel, const std::wstring& text) {
    // Without widths the bar is in simple mode, which has one text of its own; the panel number is
    // then ignored.
    const WPARAM part = widths96_.empty() ? SB_SIMPLEID : static_cast<WPARAM>(panel);
    SendMessageW(Handle(), SB_SETTEXTW, part, reinterpret_cast<LPARAM>(text.c_str()));
}

std::wstring StatusBar::PanelText(int panel) const {
    const WPARAM part = widths96_.empty() ? SB_SIMPLEID : static_cast<WPARAM>(panel);
    // The low word holds the length, the high word the drawing style. The buffer gets one more
    // character for the terminator, which the resize drops again.
    const LRESULT length = LOWORD(SendMessageW(Handle(), SB_GETTEXTLENGTHW, part, 0));
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(Handle(), SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

void StatusBar::DpiChanged(int, int) { ApplyPanels(); }

bool StatusBar::HandleMessage(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg == WM_SIZE) ApplyPanels();
    // A status bar draws its texts in the system's colour: the dark style draws them here.
    if (IsDarkStyle()) return HandlePaintMessage(msg, wp, result, [this](HDC dc) { PaintDarkPanels(dc); });
    return false;
}

void StatusBar::PaintDarkPanels(HDC dc) {
    const ControlColors colors = ColorsOf(ControlKind::Status, Enabled());
    RECT client{};
    GetClientRect(Handle(), &client);
    FillColor(dc, client, colors.back);
    RECT line{client.left, client.top, client.right, client.top + 1};
    FillColor(dc, line, colors.border);
    const HGDIOBJ oldFont = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colors.text);
    const int count = widths96_.empty() ? 1 : static_cast<int>(widths96_.size());
    int left = client.left;
    for (int i = 0; i < count; ++i) {
        RECT part{left, client.top + 1, client.right, client.bottom};
        // The preset rectangle serves simple mode, which has a single full-width text; otherwise
        // SB_GETRECT replaces it.
        if (!widths96_.empty() &&
            !SendMessageW(Handle(), SB_GETRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&part)))
            break;
        // Keeps the last part, and its text, inside the window whatever edge the control reports.
        if (part.right < 0 || part.right > client.right) part.right = client.right;
        left = part.right;
        if (i + 1 < count) {
            RECT separator{part.right - 1, part.top + 2, part.right, part.bottom - 2};
            FillColor(dc, separator, colors.border);
        }
        const std::wstring text = PanelText(i);
        InflateRect(&part, -Scale(4), 0);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &part,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (oldFont) SelectObject(dc, oldFont);
}

}  // namespace ui
