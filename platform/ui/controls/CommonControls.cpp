/*
 * Drives the Windows tree view, list view and progress bar through window messages. Items,
 * selection and check marks live in the native control, so Create must have made the window before
 * the other methods can have an effect. Traffic the other way arrives as WM_NOTIFY in
 * HandleReflected, which turns it into the OnChange, OnExpanding and OnDblClick callbacks; an
 * unset callback is skipped.
 */
#include "platform/ui/controls/CommonControls.h"

namespace ui {

// --- Tree view

void TreeView::Create(Window& parent, const TreeViewParams& params) {
    DWORD style = TVS_HASBUTTONS | TVS_SHOWSELALWAYS;
    if (params.showLines) style |= TVS_HASLINES | TVS_LINESATROOT;
    if (params.checkBoxes) style |= TVS_CHECKBOXES;
    CreateControl(parent, WC_TREEVIEWW, style, WS_EX_CLIENTEDGE, L"", PlacementOf(params), false);
}

HTREEITEM TreeView::Add(HTREEITEM parent, const std::wstring& text, LPARAM data, int image) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The field is non-const because the same structure also serves for reading; on insertion the
    // control only copies the text.
    insert.item.pszText = const_cast<wchar_t*>(text.c_str());
    insert.item.lParam = data;
    // With a negative image the mask bits stay off and the control ignores the image fields.
    // Otherwise both images are set, so the icon stays the same when the item is selected.
    if (image >= 0) {
        insert.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.iImage = insert.item.iSelectedImage = image;
    }
    return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// Deleting TVI_ROOT removes all items at once.
void TreeView::Clear() { SendMessageW(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }
HTREEITEM TreeView::Selected() const {
    return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}
void TreeView::Select(HTREEITEM item) { SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }

std::wstring TreeView::ItemText(HTREEITEM item) const {
    // Returns at most 1023 characters, as the terminator takes one place; longer text is cut. The
    // buffer starts empty, so a failed query gives an empty string.
    wchar_t buffer[1024] = L"";
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = 1024;
    SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return buffer;
}

LPARAM TreeView::ItemData(HTREEITEM item) const {
    // Zeroed first, so a failed query returns 0, which looks the same as an item stored with data
    // 0.
    TVITEMW tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return tv.lParam;
}

void TreeView::Expand(HTREEITEM item) { SendMessageW(Handle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item)); }
void TreeView::SetImageList(HIMAGELIST images) {
    SendMessageW(Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

bool TreeView::HandleReflected(UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
    if (msg != WM_NOTIFY) return false;
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    switch (header->code) {
        case TVN_SELCHANGEDW:
            if (OnChange) OnChange();
            return true;
        case TVN_ITEMEXPANDINGW: {
            const auto* tv = reinterpret_cast<const NMTREEVIEWW*>(lp);
            // The notification also comes before a collapse, hence the test of the action. The
            // callback runs before the item opens, so children added in it show at once; the FALSE
            // result lets the expansion go on.
            if (tv->action == TVE_EXPAND && OnExpanding) OnExpanding(tv->itemNew.hItem);
            result = FALSE;
            return true;
        }
        case NM_DBLCLK:
            if (OnDblClick) OnDblClick();
            // Claims the double click only when a callback is set.
            return OnDblClick != nullptr;
        default:
            return false;
    }
}

// --- List view

void ListView::Create(Window& parent, const ListViewParams& params) {
    DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS;
    if (!params.multiSelect) style |= LVS_SINGLESEL;
    if (params.ownerData) style |= LVS_OWNERDATA;
    if (params.ownerDraw) style |= LVS_OWNERDRAWFIXED;
    CreateControl(parent, WC_LISTVIEWW, style, WS_EX_CLIENTEDGE, L"", PlacementOf(params), false);
    DWORD ex = LVS_EX_FULLROWSELECT;
    if (params.checkBoxes) ex |= LVS_EX_CHECKBOXES;
    // The first ex is the mask and the second the values, so other extended styles keep their
    // state.
    SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    for (size_t i = 0; i < params.columns.size(); ++i) {
        // The translated caption needs a named variable, because the column structure only points
        // to its characters until the message has been sent.
        const std::wstring caption = Translate(params.columns[i].caption);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(caption.c_str());
        column.cx = Scale(params.columns[i].width);
        SendMessageW(Handle(), LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
}

int ListView::Add(const std::vector<std::wstring>& cells, LPARAM data) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    // Using the current count as the index appends the row.
    item.iItem = Count();
    item.pszText = const_cast<wchar_t*>(cells.empty() ? L"" : cells[0].c_str());
    item.lParam = data;
    const int row = static_cast<int>(SendMessageW(Handle(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // Insertion sets only the first column, so the others follow one by one: three cells mean one
    // insert and two LVM_SETITEMTEXTW messages.
    for (size_t c = 1; c < cells.size(); ++c) {
        LVITEMW sub{};
        sub.iSubItem = static_cast<int>(c);
        sub.pszText = const_cast<wchar_t*>(cells[c].c_str());
        SendMessageW(Handle(), LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
    return row;
}

void ListView::Clear() { SendMessageW(Handle(), LVM_DELETEALLITEMS, 0, 0); }
int ListView::Count() const { return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0)); }

std::wstring ListView::Cell(int row, int column) const {
    wchar_t buffer[1024] = L"";
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 1024;
    SendMessageW(Handle(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

int ListView::ItemIndex() const {
    // Searching from -1 includes row 0. With several rows selected this is the first of them; with
    // none it is -1.
    return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ListView::SetItemIndex(int index) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Index -1 addresses all rows, so the old selection and focus are cleared first; otherwise a
    // multi-select list would keep its earlier rows selected. A negative index stops after this
    // step and leaves nothing selected.
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    if (index < 0) return;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool ListView::Checked(int row) const {
    const auto state = SendMessageW(Handle(), LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The check box is a state image number in bits 12 to 15, 1 for clear and 2 for checked:
    // 0x2000 >> 12 is 2. A list without check boxes has 0 there and reports false.
    return ((state & LVIS_STATEIMAGEMASK) >> 12) == 2;
}

void ListView::SetChecked(int row, bool checked) {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool ListView::HandleReflected(UINT msg, WPARAM, LPARAM lp, LRESULT&) {
    if (msg != WM_NOTIFY) return false;
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lp);
        // State covers selection, focus and check marks, so one click can call OnChange more than
        // once, and so can SetItemIndex and SetChecked.
        if ((change->uChanged & LVIF_STATE) && OnChange) OnChange();
        return true;
    }
    if (header->code == static_cast<UINT>(NM_DBLCLK) && OnDblClick) {
        OnDblClick();
        return true;
    }
    return false;
}

// --- Progress bar

void ProgressBar::Create(Window& parent, const ProgressBarParams& params) {
    CreateControl(parent, PROGRESS_CLASSW, PBS_SMOOTH, 0, L"", PlacementOf(params), false);
    // The range goes first because the control clamps a position to its current range: with a
    // maximum of 200, a position of 150 set earlier would be cut to the default limit of 100.
    SetRange(params.min, params.max);
    SetPosition(params.position);
}

void ProgressBar::SetRange(int min, int max) { SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min), max); }
int ProgressBar::Position() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)); }
void ProgressBar::SetPosition(int position) { SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace ui
