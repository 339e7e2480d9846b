/*
 * Turns a flat transfer list into a folder tree with check states and a row list for one folder,
 * and writes clicks back into the list's selected flags. A folder's files are the entries that
 * follow it in the list, so the order of the list carries the structure, and nodes and rows refer
 * to entries by list index. The list must therefore keep its order while the model is in use.
 * BuildTree fills the tree and the first rows; in directory mode FillDirList supplies folders as
 * rows instead. A click changes the flags first, then the node's state, then the states of its
 * parents.
 */
#include "programs/hendra/dialogs/ConfirmFilesModel.h"

#include <algorithm>

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTimeFormat.h"
#include "platform/runtime/text/TextCase.h"
#include "programs/hendra/HnHelpers.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/ui/WinUtils.h"
#include "suite/fileengine/readside/filter/FileMask.h"

// Text without a wildcard becomes a search for a part of the name: "abc" turns into "*abc*", while
// "*.txt" is used as typed.
std::wstring SearchMask(const std::wstring& text) {
    return text.find_first_of(L"*?") == std::wstring::npos ? L"*" + text + L"*" : text;
}

// Neither tree nor rows exist after construction; BuildTree or FillDirList has to fill them.
TConfirmFilesModel::TConfirmFilesModel(TFileTransferList& list, bool dirMode, bool cleanMode, bool emptyDirs)
    : list_(list), dirMode_(dirMode), cleanMode_(cleanMode), emptyDirs_(emptyDirs) {}

// Ownership goes by position: the scan starts behind entry d and ends at the next folder or root.
// With folder, file, file, folder at 0 to 3, d = 0 gives 1 and 2. Entries of other types are
// skipped without ending the scan, and a negative d, from a node without an entry, gives no files.
std::vector<int> TConfirmFilesModel::FolderFiles(int d) const {
    std::vector<int> files;
    if (d < 0) return files;
    for (int j = d + 1; j < list_.Count(); ++j) {
        const TFileType type = list_.GetFileType(j);
        if (IsDirType(type, emptyDirs_) || type == ftRoot) break;
        if (IsFileType(type)) files.push_back(j);
    }
    return files;
}

// Returns an index and not a reference because push_back may move nodes_; references to nodes
// taken before the call must not be used after it. A negative parent makes a top node.
int TConfirmFilesModel::AddNode(int parent, const std::wstring& name) {
    TFolderNode node;
    node.Name = name;
    node.Parent = parent;
    nodes_.push_back(node);
    const int index = static_cast<int>(nodes_.size()) - 1;
    if (parent >= 0)
        nodes_[static_cast<size_t>(parent)].Children.push_back(index);
    else
        tops_.push_back(index);
    return index;
}

// The comparison ignores case, so two spellings of one folder name share a node.
int TConfirmFilesModel::FindChildNode(int parent, const std::wstring& name) const {
    const std::vector<int>& candidates = parent >= 0 ? nodes_[static_cast<size_t>(parent)].Children : tops_;
    for (int child : candidates)
        if (rtl::AnsiSameText(nodes_[static_cast<size_t>(child)].Name, name)) return child;
    return -1;
}

// The folders of the path below the root, each found by its name or added.
int TConfirmFilesModel::AddPathNode(const std::wstring& path) {
    std::wstring p = path;
    std::replace(p.begin(), p.end(), L'/', L'\\');
    // Only the part below the root is split into nodes; the root's own path is already represented
    // by rootNode_.
    if (!rootDir_.empty()) p = MakeRelativePath(rootDir_, p);
    int node = rootNode_;
    size_t start = 0;
    // For "a\b" start runs 0, 2, 4 and the loop ends as 4 exceeds the length 3. When start equals
    // the length, the name is empty and is skipped.
    while (start <= p.size()) {
        size_t end = p.find(L'\\', start);
        if (end == std::wstring::npos) end = p.size();
        const std::wstring name = p.substr(start, end - start);
        // Empty parts come from leading or doubled backslashes. Skipping them and "." makes a path
        // equal to the root end at the root node itself.
        if (!name.empty() && name != L".") {
            const int child = FindChildNode(node, name);
            node = child >= 0 ? child : AddNode(node, name);
        }
        start = end + 1;
    }
    return node >= 0 ? node : AddNode(-1, path);
}

