/*
 * Asks which files or directories of a transfer list are to be deleted or restored, and returns
 * true when the question was answered with yes. ExecuteConfirmFiles loads the preview settings
 * into the session on first use, then creates a dialog whose Execute builds the model over the
 * caller's list, fills the controls and runs modally. Click handlers change the model first and
 * then refresh the tree, the rows and the counts from it. The check marks live in the caller's
 * list, so they are still there when the dialog has closed.
 */
#include "programs/hendra/ConfirmFilesDlg.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/MemIniFile.h"
#include "platform/runtime/TextCase.h"
#include "platform/runtime/Unicode.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/Images.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/StdControls.h"
#include "programs/hendra/ConfirmFilesModel.h"
#include "programs/hendra/ConfirmFilesPreview.h"
#include "programs/hendra/ExtViewDlg.h"
#include "suite/controls/PwdDlg.h"
#include "suite/controls/ShowMessageDlg.h"
#include "suite/core/BuConsts.h"
#include "suite/core/ListUtils.h"
#include "suite/core/PathUtils.h"
#include "suite/core/StringUtils.h"
#include "suite/core/WinUtils.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

constexpr wchar_t kUtilities[] = L"Utilities";

// What lives as long as the program: the settings of the external programs and the password.
struct TConfirmSession {
    // Empty until Init has been given a name; until then SaveSettings writes nothing.
    std::wstring IniName;
    TFilePreview Preview;
};

TConfirmSession& Session() {
    static TConfirmSession session;
    return session;
}

void Init(const std::wstring& iniName) {
    TConfirmSession& s = Session();
    // Only the first name that is not empty counts. Later calls return here, so settings changed
    // during the session are not overwritten from the file.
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
    if (s.IniName.empty()) return;
    // A failed write is reported and goes no further: the changed settings stay in force for this
    // session.
    try {
        rtl::MemIniFile ini(s.IniName);
        KeepUnicodeEncoding(ini);
        ini.WriteString(kUtilities, L"Viewer", s.Preview.ViewProg);
        ini.WriteString(kUtilities, L"CompareProg", s.Preview.CompProg);
        ini.WriteString(kUtilities, L"CompareOptions", s.Preview.CompOpt);
        ini.UpdateFile();
    } catch (const rtl::Exception& e) {
        ErrorDialog(PlainTextHint(mdtError, e.Message()));
    }
}

ui::FormParams ConfirmFormParams() {
    ui::FormParams params;
    // Only a starting value: Execute sets the caption that fits the mode before the form is shown.
    params.caption = L"Delete files";
    params.clientWidth = 741;
    params.clientHeight = 520;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

// Check boxes for the tree's three states (unchecked, checked, partly), drawn by the system.
HIMAGELIST MakeStateImages(int size) {
    HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, 4, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Index 0 means "no state image" to a tree view, so the first picture is only a filler. The
    // three real states follow at 1 (unchecked), 2 (checked) and 3 (partly).
    const UINT kinds[] = {DFCS_BUTTONCHECK, DFCS_BUTTONCHECK, DFCS_BUTTONCHECK | DFCS_CHECKED,
                          DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE};
    for (UINT kind : kinds) {
        HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
        HGDIOBJ old = SelectObject(dc, bitmap);
        RECT all{0, 0, size, size};
        FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
        RECT box{1, 1, size - 1, size - 1};
        DrawFrameControl(dc, &box, DFC_BUTTON, kind);
        // The bitmap must leave this device context first: GDI cannot select it into a second one
        // or delete it while it is still selected here.
        SelectObject(dc, old);
        // The image list copies the pixels, so the bitmap can be deleted right after.
        ImageList_Add(images, bitmap, nullptr);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return images;
}

// The folder tree: a click on a node's check box reports the node.
class FolderTree : public ui::TreeView {
public:
    std::function<void(HTREEITEM item)> OnStateClick;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_LBUTTONDOWN && OnStateClick) {
            TVHITTESTINFO hit{};
            hit.pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
            // Only a hit on the check box itself is taken. Returning true then keeps the click
            // from the tree view, so ticking a folder does not also select it; clicks elsewhere
            // take the normal path.
            if (hit.hItem && (hit.flags & TVHT_ONITEMSTATEICON)) {
                OnStateClick(hit.hItem);
                result = 0;
                return true;
            }
        }
        return ui::TreeView::HandleMessage(msg, wp, lp, result);
    }
};

