/*
 * Draws and drives the controls of the file confirmation dialog: icon lists, coloured labels, the
 * folder tree and the list of file rows. The controls hold no file data; the row list knows only a
 * count and fetches texts and icon numbers through OnText and OnIcon whenever it paints or is
 * asked. Clicks and mouse moves go back out through callbacks, and the owner then sets new states
 * or repaints. Icon numbers are positions in the image lists, so the order in which TConfirmIcons
 * adds the names must match the numbers the model returns.
 */
#include "programs/hendra/dialogs/ConfirmFilesView.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/ui/look/ControlStyle.h"
#include "platform/ui/look/Font.h"
#include "platform/ui/look/Palette.h"
#include "platform/ui/windows/Form.h"
#include "platform/win32/Handles.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/ui/StyleUtils.h"

// Texts of up to three characters are never cut, and a cut text keeps at least three before the
// dots, so in a very narrow column the result can still be wider than asked. With 10 pixels for
// each character and a width of 80, "holiday.jpg" shrinks until "holid..." fits exactly.
std::wstring FitText(const std::wstring& text, int width, const std::function<int(const std::wstring&)>& measure) {
    if (text.size() <= 3 || measure(text) <= width) return text;
    std::wstring kept = text.substr(0, text.size() - 1);
    while (kept.size() > 3 && measure(kept + L"...") > width) kept.pop_back();
    return kept + L"...";
}

TCellSpan CellTextSpan(int column, int columnWidth, int iconSize, int dpi) {
    const int margin = MulDiv(3, dpi, 96);
    // At 96 dpi with 16 pixel icons, text in column 0 starts at 1 + 16 + 4 = 21, in the others at
    // 3. For a column 100 wide it ends at 97.
    const int left = column == 0 ? 1 + iconSize + MulDiv(4, dpi, 96) : margin;
    // A column narrower than its icon gives an empty span, never a negative one: width 10 in
    // column 0 gives 21 to 21.
    return {left, std::max(left, columnWidth - margin)};
}

// --- Icons

TConfirmIcons::TConfirmIcons(int dpi) {
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"find", L"find-next", L"check-all", L"check-none", L"b-down-stop",
                                L"b-up-stop", L"app-edit"});
    // The first three follow TNodeState (0 unchecked, 1 checked, 2 partly checked), since
    // SetNodeState uses the state as the image number.
    AddBuiltinIcons(imlTree, {L"FolderNotChecked", L"FolderHookChecked", L"FolderHookGrayed", L"FileNotChecked",
                              L"FileHookChecked"});
    AddBuiltinIcons(imlHeader, {L"b-up", L"b-down"});
    // Pairs of unselected and selected, in the order of RowIcon: an encrypted file is 6, or 7 when
    // selected. The error icon stands alone at 12. A name inserted in the middle would shift every
    // icon after it.
    AddBuiltinIcons(imlFileView,
                    {L"NotCheckedFile", L"HookCheckedFile", L"NotCheckedLink", L"HookCheckedLink", L"NotCheckedComp",
                     L"HookCheckedComp", L"NotCheckedCrypt", L"HookCheckedCrypt", L"NotCheckedCryptComp",
                     L"HookCheckedCryptComp", L"NotCheckedFolder", L"HookCheckedFolder", L"Zip-Error"});
    LoadDefaultZipIcons({&imlGlyphs, &imlHeader});
    LoadZipIcons(L"status", {&imlTree, &imlFileView});
    Rescale(dpi);
}

void TConfirmIcons::Rescale(int dpi) {
    for (ui::ImageList* list : {&imlGlyphs, &imlTree, &imlHeader, &imlFileView}) list->Rescale(dpi);
}

// --- Labels

void TColorLabel::Create(ui::Window& parent, const ui::LabelParams& params, COLORREF color, COLORREF back) {
    ui::Label::Create(parent, params);
    ui::FontSpec font = Font();
    font.style |= ui::fsBold;
    SetFont(font);
    color_ = color;
    back_ = back;
    // CLR_INVALID means no ground of its own; the label then takes the face colour and brush of
    // its form.
    if (back_ != CLR_INVALID) brush_ = w32::Brush(CreateSolidBrush(back_));
}

bool TColorLabel::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg != WM_CTLCOLORSTATIC) return ui::Label::HandleReflected(msg, wp, lp, result);
    ui::Form* form = OwnerForm();
    HDC dc = reinterpret_cast<HDC>(wp);
    const COLORREF back = back_ != CLR_INVALID ? back_ : ui::CurrentPalette().face;
    // The light style's green, blue and red are too dark to read on the dark ground.
    SetTextColor(dc, ui::IsDarkStyle() ? ui::ReadableOn(color_, back) : color_);
    SetBkColor(dc, back);
    // The brush fills the label while SetBkColor fills behind the letters, so both must have the
    // same colour. With neither an own brush nor a form the result is 0 and the message counts as
    // not handled.
    result = reinterpret_cast<LRESULT>(back_ != CLR_INVALID ? brush_.Get() : form ? form->FaceBrush() : nullptr);
    return result != 0;
}

