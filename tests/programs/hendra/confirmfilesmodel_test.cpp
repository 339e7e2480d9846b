// The confirmation dialog's model without a window: the folder tree a synchronise list makes
// (folder names with brackets stay whole), node texts with counts, check states of files and
// folders up to the root, the limit for counts, sorting, searches and the count texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/hendra/HnHelpers.h"
#include "programs/hendra/dialogs/ConfirmFilesModel.h"

namespace {

// The list a synchronise scan makes for one selected folder with sub-folders.
struct SyncList {
    TFileTransferList list;
    // List indices of the files, for use with GetSelected. Entries are numbered in the order they
    // are added, so d + 1 is the entry of the folder "a(b"; inserting a line in the constructor
    // can break a test that counts on this.
    int a, b, c, log, d, e, f;
    SyncList() {
        const std::wstring root = L"C:\\bk\\DCIM";
        list.AddItem(L"Phone <=>", ftTarget, L"", L"", 0, 0);
        list.AddItem(root, ftRoot, root, L"", 0, 0);
        list.AddAndSelectItem(root, ftDir, root, L"", 0, 0);
        // The values of a.jpg and b.jpg are chosen for the sort test: by name and by size (100,
        // 200) a.jpg comes first, by date (46000, 45000) b.jpg does. A sort by the wrong column
        // therefore shows.
        a = list.AddAndSelectItem(L"a.jpg", ftFile, root + L"\\a.jpg", L"", 46000.0, 100, 0, false);
        b = list.AddAndSelectItem(L"b.jpg", ftFile, root + L"\\b.jpg", L"", 45000.0, 200, 0, true);
        list.AddAndSelectItem(L".\\New folder (2)", ftDir, root + L"\\New folder (2)", L"", 0, 0);
        c = list.AddAndSelectItem(L"c.txt", ftFile, root + L"\\New folder (2)\\c.txt", L"", 0, 10, 0, false);
        log = list.AddAndSelectItem(L"backup.log", ftFile, root + L"\\New folder (2)\\backup.log", L"", 0, 20, 0, false);
        d = list.AddAndSelectItem(L"d.txt", ftFile, root + L"\\New folder (2)\\d.txt", L"", 0, 30, 0, false);
        list.AddAndSelectItem(L".\\New folder (2)\\a(b", ftDir, root + L"\\New folder (2)\\a(b", L"", 0, 0);
        e = list.AddAndSelectItem(L"e.bin", ftFile, root + L"\\New folder (2)\\a(b\\e.bin", L"", 0, 40, 0, false);
        // No entry is added for "Photos (2019)" itself, so the model has to make that node from
        // the path of x.
        list.AddAndSelectItem(L".\\Photos (2019)\\x", ftDir, root + L"\\Photos (2019)\\x", L"", 0, 0);
        f = list.AddAndSelectItem(L"f.jpg", ftFile, root + L"\\Photos (2019)\\x\\f.jpg", L"", 0, 50, 0, false);
    }
};

// The node of a folder, found by its name.
int NodeNamed(const TConfirmFilesModel& model, const std::wstring& name) {
    for (size_t i = 0; i < model.Nodes().size(); ++i)
        if (model.Nodes()[i].Name == name) return static_cast<int>(i);
    // The failure must be recorded here because -1 is also the Parent value of a top node: a
    // misspelt parent name in a table would otherwise pass as "top level".
    ADD_FAILURE() << "no node " << std::string(name.begin(), name.end());
    return -1;
}

// Takes the rows as the model shows them now, so the result depends on the selected node and the
// current sort.
std::vector<std::wstring> RowNames(const TConfirmFilesModel& model) {
    std::vector<std::wstring> names;
    for (int row = 0; row < static_cast<int>(model.Rows().size()); ++row) names.push_back(model.RowText(row, 0));
    return names;
}

TEST(ConfirmFilesModel, TreeKeepsFolderNamesWholeAndCountsFilesBelow) {
    SyncList s;
    TConfirmFilesModel model(s.list, false, true, false);
    model.BuildTree();
    ASSERT_EQ(model.TopNodes().size(), 1u);
    struct Row {
        const wchar_t* name;
        const wchar_t* parent;  // nullptr: top level
        const wchar_t* text;
    };
    // The number before the plus is the folder's own files, the one after it the files in all
    // folders below. The root has a.jpg and b.jpg, and below it c, backup.log, d, e and f: (2+5).
    // Without files below, the plus part is left out; without own files, the zero stays.
    const Row rows[] = {
        {L"C:\\bk\\DCIM", nullptr, L"C:\\bk\\DCIM (2+5)"},
        {L"New folder (2)", L"C:\\bk\\DCIM", L"New folder (2) (3+1)"},
        {L"a(b", L"New folder (2)", L"a(b (1)"},
        {L"Photos (2019)", L"C:\\bk\\DCIM", L"Photos (2019) (0+1)"},  // only leads to x
        {L"x", L"Photos (2019)", L"x (1)"},
    };
    // The equal count also proves that the "Phone <=>" entry makes no node and that the two
    // entries for the root path share one.
    EXPECT_EQ(model.Nodes().size(), std::size(rows));
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name, r.name + wcslen(r.name)));
        const int node = NodeNamed(model, r.name);
        ASSERT_GE(node, 0);
        EXPECT_EQ(model.NodeText(node), r.text);
        EXPECT_EQ(model.Nodes()[static_cast<size_t>(node)].Parent, r.parent ? NodeNamed(model, r.parent) : -1);
    }
    // The first node is selected and shows its own files.
    EXPECT_EQ(model.SelectedNode(), model.TopNodes()[0]);
    EXPECT_EQ(RowNames(model), (std::vector<std::wstring>{L"a.jpg", L"b.jpg"}));
    EXPECT_EQ(model.RowIcon(1), 5);  // compressed and selected
    EXPECT_EQ(model.RowText(0, 2), FormatFileSize(100, false));
}