// Works from the leaves upwards. A node with 2 own files and two leaf children holding 3 and 1
// gets Sub 4 and returns 6 to its parent.
int TConfirmFilesModel::FinishNodeCounts(int node) {
    int sub = 0;
    for (int child : std::vector<int>(nodes_[static_cast<size_t>(node)].Children)) sub += FinishNodeCounts(child);
    nodes_[static_cast<size_t>(node)].Sub = sub;
    return nodes_[static_cast<size_t>(node)].Own + sub;
}

void TConfirmFilesModel::BuildTree() {
    nodes_.clear();
    tops_.clear();
    rootDir_.clear();
    rootNode_ = -1;
    int folders = 0;
    for (int i = 0; i < list_.Count(); ++i)
        if (IsDirType(list_.GetFileType(i), emptyDirs_)) ++folders;
    // Above the limit the nodes show no counts, and ClickFolder refuses folders that have
    // subfolders.
    showCounts_ = folders <= kMaxCountedFolders;
    for (int i = 0; i < list_.Count(); ++i) {
        const TFileTransferInfo& info = list_.GetFileTransferInfo(i);
        if (info.FType == ftRoot) {
            // The folders that follow are placed under this root until another root entry comes,
            // so a root must stand before its folders.
            rootDir_ = info.FSource;
            rootNode_ = AddNode(-1, list_.Strings(i));
        } else if (IsDirType(info.FType, emptyDirs_)) {
            const int node = AddPathNode(info.FSource);
            // The reference is taken only after AddPathNode, which may enlarge nodes_ and move its
            // elements.
            TFolderNode& folder = nodes_[static_cast<size_t>(node)];
            folder.Entry = i;
            folder.Own = info.FType == ftEmpty ? 0 : static_cast<int>(FolderFiles(i).size());
        }
    }
    if (showCounts_)
        for (int top : tops_) FinishNodeCounts(top);
    SelectNode(tops_.empty() ? -1 : tops_.front());
}

// A leaf reads "name (2)", a folder with subfolders "name (2+4)": own files, then those further
// down. FindFolder matches against this text, so a change of format also changes what it finds.
std::wstring TConfirmFilesModel::NodeText(int node) const {
    const TFolderNode& n = nodes_.at(static_cast<size_t>(node));
    if (!showCounts_) return n.Name;
    if (n.Children.empty()) return n.Name + L" (" + std::to_wstring(n.Own) + L")";
    return n.Name + L" (" + std::to_wstring(n.Own) + L"+" + std::to_wstring(n.Sub) + L")";
}

// uFileIndex_ keeps the list order for Sort to start from, and must be copied before rows is moved
// away. Column -1 means unsorted, so the next Sort is ascending whatever column it gets.
void TConfirmFilesModel::FillRows(TIndexArray rows) {
    uFileIndex_ = rows;
    fileIndex_ = std::move(rows);
    column_ = -1;
    reverse_ = false;
}

void TConfirmFilesModel::SelectNode(int node) {
    selectedNode_ = node;
    TIndexArray rows;
    // An entry of type ftError is shown as its own single row; a node without an entry gives an
    // empty list.
    const int d = node >= 0 ? nodes_[static_cast<size_t>(node)].Entry : -1;
    if (d >= 0 && list_.GetFileType(d) == ftError)
        rows.push_back(d);
    else
        rows = FolderFiles(d);
    FillRows(std::move(rows));
}

void TConfirmFilesModel::FillDirList() {
    TIndexArray rows;
    for (int i = 0; i < list_.Count(); ++i)
        if (IsDirType(list_.GetFileType(i), emptyDirs_)) rows.push_back(i);
    FillRows(std::move(rows));
}

// Rows, sorting and the total take their size from here, so they agree with each other in both
// modes.
std::int64_t TConfirmFilesModel::EntrySize(int index) const {
    const TFileTransferInfo& info = list_.GetFileTransferInfo(index);
    return cleanMode_ ? info.FSize : info.USize;
}

std::wstring TConfirmFilesModel::FormatSize(std::int64_t size) { return FormatFileSize(size, false); }

