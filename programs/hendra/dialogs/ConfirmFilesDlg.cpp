/*
 * Asks the user to confirm a list of files or folders before they are deleted or restored.
 * ExecuteConfirmFiles loads the external program settings, hands password and key mode to the
 * session's preview and, unless the count is zero, runs a modal form. The form holds no selection
 * of its own: clicks go to a model built over the caller's list, and tree states, rows and counts
 * are then read back from that model. Tree items and model nodes share one index, as do list rows
 * and the model's Rows. The session outlives each dialog, while form and model serve a single
 * question.
 */
#include "programs/hendra/dialogs/ConfirmFilesDlg.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/runtime/text/Unicode.h"
#include "platform/ui/controls/CommonControls.h"
#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/HintWindow.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/Splitter.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/hendra/dialogs/ConfirmFilesModel.h"
#include "programs/hendra/dialogs/ConfirmFilesPreview.h"
#include "programs/hendra/dialogs/ConfirmFilesView.h"
#include "programs/hendra/dialogs/ExtViewDlg.h"
#include "suite/controls/MenuUtils.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "suite/controls/passwords/PwdDlg.h"
#include "suite/core/history/ListUtils.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/StyleUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

constexpr wchar_t kUtilities[] = L"Utilities";
constexpr int kButtonPanelWidth = 300;
// Green marks the base path, blue the destination line, red the final question.
constexpr COLORREF kGreen = RGB(0, 128, 0), kBlue = RGB(0, 0, 255), kRed = RGB(255, 0, 0);  // the answer panel at the bottom right (at 96 DPI)

// What lives as long as the program: the settings of the external programs and the password.
struct TConfirmSession {
    // Empty until Init has loaded the settings, so it also serves as the flag that they are
    // loaded.
    std::wstring IniName;
    TFilePreview Preview;
};

TConfirmSession& Session() {
    static TConfirmSession session;
    return session;
}

// Only the first call with a non-empty name reads the file. Later calls return at once, which
// keeps settings the user has changed since, even when they could not be saved.
void Init(const std::wstring& iniName) {
    TConfirmSession& s = Session();
    if (!s.IniName.empty() || iniName.empty()) return;
    s.IniName = iniName;
    rtl::MemIniFile ini(iniName);
    s.Preview.ViewProg = ini.ReadString(kUtilities, L"Viewer", L"");
    s.Preview.CompProg = ini.ReadString(kUtilities, L"CompareProg", L"");
    s.Preview.CompOpt = ini.ReadString(kUtilities, L"CompareOptions", L"");
}