TEST(ConfirmFilesModel, MarksOfFilesAndFoldersReachEveryAncestor) {
    SyncList s;
    TConfirmFilesModel model(s.list, false, true, false);
    model.BuildTree();
    const int root = model.TopNodes()[0], folder = NodeNamed(model, L"New folder (2)"), ab = NodeNamed(model, L"a(b");
    // Reads the state afresh at each call, since every click may change it.
    const auto state = [&](int node) { return model.Nodes()[static_cast<size_t>(node)].State; };

    model.SelectNode(folder);
    EXPECT_EQ(RowNames(model), (std::vector<std::wstring>{L"c.txt", L"backup.log", L"d.txt"}));
    model.ClickRow(0);  // two of three left
    EXPECT_FALSE(s.list.GetSelected(s.c));
    EXPECT_EQ(state(folder), nsPartly);
    EXPECT_EQ(state(root), nsPartly);
    model.ClickRow(0);  // all three again
    // Ticking the last missing file must lift the folder and then the root from partly back to
    // checked.
    EXPECT_EQ(state(folder), nsChecked);
    EXPECT_EQ(state(root), nsChecked);

    // A folder's icon: it and everything below it, then the ancestors.
    EXPECT_TRUE(model.ClickFolder(folder));
    for (int file : {s.c, s.log, s.d, s.e}) EXPECT_FALSE(s.list.GetSelected(file));
    EXPECT_EQ(state(ab), nsUnchecked);
    EXPECT_EQ(state(root), nsPartly);
    EXPECT_TRUE(s.list.GetSelected(s.a));
    // Seven files less the four just cleared leaves a.jpg, b.jpg and f.jpg.
    EXPECT_EQ(model.SelectCount(), 3);
    EXPECT_EQ(model.CountText(), L"3 files selected");
    EXPECT_EQ(model.SizeText(), L"Total: " + FormatFileSize(100 + 200 + 50, false));

    // The last file of a leaf ticked on its own: the leaf is checked, its parent partly.
    model.SelectNode(ab);
    model.ClickRow(0);
    EXPECT_EQ(state(ab), nsChecked);
    EXPECT_EQ(state(folder), nsPartly);
    EXPECT_EQ(model.CountText(), L"4 files selected");

    model.SelectAll(false);
    EXPECT_EQ(model.SelectCount(), 0);
    EXPECT_EQ(model.CountText(), L"");
    for (const TFolderNode& node : model.Nodes()) EXPECT_EQ(node.State, nsUnchecked);
    model.SelectNode(NodeNamed(model, L"x"));
    model.ClickRow(0);
    EXPECT_EQ(model.CountText(), L"1 file selected");
    // This folder has no files of its own, so its state comes from x alone, and x is now fully
    // ticked. The root still has unticked files and stays partly.
    EXPECT_EQ(state(NodeNamed(model, L"Photos (2019)")), nsChecked);
    EXPECT_EQ(state(root), nsPartly);
}

TEST(ConfirmFilesModel, TooManyFoldersForCountsAllowOnlyTheLowestBranch) {
    TFileTransferList list;
    list.AddItem(L"C:\\bk", ftRoot, L"C:\\bk", L"", 0, 0);
    list.AddAndSelectItem(L".\\top", ftDir, L"C:\\bk\\top", L"", 0, 0);
    list.AddAndSelectItem(L".\\top\\leaf", ftDir, L"C:\\bk\\top\\leaf", L"", 0, 0);
    list.AddAndSelectItem(L"f", ftFile, L"C:\\bk\\top\\leaf\\f", L"", 0, 1, 0, false);
    // These folders alone reach the limit; with top and leaf the list is beyond it, whatever value
    // the constant has.
    for (int i = 0; i < kMaxCountedFolders; ++i)
        list.AddAndSelectItem(L"d", ftDir, L"C:\\bk\\d" + std::to_wstring(i), L"", 0, 0);
    TConfirmFilesModel model(list, false, true, false);
    model.BuildTree();
    EXPECT_FALSE(model.ShowCounts());
    const int top = NodeNamed(model, L"top"), leaf = NodeNamed(model, L"leaf");
    EXPECT_EQ(model.NodeText(top), L"top");
    // Over the limit, a click on a folder that has sub-folders is refused: it returns false and
    // the file below, entry 3, stays selected. The leaf has nothing beneath it, so its click
    // works.
    EXPECT_FALSE(model.ClickFolder(top));
    EXPECT_TRUE(list.GetSelected(3));
    EXPECT_TRUE(model.ClickFolder(leaf));
    EXPECT_FALSE(list.GetSelected(3));
}