std::wstring TConfirmFilesModel::RowText(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(fileIndex_.size())) return L"";
    const int index = fileIndex_[static_cast<size_t>(row)];
    const TFileTransferInfo& info = list_.GetFileTransferInfo(index);
    if (column == 0) return list_.Strings(index);
    if (info.FType == ftError) return L"";
    if (column == 1) {
        // A time stamp that cannot be formatted costs only this cell, not the display of the whole
        // list.
        try {
            return rtl::DateTimeToStr(info.FTimeStamp);
        } catch (const rtl::Exception&) {
            return L"???";
        }
    }
    return dirMode_ ? L"" : FormatSize(EntrySize(index));
}

// Even numbers are the unselected icons and the next odd number is the selected one: an encrypted
// and compressed file gives 8, selected 9. Entries of type ftError have just 12. Unlike RowText,
// an invalid row throws here.
int TConfirmFilesModel::RowIcon(int row) const {
    const int index = fileIndex_.at(static_cast<size_t>(row));
    const TFileTransferInfo& info = list_.GetFileTransferInfo(index);
    if (info.FType == ftError) return 12;
    int icon = 0;
    if (info.FType == ftLink)
        icon = 2;
    else if (info.FType == ftDir)
        icon = 10;
    else if (info.Encrypted && info.Compressed)
        icon = 8;
    else if (info.Encrypted)
        icon = 6;
    else if (info.Compressed)
        icon = 4;
    return info.IsSelected ? icon + 1 : icon;
}

// A folder without files, or a node without an entry, yields nsChecked because 0 equals 0.
// UpdateParentState relies on this: a parent with no files of its own is checked once all its
// children are.
int TConfirmFilesModel::GetFolderState(int d) const {
    const std::vector<int> files = FolderFiles(d);
    int selected = 0;
    for (int f : files)
        if (list_.GetSelected(f)) ++selected;
    if (selected == static_cast<int>(files.size())) return nsChecked;
    return selected > 0 ? nsPartly : nsUnchecked;
}

void TConfirmFilesModel::SetFolderFiles(int d, bool value) {
    for (int f : FolderFiles(d)) list_.SetSelected(f, value);
}

// A partly selected folder also sets the flag of its entry; only nsUnchecked clears it.
void TConfirmFilesModel::SetNodeState(int node, int state) {
    TFolderNode& n = nodes_[static_cast<size_t>(node)];
    n.State = state;
    if (n.Entry >= 0) list_.SetSelected(n.Entry, state != nsUnchecked);
}

// Covers everything below the node but not the node itself, whose files and state the caller sets.
void TConfirmFilesModel::SetSubtreeState(int node, bool value) {
    for (int child : nodes_[static_cast<size_t>(node)].Children) {
        SetFolderFiles(nodes_[static_cast<size_t>(child)].Entry, value);
        SetSubtreeState(child, value);
        SetNodeState(child, value ? nsChecked : nsUnchecked);
    }
}

// Climbs to the top node. Each level reads the stored State of its children, so the state of the
// node below must be set before the call.
void TConfirmFilesModel::UpdateParentState(int node) {
    for (; node >= 0; node = nodes_[static_cast<size_t>(node)].Parent) {
        const TFolderNode& n = nodes_[static_cast<size_t>(node)];
        const int x = GetFolderState(n.Entry);
        int state;
        if (n.Children.empty()) {
            state = x == nsChecked ? nsChecked : x == nsPartly ? nsPartly : (emptyDirs_ ? nsPartly : nsUnchecked);
        } else {
            bool allOff = true, allOn = true;
            for (int child : n.Children) {
                const int s = nodes_[static_cast<size_t>(child)].State;
                allOff = allOff && s == nsUnchecked;
                allOn = allOn && s == nsChecked;
            }
            // Selected own files keep the folder at partly although all children are off. With
            // emptyDirs_ it does not fall below partly, so its entry stays selected.
            if (allOff)
                state = x != nsUnchecked || emptyDirs_ ? nsPartly : nsUnchecked;
            else if (allOn)
                state = x == nsChecked ? nsChecked : nsPartly;
            else
                state = nsPartly;
        }
        SetNodeState(node, state);
    }
}