COLORREF WhitePanelColor() { return ColorToRGB(GetStyleColorDef(scListView, clWhite)); }

void MakeWhitePanel(ui::Panel& panel) {
    // The brush is made at each paint, so a changed style shows at the next repaint. DrawRow takes
    // the ground of unselected rows from the same style colour, which makes panel and list look
    // like one surface.
    panel.OnPaint = [](HDC dc, const RECT& client) {
        w32::Brush brush(CreateSolidBrush(WhitePanelColor()));
        FillRect(dc, &client, brush.Get());
    };
}

// --- Folder tree

void TFolderTree::SetImages(const ui::ImageList& images) { SetImageList(images.Handle()); }

void TFolderTree::SetNodeState(HTREEITEM node, int state) {
    TVITEMW item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = node;
    // The tree uses a separate image for the selected node; setting only iImage would show a wrong
    // check state as long as the node is selected.
    item.iImage = item.iSelectedImage = state;
    SendMessageW(Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool TFolderTree::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_MOUSEMOVE && OnMouseMove) OnMouseMove();
    if (msg == WM_LBUTTONDOWN && OnStateClick) {
        const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        TVHITTESTINFO hit{};
        hit.pt = at;
        SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
        RECT text{};
        // The folder icon: from 20 to 4 pixels left of the node's text, over the text's height.
        if (hit.hItem && TreeView_GetItemRect(Handle(), hit.hItem, &text, TRUE) &&
            at.x >= text.left - Scale(20) && at.x <= text.left - Scale(4) && at.y >= text.top && at.y < text.bottom) {
            // A click on the icon ends here and never reaches the tree, so ticking a folder does
            // not also select it. Clicks elsewhere go on to the normal handling.
            OnStateClick(hit.hItem);
            result = 0;
            return true;
        }
    }
    return ui::TreeView::HandleMessage(msg, wp, lp, result);
}

// --- Rows

void TFileRows::Create(ui::Window& parent, ui::ListViewParams params) {
    // With ownerData the control stores no rows, and with ownerDraw DrawRow paints them. These
    // settings override the caller's, because the rest of the class depends on them.
    params.ownerData = params.multiSelect = params.ownerDraw = true;
    // The check mark is part of the row icon.
    params.checkBoxes = false;
    ui::ListView::Create(parent, params);
}

void TFileRows::SetImages(const ui::ImageList& rows, const ui::ImageList& header) {
    // Only pointers are kept, so both image lists must outlive this control.
    rowImages_ = &rows;
    headerImages_ = &header;
    // The small list sets the row height; the list hands it to its header too, so the header's
    // own list is set after it.
    SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(rows.Handle()));
    SendMessageW(ListView_GetHeader(Handle()), HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(header.Handle()));
}

// The source behind OnText and OnIcon must already hold the new rows, since the control may ask
// for any row below the count from here on.
void TFileRows::SetRowCount(int count) { SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0); }
void TFileRows::Repaint() { InvalidateRect(Handle(), nullptr, TRUE); }

void TFileRows::SetColumnCaption(int column, const std::wstring& caption) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT;
    // The cast is needed because the structure serves for reading too; setting a column only reads
    // the text.
    c.pszText = const_cast<wchar_t*>(caption.c_str());
    SendMessageW(Handle(), LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
}

void TFileRows::SetColumnWidth(int column, int width) {
    SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
}

int TFileRows::ColumnCount() const {
    return static_cast<int>(SendMessageW(ListView_GetHeader(Handle()), HDM_GETITEMCOUNT, 0, 0));
}

void TFileRows::ShowSortIcon(int column, int icon) {
    HWND header = ListView_GetHeader(Handle());
    for (int c = 0; c < ColumnCount(); ++c) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        // The present format is read first so that the caption's alignment survives; only the
        // image bits are changed below.
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
        item.mask = HDI_FORMAT | HDI_IMAGE;
        item.fmt &= ~(HDF_IMAGE | HDF_BITMAP_ON_RIGHT);
        // Every other column loses its arrow, so at most one shows. A column number that does not
        // exist, such as -1, removes them all.
        item.iImage = -1;
        if (c == column) {
            item.fmt |= HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
            item.iImage = icon;
        }
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&item));
    }
}

int TFileRows::TextWidth(const std::wstring& text) const {
    // Measured in the list's own font, so the width agrees with what DrawRow paints.
    return static_cast<int>(ui::MeasureText(reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)), text).cx);
}

