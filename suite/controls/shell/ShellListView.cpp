/*
 * Lists the contents of one shell folder in four columns and lets a double click step into a
 * subfolder. SetFolder stores its own copy of the folder's ID list and calls Refresh, which
 * rebuilds the rows and, in step with them, items_, so that a row number finds its ID list.
 * FolderPath and GoUp work from the stored folder, and OnFolderChange is raised only for a double
 * click.
 */
#include "suite/controls/shell/ShellListView.h"

#include <commctrl.h>

#include "platform/i18n/TextMark.h"
#include "platform/runtime/format/Format.h"
#include "suite/core/text/NumberUtils.h"

// Destroys the window while items_ and folder_ are still alive.
TShellListView::~TShellListView() { DestroyHandle(); }

void TShellListView::Create(ui::Window& parent, const ui::ListViewParams& params) {
    ui::ListViewParams p = params;
    // Translated by the form layer in the domain of the dialog that holds the list.
    if (p.columns.empty())
        p.columns = {{N_(L"Name"), 200}, {N_(L"Size"), 80}, {N_(L"Type"), 100}, {N_(L"Date modified"), 120}};
    ui::ListView::Create(parent, p);
    ListView_SetImageList(Handle(), SmallSystemImages(), LVSIL_SMALL);
    OnDblClick = [this] {
        const int row = ItemIndex();
        if (!ShowFolders || row < 0 || row >= static_cast<int>(items_.size())) return;
        SFGAOF attributes = SFGAO_FOLDER;
        SHFILEINFOW info{};
        if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(items_[static_cast<size_t>(row)].get()), 0, &info, sizeof(info),
                            SHGFI_PIDL | SHGFI_ATTRIBUTES))
            return;
        attributes = info.dwAttributes;
        if (!(attributes & SFGAO_FOLDER)) return;
        // Opening the folder empties items_ and frees the row's ID list, so a separate copy is
        // passed on.
        TPidl target = ClonePidl(items_[static_cast<size_t>(row)].get());
        SetFolder(target.get());
        if (OnFolderChange) OnFolderChange();
    };
}

namespace {

std::wstring TimeText(const FILETIME& time) {
    FILETIME local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &st)) return {};
    return rtl::Format(L"%.4u-%.2u-%.2u %.2u:%.2u", {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute});
}

}  // namespace

bool TShellListView::SetFolder(PCIDLIST_ABSOLUTE folder) {
    if (!folder) return false;
    // Copied before the old folder is released, because the argument may point into folder_ or
    // into a row of items_. A null folder leaves the present contents alone.
    TPidl copy = ClonePidl(folder);
    folder_ = std::move(copy);
    Refresh();
    return true;
}

bool TShellListView::SetFolderPath(const std::wstring& path) {
    TPidl pidl = PidlOfPath(path);
    return pidl && SetFolder(pidl.get());
}

bool TShellListView::GoUp() {
    // The desktop has an empty ID list and no parent.
    if (!folder_ || ILIsEmpty(folder_.get())) return false;
    TPidl parent = ClonePidl(folder_.get());
    // Shortens the ID list in place, which is why it works on a copy.
    ILRemoveLastID(parent.get());
    return SetFolder(parent.get());
}

std::wstring TShellListView::FolderPath() const { return PathOfPidl(folder_.get()); }

void TShellListView::Refresh() {
    Clear();
    items_.clear();
    if (!folder_) return;
    TShellFilter filter;
    filter.folders = ShowFolders;
    filter.nonFolders = true;
    filter.hidden = ShowHidden;
    filter.streamsAsFolders = !ShowZip;
    for (TShellChild& child : ShellChildren(folder_.get(), filter, Handle())) {
        WIN32_FIND_DATAW data{};
        const bool found =
            SUCCEEDED(SHGetDataFromIDListW(nullptr, reinterpret_cast<PCUIDLIST_RELATIVE>(child.pidl.get()),
                                           SHGDFIL_FINDDATA, &data, sizeof(data)));
        SHFILEINFOW info{};
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(child.pidl.get()), 0, &info, sizeof(info), SHGFI_PIDL | SHGFI_TYPENAME);
        const bool folder = (child.attributes & SFGAO_FOLDER) != 0;
        // The size arrives as two 32-bit halves: high 1 and low 0 make 4294967296 bytes. Widening
        // before the shift keeps the high half from being lost.
        const std::int64_t size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        const int row = Add({child.name, found && !folder ? SizeToStr(size, false, false, L'\0') : L"", info.szTypeName,
                             found ? TimeText(data.ftLastWriteTime) : L""});
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        item.iImage = SmallIconOf(child.pidl.get());
        SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // Exactly one entry for each added row; skipping one would make later rows open the wrong
        // item.
        items_.push_back(std::move(child.pidl));
    }
}

int TShellListView::CharWidth() const {
    const SIZE x = ui::MeasureText(FontHandle(), L"X");
    // At least 1, because WidthInChars divides by it.
    return x.cx > 0 ? x.cx : 1;
}

int TShellListView::WidthInChars() const { return Width() / CharWidth(); }

void TShellListView::SetColWidths(std::initializer_list<int> widths) {
    int column = 0;
    for (const int chars : widths) {
        // A zero or negative width leaves that column unchanged but still uses up its place. With
        // a character 7 pixels wide, 12 sets 84 pixels.
        if (chars > 0) ListView_SetColumnWidth(Handle(), column, chars * CharWidth());
        ++column;
    }
}
