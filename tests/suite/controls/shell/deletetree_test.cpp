// The folder-tree deletion: links (marked as links or not), cycles and failures through a file
// system in memory, then the real thing on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "suite/core/system/DeleteTree.h"
#include "tests/support/TestSupport.h"

namespace {

// Folders, files and links by full path; a link is an entry with the reparse attribute whose
// target is another folder of the map (which the deletion must never list or change).
class MemoryFileSystem : public TTreeFileSystem {
public:
    // Entries are a flat map, related only by the text of their paths. Nothing checks that a
    // parent exists, and a second call for the same path replaces its attributes.
    void Folder(const std::wstring& path) { entries_[path] = FILE_ATTRIBUTE_DIRECTORY; }
    void File(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) { entries_[path] = attributes; }
    void FolderLink(const std::wstring& path) {
        entries_[path] = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    }
    // Without the directory bit, Remove takes this link through RemoveFile only; a folder link
    // carries both bits and goes through RemoveFolder.
    void FileLink(const std::wstring& path) { entries_[path] = FILE_ATTRIBUTE_REPARSE_POINT; }
    // Links the file system does not mark: a plain entry whose final path is `target`, or a
    // folder whose ".." entry is not the folder it is listed in.
    void UnmarkedLink(const std::wstring& path, const std::wstring& target, DWORD attributes) {
        // The attributes are stored as given, without adding the reparse bit, so only FinalPath
        // can reveal the link.
        entries_[path] = attributes;
        finals_[path] = target;
    }
    // From here on ListedIn answers false for this folder, whatever parent it is asked about.
    void StrayParent(const std::wstring& path) { strayParents_.insert(path); }
    // The refusal lasts as long as this object, so a second deletion run over the same path fails
    // too.
    void FailDelete(const std::wstring& path) { failing_.insert(path); }

    bool Exists(const std::wstring& path) const { return entries_.count(path) != 0; }
    const std::vector<std::wstring>& Listed() const { return listed_; }
    const std::vector<std::wstring>& AttributesSet() const { return attributesSet_; }