// The list of rows: virtual, its texts and check marks asked from the model when shown.
class FileRows : public ui::ListView {
public:
    void Create(ui::Window& parent, ui::ListViewParams params) {
        params.ownerData = params.checkBoxes = params.multiSelect = true;
        ui::ListView::Create(parent, params);
        // A virtual list stores no check marks. With this mask it asks for the state image through
        // LVN_GETDISPINFO, which HandleReflected answers from OnChecked; without it the boxes
        // would not follow the model.
        SendMessageW(Handle(), LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK, 0);
    }
    void SetRowCount(int count) { SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0); }
    void Repaint() { InvalidateRect(Handle(), nullptr, TRUE); }
    void SetColumnCaption(int column, const std::wstring& caption) {
        LVCOLUMNW c{};
        c.mask = LVCF_TEXT;
        c.pszText = const_cast<wchar_t*>(caption.c_str());
        SendMessageW(Handle(), LVM_SETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c));
    }
    void SetColumnWidth(int column, int width) {
        SendMessageW(Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
    }

    // Row numbers in these callbacks are positions in the list as shown, not entries of the
    // transfer list; the model's Rows() turns one into the other.
    std::function<std::wstring(int row, int column)> OnText;
    std::function<bool(int row)> OnChecked;
    std::function<void(int row)> OnClickRow;
    std::function<void(int column)> OnColumnClick;
    std::function<void(int x, int y)> OnContextMenu;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg == WM_LBUTTONDOWN && OnClickRow) {
            LVHITTESTINFO hit{};
            hit.pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const int row = static_cast<int>(SendMessageW(Handle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            // LVHT_ONITEM covers icon, label and check box, so a click on any of them is reported.
            // Unlike in FolderTree the message then goes on to the base class, so the control
            // still moves its selection, which ContextMenu reads later.
            if (row >= 0 && (hit.flags & LVHT_ONITEM)) OnClickRow(row);
        } else if (msg == WM_CONTEXTMENU && OnContextMenu) {
            OnContextMenu(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            result = 0;
            return true;
        }
        return ui::ListView::HandleMessage(msg, wp, lp, result);
    }
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        if (msg != WM_NOTIFY) return ui::ListView::HandleReflected(msg, wp, lp, result);
        const auto* header = reinterpret_cast<const NMHDR*>(lp);
        if (header->code == LVN_GETDISPINFOW) {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(lp);
            if ((info->item.mask & LVIF_TEXT) && OnText && info->item.pszText && info->item.cchTextMax > 0) {
                text_ = OnText(info->item.iItem, info->item.iSubItem);
                // Copies into the control's own buffer and cuts a longer text to cchTextMax - 1
                // characters plus the terminating null.
                lstrcpynW(info->item.pszText, text_.c_str(), info->item.cchTextMax);
            }
            if ((info->item.mask & LVIF_STATE) && OnChecked) {
                info->item.stateMask |= LVIS_STATEIMAGEMASK;
                // State images count from 1: 1 is the empty box, 2 the ticked one. A checked row
                // thus gets 2 << 12 = 0x2000 in its state bits.
                info->item.state |= INDEXTOSTATEIMAGEMASK(OnChecked(info->item.iItem) ? 2 : 1);
            }
            result = 0;
            return true;
        }
        if (header->code == LVN_COLUMNCLICK && OnColumnClick) {
            OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lp)->iSubItem);
            return true;
        }
        return ui::ListView::HandleReflected(msg, wp, lp, result);
    }

private:
    std::wstring text_;
};

class TConfirmFiles : public ui::Form {
public:
    TConfirmFiles();
    ~TConfirmFiles() override;

    bool Execute(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname, const std::wstring& Source,
                 const std::wstring& sDest, const std::wstring& sAlter, const std::wstring& sTypen,
                 const std::wstring& sFilter, bool ShowEmpty, TFileTransferList& AFileList);