int TFileRows::RowAt(POINT client) const {
    LVHITTESTINFO hit{};
    hit.pt = client;
    const int row = static_cast<int>(SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The flags are checked as well as the row, so only a hit on an item's icon, text or state
    // area counts; otherwise the answer is -1.
    return row >= 0 && (hit.flags & LVHT_ONITEM) ? row : -1;
}

bool TFileRows::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_LBUTTONDOWN && OnClickRow) {
        const int row = RowAt({GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        // The owner is told first, then the list does its own handling of the click.
        if (row >= 0) OnClickRow(row);
    } else if (msg == WM_CONTEXTMENU && OnContextMenu) {
        // These are screen coordinates, unlike those of the mouse messages; a menu called by the
        // keyboard gives -1 for both.
        OnContextMenu(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        result = 0;
        return true;
    } else if (msg == WM_MOUSEMOVE && OnHover) {
        if (!tracking_) {
            // Windows reports the leaving only once per request, so tracking_ is cleared at
            // WM_MOUSELEAVE and the next move asks again.
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
            tracking_ = TrackMouseEvent(&track) != FALSE;
        }
        POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        const int row = RowAt(at);
        // The row is looked up before this, as RowAt needs client coordinates while OnHover gets a
        // screen point.
        ClientToScreen(Handle(), &at);
        OnHover(row, at);
    } else if (msg == WM_MOUSELEAVE) {
        tracking_ = false;
        // Row -1 with an empty point tells the owner that the mouse has left; a move over empty
        // space also gives -1, but with a real point.
        if (OnHover) OnHover(-1, POINT{});
    }
    return ui::ListView::HandleMessage(msg, wp, lp, result);
}

bool TFileRows::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_DRAWITEM) {
        DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        result = TRUE;
        return true;
    }
    if (msg == WM_MEASUREITEM) {
        auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Leaves a pixel above and below the icon: 16 pixel icons need a row of at least 18.
        // Before SetImages the proposed height stays.
        if (rowImages_)
            measure.itemHeight = std::max<UINT>(measure.itemHeight, static_cast<UINT>(rowImages_->Size() + 2));
        result = TRUE;
        return true;
    }
    if (msg != WM_NOTIFY) return ui::ListView::HandleReflected(msg, wp, lp, result);
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    if (header->code == LVN_GETDISPINFOW) {
        // Still answered: the texts can be read back like those of any list.
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lp);
        if ((info->item.mask & LVIF_TEXT) && OnText && info->item.pszText && info->item.cchTextMax > 0) {
            text_ = OnText(info->item.iItem, info->item.iSubItem);
            // Cuts the text to the caller's buffer, closing zero included: a buffer of 10 takes 9
            // characters.
            lstrcpynW(info->item.pszText, text_.c_str(), info->item.cchTextMax);
        }
        if ((info->item.mask & LVIF_IMAGE) && OnIcon) info->item.iImage = OnIcon(info->item.iItem);
        result = 0;
        return true;
    }
    if (header->code == LVN_COLUMNCLICK && OnColumnClick) {
        OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
        return true;
    }
    return ui::ListView::HandleReflected(msg, wp, lp, result);
}

void TFileRows::DrawRow(const DRAWITEMSTRUCT& item) {
    const int row = static_cast<int>(item.itemID);
    if (row < 0 || !OnText || !OnIcon) return;
    HDC dc = item.hDC;
    const RECT& rect = item.rcItem;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    w32::Brush back(CreateSolidBrush(ColorToRGB(selected ? GetStyleColorDef(scButtonHot, RGB(166, 203, 240))
                                                          : GetStyleColorDef(scListView, clWhite))));
    FillRect(dc, &rect, back.Get());
    const int icon = OnIcon(row);
    const int iconSize = rowImages_ ? rowImages_->Size() : 0;
    if (rowImages_) rowImages_->Draw(dc, icon, rect.left + 1, rect.top + (rect.bottom - rect.top - iconSize) / 2);
    // The font must be selected before measure is used, because the widths come from this device
    // context. Both ways out put the old font back.
    const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(GetStyleFontColorDef(sfListItemTextNormal, clWindowText)));
    const auto measure = [dc](const std::wstring& s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    // DT_NOPREFIX shows an "&" in a file name as it is, and DT_VCENTER works only together with
    // DT_SINGLELINE.
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (icon == kErrorRowIcon) {
        // An error row shows its whole text and nothing else.
        const std::wstring text = OnText(row, 0);
        // Only the left edge of the span is used, so the column width of 0 does not matter; the
        // text may run across all columns to the row's right edge.
        RECT area{rect.left + CellTextSpan(0, 0, iconSize, Dpi()).left, rect.top, rect.right, rect.bottom};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format | DT_LEFT);
        SelectObject(dc, oldFont);
        return;
    }
    // Runs along the columns by adding up their widths. At 96 dpi, with columns of 200 and 120
    // pixels, the text of column 1 lies from 203 to 317 within the row.
    int left = rect.left;
    for (int column = 0; column < ColumnCount(); ++column) {
        const int width = static_cast<int>(SendMessageW(Handle(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
        // Cut only where the column has no room: a camera's names need all it has.
        const TCellSpan span = CellTextSpan(column, width, iconSize, Dpi());
        const std::wstring text = FitText(OnText(row, column), span.right - span.left, measure);
        RECT area{left + span.left, rect.top, left + span.right, rect.bottom};
        // Column 2 holds the sizes, set to the right so that their digits line up.
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format | (column == 2 ? DT_RIGHT : DT_LEFT));
        left += width;
    }
    SelectObject(dc, oldFont);
}