TEST(ConfirmFilesModel, SameColumnTwiceSortsDescendingAnotherStartsAscending) {
    SyncList s;
    TConfirmFilesModel model(s.list, false, true, false);
    model.BuildTree();
    struct Step {
        int column;
        bool reverse;
        std::vector<std::wstring> rows;
    };
    // The steps run in order on one model, and each depends on the column sorted before. The third
    // starts ascending although the second left the order reversed.
    const Step steps[] = {
        {0, false, {L"a.jpg", L"b.jpg"}},
        {0, true, {L"b.jpg", L"a.jpg"}},
        {1, false, {L"b.jpg", L"a.jpg"}},  // b is older
        {2, false, {L"a.jpg", L"b.jpg"}},
        {2, true, {L"b.jpg", L"a.jpg"}},
    };
    for (const Step& step : steps) {
        model.Sort(step.column);
        EXPECT_EQ(model.Reverse(), step.reverse) << step.column;
        EXPECT_EQ(RowNames(model), step.rows) << step.column;
    }
}

TEST(ConfirmFilesModel, SearchesGoOnFromTheLastHit) {
    // Text without a wildcard is searched anywhere in the name; a "*" or "?" in it means the text
    // is already a mask and is used as it stands.
    EXPECT_EQ(SearchMask(L"log"), L"*log*");
    EXPECT_EQ(SearchMask(L"*.txt"), L"*.txt");
    EXPECT_EQ(SearchMask(L"a?c"), L"a?c");

    SyncList s;
    TConfirmFilesModel model(s.list, false, true, false);
    model.BuildTree();
    EXPECT_EQ(model.FindFile(L"log"), s.log);
    EXPECT_EQ(model.SelectedNode(), NodeNamed(model, L"New folder (2)"));
    EXPECT_EQ(model.RowOf(s.log), 1);
    // Needed because c.txt stands before backup.log in the list: going on from the last hit, the
    // next search would miss it and find d.txt first.
    model.ResetSearch();
    EXPECT_EQ(model.FindFile(L"*.txt"), s.c);
    EXPECT_EQ(model.FindFile(L"*.txt"), s.d);
    // No wrap-around: after the last hit a search reports -1 until it is reset.
    EXPECT_EQ(model.FindFile(L"*.txt"), -1);
    model.ResetSearch();
    EXPECT_EQ(model.FindFile(L"f.jpg"), s.f);
    EXPECT_EQ(model.SelectedNode(), NodeNamed(model, L"x"));

    model.ResetSearch();
    EXPECT_EQ(model.FindFolder(L"(2)"), NodeNamed(model, L"New folder (2)"));
    EXPECT_EQ(RowNames(model), (std::vector<std::wstring>{L"c.txt", L"backup.log", L"d.txt"}));
    EXPECT_EQ(model.FindFolder(L"(2)"), -1);
    // There is no reset before this search, so a search that ended without a hit does not block
    // one for another text.
    EXPECT_EQ(model.FindFolder(L"2019"), NodeNamed(model, L"Photos (2019)"));
    EXPECT_EQ(RowNames(model), std::vector<std::wstring>{});
    model.ResetSearch();
    // The mask must match the end of the text. "Photos (2019) (0+1)" ends in "+1)" and does not
    // fit; "x (1)" would, but "a(b (1)" comes first.
    EXPECT_EQ(model.FindFolder(L"*(1)"), NodeNamed(model, L"a(b"));  // counts are part of the text
}

TEST(ConfirmFilesModel, FolderModeListsFoldersAndCountsThem) {
    SyncList s;
    TConfirmFilesModel model(s.list, true, true, false);
    // Folder mode fills a flat list instead of building the tree. Its rows are the folder entries
    // with their text as added, so "Photos (2019)", which has no entry, is not among them.
    model.FillDirList();
    EXPECT_EQ(RowNames(model), (std::vector<std::wstring>{L"C:\\bk\\DCIM", L".\\New folder (2)",
                                                          L".\\New folder (2)\\a(b", L".\\Photos (2019)\\x"}));
    EXPECT_EQ(model.RowIcon(0), 11);
    EXPECT_EQ(model.CountText(), L"4 directories selected");
    EXPECT_EQ(model.SizeText(), L"");
    model.SelectAll(false);
    EXPECT_EQ(model.CountText(), L"");
    model.ClickRow(2);
    EXPECT_EQ(model.CountText(), L"1 directory selected");
    // Row 2 is ".\New folder (2)\a(b", the entry added right after d.txt.
    EXPECT_TRUE(s.list.GetSelected(s.d + 1));
}

}  // namespace
