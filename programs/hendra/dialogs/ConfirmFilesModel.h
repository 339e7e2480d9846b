#pragma once
// What the file confirmation dialog shows, without a window: the folder tree built from a file
// transfer list (each node keeps its folder name and counts; its text is made from them), the
// check states of folders and files, the rows of the selected folder, counts and total size,
// sorting and the searches for folders and files.
#include <cstdint>
#include <string>
#include <vector>

#include "programs/hendra/run/CvFileList.h"

// Folders with more entries than this get no counts (and only the lowest branch can be ticked).
inline constexpr int kMaxCountedFolders = 5000;

// Check state of a folder node: 0 unchecked, 1 checked, 2 partly checked.
enum TNodeState { nsUnchecked = 0, nsChecked = 1, nsPartly = 2 };

struct TFolderNode {
    std::wstring Name;  // the folder's own name (a root: its entry's text)
    int Entry = -1;     // list index of its folder entry; -1 for nodes that only lead to one
    int Parent = -1;
    std::vector<int> Children;
    int Own = 0;  // files of its own entry
    int Sub = 0;  // files of all folders below it
    int State = nsChecked;
};

class TConfirmFilesModel {
public:
    // DirMode: the rows are the folder entries (no tree). CleanMode: sizes are FSize, else USize.
    TConfirmFilesModel(TFileTransferList& list, bool dirMode, bool cleanMode, bool emptyDirs);

    // --- The tree (file mode)
    void BuildTree();
    const std::vector<TFolderNode>& Nodes() const { return nodes_; }
    // Top-level nodes in list order.
    const std::vector<int>& TopNodes() const { return tops_; }
    // "name", "name (n)", "name (n+sub)"; without counts the name only.
    std::wstring NodeText(int node) const;
    bool ShowCounts() const { return showCounts_; }
    const std::wstring& RootDir() const { return rootDir_; }

    // --- The rows: the files of the selected folder (file mode) or every folder (folder mode)
    void SelectNode(int node);
    int SelectedNode() const { return selectedNode_; }
    void FillDirList();
    // List indexes of the rows in the shown order.
    const TIndexArray& Rows() const { return fileIndex_; }
    // Row texts: name, date ("???" when it cannot be shown), size (file mode).
    std::wstring RowText(int row, int column) const;
    // 12 error, 2 link, 10 folder, 8 encrypted and compressed, 6 encrypted, 4 compressed, 0
    // otherwise; one more when selected.
    int RowIcon(int row) const;

    // --- Marks
    // Flips the row's entry (not an error row), then recomputes the folder's state upwards.
    void ClickRow(int row);
    // Ticks or clears a folder with everything below it. False (and nothing changes) when the
    // folder has sub-folders while counts are off: only the lowest branch can be ticked then.
    bool ClickFolder(int node);
    void SelectAll(bool value);
    // Selected file entries (folder entries in folder mode) and the sum of their sizes.
    int SelectCount() const;
    std::int64_t SelectedSize() const;
    std::wstring CountText() const;
    std::wstring SizeText() const;

    // --- Sorting: column 0 name, 1 date, 2 size; the same column twice sorts descending.
    void Sort(int column);
    bool Reverse() const { return reverse_; }
    int SortColumn() const { return column_; }

    // --- Searches. The text is a mask; without "*" or "?" it becomes "*text*". Each call goes on
    // after the last hit; after the end it starts again at the beginning. -1 when none.
    // Folders: the node whose text (with counts) matches; it becomes the selected node.
    int FindFolder(const std::wstring& text);
    // Files: the list index of the next matching file entry; its folder becomes the selected
    // node. -1 also when no folder entry precedes it.
    int FindFile(const std::wstring& text);
    void ResetSearch() { findIndex_ = 0; }
    // The row of a list index in the current rows; -1 when not shown.
    int RowOf(int listIndex) const;

    // The size shown for an entry.
    std::int64_t EntrySize(int index) const;
    static std::wstring FormatSize(std::int64_t size);

private:
    // The file entries from folder entry d up to the next folder entry.
    std::vector<int> FolderFiles(int d) const;
    int GetFolderState(int d) const;
    void SetFolderFiles(int d, bool value);
    void SetSubtreeState(int node, bool value);
    void UpdateRowFolder();
    void UpdateParentState(int node);
    void SetNodeState(int node, int state);
    int AddPathNode(const std::wstring& path);
    int FindChildNode(int parent, const std::wstring& name) const;
    int AddNode(int parent, const std::wstring& name);
    int FinishNodeCounts(int node);
    void FillRows(TIndexArray rows);

    TFileTransferList& list_;
    bool dirMode_, cleanMode_, emptyDirs_;
    bool showCounts_ = true;
    std::wstring rootDir_;
    std::vector<TFolderNode> nodes_;
    std::vector<int> tops_;
    int rootNode_ = -1;
    int selectedNode_ = -1;
    TIndexArray uFileIndex_, fileIndex_;
    int column_ = 0;
    bool reverse_ = false;
    int findIndex_ = 0;
};

// A search text as a mask: "*text*" unless it holds "*" or "?".
std::wstring SearchMask(const std::wstring& text);