void TConfirmFilesModel::UpdateRowFolder() {
    if (selectedNode_ < 0) return;
    int selected = 0;
    for (int index : fileIndex_)
        if (list_.GetSelected(index)) ++selected;
    // With 3 rows, 3 selected gives checked, 2 partly, and 0 unchecked, or partly with emptyDirs_.
    int state = selected == 0 ? (emptyDirs_ ? nsPartly : nsUnchecked)
                : selected == static_cast<int>(fileIndex_.size()) ? nsChecked
                                                                  : nsPartly;
    // Unchecked would clear the folder's own flag in the list, while its subfolders may still hold
    // selected files.
    if (state == nsUnchecked && !nodes_[static_cast<size_t>(selectedNode_)].Children.empty()) state = nsPartly;
    SetNodeState(selectedNode_, state);
    UpdateParentState(nodes_[static_cast<size_t>(selectedNode_)].Parent);
}

void TConfirmFilesModel::ClickRow(int row) {
    if (row < 0 || row >= static_cast<int>(fileIndex_.size())) return;
    const int index = fileIndex_[static_cast<size_t>(row)];
    if (list_.GetFileType(index) == ftError) return;
    list_.SetSelected(index, !list_.GetSelected(index));
    // In directory mode the rows are the folders themselves, so no node state has to follow.
    if (!dirMode_) UpdateRowFolder();
}

// False means the click was refused: the tree is above the count limit and the node has
// subfolders. An invalid node is ignored and returns true.
bool TConfirmFilesModel::ClickFolder(int node) {
    if (node < 0 || node >= static_cast<int>(nodes_.size())) return true;
    const TFolderNode& n = nodes_[static_cast<size_t>(node)];
    if (!showCounts_ && !n.Children.empty()) return false;
    // A partly selected folder becomes fully selected on the first click and is cleared by the
    // second.
    const bool value = n.State != nsChecked;
    SetFolderFiles(n.Entry, value);
    SetSubtreeState(node, value);
    SetNodeState(node, value ? nsChecked : nsUnchecked);
    // Comes last because the parents' states are derived from the state just stored in this node.
    UpdateParentState(nodes_[static_cast<size_t>(node)].Parent);
    return true;
}

void TConfirmFilesModel::SelectAll(bool value) {
    for (int i = 0; i < list_.Count(); ++i) {
        const TFileType type = list_.GetFileType(i);
        if (IsDirType(type, emptyDirs_) || (!dirMode_ && IsFileType(type))) list_.SetSelected(i, value);
    }
    if (dirMode_) return;
    // The loop above has already set the flags in the list, so the states are written directly.
    for (TFolderNode& node : nodes_) node.State = value ? nsChecked : nsUnchecked;
    // Refills the rows, which also drops the current sorting.
    SelectNode(selectedNode_);
}

// Counts folders in directory mode and files otherwise, so the flags SetNodeState puts on folder
// entries do not raise the number of files.
int TConfirmFilesModel::SelectCount() const {
    int count = 0;
    for (int i = 0; i < list_.Count(); ++i) {
        const TFileType type = list_.GetFileType(i);
        if ((dirMode_ ? IsDirType(type, emptyDirs_) : IsFileType(type)) && list_.GetSelected(i)) ++count;
    }
    return count;
}

std::int64_t TConfirmFilesModel::SelectedSize() const {
    if (dirMode_) return 0;
    std::int64_t total = 0;
    for (int i = 0; i < list_.Count(); ++i)
        if (IsFileType(list_.GetFileType(i)) && list_.GetSelected(i)) total += EntrySize(i);
    return total;
}

std::wstring TConfirmFilesModel::CountText() const {
    const int n = SelectCount();
    if (n == 0) return L"";
    if (n == 1) return dirMode_ ? _(L"1 directory selected") : _(L"1 file selected");
    return SafeFormat(L"%u " + (dirMode_ ? _(L"directories selected") : _(L"files selected")),
                      {static_cast<unsigned>(n)});
}

std::wstring TConfirmFilesModel::SizeText() const {
    if (dirMode_ && SelectCount() > 0) return L"";
    return _(L"Total: ") + FormatSize(SelectedSize());
}