// Written as soon as the user changed them, not when the program ends.
void SaveSettings() {
    TConfirmSession& s = Session();
    // With no ini file known the changes simply stay in memory for this run.
    if (s.IniName.empty()) return;
    try {
        rtl::MemIniFile ini(s.IniName);
        KeepUnicodeEncoding(ini);
        ini.WriteString(kUtilities, L"Viewer", s.Preview.ViewProg);
        ini.WriteString(kUtilities, L"CompareProg", s.Preview.CompProg);
        ini.WriteString(kUtilities, L"CompareOptions", s.Preview.CompOpt);
        ini.UpdateFile();
    } catch (const rtl::Exception& e) {
        // The exception ends here as a message: the new settings are already in the session and go
        // on working, they are just not on disk.
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

ui::FormParams ConfirmFormParams() {
    ui::FormParams params;
    params.caption = L"Delete files";
    params.clientWidth = 741;
    params.clientHeight = 534;
    params.border = ui::Border::Sizeable;
    // OnKeyDown has to see Return while the search box has the focus, so the form must get keys
    // before its controls do.
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// The modal dialog of one question. Construction makes the controls and their handlers; Execute
// then sets the mode, creates the model and shows the form, so an instance is of use only through
// Execute.
class TConfirmFiles : public ui::Form {
public:
    TConfirmFiles();

    bool Execute(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname, const std::wstring& Source,
                 const std::wstring& sDest, const std::wstring& sAlter, const std::wstring& sTypen,
                 const std::wstring& sFilter, bool ShowEmpty, TFileTransferList& AFileList);

    // Declared before the controls, hence destroyed after them: the buttons are given the address
    // of its glyph list, and the tree and the list take their images from it too.
    TConfirmIcons icons;
    ui::Panel paTop;
    ui::Label lblDir;
    ui::Panel pnBase;
    TColorLabel lblBase, lblDest;
    ui::Panel paBottom, pnRight, pnLeft;
    TFolderTree tvFiles;
    ui::Splitter VSplitter;
    TFileRows lvFiles;
    TNxButton bbExpand, bbCollaps, btSelNone, btSelAll;
    ui::GroupBox gbSearch;
    ui::RadioButton rbDir, rbFile;
    ui::Edit edSearch;
    TNxButton btSearch, btSearchNext;
    ui::Label lbCount, lbSize, lblHinweis;
    TColorLabel lblConfirm;
    TNxButton btSettings, OKBtn, CancelBtn;
    ui::HintWindow HintWin;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void CreateControls();
    void FitLeftButtons();
    void BuildTree();
    HTREEITEM AddNodeItem(HTREEITEM parent, int node);
    void UpdateNodeItems();
    void FillFileList();
    void UpdateCounts();
    void FitDataColumns();
    void AdjustColumns();
    void ShowSort();
    void Search(bool next);
    void ContextMenu(int x, int y);
    void ShowRestoreTip(int row, POINT screen);
    void ExpandAll(bool expand);
    void FormCloseQuery(bool& canClose);

    // Null until Execute creates it. The handlers for row text, row icon and the search radio
    // buttons test for that and do without it.
    std::unique_ptr<TConfirmFilesModel> model_;
    // The caller's list, not owned; it has to live until Execute returns.
    TFileTransferList* FileList = nullptr;
    std::vector<HTREEITEM> items_;  // tree item of each model node
    // The DPI at construction, not updated when the monitor changes; the popup menu is styled with
    // it.
    int PixelsPerInchOnCreate = 96;
    int dateWidth_ = 0, sizeWidth_ = 0;  // what the date and size columns need, set by FitDataColumns
    // With cmNone there is neither a context menu nor a settings button; comparing files takes
    // cmAll.
    TContextMode CtxMd = cmNone;
    // Set for cleaning up folders: one flat list, with tree, splitter and search hidden, so items_
    // stays empty.
    bool DirMode = false;
    // Set for each mode that is not a cleanup; it turns on the tip with a file's destination.
    bool RestoreMode = false;
};

// Builds the controls first, then fits and wires them. The handlers capture this and reach the
// model through model_, which is still null here, so nothing in the constructor may ask the model
// for data.
TConfirmFiles::TConfirmFiles() : ui::Form(ConfirmFormParams()), icons(Dpi()) {
    PixelsPerInchOnCreate = Dpi();
    CreateControls();
    // The panels are made in the order their alignment needs; the Tab key follows the screen:
    // the tree and the list, then the bottom row, its left part before its right.
    SetWindowPos(paBottom.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(pnRight.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    FitLeftButtons();
    tvFiles.SetImages(icons.imlTree);
    lvFiles.SetImages(icons.imlFileView, icons.imlHeader);

    tvFiles.OnChange = [this] { FillFileList(); };
    // The position of the item in items_ is the model's node index; an item that is not found
    // there is ignored.
    tvFiles.OnStateClick = [this](HTREEITEM item) {
        const auto at = std::find(items_.begin(), items_.end(), item);
        if (at == items_.end()) return;
        if (!model_->ClickFolder(static_cast<int>(at - items_.begin())))
            InfoDialog(PlainTextHint(mdtInformation, _(L"Since there are too many subdirectories\r\nonly selection of "
                                                       L"the lowest branch is possible!")));
        // This also runs after a refused click, so the tree goes back to showing the states the
        // model really holds.
        UpdateNodeItems();
        FillFileList();
    };
    tvFiles.OnMouseMove = [this] { HintWin.Hide(); };
    lvFiles.OnText = [this](int row, int column) { return model_ ? model_->RowText(row, column) : L""; };
    lvFiles.OnIcon = [this](int row) { return model_ ? model_->RowIcon(row) : 0; };
    // Selecting a file can change the state of the folders above it, so the tree is refreshed as
    // well. The rows stay the same ones, which is why a repaint does and the list is not filled
    // again.
    lvFiles.OnClickRow = [this](int row) {
        model_->ClickRow(row);
        UpdateNodeItems();
        UpdateCounts();
        lvFiles.Repaint();
    };
    // Sorting changes only the order of the rows. Count and column widths stay valid, so the
    // header icon and a repaint are enough.
    lvFiles.OnColumnClick = [this](int column) {
        model_->Sort(column);
        ShowSort();
        lvFiles.Repaint();
    };
    lvFiles.OnContextMenu = [this](int x, int y) { ContextMenu(x, y); };
    lvFiles.OnHover = [this](int row, POINT screen) { ShowRestoreTip(row, screen); };
    VSplitter.OnMoved = [this] { AdjustColumns(); };
    bbExpand.OnClick = [this] { ExpandAll(true); };
    bbCollaps.OnClick = [this] { ExpandAll(false); };
    btSelAll.OnClick = [this] {
        model_->SelectAll(true);
        UpdateNodeItems();
        FillFileList();
    };
    btSelNone.OnClick = [this] {
        model_->SelectAll(false);
        UpdateNodeItems();
        FillFileList();
    };
    btSearch.OnClick = [this] { Search(false); };
    btSearchNext.OnClick = [this] { Search(true); };
    // Changing between folders and files drops the search position, so that Find next starts
    // afresh, just as Find does.
    for (ui::RadioButton* button : {&rbDir, &rbFile})
        button->OnClick = [this] {
            if (model_) model_->ResetSearch();
            edSearch.SetFocus();
        };
    btSettings.OnClick = [] {
        TFilePreview& p = Session().Preview;
        // Both the session and the ini file change only when the settings dialog is confirmed, as
        // far as this handler is concerned; a false result saves nothing.
        if (ExecuteExternalViewerDialog(p.ViewProg, p.CompProg, p.CompOpt)) SaveSettings();
    };
    // The Yes button is the default one. Return in the search box is therefore marked as handled,
    // or it would go on to answer the question instead of searching.
    OnKeyDown = [this](WORD key, bool& handled) {
        if (key == VK_RETURN && edSearch.Focused()) {
            Search(false);
            handled = true;
        }
    };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    // The focus starts on No, although Yes is the default button.
    OnShow = [this] {
        AdjustColumns();
        CancelBtn.SetFocus();
    };
    // The image lists are rescaled first and then assigned again. FitDataColumns must come before
    // AdjustColumns, which only hands out the widths measured there. The left buttons are skipped
    // in folder mode, where their panel is hidden.
    OnAfterMonitorDpiChanged = [this](int, int newDpi) {
        icons.Rescale(newDpi);
        tvFiles.SetImages(icons.imlTree);
        lvFiles.SetImages(icons.imlFileView, icons.imlHeader);
        if (!DirMode) FitLeftButtons();
        FitDataColumns();
        AdjustColumns();
    };
}

// The bounds are design values for 96 DPI. FitLeftButtons repeats some of them through Scale, such
// as 94 for the selection buttons and 190 for the wide ones, so change both places together. A
// parent has to be created before its children.
void TConfirmFiles::CreateControls() {
    const unsigned top = ui::akLeft | ui::akTop | ui::akRight, bottomRight = ui::akRight | ui::akBottom;
    paTop.Create(*this, {.bounds = {0, 0, 741, 62}, .align = ui::Align::Top});
    lblDir.Create(paTop, {.bounds = {8, 4, 725, 16}, .anchors = top, .caption = L"Root directory:"});
    pnBase.Create(paTop, {.bounds = {4, 21, 733, 38}, .anchors = top});
    MakeWhitePanel(pnBase);
    // Labels with translate off get paths, counts or finished texts at run time, not captions to
    // be looked up.
    lblBase.Create(pnBase, {.bounds = {4, 2, 725, 16}, .anchors = top, .translate = false}, kGreen, WhitePanelColor());
    lblDest.Create(pnBase, {.bounds = {4, 19, 725, 16}, .anchors = top, .translate = false}, kBlue, WhitePanelColor());
    // The parts add up to the form's client area: 62 + 340 + 132 = 534 in height, and 441 + 300 =
    // 741 across this panel.
    paBottom.Create(*this, {.bounds = {0, 402, 741, 132}, .align = ui::Align::Bottom});
    pnRight.Create(paBottom, {.bounds = {441, 0, kButtonPanelWidth, 132}, .align = ui::Align::Right});
    pnLeft.Create(paBottom, {.bounds = {0, 0, 441, 132}, .align = ui::Align::Client});
    tvFiles.Create(*this, {.bounds = {0, 62, 366, 340}, .align = ui::Align::Left});
    VSplitter.Create(*this, {.bounds = {366, 62, 4, 340}, .align = ui::Align::Left, .minSize = 100});
    // Created last because it fills what the others leave: 741 - 366 - 4 = 371 wide at the design
    // size.
    lvFiles.Create(*this, {.align = ui::Align::Client, .columns = {{L"Name", 150}, {L"Date", 120}, {L"Size", 70}}});

    // Gives only the parameters, so that Yes and No can add their modal result and key role before
    // they are created; the other buttons go straight through the helper below.
    const auto glyphed = [this](ui::Bounds bounds, const wchar_t* caption, TConfirmGlyph index, unsigned anchors) {
        return NxButtonParams{.bounds = bounds, .anchors = anchors, .caption = caption, .layout = blGlyphLeft,
                              .images = &icons.imlGlyphs, .imageIndex = index};
    };
    const auto button = [&](TNxButton& b, ui::Window& parent, ui::Bounds bounds, const wchar_t* caption,
                            TConfirmGlyph index, unsigned anchors = ui::akLeft | ui::akTop) {
        b.Create(parent, glyphed(bounds, caption, index, anchors));
    };
    button(bbExpand, pnLeft, {8, 6, 190, 25}, N_(L"Show all directories"), cgExpand);
    button(bbCollaps, pnLeft, {8, 36, 190, 25}, N_(L"Show only root directories"), cgCollapse);
    button(btSelNone, pnLeft, {8, 66, 94, 25}, N_(L"Deselect all"), cgCheckNone);
    button(btSelAll, pnLeft, {104, 66, 94, 25}, N_(L"Select all"), cgCheckAll);
    gbSearch.Create(pnLeft, {.bounds = {206, 2, 230, 110}, .caption = N_(L"Search")});
    rbDir.Create(gbSearch, {.bounds = {10, 18, 100, 20}, .caption = N_(L"Directory"), .firstOfGroup = true});
    rbFile.Create(gbSearch, {.bounds = {114, 18, 100, 20}, .caption = N_(L"File"), .checked = true});
    edSearch.Create(gbSearch, {.bounds = {10, 44, 210, 23}});
    button(btSearch, gbSearch, {10, 74, 102, 25}, N_(L"Find"), cgFind);
    button(btSearchNext, gbSearch, {118, 74, 102, 25}, N_(L"Find next"), cgFindNext);

    const unsigned wide = ui::akLeft | ui::akTop | ui::akRight;
    lbCount.Create(pnRight, {.bounds = {8, 2, 284, 16}, .anchors = wide, .translate = false});
    lbSize.Create(pnRight, {.bounds = {8, 18, 284, 16}, .anchors = wide, .translate = false});
    lblHinweis.Create(pnRight, {.bounds = {8, 34, 284, 30}, .anchors = wide, .translate = false});
    // Two lines: the question is longer in some languages than the panel is wide.
    lblConfirm.Create(pnRight, {.bounds = {8, 64, 284, 30}, .anchors = wide, .translate = false}, kRed);
    button(btSettings, pnRight, {8, 98, 40, 28}, L"", cgSettings, ui::akLeft | ui::akBottom);
    // The button has a glyph and no caption, so the hint is its only text.
    btSettings.SetHint(_(L"Settings for file preview and comparison"));
    NxButtonParams ok = glyphed({118, 98, 84, 28}, N_(L"Yes"), cgOk, bottomRight);
    // This result is what Execute compares after ShowModal, but FormCloseQuery can still refuse
    // it.
    ok.modalResult = ui::mrOk;
    ok.isDefault = true;
    OKBtn.Create(pnRight, ok);
    NxButtonParams cancel = glyphed({208, 98, 84, 28}, L"No", cgCancel, bottomRight);
    cancel.modalResult = ui::mrCancel;
    cancel.isCancel = true;
    CancelBtn.Create(pnRight, cancel);
    SetDefaultButton(&OKBtn);
    SetCancelButton(&CancelBtn);
}

// The tree's buttons form a block: two full-width rows above the row of the two selection
// buttons. Translated captions widen the block, the search box beside it moves right, and the
// dialog widens when the left panel has no room for both.
void TConfirmFiles::FitLeftButtons() {
    const int left = bbExpand.Left(), gap = Scale(2);
    const int none = std::max(Scale(94), btSelNone.FitWidth());
    const int all = std::max(Scale(94), btSelAll.FitWidth());
    // At 96 DPI short captions give 94 + 2 + 94 = 190, the design width, and nothing moves. If
    // "Deselect all" needs 130 in some language, the block becomes 130 + 2 + 94 = 226.
    const int width = std::max({Scale(190), bbExpand.FitWidth(), bbCollaps.FitWidth(), none + gap + all});
    for (TNxButton* b : {&bbExpand, &bbCollaps}) b->SetBounds(left, b->Top(), width, b->Height());
    btSelNone.SetBounds(left, btSelNone.Top(), none, btSelNone.Height());
    // The second button takes the rest of the width, not its own minimum, so its right edge lines
    // up with the two wide rows.
    btSelAll.SetBounds(left + none + gap, btSelAll.Top(), width - none - gap, btSelAll.Height());
    const int search = left + width + Scale(8);
    gbSearch.SetBounds(search, gbSearch.Top(), gbSearch.Width(), gbSearch.Height());
    // At the design size this is 206 + 230 + 5 - 441 = 0. A block of 226 moves the search box to
    // 242, the shortfall is 36 and the dialog grows by 36. The right panel keeps its width, so the
    // gain goes to the left one.
    const int shortfall = search + gbSearch.Width() + Scale(5) - pnLeft.Width();
    if (shortfall > 0) SetClientWidth(ClientSize().cx + shortfall);
}

bool TConfirmFiles::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // The restore tip goes when the mouse leaves the rows or the form is left.
    if (msg == WM_MOUSEMOVE || (msg == WM_ACTIVATE && LOWORD(wp) == WA_INACTIVE)) HintWin.Hide();
    // Hiding the tip is only a side effect: the form still handles the message as usual.
    return ui::Form::HandleMessage(msg, wp, lp, result);
}

// Called with the row under the mouse. The row is translated to an index in the transfer list,
// with -1 for a row out of range or a missing model; only entries of type ftFile get a tip, and
// other rows hide it.
void TConfirmFiles::ShowRestoreTip(int row, POINT screen) {
    const int index = model_ && row >= 0 && row < static_cast<int>(model_->Rows().size())
                          ? model_->Rows()[static_cast<size_t>(row)]
                          : -1;
    if (!RestoreMode || index < 0 || FileList->GetFileType(index) != ftFile) {
        HintWin.Hide();
        return;
    }
    const std::wstring text = _(L"Restore to: ") + FileList->GetFileTransferInfo(index).FDest;
    // A tip that already shows this text stays where it is instead of being shown again at each
    // hover.
    if (HintWin.Visible() && HintWin.Text() == text) return;
    // Set off from the given point, so the tip does not lie right under the mouse pointer.
    const POINT at{screen.x + Scale(10), screen.y + Scale(10)};
    HintWin.Show(Handle(), at, text, reinterpret_cast<HFONT>(SendMessageW(lvFiles.Handle(), WM_GETFONT, 0, 0)),
                 ColorToRGB(GetStyledSystemColor(clInfoBk)), ColorToRGB(GetStyledSystemColor(clInfoText)));
}

// Adds the node and then, by recursion, its children, so a parent item exists before anything is
// put below it. items_ must already have a place for each node, which BuildTree sees to.
HTREEITEM TConfirmFiles::AddNodeItem(HTREEITEM parent, int node) {
    HTREEITEM item = tvFiles.Add(parent, model_->NodeText(node), node);
    items_[static_cast<size_t>(node)] = item;
    for (int child : model_->Nodes()[static_cast<size_t>(node)].Children) AddNodeItem(item, child);
    return item;
}

// Copies the check state of each model node to its tree item. In folder mode items_ is empty and
// the loop does nothing, so handlers can call this in both modes.
void TConfirmFiles::UpdateNodeItems() {
    for (size_t node = 0; node < items_.size(); ++node) tvFiles.SetNodeState(items_[node], model_->Nodes()[node].State);
}

void TConfirmFiles::BuildTree() {
    // Redrawing is off while the items are added and switched on again before the expanding and
    // selecting below.
    SendMessageW(tvFiles.Handle(), WM_SETREDRAW, FALSE, 0);
    tvFiles.Clear();
    model_->BuildTree();
    // Sized only after the model has built its nodes, because AddNodeItem writes by node index.
    items_.assign(model_->Nodes().size(), nullptr);
    for (int top : model_->TopNodes()) AddNodeItem(TVI_ROOT, top);
    UpdateNodeItems();
    SendMessageW(tvFiles.Handle(), WM_SETREDRAW, TRUE, 0);
    for (int top : model_->TopNodes()) tvFiles.Expand(items_[static_cast<size_t>(top)]);
    if (!model_->TopNodes().empty()) tvFiles.Select(items_[static_cast<size_t>(model_->TopNodes().front())]);
    // Filled explicitly, since without top folders nothing gets selected and no change event would
    // do it.
    FillFileList();
}

// Brings the list in line with the model, and is the step to call whenever the set of rows may
// have changed. It lets the model compute its rows first, then sets the count, measures, sorts out
// the header and repaints.
void TConfirmFiles::FillFileList() {
    if (DirMode) {
        model_->FillDirList();
    } else {
        HTREEITEM selected = tvFiles.Selected();
        const auto at = std::find(items_.begin(), items_.end(), selected);
        // No selected item gives -1, the model's value for no node.
        model_->SelectNode(at == items_.end() ? -1 : static_cast<int>(at - items_.begin()));
    }
    // The list asks for text and icons by row number, so its count must match the model's rows
    // before it paints.
    lvFiles.SetRowCount(static_cast<int>(model_->Rows().size()));
    // Other rows may need other widths, and more rows may bring the scroll bar, fewer take it
    // away: the columns follow.
    FitDataColumns();
    AdjustColumns();
    ShowSort();
    lvFiles.Repaint();
    UpdateCounts();
}

void TConfirmFiles::ShowSort() {
    // The third column has no caption in folder mode; FitDataColumns measures the same blank text.
    lvFiles.SetColumnCaption(2, DirMode ? std::wstring() : _(L"Size"));
    // The sorted column shows its direction (the name column before any sort).
    lvFiles.ShowSortIcon(model_->SortColumn() < 0 ? 0 : model_->SortColumn(), model_->Reverse() ? 1 : 0);
}

void TConfirmFiles::UpdateCounts() {
    lbCount.SetText(model_->CountText());
    lbSize.SetText(model_->SizeText());
}

// The date and size columns are as wide as their widest text (and their caption with the sort
// icon) needs, so that the name column keeps all the rest.
void TConfirmFiles::FitDataColumns() {
    const int margins = Scale(12);  // beside a text, at both edges of its column together
    // A caption has the sort icon beside it, and a margin between them.
    const int captionMargins = icons.imlHeader.Size() + Scale(18);
    // Starting from the captions gives an empty list usable widths too. The loop then measures
    // each row, so its cost grows with the list.
    dateWidth_ = lvFiles.TextWidth(_(L"Date")) + captionMargins;
    sizeWidth_ = lvFiles.TextWidth(DirMode ? std::wstring() : _(L"Size")) + captionMargins;
    for (int row = 0; row < static_cast<int>(model_->Rows().size()); ++row) {
        dateWidth_ = std::max(dateWidth_, lvFiles.TextWidth(model_->RowText(row, 1)) + margins);
        sizeWidth_ = std::max(sizeWidth_, lvFiles.TextWidth(model_->RowText(row, 2)) + margins);
    }
}

void TConfirmFiles::AdjustColumns() {
    // The name column takes all the room the date and size leave: a camera's names
    // ("VID_20240503_101112345.mp4") need it. The list's client width is without its scroll bar.
    const int width = lvFiles.ClientSize().cx;
    // These widths are 0 until FitDataColumns has run, so a change of rows, font or DPI needs that
    // call first.
    lvFiles.SetColumnWidth(1, dateWidth_);
    lvFiles.SetColumnWidth(2, sizeWidth_);
    // With a client width of 371, a date of 120 and a size of 70, the name gets 181. At a client
    // width of 300 only 110 would be left, so it stays at 150 and the columns together become
    // wider than the list.
    lvFiles.SetColumnWidth(0, std::max(Scale(150), width - dateWidth_ - sizeWidth_));
}

// Collapsing leaves out the nodes without a parent: they are expanded in both cases, so the top
// folders go on showing their direct subfolders.
void TConfirmFiles::ExpandAll(bool expand) {
    for (size_t node = 0; node < items_.size(); ++node) {
        const bool top = model_->Nodes()[node].Parent < 0;
        SendMessageW(tvFiles.Handle(), TVM_EXPAND, expand || top ? TVE_EXPAND : TVE_COLLAPSE,
                     reinterpret_cast<LPARAM>(items_[node]));
    }
}

// Find drops the model's search position and begins anew, while Find next goes on from the last
// hit. Folders and files are searched separately, as the radio buttons say.
void TConfirmFiles::Search(bool next) {
    if (!next) model_->ResetSearch();
    const std::wstring text = edSearch.Text();
    if (rbDir.Checked()) {
        const int node = model_->FindFolder(text);
        if (node < 0) {
            ErrorDialog(PlainTextHint(mdtError, _(L"No matching directories found!")));
            return;
        }
        // Selecting the item raises the tree's change event, which fills the list for that folder.
        tvFiles.Select(items_[static_cast<size_t>(node)]);
        return;
    }
    const int index = model_->FindFile(text);
    if (index < 0) {
        ErrorDialog(PlainTextHint(mdtError, _(L"No matching files for Cleanup found!")));
        return;
    }
    // A found file also sets the model's selected node, its folder; the tree has to follow,
    // because FillFileList reads the selection back from the tree.
    tvFiles.Select(items_[static_cast<size_t>(model_->SelectedNode())]);
    // Needed even when the folder was selected before and no change event comes. RowOf has to look
    // in the rows as they are now.
    FillFileList();
    const int row = model_->RowOf(index);
    LVITEMW item{};
    // The mask limits the change to these two states; others of the row stay as they are.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(lvFiles.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(lvFiles.Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// Builds the menu for the selected row, not for the one under the mouse. Without a selection both
// entries appear disabled.
void TConfirmFiles::ContextMenu(int x, int y) {
    if (CtxMd == cmNone) return;
    // Starting at -1 makes the search begin with the first row; the answer is -1 when none is
    // selected.
    const int row = static_cast<int>(SendMessageW(lvFiles.Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  LVNI_SELECTED));
    const int index = row >= 0 && row < static_cast<int>(model_->Rows().size())
                          ? model_->Rows()[static_cast<size_t>(row)]
                          : -1;
    TFilePreview& preview = Session().Preview;
    // Set again at each opening, because the preview outlives the dialog that this function
    // captures.
    preview.AskPassword = [this](const std::wstring& prompt, std::string& password) {
        return InputAnsiPassword(Text(), prompt, false, password) == ui::mrOk;
    };
    preview.ShowError = [](const std::wstring& message) { ErrorDialog(PlainTextHint(mdtError, message)); };
    ui::PopupMenu menu;
    // Without a viewer configured the entry stays enabled; a configured one must exist.
    menu.Add({.caption = _(L"Show file"), .onClick = [this, index] { Session().Preview.ShowFile(*FileList, index); },
              .enabled = index >= 0 && (preview.ViewProg.empty() || FileExistsXL(preview.ViewProg, true))});
    // Unlike viewing, comparing has no fallback: the program must exist and the context mode must
    // be cmAll.
    menu.Add({.caption = _(L"Compare file"),
              .onClick = [this, index] { Session().Preview.CompareFile(*FileList, index); },
              .enabled = index >= 0 && CtxMd == cmAll && FileExistsXL(preview.CompProg, true)});
    UseStyledPopupMenu(menu, *this, PixelsPerInchOnCreate);
    // Windows gives -1, -1 when the menu is opened from the keyboard; it then appears at the mouse
    // pointer.
    if (x == -1 && y == -1) {
        POINT cursor;
        GetCursorPos(&cursor);
        x = cursor.x;
        y = cursor.y;
    }
    menu.Popup(Handle(), x, y);
}

// Refuses only a Yes with nothing selected. No and closing the window pass without a check.
void TConfirmFiles::FormCloseQuery(bool& canClose) {
    if (GetModalResult() != ui::mrOk || model_->SelectCount() > 0) return;
    canClose = false;
    ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"No %s selected!"),
                                                   {DirMode ? _(L"directories") : _(L"files")})));
}

// Sets up the form for one mode, runs it modally and returns true only for Yes. Mode flags, list
// pointer and model must be set before the tree or list is filled, because the fill methods read
// them.
bool TConfirmFiles::Execute(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                            const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                            const std::wstring& sTypen, const std::wstring& sFilter, bool ShowEmpty,
                            TFileTransferList& AFileList) {
    DirMode = CMode == cmCleanUpDirs;
    const bool cleanMode = CMode == cmCleanupFiles || CMode == cmCleanUpDirs;
    RestoreMode = !cleanMode;
    CtxMd = ContextMode;
    FileList = &AFileList;
    model_ = std::make_unique<TConfirmFilesModel>(AFileList, DirMode, cleanMode, ShowEmpty);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (DirMode) {
        // Only the list of folders and the answer: no tree, no search.
        SetClientWidth(Scale(381));
        tvFiles.SetVisible(false);
        VSplitter.SetVisible(false);
        pnLeft.SetVisible(false);
        // With the left panel hidden the right one takes the whole client width, and the labels
        // anchored to both its sides widen with it.
        pnRight.SetBounds(pnRight.Left(), pnRight.Top(), ClientSize().cx, pnRight.Height());
        paBottom.Realign();
        Realign();
        FillFileList();
    } else {
        BuildTree();
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    std::wstring caption;
    if (cleanMode) {
        const std::wstring what = DirMode ? _(L"directories") : _(L"files");
        lblDir.SetText(_(L"Root directory:"));
        caption = SafeFormat(_(L"Delete %s"), {what});
        // For files to delete, a destination text given by the caller replaces the standard
        // prompt; for folders it is not used.
        lblDest.SetText(DirMode ? _(L"Select directories:") : (sDest.empty() ? _(L"Select files:") : sDest));
        lblConfirm.SetText(SafeFormat(_(L"Should all selected %s be deleted?"), {what}));
    } else {
        caption = _(L"Restore files");
        lblDir.SetText(CMode == cmRestoreZip ? _(L"From zip archive:") : _(L"From directory:"));
        lblDest.SetText(sDest);
        lblConfirm.SetText(_(L"Should all selected files be restored?"));
    }
    if (!Taskname.empty()) caption += L" [" + Taskname + L"]";
    SetCaption(caption);
    std::wstring hint;
    // Each text that is present gets a line of its own, with the filter last. If only the first
    // and the filter are given, they stand on two lines with no blank one between.
    if (!sAlter.empty()) hint += sAlter + L"\r\n";
    if (!sTypen.empty()) hint += sTypen + L"\r\n";
    lblHinweis.SetText(hint + sFilter);
    lblBase.SetText(RemoveTrailingChar(Source, L'\\'));
    // The external programs are reached only from the context menu, so without that menu there is
    // nothing to set.
    btSettings.SetVisible(CtxMd != cmNone);
    UpdateCounts();
    const bool confirmed = ShowModal() == ui::mrOk;
    HintWin.Hide();
    return confirmed;
}

#ifdef SUITE_TEST_SEAMS
// Unattended test runs answer the confirmation from a script file (SUITE_CONFIRM_SCRIPT, UTF-8):
// its first line "yes" or "no", each further line the text of an entry to leave unselected.
// The file is read at each question, so a test can change the answer between runs.
const wchar_t* ConfirmScript() {
    // The variable is read once per process, unlike the file it names; an empty value counts as
    // unset.
    static const wchar_t* script = _wgetenv(L"SUITE_CONFIRM_SCRIPT");
    return script && *script ? script : nullptr;
}

// Answers in place of the dialog. A file that is missing or empty, or whose first line is not
// "yes", means no and leaves the list untouched.
bool ScriptedAnswer(const wchar_t* script, TFileTransferList& list) {
    std::ifstream in(script, std::ios::binary);
    std::string line;
    std::vector<std::wstring> lines;
    while (std::getline(in, line)) {
        // Binary mode keeps the carriage return of Windows line ends, which would spoil the
        // comparisons below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(rtl::Utf8ToWide(line));
    }
    if (lines.empty() || !rtl::AnsiSameText(lines[0], L"yes")) return false;
    // A line deselects each entry with exactly its text, duplicates included. A line that matches
    // nothing has no effect.
    for (size_t i = 1; i < lines.size(); ++i)
        for (int entry = 0; entry < list.Count(); ++entry)
            if (list.Strings(entry) == lines[i]) list.SetSelected(entry, false);
    return true;
}
#endif

}  // namespace

// Runs one question and returns whether the user agreed. Anzahl alone decides if there is anything
// to ask: at 0 a message appears and the answer is false, whatever the list holds.
bool ExecuteConfirmFiles(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                         const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                         const std::wstring& sTypen, const std::wstring& sFilter, const std::string& ACryptPwd,
                         int AKeyMode, bool ShowEmpty, int Anzahl, TFileTransferList& AFileList) {
    Init(BackupIniName);
    TFilePreview& preview = Session().Preview;
    // Set before the dialog opens, because its context menu works with the session's preview.
    preview.CryptPwd = ACryptPwd;
    preview.KeyMode = AKeyMode;
    bool result = false;
    if (Anzahl == 0) {
        InfoDialog(PlainTextHint(mdtInformation, CMode == cmCleanUpDirs ? _(L"No matching directories found!")
                                                                        : _(L"No matching files found!")));
    } else {
#ifdef SUITE_TEST_SEAMS
        if (const wchar_t* script = ConfirmScript()) return ScriptedAnswer(script, AFileList);
#endif
        TConfirmFiles dialog;
        result = dialog.Execute(CMode, ContextMode, Taskname, Source, sDest, sAlter, sTypen, sFilter, ShowEmpty,
                                AFileList);
    }
    // Unpacked copies never outlive the dialog.
    preview.Cleanup();
    return result;
}

// For callers without a password. It still overwrites password and key mode in the session, so
// those of an earlier question are not used for this one.
bool ExecuteConfirmFiles(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                         const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                         const std::wstring& sTypen, const std::wstring& sFilter, bool ShowEmpty, int Anzahl,
                         TFileTransferList& AFileList) {
    return ExecuteConfirmFiles(CMode, ContextMode, Taskname, Source, sDest, sAlter, sTypen, sFilter, "", 0, ShowEmpty,
                               Anzahl, AFileList);
}