    // A missing path gives INVALID_FILE_ATTRIBUTES, as GetFileAttributesW does.
    DWORD Attributes(const std::wstring& path) override {
        auto it = entries_.find(path);
        return it == entries_.end() ? INVALID_FILE_ATTRIBUTES : it->second;
    }
    std::wstring FinalPath(const std::wstring& path) override {
        // A registered target wins over the path itself. Any other existing entry resolves to
        // itself, and a missing one to an empty string.
        if (auto it = finals_.find(path); it != finals_.end()) return it->second;
        return Exists(path) ? path : std::wstring();
    }
    bool ListedIn(const std::wstring& folder, const std::wstring&) override { return !strayParents_.count(folder); }
    std::vector<TTreeEntry> List(const std::wstring& folder) override {
        // Each call is recorded in order, repeats included; the tests read this record to prove
        // which folders the deletion entered.
        listed_.push_back(folder);
        return Children(folder);
    }
    // Does the lookup without recording it. Remove uses it for its check for emptiness, which
    // would otherwise show up in Listed() as if the deletion had walked there.
    std::vector<TTreeEntry> Children(const std::wstring& folder) const {
        std::vector<TTreeEntry> result;
        const std::wstring prefix = folder + L"\\";
        // Only direct children pass: C:\Tasks\a\deep matches the prefix of C:\Tasks but has
        // another backslash after it. The map is sorted, so the listing order is the same on each
        // run.
        for (const auto& [path, attributes] : entries_)
            if (path.rfind(prefix, 0) == 0 && path.find(L'\\', prefix.size()) == std::wstring::npos)
                result.push_back({path.substr(prefix.size()), attributes});
        return result;
    }
    bool SetAttributes(const std::wstring& path, DWORD) override {
        // Only the request is recorded. The stored attributes stay as they are, and a read-only
        // entry can be removed here without clearing it first.
        attributesSet_.push_back(path);
        return Exists(path);
    }
    bool RemoveFile(const std::wstring& path) override { return Remove(path, false); }
    bool RemoveFolder(const std::wstring& path) override { return Remove(path, true); }

private:
    // Both removal calls end here. A missing path, a path set to fail, an entry of the wrong kind
    // and a folder with children all return false and change nothing.
    bool Remove(const std::wstring& path, bool folder) {
        auto it = entries_.find(path);
        if (it == entries_.end() || failing_.count(path)) return false;
        // The entry's kind must match the call, as on Windows, where DeleteFileW refuses a folder
        // and RemoveDirectoryW a file.
        if (((it->second & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) return false;
        // A real folder must be empty; a link goes as it is.
        if (folder && !(it->second & FILE_ATTRIBUTE_REPARSE_POINT) && !Children(path).empty()) return false;
        entries_.erase(it);
        return true;
    }

    std::map<std::wstring, DWORD> entries_;
    std::map<std::wstring, std::wstring> finals_;
    std::set<std::wstring> strayParents_;
    std::set<std::wstring> failing_;
    std::vector<std::wstring> listed_;
    std::vector<std::wstring> attributesSet_;
};

struct Counts {
    int dirs = 0, files = 0, errors = 0;
};

// Runs the deletion on the file system in memory, passed as the last argument; the tests on disk
// leave that argument out. The counters start at zero and are filled by reference.
Counts Delete(MemoryFileSystem& fs, const std::wstring& path, bool delRoot) {
    Counts c;
    DeleteDirectoryTree(path, L"", delRoot, c.dirs, c.files, c.errors, fs);
    return c;
}

// The root itself and all paths below it count as inside. Comparing with the root plus a backslash
// makes C:\Tasks2 count as outside of C:\Tasks.
bool ListedOutside(const MemoryFileSystem& fs, const std::wstring& root) {
    for (const std::wstring& folder : fs.Listed())
        if (folder != root && folder.rfind(root + L"\\", 0) != 0) return true;
    return false;
}

TEST(DeleteTreeLinks, AFolderLinkIsRemovedAsALinkAndItsTargetStays) {
    MemoryFileSystem fs;
    fs.Folder(L"C:\\Outside");
    fs.File(L"C:\\Outside\\keep.txt");
    fs.Folder(L"C:\\Tasks");
    fs.File(L"C:\\Tasks\\a.buj");
    fs.FolderLink(L"C:\\Tasks\\junction");
    Counts c = Delete(fs, L"C:\\Tasks", true);
    EXPECT_EQ(c.errors, 0);
    EXPECT_EQ(c.files, 1);
    EXPECT_EQ(c.dirs, 2);  // the link and the folder itself
    EXPECT_FALSE(fs.Exists(L"C:\\Tasks"));
    EXPECT_TRUE(fs.Exists(L"C:\\Outside\\keep.txt"));
    // The exact list shows that the root was listed once and the junction not at all.
    EXPECT_EQ(fs.Listed(), (std::vector<std::wstring>{L"C:\\Tasks"}));
}

TEST(DeleteTreeLinks, ALinkCycleEnds) {
    MemoryFileSystem fs;
    fs.Folder(L"C:\\Tasks");
    fs.Folder(L"C:\\Tasks\\sub");
    // Points back at its own parent: followed, the walk would never end.
    fs.FolderLink(L"C:\\Tasks\\sub\\loop");
    Counts c = Delete(fs, L"C:\\Tasks", true);
    EXPECT_EQ(c.errors, 0);
    // The loop link, sub and the root.
    EXPECT_EQ(c.dirs, 3);
    EXPECT_FALSE(fs.Exists(L"C:\\Tasks"));
    EXPECT_FALSE(ListedOutside(fs, L"C:\\Tasks"));
    // The root and sub are listed once each; a third entry would mean that the link had been
    // followed.
    EXPECT_EQ(fs.Listed().size(), 2u);
}

TEST(DeleteTreeLinks, AFileLinkIsDeletedWithoutTouchingItsAttributes) {
    MemoryFileSystem fs;
    fs.Folder(L"C:\\Tasks");
    fs.FileLink(L"C:\\Tasks\\link.buj");
    fs.File(L"C:\\Tasks\\plain.buj", FILE_ATTRIBUTE_READONLY);
    Counts c = Delete(fs, L"C:\\Tasks", false);
    EXPECT_EQ(c.files, 2);
    EXPECT_EQ(c.errors, 0);
    // The read-only file is the one entry whose attributes are changed before it is deleted, since
    // Windows will not delete a read-only file. The link must not appear here.
    EXPECT_EQ(fs.AttributesSet(), (std::vector<std::wstring>{L"C:\\Tasks\\plain.buj"}));
    EXPECT_TRUE(fs.Exists(L"C:\\Tasks"));  // the root stays without delRoot
}

TEST(DeleteTreeLinks, LinksTheFileSystemDoesNotMarkAreNeverEntered) {
    struct Case {
        const char* what;
        std::wstring target;  // the link's final path
        DWORD attributes;
        bool strayParent;
        int dirs, files, errors;
        bool linkStays;
    };
    // In the first two rows the directories are the link and the root, and the one file is a.buj.
    // The second row resolves to a path inside the tree, so the final path looks harmless and only
    // the parent check gives the link away.
    const Case cases[] = {
        {"folder resolving outside", L"C:\\Outside", FILE_ATTRIBUTE_DIRECTORY, false, 2, 1, 0, false},
        {"folder whose '..' is elsewhere", L"C:\\Tasks\\other", FILE_ATTRIBUTE_DIRECTORY, true, 2, 1, 0, false},
        // Deleting it would delete its target: it stays, counted as an error, and so does the root.
        {"file resolving outside", L"C:\\Outside\\keep.txt", FILE_ATTRIBUTE_NORMAL, false, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        MemoryFileSystem fs;
        fs.Folder(L"C:\\Outside");
        fs.File(L"C:\\Outside\\keep.txt");
        fs.Folder(L"C:\\Tasks");
        fs.File(L"C:\\Tasks\\a.buj");
        fs.UnmarkedLink(L"C:\\Tasks\\link", c.target, c.attributes);
        if (c.strayParent) fs.StrayParent(L"C:\\Tasks\\link");
        Counts n = Delete(fs, L"C:\\Tasks", true);
        EXPECT_EQ(n.dirs, c.dirs) << c.what;
        EXPECT_EQ(n.files, c.files) << c.what;
        EXPECT_EQ(n.errors, c.errors) << c.what;
        EXPECT_EQ(fs.Exists(L"C:\\Tasks\\link"), c.linkStays) << c.what;
        EXPECT_TRUE(fs.Exists(L"C:\\Outside\\keep.txt")) << c.what;
        // The same list is expected for all rows: even a link that looks like a plain folder is
        // never listed.
        EXPECT_EQ(fs.Listed(), (std::vector<std::wstring>{L"C:\\Tasks"})) << c.what;
    }
}

// Without delRoot a root that is a link is left alone without an error. Its content is not listed
// in either pass, because emptying it would empty the target.
TEST(DeleteTreeLinks, ARootThatIsALinkIsRemovedAsALinkOnlyWithDelRoot) {
    for (const bool delRoot : {false, true}) {
        MemoryFileSystem fs;
        fs.Folder(L"C:\\Outside");
        fs.File(L"C:\\Outside\\keep.txt");
        fs.FolderLink(L"C:\\Tasks");
        Counts n = Delete(fs, L"C:\\Tasks", delRoot);
        EXPECT_EQ(n.dirs, delRoot ? 1 : 0);
        EXPECT_EQ(n.errors, 0);
        EXPECT_EQ(fs.Exists(L"C:\\Tasks"), !delRoot);
        EXPECT_TRUE(fs.Exists(L"C:\\Outside\\keep.txt"));
        EXPECT_TRUE(fs.Listed().empty());
    }
}

TEST(DeleteTreeFailures, AFailedFileKeepsItsFoldersAndTheRestGoes) {
    MemoryFileSystem fs;
    fs.Folder(L"C:\\Tasks");
    fs.Folder(L"C:\\Tasks\\a");
    fs.Folder(L"C:\\Tasks\\a\\deep");
    fs.File(L"C:\\Tasks\\a\\deep\\locked.buj");
    fs.File(L"C:\\Tasks\\a\\deep\\other.buj");
    fs.Folder(L"C:\\Tasks\\b");
    fs.File(L"C:\\Tasks\\b\\x.buj");
    fs.FailDelete(L"C:\\Tasks\\a\\deep\\locked.buj");
    Counts c = Delete(fs, L"C:\\Tasks", true);
    // These are other.buj and x.buj: the failure stops neither the rest of its own folder nor the
    // neighbouring one.
    EXPECT_EQ(c.files, 2);
    EXPECT_EQ(c.dirs, 1);  // b
    // The file, then "a" and the root, which are not empty.
    EXPECT_EQ(c.errors, 3);
    EXPECT_TRUE(fs.Exists(L"C:\\Tasks\\a\\deep\\locked.buj"));
    EXPECT_FALSE(fs.Exists(L"C:\\Tasks\\a\\deep\\other.buj"));
    EXPECT_FALSE(fs.Exists(L"C:\\Tasks\\b"));
    // The second run meets what the first one left. The locked file still fails, so the result
    // must be false again.
    EXPECT_FALSE(DeleteDirectoryTreeOk(L"C:\\Tasks", true, fs));
}

TEST(DeleteTreeFailures, EmptyRelativeAndRootPathsAreRefused) {
    for (const wchar_t* path :
         {L"", L"Tasks", L"Tasks\\sub", L"C:\\", L"C:", L"\\\\server\\share", L"\\\\server\\share\\"}) {
        MemoryFileSystem fs;
        // The path is made to exist with a file below it, so the false result can only come from
        // the refusal: a folder that is merely missing gives true, as the next test shows.
        fs.Folder(path);
        fs.File(std::wstring(path) + L"\\a.txt");
        EXPECT_FALSE(DeleteDirectoryTreeOk(path, true, fs)) << testing::PrintToString(std::wstring(path));
        EXPECT_TRUE(fs.Listed().empty());
        EXPECT_TRUE(fs.Exists(std::wstring(path) + L"\\a.txt"));
    }
}

TEST(DeleteTreeFailures, AMissingFolderIsNoError) {
    MemoryFileSystem fs;
    EXPECT_TRUE(DeleteDirectoryTreeOk(L"C:\\Nowhere", true, fs));
}

// On disk.

void Write(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    test::WriteFileBytes(path, "data");
    // The attributes come after the content, since a file that is already read-only could not be
    // written.
    SetFileAttributesW(path.c_str(), attributes);
}

// True for files and folders alike.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class DeleteTreeOnDisk : public testing::Test {
protected:
    void SetUp() override {
        // CreateDirectoryW makes one level at a time, so each parent has to come before its
        // children.
        CreateDirectoryW(root_.c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\sub").c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\sub\\deep").c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\other").c_str(), nullptr);
        Write(root_ + L"\\top.buj");
        Write(root_ + L"\\sub\\ro.buj", FILE_ATTRIBUTE_READONLY);
        Write(root_ + L"\\sub\\deep\\hidden.ini", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
        Write(root_ + L"\\other\\x.log");
    }
    test::TempDir dir_;
    // Its initialiser uses dir_, so it must stay declared after it.
    std::wstring root_ = dir_.File(L"Corvex");
};

TEST_F(DeleteTreeOnDisk, ReadOnlyHiddenAndSystemFilesGoWithTheWholeTree) {
    int dirs = 0, files = 0, errors = 0;
    DeleteDirectoryTree(root_, L"", true, dirs, files, errors);
    EXPECT_EQ(errors, 0);
    // top.buj, ro.buj, hidden.ini and x.log.
    EXPECT_EQ(files, 4);
    // The root, sub, deep and other.
    EXPECT_EQ(dirs, 4);
    EXPECT_FALSE(Exists(root_));
}

TEST_F(DeleteTreeOnDisk, WithoutDelRootTheFolderIsEmptiedAndKept) {
    EXPECT_TRUE(DeleteDirectoryTreeOk(root_, false));
    EXPECT_TRUE(Exists(root_));
    EXPECT_FALSE(Exists(root_ + L"\\sub"));
    EXPECT_FALSE(Exists(root_ + L"\\top.buj"));
}

TEST_F(DeleteTreeOnDisk, AFileInUseKeepsItsFoldersAndTheRestIsDeleted) {
    const std::wstring locked = root_ + L"\\sub\\deep\\hidden.ini";
    // The handle shares reading but not deleting, so Windows refuses to delete the file while it
    // is open.
    HANDLE file = CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteDirectoryTreeOk(root_, true));
    // Closed before the test ends, so that the file no longer blocks the removal of the temporary
    // folder.
    CloseHandle(file);
    EXPECT_TRUE(Exists(locked));
    EXPECT_FALSE(Exists(root_ + L"\\sub\\ro.buj"));
    EXPECT_FALSE(Exists(root_ + L"\\other"));
    EXPECT_FALSE(Exists(root_ + L"\\top.buj"));
}

}  // namespace
