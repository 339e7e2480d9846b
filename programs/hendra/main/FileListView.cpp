/*
 * Sorts the rows by the text shown in their cells and marks the sorted column in the header. A
 * header click arrives as a reflected notification, picks column and direction, and starts the
 * sort, whose callback reads both cells back from the control. The column and direction are kept
 * between sorts, so filling the list again needs just a call of Sort. Rows added later stay where
 * they were inserted until then.
 */
#include "programs/hendra/main/FileListView.h"

#include "programs/hendra/HnHelpers.h"
#include "suite/core/settings/CvUtils.h"

namespace {

// The sort callback gets a single value from the caller, so all it needs is packed here. It may
// live on the stack of Sort, because SendMessageW returns only when the sorting is done.
struct SortContext {
    HWND list;
    int column;
    bool descending;
};

// Text beyond 511 characters is cut, so cells that differ only after that compare as equal.
std::wstring CellText(HWND list, int row, int column) {
    wchar_t buffer[512]{};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 512;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return buffer;
}

// LVM_SORTITEMSEX passes the current row numbers, not the item data as LVM_SORTITEMS does; that is
// why a and b can be used to read the cells.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM context) {
    const auto* c = reinterpret_cast<const SortContext*>(context);
    const std::wstring s1 = CellText(c->list, static_cast<int>(a), c->column);
    const std::wstring s2 = CellText(c->list, static_cast<int>(b), c->column);
    int result;
    switch (c->column) {
        case 1: result = CompareDateTimeStrings(s1, s2); break;
        case 2: result = CompareSizeStrings(s1, s2); break;
        // CompareStringW returns 1, 2 or 3 for less, equal and greater; less CSTR_EQUAL, which is
        // 2, this gives -1, 0 or 1.
        default: result = CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, s1.c_str(), -1, s2.c_str(), -1) - CSTR_EQUAL;
    }
    return c->descending ? -result : result;
}

}  // namespace

void TFileListView::SetImages(HIMAGELIST rows) {
    // The image lists belong to the window that draws them: the list must not free them.
    SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) | LVS_SHAREIMAGELISTS);
    ListView_SetImageList(Handle(), rows, LVSIL_SMALL);
}

void TFileListView::SetHeaderImages(HIMAGELIST arrows) {
    HWND header = ListView_GetHeader(Handle());
    if (!header) return;
    Header_SetImageList(header, arrows);
    // Decides between picture and built-in arrow in ShowSortArrow; passing null goes back to the
    // built-in one.
    headerImages_ = arrows != nullptr;
    ShowSortArrow();
}

int TFileListView::AddRow(const std::vector<std::wstring>& cells, LPARAM data, int image) {
    const int row = Add(cells, data);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    item.iImage = image;
    SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return row;
}

void TFileListView::ColumnClick(int column) {
    // Newest and largest are what one looks for first; names read A to Z.
    descending_ = column == column_ ? !descending_ : column != 0;
    column_ = column;
    Sort();
}

void TFileListView::Sort() {
    SortContext context{Handle(), column_, descending_};
    SendMessageW(Handle(), LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(&CompareRows));
    ShowSortArrow();
}

void TFileListView::ShowSortArrow() {
    HWND header = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
    int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    for (int i = 0; i < count; ++i) {
        // The format is read, changed and written back, so that other bits such as the alignment
        // survive. The arrow bits are cleared in every column, which removes the arrow from the
        // column sorted before.
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN | HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        if (i == column_ && headerImages_) {
            item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
            item.iImage = descending_ ? 1 : 0;
        } else if (i == column_) {
            item.fmt |= descending_ ? HDF_SORTDOWN : HDF_SORTUP;
        }
        SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
}

bool TFileListView::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == LVN_COLUMNCLICK) {
        ColumnClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
        result = 0;
        return true;
    }
    return ListView::HandleReflected(msg, wp, lp, result);
}
