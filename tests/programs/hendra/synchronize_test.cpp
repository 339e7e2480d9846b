// Synchronise's scan, deletion and folder removal against a simulated device and a backup
// folder on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "programs/hendra/run/HnBackupRun.h"
#include "programs/hendra/run/HnSynchronize.h"
#include "platform/runtime/files/FileNameParts.h"
#include "suite/core/paths/PathUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// The simulated devices are chosen once per process: every fixture serves the same device tree.
const std::wstring& DeviceFolder() {
    // Both statics are built on the first call and stay for the whole process. The folder's path
    // is taken from the temporary directory, so that has to be declared first.
    static test::TempDir dir;
    static const std::wstring folder = dir.Path() + L"\\devices";
    return folder;
}

struct Fixture {
    test::TempDir root;
    // These are initialised from the root's path, so they must stay declared after it.
    std::wstring devices, backup;
    std::vector<std::wstring> lines;
    // sub: folders between "backup" and the backup of Card\DCIM's folder "DCIM".
    explicit Fixture(const std::wstring& sub = L"")
        : devices(DeviceFolder()), backup(root.Path() + L"\\backup" + sub) {
        SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", devices.c_str());
        // CreateDirectoryW makes one level at a time, so each parent of the backup folder is
        // created in turn. The search starts behind the separator that follows the root: with
        // "\Phone\Card" it makes "backup" and "backup\Phone", and the next list's empty entry
        // makes "backup\Phone\Card". With an empty sub nothing is found and that entry makes
        // "backup" itself.
        for (size_t at = backup.find(L'\\', root.Path().size() + 1); at != std::wstring::npos;
             at = backup.find(L'\\', at + 1))
            CreateDirectoryW(backup.substr(0, at).c_str(), nullptr);
        // Parents come before their children. On a second fixture these calls fail because the
        // folders exist, which does no harm.
        for (const wchar_t* dir : {L"", L"\\Phone", L"\\Phone\\Card", L"\\Phone\\Card\\DCIM", L"\\Phone\\Card\\DCIM\\Keep",
                                   L"\\Phone\\Card\\DCIM\\Broken"})
            CreateDirectoryW((devices + dir).c_str(), nullptr);
        for (const wchar_t* dir : {L"", L"\\DCIM", L"\\DCIM\\Keep", L"\\DCIM\\Gone", L"\\DCIM\\Gone\\Deeper", L"\\DCIM\\Broken"})
            CreateDirectoryW((backup + dir).c_str(), nullptr);
        for (const wchar_t* file : {L"a.txt", L"b.jpg", L"c.gz", L"Keep\\k.txt", L"Broken\\x.txt"})
            test::WriteFileBytes(devices + L"\\Phone\\Card\\DCIM\\" + file, "data");
        // Each backup file holds the six bytes "backup", which is the size the scan test expects;
        // the device files hold four.
        for (const wchar_t* file : {L"a.txt.gz", L"b.jpg", L"c.gz", L"old.txt.gz", L"Keep\\k.txt.gz", L"Gone\\g.txt",
                                    L"Gone\\Deeper\\h.txt", L"Broken\\y.txt"})
            test::WriteFileBytes(backup + L"\\DCIM\\" + file, "backup");
        // The folder "Broken" cannot be listed completely on the device.
        test::WriteFileBytes(devices + L"\\Phone.ini", "[Card\\DCIM\\Broken]\r\nNextFailsAfter=0\r\n");
    }
};

// The phone's Card\\DCIM scanned against the fixture's backup folder.
struct ScannedDcim {
    // The scan happens in the constructor, so files a test adds to the backup must be written
    // before this object is made. If the device is missing, sync stays empty, and callers have to
    // assert it before use. The log callback keeps a reference to the fixture, which therefore has
    // to outlive this object.
    explicit ScannedDcim(Fixture& f) : device(manager.GetDeviceByName(L"Phone")) {
        if (!device) return;
        device->Content().Refresh(nullptr);
        sync.emplace(device->Content(), TSyncCompression{true, false}, [&f](const std::wstring& l) { f.lines.push_back(l); });
        sync->MarkOrphanedFiles(device->Content().GetObjectIndexByPath(L"Card\\DCIM"), f.backup + L"\\DCIM", L"");
    }
    // The order matters: device is looked up in manager during construction, and sync, declared
    // last, is destroyed before the manager that supplied its device.
    TPortableDeviceManager manager;
    TPortableDevice* device;
    std::optional<TDeviceSynchronize> sync;
};