    ui::Panel paTop;
    ui::Label lblDir, lblBase, lblDest;
    FolderTree tvFiles;
    FileRows lvFiles;
    ui::Button bbExpand, bbCollaps, btSelNone, btSelAll;
    ui::GroupBox gbSearch;
    ui::RadioButton rbDir, rbFile;
    ui::Edit edSearch;
    ui::Button btSearch, btSearchNext;
    ui::Label lbCount, lbSize, lblHinweis, lblConfirm;
    ui::Button btSettings, OKBtn, CancelBtn;

private:
    void BuildTree();
    HTREEITEM AddNodeItem(HTREEITEM parent, int node);
    void UpdateNodeItems();
    void FillFileList();
    void UpdateCounts();
    void AdjustColumns();
    void ShowSort();
    void Search(bool next);
    void ContextMenu(int x, int y);
    void ExpandAll(bool expand);
    void FormCloseQuery(bool& canClose);

    std::unique_ptr<TConfirmFilesModel> model_;
    // Borrowed from the caller of Execute, who must keep it alive while the dialog is in use.
    TFileTransferList* FileList = nullptr;
    std::vector<HTREEITEM> items_;  // tree item of each model node
    HIMAGELIST stateImages_ = nullptr;
    // With cmNone there is no context menu and the settings button is hidden; comparing needs
    // cmAll.
    TContextMode CtxMd = cmNone;
    // Set when directories are to be deleted: the form then shows the list alone, without the
    // tree.
    bool DirMode = false;
};

