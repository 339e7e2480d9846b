// The backup run against a simulated device and real files: a copy that fails while it replaces
// an existing backup, in each storage mode.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "programs/hendra/run/HnBackupRun.h"
#include "tests/support/TestSupport.h"

namespace {

// The simulated devices are chosen once per process: one folder serves every test.
const std::wstring& DeviceRoot() {
    static test::TempDir dir;
    static const bool set = SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", dir.Path().c_str()) != 0;
    (void)set;
    return dir.Path();
}

std::vector<std::wstring> RunBackup(const std::wstring& deviceName, const THendraOptions& options,
                              const std::wstring& destination) {
    std::vector<std::wstring> lines;
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(deviceName);
    if (!device) return {L"no device"};
    device->Content().Refresh(nullptr);
    TTextFilter filter(true, true);
    TDeviceBackupRun run(*device, options, filter, [&](const std::wstring& l) { lines.push_back(l); });
    run.RunSelectedBackup({device->Content().GetObjectIndexByPath(L"Card\\DCIM")}, destination);
    return lines;
}

bool Has(const std::vector<std::wstring>& lines, const std::wstring& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(start, 0) == 0; });
}

std::vector<std::wstring> FilesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

ULONGLONG WriteTime(const std::wstring& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data);
    return (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// A newer device file whose copy breaks off half-way leaves the backup as it was: its bytes and
// its time, and no temporary file beside it; the next run under the policy "when older" sees the
// backup as old and copies the file. (Wine reports the archive attribute on every file, so the
// run's archive bit cannot be seen here.)
TEST(BackupRun, FailedReplacementKeepsTheOldBackupUntilTheNextRun) {
    struct Mode {
        const wchar_t* device;
        bool compress, zip;
        const wchar_t* ext;
    };
    for (const Mode& m : {Mode{L"PlainCopy", false, false, L""}, Mode{L"GzipCopy", true, false, L".gz"},
                          Mode{L"ZipCopy", true, true, L".zip"}}) {
        SCOPED_TRACE(test::Narrow(m.device));
        const std::wstring dcim = DeviceRoot() + L"\\" + m.device + L"\\Card\\DCIM";
        for (const std::wstring& d : {DeviceRoot() + L"\\" + m.device, DeviceRoot() + L"\\" + m.device + L"\\Card", dcim})
            CreateDirectoryW(d.c_str(), nullptr);
        const std::wstring control = DeviceRoot() + L"\\" + m.device + L".ini";
        test::WriteFileBytes(dcim + L"\\a.txt", std::string(100000, 'o'));
        test::WriteFileBytes(dcim + L"\\b.txt", "b");
        test::WriteFileBytes(control, "[Card\\DCIM\\a.txt]\r\nModified=2026-01-10 10:00:00\r\n");
        test::TempDir out;
        THendraOptions options;
        options.ArchBit = true;  // set by a good copy only
        options.Compress = m.compress;
        options.CompressAsZip = m.zip;
        const std::wstring target = out.Path() + L"\\" + m.device + L"\\Card\\DCIM";
        const std::wstring backup = target + L"\\a.txt" + m.ext;
        std::vector<std::wstring> lines = RunBackup(m.device, options, out.Path() + L"\\%device%");
        EXPECT_FALSE(Has(lines, L"  *** "));
        ASSERT_TRUE(test::FileExists(backup));
        const std::string old = test::ReadFileBytes(backup);
        const ULONGLONG oldTime = WriteTime(backup);

        test::WriteFileBytes(dcim + L"\\a.txt", std::string(200000, 'n'));
        test::WriteFileBytes(control, "[Card\\DCIM\\a.txt]\r\nModified=2026-02-10 10:00:00\r\nFailAt=150000\r\n");
        lines = RunBackup(m.device, options, out.Path() + L"\\%device%");
        // The log names the file that failed and never calls it updated.
        EXPECT_FALSE(Has(lines, L"    + Updated: a.txt"));
        EXPECT_TRUE(Has(lines, L"  *** a.txt: "));
        EXPECT_TRUE(Has(lines, L"  *** 1 error"));
        EXPECT_EQ(test::ReadFileBytes(backup), old);
        EXPECT_EQ(WriteTime(backup), oldTime);
        EXPECT_EQ(FilesIn(target), (std::vector<std::wstring>{std::wstring(L"a.txt") + m.ext,
                                                             std::wstring(L"b.txt") + m.ext}));

        test::WriteFileBytes(control, "[Card\\DCIM\\a.txt]\r\nModified=2026-02-10 10:00:00\r\n");
        lines = RunBackup(m.device, options, out.Path() + L"\\%device%");
        EXPECT_TRUE(Has(lines, L"    + Updated: a.txt"));
        EXPECT_TRUE(Has(lines, L"    - Skipped: b.txt"));
        EXPECT_FALSE(Has(lines, L"  *** "));
        EXPECT_NE(test::ReadFileBytes(backup), old);
        if (!m.compress) {
            EXPECT_EQ(test::ReadFileBytes(backup), std::string(200000, 'n'));
        }
        EXPECT_GT(WriteTime(backup), oldTime);
    }
}

}  // namespace