// Takes the steps one by one that SynchronizeDevice runs as a whole: scan, look at the marked
// list, delete, then remove the folders left empty.
TEST(Synchronize, MarksDeletesAndRemovesWhatTheDeviceNoLongerHas) {
    Fixture f;
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Phone");
    ASSERT_NE(device, nullptr);
    device->Content().Refresh(nullptr);
    int dcim = device->Content().GetObjectIndexByPath(L"Card\\DCIM");
    ASSERT_GE(dcim, 0);

    // The name given last becomes the list's heading, "Phone <=>".
    TDeviceSynchronize sync(device->Content(), {true, false}, [&](const std::wstring& l) { f.lines.push_back(l); },
                            L"Phone");
    sync.MarkOrphanedFiles(dcim, f.backup + L"\\DCIM", L"");
    std::vector<std::wstring> marked;
    TFileTransferList& list = sync.List();
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetFileType(i) == ftFile) marked.push_back(list.Strings(i));
    // The heading, the selected folder's root and folder entries, and a folder entry before the
    // marked files of each sub-folder; "Keep" and "Broken" hold none and keep no entry.
    const std::vector<std::pair<TFileType, std::wstring>> entries{
        {ftTarget, L"Phone <=>"},     {ftRoot, ShortenPathName(f.backup + L"\\DCIM", 50)}, {ftDir, f.backup + L"\\DCIM"},
        {ftFile, L"old.txt"},         {ftDir, L".\\Gone"},            {ftFile, L"g.txt"},
        {ftDir, L".\\Gone\\Deeper"}, {ftFile, L"h.txt"}};
    // Stops the test on a different count, because the loop below uses the list's index on the
    // expected entries as well.
    ASSERT_EQ(list.Count(), static_cast<int>(entries.size()));
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetFileType(i), entries[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(list.Strings(i), entries[static_cast<size_t>(i)].second) << i;
    }
    // Entry 3 is the first file, after the heading, the root and the folder entry. Its shown name
    // is "old.txt", but its source keeps the real name on disk with ".gz", which is the one that
    // has to be deleted.
    const TFileTransferInfo& old = list.GetFileTransferInfo(3);
    EXPECT_EQ(old.FSource, f.backup + L"\\DCIM\\old.txt.gz");
    EXPECT_TRUE(old.Compressed);
    EXPECT_TRUE(old.IsSelected);
    EXPECT_EQ(old.FSize, 6);
    // a.txt.gz and b.jpg and the plain c.gz are present; below "Broken" nothing is marked.
    EXPECT_EQ(marked, (std::vector<std::wstring>{L"old.txt", L"g.txt", L"h.txt"}));
    // Counts files only: the list has eight entries, three of them files.
    EXPECT_EQ(sync.Marked(), 3);

    int deleted = 0, errors = 0, folders = 0;
    // The flag chooses between deleting for good (false) and the Recycle Bin (true).
    sync.DeleteMarkedFiles(f.backup, false, deleted, errors);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(test::FileExists(f.backup + L"\\DCIM\\old.txt.gz"));
    EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\a.txt.gz"));
    EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\Broken\\y.txt"));
    // False is expected although two folders go, as DCIM itself still holds files such as
    // a.txt.gz. Gone can be removed only after Deeper, so the walk has to work from the bottom up.
    EXPECT_FALSE(sync.RemoveEmptyBackupDirs(f.backup + L"\\DCIM", L"", folders, errors));
    EXPECT_EQ(folders, 2);  // Gone\Deeper, then Gone
    EXPECT_EQ(GetFileAttributesW((f.backup + L"\\DCIM\\Gone").c_str()), INVALID_FILE_ATTRIBUTES);
    // Keep stays because k.txt.gz is still in it.
    EXPECT_NE(GetFileAttributesW((f.backup + L"\\DCIM\\Keep").c_str()), INVALID_FILE_ATTRIBUTES);
    bool skipped = false;
    // The incomplete folder must be reported in the log, since leaving its files unmarked would
    // otherwise go unnoticed by the user.
    for (const std::wstring& l : f.lines) skipped |= l.find(L"could not be read completely") != std::wstring::npos;
    EXPECT_TRUE(skipped);
}