TConfirmFiles::TConfirmFiles() : ui::Form(ConfirmFormParams()) {
    const unsigned top = ui::akLeft | ui::akTop | ui::akRight, bottomLeft = ui::akLeft | ui::akBottom,
                   bottomRight = ui::akRight | ui::akBottom;
    // The bounds are laid out for the 741 x 520 client area of ConfirmFormParams. The tree, for
    // example, ends at 366 and the list runs from 370 to 370 + 371 = 741, so a change of one size
    // has to be carried through the others.
    paTop.Create(*this, {.bounds = {0, 0, 741, 62}, .anchors = top});
    lblDir.Create(paTop, {.bounds = {8, 4, 725, 16}, .anchors = top, .caption = L"Root directory:"});
    lblBase.Create(paTop, {.bounds = {8, 22, 725, 16}, .anchors = top, .translate = false});
    lblDest.Create(paTop, {.bounds = {8, 40, 725, 16}, .anchors = top, .translate = false});
    tvFiles.Create(*this, {.bounds = {0, 62, 366, 338}, .anchors = ui::akLeft | ui::akTop | ui::akBottom});
    lvFiles.Create(*this, {.bounds = {370, 62, 371, 338}, .anchors = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom,
                           .columns = {{L"Name", 150}, {L"Date", 120}, {L"Size", 70}}});
    bbExpand.Create(*this, {.bounds = {8, 408, 170, 25}, .anchors = bottomLeft, .caption = L"Show all directories"});
    bbCollaps.Create(*this, {.bounds = {8, 438, 170, 25}, .anchors = bottomLeft,
                             .caption = L"Show only root directories"});
    btSelNone.Create(*this, {.bounds = {8, 468, 82, 25}, .anchors = bottomLeft, .caption = L"Deselect all"});
    btSelAll.Create(*this, {.bounds = {96, 468, 82, 25}, .anchors = bottomLeft, .caption = L"Select all"});
    gbSearch.Create(*this, {.bounds = {186, 404, 250, 110}, .anchors = bottomLeft, .caption = L"Search"});
    rbDir.Create(*this, {.bounds = {196, 422, 100, 20}, .anchors = bottomLeft, .caption = L"Directory",
                         .firstOfGroup = true});
    rbFile.Create(*this, {.bounds = {300, 422, 100, 20}, .anchors = bottomLeft, .caption = L"File", .checked = true});
    edSearch.Create(*this, {.bounds = {196, 448, 230, 23}, .anchors = bottomLeft});
    btSearch.Create(*this, {.bounds = {196, 478, 110, 25}, .anchors = bottomLeft, .caption = L"Find"});
    btSearchNext.Create(*this, {.bounds = {316, 478, 110, 25}, .anchors = bottomLeft, .caption = L"Find next"});
    lbCount.Create(*this, {.bounds = {446, 404, 287, 16}, .anchors = bottomRight, .translate = false});
    lbSize.Create(*this, {.bounds = {446, 420, 287, 16}, .anchors = bottomRight, .translate = false});
    lblHinweis.Create(*this, {.bounds = {446, 436, 287, 30}, .anchors = bottomRight, .translate = false});
    lblConfirm.Create(*this, {.bounds = {446, 466, 287, 16}, .anchors = bottomRight, .translate = false});
    btSettings.Create(*this, {.bounds = {446, 486, 40, 28}, .anchors = bottomRight,
                              .hint = L"Settings for file preview and comparison", .caption = L"..."});
    OKBtn.Create(*this, {.bounds = {560, 486, 80, 28}, .anchors = bottomRight, .caption = L"Yes",
                         .modalResult = ui::mrOk, .isDefault = true});
    CancelBtn.Create(*this, {.bounds = {650, 486, 80, 28}, .anchors = bottomRight, .caption = L"No",
                             .modalResult = ui::mrCancel, .isCancel = true});
    SetDefaultButton(&OKBtn);
    SetCancelButton(&CancelBtn);
    stateImages_ = MakeStateImages(Scale(16));
    SendMessageW(tvFiles.Handle(), TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(stateImages_));

    // A directory search relies on this handler: it only selects the node it found and leaves
    // filling the list to the change of selection.
    tvFiles.OnChange = [this] { FillFileList(); };
    tvFiles.OnStateClick = [this](HTREEITEM item) {
        // The position in items_ is the node number the model works with. An item that is not in
        // there belongs to no node and is ignored.
        const auto at = std::find(items_.begin(), items_.end(), item);
        if (at == items_.end()) return;
        // After a refusal the refresh below still runs, so the boxes show the model's state
        // whether or not the click was accepted.
        if (!model_->ClickFolder(static_cast<int>(at - items_.begin())))
            InfoDialog(PlainTextHint(mdtInformation, _(L"Since there are too many subdirectories\r\nonly selection of "
                                                       L"the lowest branch is possible!")));
        UpdateNodeItems();
        FillFileList();
    };
    lvFiles.OnText = [this](int row, int column) { return model_ ? model_->RowText(row, column) : L""; };
    // Execute sets FileList before it creates the model, so a model that exists also means a valid
    // FileList. The range check covers a row the control may still ask for after the rows have
    // become fewer.
    lvFiles.OnChecked = [this](int row) {
        return model_ && row < static_cast<int>(model_->Rows().size()) &&
               FileList->GetSelected(model_->Rows()[static_cast<size_t>(row)]);
    };
    lvFiles.OnClickRow = [this](int row) {
        model_->ClickRow(row);
        // A single row can change the state of the folders above it, so the tree's boxes are set
        // again. The rows themselves stay the same and only need repainting.
        UpdateNodeItems();
        UpdateCounts();
        lvFiles.Repaint();
    };
    lvFiles.OnColumnClick = [this](int column) {
        // The virtual list holds no rows of its own, so sorting in the model and repainting is
        // enough to show the new order.
        model_->Sort(column);
        ShowSort();
        lvFiles.Repaint();
    };
    lvFiles.OnContextMenu = [this](int x, int y) { ContextMenu(x, y); };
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
    for (ui::RadioButton* button : {&rbDir, &rbFile})
        button->OnClick = [this] {
            // Switching between directories and files starts the search afresh, as Find does. The
            // model does not exist before Execute, hence the check.
            if (model_) model_->ResetSearch();
            edSearch.SetFocus();
        };
    btSettings.OnClick = [] {
        TFilePreview& p = Session().Preview;
        if (ExecuteExternalViewerDialog(p.ViewProg, p.CompProg, p.CompOpt)) SaveSettings();
    };
    OnKeyDown = [this](WORD key, bool& handled) {
        // Enter in the search field has to search. Left unhandled it could reach Yes, the default
        // button, and confirm the whole question.
        if (key == VK_RETURN && edSearch.Focused()) {
            Search(false);
            handled = true;
        }
    };
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    OnShow = [this] {
        // Done only now because Execute may have narrowed the form and moved the list, and the
        // name column is computed from the list's final width.
        AdjustColumns();
        CancelBtn.SetFocus();
    };
}

TConfirmFiles::~TConfirmFiles() {
    // A tree view does not free an image list set with TVM_SETIMAGELIST, so the form that made it
    // has to.
    if (stateImages_) ImageList_Destroy(stateImages_);
}

HTREEITEM TConfirmFiles::AddNodeItem(HTREEITEM parent, int node) {
    HTREEITEM item = tvFiles.Add(parent, model_->NodeText(node), node);
    // Written by node number, so items_ must already have its full size; BuildTree sees to that
    // before the first call. The recursion then adds the children below the new item.
    items_[static_cast<size_t>(node)] = item;
    for (int child : model_->Nodes()[static_cast<size_t>(node)].Children) AddNodeItem(item, child);
    return item;
}

