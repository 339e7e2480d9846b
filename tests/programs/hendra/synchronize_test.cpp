// Synchronise's scan, deletion and folder removal against a simulated device and a backup
// folder on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/hendra/HnSynchronize.h"
#include "tests/support/TestSupport.h"

namespace {

struct Fixture {
    test::TempDir root;
    std::wstring devices, backup;
    std::vector<std::wstring> lines;
    Fixture() : devices(root.Path() + L"\\devices"), backup(root.Path() + L"\\backup") {
        SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", devices.c_str());
        for (const wchar_t* dir : {L"", L"\\Phone", L"\\Phone\\Card", L"\\Phone\\Card\\DCIM", L"\\Phone\\Card\\DCIM\\Keep",
                                   L"\\Phone\\Card\\DCIM\\Broken"})
            CreateDirectoryW((devices + dir).c_str(), nullptr);
        for (const wchar_t* dir : {L"", L"\\DCIM", L"\\DCIM\\Keep", L"\\DCIM\\Gone", L"\\DCIM\\Gone\\Deeper", L"\\DCIM\\Broken"})
            CreateDirectoryW((backup + dir).c_str(), nullptr);
        for (const wchar_t* file : {L"a.txt", L"b.jpg", L"c.gz", L"Keep\\k.txt", L"Broken\\x.txt"})
            test::WriteFileBytes(devices + L"\\Phone\\Card\\DCIM\\" + file, "data");
        for (const wchar_t* file : {L"a.txt.gz", L"b.jpg", L"c.gz", L"old.txt.gz", L"Keep\\k.txt.gz", L"Gone\\g.txt",
                                    L"Gone\\Deeper\\h.txt", L"Broken\\y.txt"})
            test::WriteFileBytes(backup + L"\\DCIM\\" + file, "backup");
        // The folder "Broken" cannot be listed completely on the device.
        test::WriteFileBytes(devices + L"\\Phone.ini", "[Card\\DCIM\\Broken]\r\nNextFailsAfter=0\r\n");
    }
};

TEST(Synchronize, MarksDeletesAndRemovesWhatTheDeviceNoLongerHas) {
    Fixture f;
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Phone");
    ASSERT_NE(device, nullptr);
    device->Content().Refresh(nullptr);
    int dcim = device->Content().GetObjectIndexByPath(L"Card\\DCIM");
    ASSERT_GE(dcim, 0);

    TDeviceSynchronize sync(device->Content(), {true, false}, [&](const std::wstring& l) { f.lines.push_back(l); });
    sync.MarkOrphanedFiles(dcim, f.backup + L"\\DCIM", L"");
    std::vector<std::wstring> marked;
    for (const TSyncEntry& e : sync.Entries())
        if (e.Kind == TSyncKind::File) marked.push_back(e.Text);
    // a.txt.gz and b.jpg and the plain c.gz are present; below "Broken" nothing is marked.
    EXPECT_EQ(marked, (std::vector<std::wstring>{L"old.txt", L"g.txt", L"h.txt"}));
    EXPECT_EQ(sync.Marked(), 3);

    int deleted = 0, errors = 0, folders = 0;
    sync.DeleteMarkedFiles(f.backup, false, deleted, errors);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(test::FileExists(f.backup + L"\\DCIM\\old.txt.gz"));
    EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\a.txt.gz"));
    EXPECT_TRUE(test::FileExists(f.backup + L"\\DCIM\\Broken\\y.txt"));
    EXPECT_FALSE(sync.RemoveEmptyBackupDirs(f.backup + L"\\DCIM", L"", folders, errors));
    EXPECT_EQ(folders, 2);  // Gone\Deeper, then Gone
    EXPECT_EQ(GetFileAttributesW((f.backup + L"\\DCIM\\Gone").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW((f.backup + L"\\DCIM\\Keep").c_str()), INVALID_FILE_ATTRIBUTES);
    bool skipped = false;
    for (const std::wstring& l : f.lines) skipped |= l.find(L"could not be read completely") != std::wstring::npos;
    EXPECT_TRUE(skipped);
}

}  // namespace