// The Recycle Bin is the desktop's trash under XDG_DATA_HOME, which the test's environment points
// at a folder of the build tree: a recycled file is found there, not deleted.
TEST(Synchronize, RecycledFilesGoToTheTrash) {
    const wchar_t* xdg = _wgetenv(L"XDG_DATA_HOME");
    if (!xdg || !*xdg) GTEST_SKIP() << "XDG_DATA_HOME is not set";
    const std::wstring data = test::WindowsPathOf(test::Narrow(xdg));
    // The trash folders have to exist before the deletion; Wine deletes for good when they are
    // missing, and the marker would not be found.
    for (const wchar_t* dir : {L"", L"\\Trash", L"\\Trash\\files", L"\\Trash\\info"})
        CreateDirectoryW((data + dir).c_str(), nullptr);
    const std::wstring trash = data + L"\\Trash\\files";
    Fixture f;
    // The process id keeps a file left by an earlier run from being taken for this one.
    const std::wstring marker = L"recycled-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    // Written before the scan below, which is what marks it: the device has no file of this name.
    test::WriteFileBytes(f.backup + L"\\DCIM\\" + marker, "backup");
    ScannedDcim scan(f);
    ASSERT_TRUE(scan.sync);
    TDeviceSynchronize& sync = *scan.sync;
    int deleted = 0, errors = 0;
    sync.DeleteMarkedFiles(f.backup, true, deleted, errors);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(deleted, 4);  // old.txt.gz, g.txt, h.txt and the marker
    EXPECT_FALSE(test::FileExists(f.backup + L"\\DCIM\\" + marker));
    EXPECT_TRUE(test::FileExists(trash + L"\\" + marker)) << test::Narrow(trash);
    bool line = false;
    for (const std::wstring& l : f.lines) line |= l.find(L"File was moved to Recycle Bin: ") != std::wstring::npos;
    EXPECT_TRUE(line);
    // Emptied again, so the next run finds no twins there.
    for (const wchar_t* dir : {L"\\Trash\\files\\", L"\\Trash\\info\\"}) {
        // Everything in both folders is deleted, not just this test's files, so XDG_DATA_HOME must
        // never point at a real desktop's trash here. The entries "." and ".." are passed along
        // too; DeleteFileW simply fails on them.
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((data + dir + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            DeleteFileW((data + dir + found.cFileName).c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
}

// A backup folder past what the shell takes: the marked files go for good, and into the
// Recycle Bin by their short names (the shell's limit), never with a crash.
TEST(Synchronize, DeletesAndRecyclesBelowABackupFolderPast260Characters) {
    // Each round adds 61 characters, a separator and a 60-character name, so the loop ends after
    // five rounds at 305. Every single name stays well below the 255 a file system allows; only
    // the whole path is long.
    std::wstring sub;
    while (sub.size() < 300) sub += L"\\" + std::wstring(60, L's');
    // Recycled files land in the desktop's trash, which only the test's environment keeps apart.
    const wchar_t* xdg = _wgetenv(L"XDG_DATA_HOME");
    // The direct deletion runs in any environment, while the Recycle Bin pass is left out when
    // there is no separate trash.
    for (bool recycle : {false, true}) {
        if (recycle && (!xdg || !*xdg)) continue;
        // A new fixture for each pass, because the first pass deletes the files the second one
        // needs.
        Fixture f(sub);
        ASSERT_GT(f.backup.size(), 300u);
        // The fixture ignores failures when it creates folders. Without this check, files that
        // were never written at this depth would later pass as deleted.
        ASSERT_TRUE(test::FileExists(f.backup + L"\\DCIM\\old.txt.gz"));
        ScannedDcim scan(f);
        ASSERT_TRUE(scan.sync);
        TDeviceSynchronize& sync = *scan.sync;
        EXPECT_EQ(sync.Marked(), 3);
        int deleted = 0, errors = 0, folders = 0;
        sync.DeleteMarkedFiles(f.backup, recycle, deleted, errors);
        EXPECT_EQ(errors, 0) << recycle;
        EXPECT_EQ(deleted, 3) << recycle;
        EXPECT_FALSE(test::FileExists(f.backup + L"\\DCIM\\old.txt.gz")) << recycle;
        EXPECT_FALSE(test::FileExists(f.backup + L"\\DCIM\\Gone\\Deeper\\h.txt")) << recycle;
        EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\a.txt.gz")) << recycle;
        EXPECT_FALSE(sync.RemoveEmptyBackupDirs(f.backup + L"\\DCIM", L"", folders, errors));
        EXPECT_EQ(folders, 2) << recycle;
    }
}

// The whole run as the main window starts it, answered by script: the start dialog through the
// recorded questions (answer 0: "Synchronize", Recycle Bin not ticked), the confirmation from a
// script file.
class SynchronizeRun : public testing::Test {
protected:
    // Runs once, before the first test of this suite. The paths stay fixed for all its tests,
    // which steer a run by rewriting the script file and read the questions from the journal.
    static void SetUpTestSuite() {
        // Static, so the folder outlives this function and the tests can still use the files in
        // it.
        static test::TempDir answers;
        journal_ = answers.File(L"questions.txt");
        script_ = answers.File(L"confirm.txt");
        _wputenv_s(L"SUITE_MSG_JOURNAL", journal_.c_str());
        _wputenv_s(L"SUITE_MSG_ANSWER", L"0");
        _wputenv_s(L"SUITE_CONFIRM_SCRIPT", script_.c_str());
    }
    static std::wstring journal_, script_;
};
std::wstring SynchronizeRun::journal_, SynchronizeRun::script_;

// A script's first line answers the confirmation, and the lines after it name files to take out of
// the selection. With "yes" and "g.txt", old.txt.gz and h.txt go; Deeper is then empty and
// removed, but Gone still holds g.txt, so one directory is deleted instead of two.
TEST_F(SynchronizeRun, ConfirmedSelectionIsDeletedDeclinedChangesNothing) {
    struct Case {
        const char* name;
        const char* script;
        // The gone names may be files or folders and are checked by their attributes; the kept
        // names are all files.
        std::vector<const wchar_t*> gone, kept;
        const wchar_t* lastLine;
    };
    const Case cases[] = {
        {"yes with all", "yes\n", {L"old.txt.gz", L"Gone"}, {L"a.txt.gz", L"Keep\\k.txt.gz", L"Broken\\y.txt"},
         L"2 directories deleted"},
        {"yes with a subset", "yes\ng.txt\n", {L"old.txt.gz", L"Gone\\Deeper"}, {L"Gone\\g.txt"},
         L"1 directory deleted"},
        {"no", "no\n", {}, {L"old.txt.gz", L"Gone\\g.txt", L"Gone\\Deeper\\h.txt"}, L"Synchronization was canceled!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run replaces %device% with "Phone" and adds the folder's path on the device, so the
        // fixture's backup has to lie at backup\Phone\Card\DCIM to be found.
        Fixture f(L"\\Phone\\Card");
        test::WriteFileBytes(script_, c.script);
        TPortableDeviceManager manager;
        TPortableDevice* device = manager.GetDeviceByName(L"Phone");
        ASSERT_NE(device, nullptr);
        device->Content().Refresh(nullptr);
        const int dcim = device->Content().GetObjectIndexByPath(L"Card\\DCIM");
        TSynchronizeView view;
        view.AddLine = [&](const std::wstring& l) { f.lines.push_back(l); };
        // The callback stands in for the file-system lookup: 9 is the kind the helpers give FAT32,
        // so the result does not depend on the disk the test runs on.
        SynchronizeDevice(device->Content(), {dcim}, f.root.Path() + L"\\backup\\%device%", L"Phone", {true, false},
                          view, [](const std::wstring&) -> std::uint8_t { return 9; });
        ASSERT_FALSE(f.lines.empty());
        // The last log line tells how the run ended; the table leaves out its two-space indent.
        EXPECT_EQ(f.lines.back(), std::wstring(L"  ") + c.lastLine);
        for (const wchar_t* name : c.gone)
            EXPECT_EQ(GetFileAttributesW((f.backup + L"\\DCIM\\" + name).c_str()), INVALID_FILE_ATTRIBUTES)
                << test::Narrow(name);
        for (const wchar_t* name : c.kept) EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\" + name)) << test::Narrow(name);
    }
}

TEST_F(SynchronizeRun, NothingMarkedOnlyInformsAndCancels) {
    Fixture f(L"\\Phone\\Card");
    // With these three gone, every backup file left has a counterpart on the device, except
    // Broken\y.txt, which is not marked because its folder cannot be listed completely.
    for (const wchar_t* file : {L"old.txt.gz", L"Gone\\g.txt", L"Gone\\Deeper\\h.txt"})
        DeleteFileW((f.backup + L"\\DCIM\\" + file).c_str());
    // The script would agree to a deletion, so the cancellation expected below cannot come from a
    // declined confirmation.
    test::WriteFileBytes(script_, "yes\n");
    // Emptied so that the questions found below belong to this run and not to an earlier test.
    test::WriteFileBytes(journal_, "");
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Phone");
    ASSERT_NE(device, nullptr);
    device->Content().Refresh(nullptr);
    TSynchronizeView view;
    view.AddLine = [&](const std::wstring& l) { f.lines.push_back(l); };
    // Kind 1 is NTFS.
    SynchronizeDevice(device->Content(), {device->Content().GetObjectIndexByPath(L"Card\\DCIM")},
                      f.root.Path() + L"\\backup\\%device%", L"Phone", {true, false}, view,
                      [](const std::wstring&) -> std::uint8_t { return 1; });
    ASSERT_FALSE(f.lines.empty());
    EXPECT_EQ(f.lines.back(), L"  Synchronization was canceled!");
    const std::string asked = test::ReadFileBytes(journal_);
    // The start dialog offered the Recycle Bin (an NTFS destination), then nothing was found.
    EXPECT_NE(asked.find("Synchronize backup directory"), std::string::npos) << asked;
    EXPECT_NE(asked.find("No matching files found!"), std::string::npos) << asked;
    EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\a.txt.gz"));
}

// Names a folder on disk cannot hold, for folders and files alike: a backup of them and a
// Synchronise after it agree on every name, so nothing the device still has is marked. Only the
// backup of the file removed from the device afterwards goes.
TEST_F(SynchronizeRun, BackupOfUnsafeNamesIsFoundAgain) {
    test::TempDir root;
    // A device of its own in the shared folder, so the Phone tree the other tests count on stays
    // unchanged.
    const std::wstring device = DeviceFolder() + L"\\Odd", dcim = device + L"\\Card\\DCIM";
    const std::wstring backup = root.Path() + L"\\backup";
    SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", DeviceFolder().c_str());
    for (const std::wstring& d : {DeviceFolder(), device, device + L"\\Card", dcim})
        CreateDirectoryW(d.c_str(), nullptr);
    // Object (below DCIM), its name on the device, and its folder (empty: a file).
    struct Object {
        const wchar_t* id;
        const char* name;
        bool folder;
    };
    // The ids are names the disk accepts, and the awkward names reach the program through the
    // device's control file. The pairs that differ only in case, and the folder and file both
    // called "same", would collide in a backup folder.
    const Object objects[] = {
        {L"up", "..", true},       {L"colon", "a:b", true},   {L"T1", "Twin", true},   {L"T2", "twin", true},
        {L"same", "same", true},   {L"f1", "..", false},      {L"f2", "a:b", false},   {L"f3", "x\\y", false},
        {L"f4", "CON", false},     {L"f5", "name.", false},   {L"f6", "Twin.txt", false},
        {L"f7", "twin.txt", false}, {L"f8", "same", false},
    };
    std::string control;
    for (const Object& o : objects) {
        const std::wstring path = dcim + L"\\" + o.id;
        if (o.folder) {
            CreateDirectoryW(path.c_str(), nullptr);
            // The backup is compared by its files alone, so each folder needs one inside to show
            // up at all.
            test::WriteFileBytes(path + L"\\inner.txt", test::Narrow(o.id));
        } else {
            test::WriteFileBytes(path, test::Narrow(o.id));
        }
        // One section for each object, keyed by its path on the device; a folder takes its name
        // from "Name", a file from "OriginalName".
        control += "[Card\\DCIM\\" + test::Narrow(o.id) + "]\r\n" + (o.folder ? "Name=" : "OriginalName=") + o.name +
                   "\r\n";
    }
    test::WriteFileBytes(device + L".ini", control);
    // Lists the files below the backup folder as sorted relative paths, so that it can be compared
    // before and after Synchronise. A missing folder counts as empty.
    const auto backedUp = [&] {
        std::vector<std::wstring> files;
        // A std::function, because the lambda has to call itself for sub-folders.
        const std::function<void(const std::wstring&)> walk = [&](const std::wstring& sub) {
            WIN32_FIND_DATAW data;
            HANDLE find = FindFirstFileW((backup + sub + L"\\*").c_str(), &data);
            if (find == INVALID_HANDLE_VALUE) return;
            do {
                const std::wstring name = data.cFileName;
                // Following "." or ".." would make the walk recurse without end.
                if (name == L"." || name == L"..") continue;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) walk(sub + L"\\" + name);
                else files.push_back(sub + L"\\" + name);
            } while (FindNextFileW(find, &data));
            FindClose(find);
        };
        walk(L"");
        std::sort(files.begin(), files.end());
        return files;
    };
    {
        // This manager is gone before the device changes; Synchronise below reads the device anew
        // through another one.
        TPortableDeviceManager manager;
        TPortableDevice* odd = manager.GetDeviceByName(L"Odd");
        ASSERT_NE(odd, nullptr);
        odd->Content().Refresh(nullptr);
        THendraOptions options;
        TTextFilter filter(true, true);
        std::vector<std::wstring> lines;
        TDeviceBackupRun run(*odd, options, filter, [&](const std::wstring& l) { lines.push_back(l); });
        run.RunSelectedBackup({odd->Content().GetObjectIndexByPath(L"Card\\DCIM")}, backup + L"\\%device%");
        for (const std::wstring& l : lines) EXPECT_EQ(l.find(L"***"), std::wstring::npos) << test::Narrow(l);
    }
    const std::wstring at = L"\\Odd\\Card\\DCIM\\";
    // Forbidden characters become "_", so "a:b" is a_b and "x\y" is x_y, while the reserved CON
    // gets one in front. Names are compared without case and across folders and files: "twin"
    // after "Twin" becomes "twin (2)", and the file "same" after the folder becomes "same (2)".
    // The number goes before the extension, as in "twin (2).txt".
    const std::vector<std::wstring> expected = [&] {
        std::vector<std::wstring> names;
        for (const wchar_t* n : {L"__\\inner.txt", L"a_b\\inner.txt", L"Twin\\inner.txt", L"twin (2)\\inner.txt",
                                 L"same\\inner.txt", L"__ (2)", L"a_b (2)", L"x_y", L"_CON", L"name_", L"Twin.txt",
                                 L"twin (2).txt", L"same (2)"})
            names.push_back(at + n);
        std::sort(names.begin(), names.end());
        return names;
    }();
    // Stops here on a difference, since what must remain after Synchronise is derived from this
    // list.
    ASSERT_EQ(backedUp(), expected);

    // The device loses one twin; its folders ".." and "twin" are synchronised on their own too.
    DeleteFileW((dcim + L"\\f7").c_str());
    test::WriteFileBytes(script_, "yes\n");
    TPortableDeviceManager manager;
    TPortableDevice* odd = manager.GetDeviceByName(L"Odd");
    ASSERT_NE(odd, nullptr);
    odd->Content().Refresh(nullptr);
    std::vector<int> selected;
    // The last two lie inside the first. Their backups are "__" and "twin (2)", names that must
    // come out the same when the folder is the starting point as when it is reached from DCIM;
    // otherwise their files would look orphaned.
    for (const wchar_t* id : {L"Card\\DCIM", L"Card\\DCIM\\up", L"Card\\DCIM\\T2"}) {
        TPortableDeviceObject* object = odd->Content().GetObjectByID(id);
        ASSERT_NE(object, nullptr) << test::Narrow(id);
        selected.push_back(object->Index());
    }
    std::vector<std::wstring> lines;
    TSynchronizeView view;
    view.AddLine = [&](const std::wstring& l) { lines.push_back(l); };
    SynchronizeDevice(odd->Content(), selected, backup + L"\\%device%", L"Odd", {}, view,
                      [](const std::wstring&) -> std::uint8_t { return 9; });
    std::vector<std::wstring> kept = expected;
    // The name must be in the list, because erasing at end() is undefined.
    kept.erase(std::find(kept.begin(), kept.end(), at + L"twin (2).txt"));
    EXPECT_EQ(backedUp(), kept);
    std::vector<std::wstring> marked;
    for (const std::wstring& l : lines)
        if (l.find(L"Marked for deletion: ") != std::wstring::npos) marked.push_back(l);
    // Exactly one mark, although two folders are covered twice: by the selection of DCIM and by
    // their own.
    EXPECT_EQ(marked, std::vector<std::wstring>{L"    Marked for deletion: twin (2).txt"});
}

// Which backup names count as a device file's backup: its name on disk or its object name, and
// with compression the name without ".gz" or ".gze" or the whole name (a device file "x.gz" is
// stored plain under its own name).
TEST(Synchronize, BackupNamesThatCountAsPresent) {
    test::TempDir root;
    // Another separate device, so its files do not disturb the trees of the other tests.
    const std::wstring device = DeviceFolder() + L"\\Named", dcim = device + L"\\Card\\DCIM";
    SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", DeviceFolder().c_str());
    for (const std::wstring& d : {DeviceFolder(), device, device + L"\\Card", dcim}) CreateDirectoryW(d.c_str(), nullptr);
    for (const wchar_t* file : {L"IMG_0001.JPG", L"x.gze", L"y.gz", L"z.txt"}) test::WriteFileBytes(dcim + L"\\" + file, "d");
    // The object IMG_0001.JPG shows the name the camera gave it.
    test::WriteFileBytes(device + L".ini", "[Card\\DCIM\\IMG_0001.JPG]\r\nOriginalName=holiday.jpg\r\n");
    // The two flags tell whether the file is expected to be marked with compression on and with it
    // off.
    struct Case {
        const wchar_t* backup;
        bool markedCompressed, markedPlain;
    };
    // With compression z.txt.gz is matched as z.txt and stays; without it the whole name is looked
    // for, the device has none, and it is marked. x.gze and y.gz match by their whole names in
    // both modes, and gone.txt.gze matches in neither.
    const Case cases[] = {
        {L"holiday.jpg", false, false},  {L"IMG_0001.JPG", false, false}, {L"x.gze", false, false},
        {L"y.gz", false, false},         {L"z.txt.gz", false, true},      {L"z.txt.gze", false, true},
        {L"z.txt", false, false},        {L"gone.txt.gze", true, true},   {L"holiday.jpg.gz", false, true},
    };
    for (bool compress : {true, false}) {
        SCOPED_TRACE(compress ? "compressed" : "plain");
        // Each mode gets a backup folder of its own. The scan only marks and nothing is deleted,
        // so all cases can lie side by side in it.
        const std::wstring backup = root.Path() + (compress ? L"\\c" : L"\\p");
        CreateDirectoryW(backup.c_str(), nullptr);
        for (const Case& c : cases) test::WriteFileBytes(backup + L"\\" + c.backup, "b");
        TPortableDeviceManager manager;
        TPortableDevice* named = manager.GetDeviceByName(L"Named");
        ASSERT_NE(named, nullptr);
        named->Content().Refresh(nullptr);
        // No log callback is given, as only the marked list matters here.
        TDeviceSynchronize sync(named->Content(), {compress, false}, nullptr);
        sync.MarkOrphanedFiles(named->Content().GetObjectIndexByPath(L"Card\\DCIM"), backup, L"");
        std::vector<std::wstring> marked, expected;
        TFileTransferList& list = sync.List();
        // Compared by the source's file name, since the name the list shows can lack ".gz" and
        // would no longer tell z.txt.gz from z.txt.
        for (int i = 0; i < list.Count(); ++i)
            if (list.GetFileType(i) == ftFile) marked.push_back(rtl::ExtractFileName(list.GetFileTransferInfo(i).FSource));
        for (const Case& c : cases)
            if (compress ? c.markedCompressed : c.markedPlain) expected.push_back(c.backup);
        // Both sides are sorted because the order of the scan is not what is tested.
        std::sort(marked.begin(), marked.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(marked, expected);
    }
}

}  // namespace