void TConfirmFiles::UpdateNodeItems() {
    for (size_t node = 0; node < items_.size(); ++node) {
        TVITEMW item{};
        item.mask = TVIF_STATE;
        item.hItem = items_[node];
        item.stateMask = TVIS_STATEIMAGEMASK;
        // The model counts states from 0, the image list from 1 because of its filler. State 2,
        // partly checked, therefore shows image 3.
        item.state = INDEXTOSTATEIMAGEMASK(model_->Nodes()[node].State + 1);
        SendMessageW(tvFiles.Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
}

void TConfirmFiles::BuildTree() {
    // Redrawing is off while the items are added one by one, which spares a large tree the flicker
    // and the time; it must be switched on again below, or the tree stays unpainted.
    SendMessageW(tvFiles.Handle(), WM_SETREDRAW, FALSE, 0);
    tvFiles.Clear();
    model_->BuildTree();
    items_.assign(model_->Nodes().size(), nullptr);
    for (int top : model_->TopNodes()) AddNodeItem(TVI_ROOT, top);
    UpdateNodeItems();
    SendMessageW(tvFiles.Handle(), WM_SETREDRAW, TRUE, 0);
    for (int top : model_->TopNodes()) tvFiles.Expand(items_[static_cast<size_t>(top)]);
    // Selects the first top node so that the list has a folder to show. An empty tree has none;
    // FillFileList then passes node -1 to the model.
    if (!model_->TopNodes().empty()) tvFiles.Select(items_[static_cast<size_t>(model_->TopNodes().front())]);
    FillFileList();
}

void TConfirmFiles::FillFileList() {
    if (DirMode) {
        model_->FillDirList();
    } else {
        // The tree decides which folder is listed, not the model's last node. Code that wants
        // another folder shown has to select its item first, as Search does.
        HTREEITEM selected = tvFiles.Selected();
        const auto at = std::find(items_.begin(), items_.end(), selected);
        model_->SelectNode(at == items_.end() ? -1 : static_cast<int>(at - items_.begin()));
    }
    // The count must follow the model's rows before the repaint, since the control asks for texts
    // and check marks by row number up to this count.
    lvFiles.SetRowCount(static_cast<int>(model_->Rows().size()));
    ShowSort();
    lvFiles.Repaint();
    UpdateCounts();
}

void TConfirmFiles::ShowSort() {
    // The directory list leaves its third column without a title. The loop writes all three
    // captions each time, so that the arrow disappears from the column sorted before.
    const std::wstring names[] = {_(L"Name"), _(L"Date"), DirMode ? std::wstring() : _(L"Size")};
    for (int column = 0; column < 3; ++column) {
        std::wstring caption = names[column];
        // The sorted column shows its direction (the name column before any sort).
        const int sorted = model_->SortColumn() < 0 ? 0 : model_->SortColumn();
        if (column == sorted) caption += model_->Reverse() ? L" \u25BC" : L" \u25B2";
        lvFiles.SetColumnCaption(column, caption);
    }
}

void TConfirmFiles::UpdateCounts() {
    lbCount.SetText(model_->CountText());
    lbSize.SetText(model_->SizeText());
}

void TConfirmFiles::AdjustColumns() {
    const int width = lvFiles.ClientSize().cx;
    lvFiles.SetColumnWidth(1, Scale(120));
    lvFiles.SetColumnWidth(2, Scale(70));
    // The name column takes what the others leave, but at least 150. At a scale of one, a width of
    // 381 gives 381 - 215 = 166; a width of 300 would give 85 and is raised to 150, so the list
    // then scrolls sideways.
    lvFiles.SetColumnWidth(0, std::max(Scale(150), width - Scale(215)));
}

void TConfirmFiles::ExpandAll(bool expand) {
    for (size_t node = 0; node < items_.size(); ++node) {
        // Top nodes are expanded even when the rest is collapsed, so the directories directly
        // below them stay in sight.
        const bool top = model_->Nodes()[node].Parent < 0;
        SendMessageW(tvFiles.Handle(), TVM_EXPAND, expand || top ? TVE_EXPAND : TVE_COLLAPSE,
                     reinterpret_cast<LPARAM>(items_[node]));
    }
}

void TConfirmFiles::Search(bool next) {
    // Find starts from the beginning; Find next keeps the model's search position and carries on
    // from there.
    if (!next) model_->ResetSearch();
    const std::wstring text = edSearch.Text();
    if (rbDir.Checked()) {
        const int node = model_->FindFolder(text);
        if (node < 0) {
            ErrorDialog(PlainTextHint(mdtError, _(L"No matching directories found!")));
            return;
        }
        tvFiles.Select(items_[static_cast<size_t>(node)]);
        return;
    }
    const int index = model_->FindFile(text);
    if (index < 0) {
        ErrorDialog(PlainTextHint(mdtError, _(L"No matching files for Cleanup found!")));
        return;
    }
    // The tree has to move to the node of the found file first, because FillFileList takes the
    // folder from the tree. Only after the list has been filled does RowOf give the row in the
    // order now shown.
    tvFiles.Select(items_[static_cast<size_t>(model_->SelectedNode())]);
    // Called directly too, since the tree reports no change when the node was already selected.
    FillFileList();
    const int row = model_->RowOf(index);
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(lvFiles.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendMessageW(lvFiles.Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void TConfirmFiles::ContextMenu(int x, int y) {
    if (CtxMd == cmNone) return;
    // Starting from -1, this finds the topmost selected row, or gives -1 when nothing is selected;
    // both menu entries are then disabled.
    const int row = static_cast<int>(SendMessageW(lvFiles.Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  LVNI_SELECTED));
    const int index = row >= 0 && row < static_cast<int>(model_->Rows().size())
                          ? model_->Rows()[static_cast<size_t>(row)]
                          : -1;
    TFilePreview& preview = Session().Preview;
    // The preview lives as long as the program, but this callback holds the form. It is set again
    // at each opening of the menu, so that the password prompt belongs to the dialog now open.
    preview.AskPassword = [this](const std::wstring& prompt, std::string& password) {
        return InputAnsiPassword(Text(), prompt, false, password) == ui::mrOk;
    };
    preview.ShowError = [](const std::wstring& message) { ErrorDialog(PlainTextHint(mdtError, message)); };
    ui::PopupMenu menu;
    // The index is copied into the handler, so the entry acts on the row that was selected when
    // the menu was built. A viewer that is set must exist; with none set the entry stays enabled.
    menu.Add({.caption = _(L"Show file"), .onClick = [this, index] { Session().Preview.ShowFile(*FileList, index); },
              .enabled = index >= 0 && (preview.ViewProg.empty() || FileExistsXL(preview.ViewProg, true))});
    menu.Add({.caption = _(L"Compare file"),
              .onClick = [this, index] { Session().Preview.CompareFile(*FileList, index); },
              .enabled = index >= 0 && CtxMd == cmAll && FileExistsXL(preview.CompProg, true)});
    // Windows sends -1, -1 when the menu was opened from the keyboard; it then appears at the
    // mouse pointer.
    if (x == -1 && y == -1) {
        POINT cursor;
        GetCursorPos(&cursor);
        x = cursor.x;
        y = cursor.y;
    }
    menu.Popup(Handle(), x, y);
}

void TConfirmFiles::FormCloseQuery(bool& canClose) {
    // Only an answer of Yes is held back, and only while nothing is selected. No and closing the
    // window pass without a check.
    if (GetModalResult() != ui::mrOk || model_->SelectCount() > 0) return;
    canClose = false;
    ErrorDialog(PlainTextHint(mdtError, SafeFormat(_(L"No %s selected!"),
                                                   {DirMode ? _(L"directories") : _(L"files")})));
}

bool TConfirmFiles::Execute(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                            const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                            const std::wstring& sTypen, const std::wstring& sFilter, bool ShowEmpty,
                            TFileTransferList& AFileList) {
    DirMode = CMode == cmCleanUpDirs;
    const bool cleanMode = CMode == cmCleanupFiles || CMode == cmCleanUpDirs;
    CtxMd = ContextMode;
    // Must be set before the list is first filled below, as the check marks are read through it.
    FileList = &AFileList;
    model_ = std::make_unique<TConfirmFilesModel>(AFileList, DirMode, cleanMode, ShowEmpty);
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (DirMode) {
        // Without the tree the form becomes narrower. The width is set first, because the list is
        // then stretched over the new client width.
        SetClientWidth(Scale(381));
        tvFiles.SetVisible(false);
        lvFiles.SetBounds(0, lvFiles.Top(), ClientSize().cx, lvFiles.Height());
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
        // In file cleanup a text given in sDest replaces the standard line; for directories sDest
        // is not used.
        lblDest.SetText(DirMode ? _(L"Select directories:") : (sDest.empty() ? _(L"Select files:") : sDest));
        lblConfirm.SetText(SafeFormat(_(L"Should all selected %s be deleted?"), {what}));
    } else {
        caption = _(L"Restore files");
        lblDir.SetText(CMode == cmRestoreZip ? _(L"From zip archive:") : _(L"From directory:"));
        lblDest.SetText(sDest);
        lblConfirm.SetText(_(L"Should all selected files be restored?"));
    }
    if (!Taskname.empty()) caption += L" [" + Taskname + L" ]";
    SetCaption(caption);
    // The age and type texts get a line each when present and the filter comes last, so an absent
    // one leaves no blank line.
    std::wstring hint;
    if (!sAlter.empty()) hint += sAlter + L"\r\n";
    if (!sTypen.empty()) hint += sTypen + L"\r\n";
    lblHinweis.SetText(hint + sFilter);
    lblBase.SetText(RemoveTrailingChar(Source, L'\\'));
    btSettings.SetVisible(CtxMd != cmNone);
    UpdateCounts();
    // Marks changed in the dialog are not taken back here after a No, so callers must go by the
    // return value and not by the selection in the list.
    return ShowModal() == ui::mrOk;
}

#ifdef SUITE_TEST_SEAMS
// Unattended test runs answer the confirmation from a script file (SUITE_CONFIRM_SCRIPT, UTF-8):
// its first line "yes" or "no", each further line the text of an entry to leave unselected.
// The file is read at each question, so a test can change the answer between runs.
const wchar_t* ConfirmScript() {
    // The variable is looked up once per process, so a test has to set it before the first
    // question. Unset or empty, the normal dialog is shown.
    static const wchar_t* script = _wgetenv(L"SUITE_CONFIRM_SCRIPT");
    return script && *script ? script : nullptr;
}

bool ScriptedAnswer(const wchar_t* script, TFileTransferList& list) {
    std::ifstream in(script, std::ios::binary);
    std::string line;
    std::vector<std::wstring> lines;
    while (std::getline(in, line)) {
        // The file is read in binary, so lines ending in CR LF still carry the CR here; left on,
        // it would spoil each comparison below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(rtl::Utf8ToWide(line));
    }
    // A missing or empty file counts as "no", as does any first line other than "yes".
    if (lines.empty() || !rtl::AnsiSameText(lines[0], L"yes")) return false;
    // Each name clears all entries with exactly this text. Entries not named keep the mark they
    // came with; nothing is selected here.
    for (size_t i = 1; i < lines.size(); ++i)
        for (int entry = 0; entry < list.Count(); ++entry)
            if (list.Strings(entry) == lines[i]) list.SetSelected(entry, false);
    return true;
}
#endif

}  // namespace

bool ExecuteConfirmFiles(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                         const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                         const std::wstring& sTypen, const std::wstring& sFilter, const std::string& ACryptPwd,
                         int AKeyMode, bool ShowEmpty, int Anzahl, TFileTransferList& AFileList) {
    Init(BackupIniName);
    TFilePreview& preview = Session().Preview;
    // The preview is shared by all calls, so password and key mode are set each time and never
    // carried over from the question before.
    preview.CryptPwd = ACryptPwd;
    preview.KeyMode = AKeyMode;
    bool result = false;
    // With nothing to confirm, only a message appears and the answer is false; a test script is
    // not consulted either.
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

bool ExecuteConfirmFiles(TConfMode CMode, TContextMode ContextMode, const std::wstring& Taskname,
                         const std::wstring& Source, const std::wstring& sDest, const std::wstring& sAlter,
                         const std::wstring& sTypen, const std::wstring& sFilter, bool ShowEmpty, int Anzahl,
                         TFileTransferList& AFileList) {
    return ExecuteConfirmFiles(CMode, ContextMode, Taskname, Source, sDest, sAlter, sTypen, sFilter, "", 0, ShowEmpty,
                               Anzahl, AFileList);
}
