#pragma once
// The controls of the file confirmation dialog: its icon sets, the folder tree whose node icons
// show each folder's check state, and the owner-drawn virtual list of rows.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/win32/Handles.h"

// Shortens `text` to fit `width` pixels as `measure` counts them: characters are removed from
// the end until the rest + "..." fits, but the first three always stay. A text that fits, and
// a text of up to three characters, stays whole.
std::wstring FitText(const std::wstring& text, int width, const std::function<int(const std::wstring&)>& measure);

// Where a row's text is drawn in a column, from the column's left edge: the name's column
// first holds the row's icon; every text keeps a small margin from the column's right edge.
struct TCellSpan {
    int left, right;
};
TCellSpan CellTextSpan(int column, int columnWidth, int iconSize, int dpi);

// Indexes of the button glyphs.
enum TConfirmGlyph { cgOk, cgCancel, cgFind, cgFindNext, cgCheckAll, cgCheckNone, cgExpand, cgCollapse, cgSettings };
// Row icon of an error entry (imlFileView).
inline constexpr int kErrorRowIcon = 12;

// The dialog's pictures: built in, replaced by the chosen design's icon groups.
struct TConfirmIcons {
    ui::ImageList imlGlyphs{16};    // buttons
    ui::ImageList imlTree{16};      // 0 unchecked, 1 checked, 2 partly checked folder; 3, 4 file
    ui::ImageList imlHeader{16};    // 0 ascending, 1 descending
    ui::ImageList imlFileView{16};  // rows: kind x checked, 12 error
    explicit TConfirmIcons(int dpi);
    void Rescale(int dpi);
};

// A bold label in its own colour, on `back` (CLR_INVALID: the form's face).
class TColorLabel : public ui::Label {
public:
    void Create(ui::Window& parent, const ui::LabelParams& params, COLORREF color, COLORREF back = CLR_INVALID);

protected:
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    COLORREF color_ = 0, back_ = CLR_INVALID;
    w32::Brush brush_;
};

// Paints `panel` in the colour of lists (white in the light style): the panel of the names.
void MakeWhitePanel(ui::Panel& panel);
COLORREF WhitePanelColor();

// The folder tree: each node's icon is its check state; a click on the icon reports the node.
class TFolderTree : public ui::TreeView {
public:
    void SetImages(const ui::ImageList& images);
    void SetNodeState(HTREEITEM item, int state);
    std::function<void(HTREEITEM item)> OnStateClick;
    std::function<void()> OnMouseMove;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

// The rows: a virtual, owner-drawn report list. Texts and icons are asked for when shown.
class TFileRows : public ui::ListView {
public:
    void Create(ui::Window& parent, ui::ListViewParams params);
    void SetImages(const ui::ImageList& rows, const ui::ImageList& header);
    void SetRowCount(int count);
    void Repaint();
    void SetColumnCaption(int column, const std::wstring& caption);
    void SetColumnWidth(int column, int width);
    // The sort icon on one column (0 ascending, 1 descending), none on the others.
    void ShowSortIcon(int column, int icon);
    int RowAt(POINT client) const;
    // How wide `text` is drawn in the rows' font.
    int TextWidth(const std::wstring& text) const;

    std::function<std::wstring(int row, int column)> OnText;
    std::function<int(int row)> OnIcon;
    std::function<void(int row)> OnClickRow;
    std::function<void(int column)> OnColumnClick;
    std::function<void(int x, int y)> OnContextMenu;
    // The mouse moved over `row` (-1: no row) at a screen point, or left the list (row -1).
    std::function<void(int row, POINT screen)> OnHover;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void DrawRow(const DRAWITEMSTRUCT& item);
    int ColumnCount() const;

    const ui::ImageList* rowImages_ = nullptr;
    const ui::ImageList* headerImages_ = nullptr;
    std::wstring text_;
    bool tracking_ = false;
};