void TConfirmFilesModel::Sort(int column) {
    // Must run before column_ is overwritten. Repeated calls for one column alternate between
    // ascending and descending; a different column starts ascending.
    reverse_ = column == column_ && !reverse_;
    column_ = column;
    // Starting from list order, together with the stable sort, keeps equal entries in list order
    // whatever was sorted before.
    fileIndex_ = uFileIndex_;
    const auto compare = [this, column](int a, int b) {
        const TFileTransferInfo& x = list_.GetFileTransferInfo(a);
        const TFileTransferInfo& y = list_.GetFileTransferInfo(b);
        int c;
        if (column == 0)
            c = rtl::AnsiCompareText(list_.Strings(a), list_.Strings(b));
        else if (column == 1)
            c = x.FTimeStamp < y.FTimeStamp ? -1 : x.FTimeStamp > y.FTimeStamp ? 1 : 0;
        else
            c = EntrySize(a) < EntrySize(b) ? -1 : EntrySize(a) > EntrySize(b) ? 1 : 0;
        // Both directions compare strictly, as std::stable_sort requires; a plain negation would
        // report equal entries as less than each other.
        return reverse_ ? c > 0 : c < 0;
    };
    std::stable_sort(fileIndex_.begin(), fileIndex_.end(), compare);
}

namespace {

// Puts a parent before its children, the order in which an expanded tree reads from top to bottom.
void PreOrder(const std::vector<TFolderNode>& nodes, int node, std::vector<int>& out) {
    out.push_back(node);
    for (int child : nodes[static_cast<size_t>(node)].Children) PreOrder(nodes, child, out);
}

}  // namespace

// Continues behind the previous hit; findIndex_ is a position in the pre-order sequence, not a
// node index. A miss returns -1 and leaves it unchanged, and the search starts at the top again
// only once it has reached the end.
int TConfirmFilesModel::FindFolder(const std::wstring& text) {
    std::vector<int> order;
    for (int top : tops_) PreOrder(nodes_, top, order);
    if (findIndex_ >= static_cast<int>(order.size())) findIndex_ = 0;
    const std::wstring mask = SearchMask(text);
    for (int i = findIndex_; i < static_cast<int>(order.size()); ++i) {
        const int node = order[static_cast<size_t>(i)];
        if (MatchesFileMask(mask, NodeText(node))) {
            findIndex_ = i + 1;
            SelectNode(node);
            return node;
        }
    }
    return -1;
}

// Returns a list index, not a row; RowOf converts it once SelectNode has filled the rows. Here
// findIndex_ is a position in the list, unlike in FindFolder.
int TConfirmFilesModel::FindFile(const std::wstring& text) {
    if (findIndex_ >= list_.Count()) findIndex_ = 0;
    const std::wstring mask = SearchMask(text);
    for (int i = findIndex_; i < list_.Count(); ++i) {
        if (!IsFileType(list_.GetFileType(i)) || !MatchesFileMask(mask, list_.Strings(i))) continue;
        // Advanced before the folder is looked up, so a hit without a folder node is not found
        // again by the next call.
        findIndex_ = i + 1;
        // The nearest folder entry above the file is its folder, the reverse of the scan in
        // FolderFiles.
        int folder = i - 1;
        while (folder >= 0 && !IsDirType(list_.GetFileType(folder), emptyDirs_)) --folder;
        if (folder < 0) return -1;
        // The folder entry's own node: no walk by names, so folders of the same name elsewhere
        // (or under another root) cannot be taken for it.
        for (int node = 0; node < static_cast<int>(nodes_.size()); ++node) {
            if (nodes_[static_cast<size_t>(node)].Entry == folder) {
                SelectNode(node);
                return i;
            }
        }
        return -1;
    }
    return -1;
}

// The row is valid only until the next Sort or refill; -1 means the entry is not among the current
// rows.
int TConfirmFilesModel::RowOf(int listIndex) const {
    const auto at = std::find(fileIndex_.begin(), fileIndex_.end(), listIndex);
    return at == fileIndex_.end() ? -1 : static_cast<int>(at - fileIndex_.begin());
}
