// Drive and path kinds, volume labels and the USB seam, on the drives of the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include "suite/core/system/WinDevUtils.h"
#include "tests/support/TestSupport.h"

namespace {

std::wstring UnusedDrive() {
    DWORD drives = GetLogicalDrives();
    for (int i = 25; i >= 3; --i)
        if (!(drives & (1u << i))) return std::wstring{static_cast<wchar_t>(L'A' + i), L':', L'\\'};
    return {};
}

TEST(WinDevUtils, PathKinds) {
    std::wstring missing = UnusedDrive();
    ASSERT_FALSE(missing.empty());
    struct Case {
        std::wstring path;
        int kind;
    } cases[] = {
        {L"file.txt", 2},
        {L"", 2},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\Data", 1},
        {L"\\\\srv\\share\\x", 4},
        {L"C:\\Data", 1},
        {L"c:", 1},
        // Long-path forms name the same places as their plain forms.
        {L"\\\\?\\C:\\Data\\deep", 1},
        {L"\\\\?\\UNC\\srv\\share\\x", 4},
        {missing + L"x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Narrow(c.path));
        EXPECT_EQ(GetPathKind(c.path), c.kind);
    }
    EXPECT_TRUE(IsLocalDrivePath(L"\\\\?\\C:\\Data"));
    EXPECT_FALSE(IsLocalDrivePath(L"\\\\srv\\share"));
    EXPECT_EQ(GetDriveKind(L"C:\\x"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveKind(missing), DRIVE_NO_ROOT_DIR);
}

TEST(WinDevUtils, MissingDriveHasNoLabel) {
    std::wstring label;
    EXPECT_FALSE(GetVolumeLabel(UnusedDrive(), label));
    EXPECT_EQ(label, L"not available");
    EXPECT_TRUE(GetVolumeLabel(L"C:\\windows", label));
}

TEST(WinDevUtils, EmptyOrUnknownLabelFindsNoDrive) {
    // C: carries no label in a Wine prefix: an empty label must not pick it.
    std::wstring label = L"x";
    ASSERT_TRUE(GetVolumeLabel(L"C:\\", label));
    ASSERT_TRUE(label.empty());
    EXPECT_EQ(FindDriveByVolumeLabel(L"", 0), L"");
    EXPECT_EQ(FindDriveByVolumeLabel(L"NO-SUCH-LABEL-4711", 0), L"");
}

// The bus of this process's drives is chosen at its first use: Z: counts as a USB drive.
const bool usbDriveNamed = SetEnvironmentVariableW(L"SUITE_TEST_USB_DRIVES", L"z") != FALSE;

TEST(WinDevUtils, FixedDiskOnUsbCountsAsRemovable) {
    ASSERT_TRUE(usbDriveNamed);
    ASSERT_EQ(GetDriveTypeW(L"Z:\\"), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_TRUE(IsUsbDrive(L"Z:\\"));
    EXPECT_EQ(GetDriveKind(L"Z:\\Data"), DRIVE_REMOVABLE);
    EXPECT_EQ(GetPathKind(L"Z:\\Data"), 3);
    EXPECT_TRUE(IsLocalDrivePath(L"Z:\\Data"));
    EXPECT_FALSE(IsUsbDrive(L"C:\\"));
    EXPECT_EQ(GetDriveKind(L"C:\\Data"), DRIVE_FIXED);
    EXPECT_FALSE(IsUsbDrive(L"\\\\srv\\share\\"));
}

}  // namespace
