#include "suite/core/system/WinDevUtils.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <memory>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/win32/Handles.h"

namespace {

constexpr std::uint32_t kBusTypeUsb = 7;

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    std::size_t n = wcslen(prefix);
    return text.size() >= n && _wcsnicmp(text.c_str(), prefix, n) == 0;
}

// A long-path prefix names the same place as the plain form: \\?\C:\x is C:\x and
// \\?\UNC\srv\share is \\srv\share. Volume-GUID paths keep their prefix.
std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    // The UNC form is tested first because it also starts with \\?\. Its prefix is 8 characters,
    // so \\?\UNC\srv\share keeps srv\share and gets two backslashes back.
    if (StartsWithNoCase(path, L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (StartsWithNoCase(path, L"\\\\?\\") && !StartsWithNoCase(path, L"\\\\?\\Volume{")) return path.substr(4);
    return path;
}

// The drive part: "C:" or "\\server\share" (or "\\?\Volume{...}"), without trailing backslash.
std::wstring DrivePart(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        // In \\srv\share\dir the searches stop at 5 and 11, and the first 11 characters are
        // \\srv\share. With no further backslash the whole path is the drive part.
        std::size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return path;
        std::size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path : path.substr(0, share);
    }
    return {};
}

std::wstring RootOf(const std::wstring& path) {
    std::wstring drive = DrivePart(WithoutLongPathPrefix(path));
    return drive.empty() ? drive : drive + L'\\';
}

// Whether a drive sits on the USB bus, chosen once: the storage query, or (in test builds with
// SUITE_TEST_USB_DRIVES set) the drive letters named there, since Wine's mount manager answers
// the storage query with made-up data.
class DriveBus {
public:
    virtual ~DriveBus() = default;
    virtual bool IsUsb(const std::wstring& root) = 0;
};

class StorageDriveBus : public DriveBus {
public:
    bool IsUsb(const std::wstring& root) override;
};

#ifdef SUITE_TEST_SEAMS
class NamedDriveBus : public DriveBus {
public:
    explicit NamedDriveBus(std::wstring letters) : letters_(std::move(letters)) {}
    bool IsUsb(const std::wstring& root) override {
        if (root.size() < 2 || root[1] != L':') return false;
        const wchar_t letter = static_cast<wchar_t>(towupper(root[0]));
        for (wchar_t c : letters_)
            if (towupper(c) == letter) return true;
        return false;
    }

private:
    std::wstring letters_;
};
#endif

std::unique_ptr<DriveBus> ChooseDriveBus() {
#ifdef SUITE_TEST_SEAMS
    wchar_t letters[64]{};
    DWORD n = GetEnvironmentVariableW(L"SUITE_TEST_USB_DRIVES", letters, 64);
    // An unset or empty variable gives 0 and one too long for the buffer gives 64 or more; both
    // fall through to the storage query.
    if (n > 0 && n < 64) return std::make_unique<NamedDriveBus>(letters);
#endif
    return std::make_unique<StorageDriveBus>();
}

DriveBus& Bus() {
    static const std::unique_ptr<DriveBus> bus = ChooseDriveBus();
    return *bus;
}

}  // namespace

int GetDriveKind(const std::wstring& path) {
    std::wstring root = RootOf(path);
    if (root.empty()) return DRIVE_NO_ROOT_DIR;
    int kind = static_cast<int>(GetDriveTypeW(root.c_str()));
    // The bus is queried for fixed disks only, so other kinds never cause the device to be opened
    // here.
    if (kind == DRIVE_FIXED && IsUsbDrive(root)) return DRIVE_REMOVABLE;
    return kind;
}

int GetPathKind(const std::wstring& path) {
    std::wstring p = path;
    if (p.empty() || p.back() != L'\\') p += L'\\';
    // Must come before the test for two leading backslashes, which a volume-GUID path would also
    // pass and so be reported as network.
    if (StartsWithNoCase(p, L"\\\\?\\Volume{")) return 1;
    std::wstring drive = DrivePart(WithoutLongPathPrefix(p));
    if (drive.empty()) return 2;
    if (drive.size() >= 2 && drive[0] == L'\\' && drive[1] == L'\\') return 4;
    // The two code sets differ: removable 2 and CD 5 become 3, while fixed 3 and RAM disk 6 end in
    // the default as 1.
    switch (GetDriveKind(drive)) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 5:
        return 3;
    case 4:
        return 4;
    default:
        return 1;
    }
}

bool IsLocalDrivePath(const std::wstring& path) {
    int kind = GetPathKind(path);
    return kind == 1 || kind == 3;
}

bool GetVolumeLabel(const std::wstring& path, std::wstring& volumeLabel) {
    std::wstring root = RootOf(path);
    wchar_t name[256]{};
    if (root.empty() ||
        !GetVolumeInformationW(root.c_str(), name, 255, nullptr, nullptr, nullptr, nullptr, 0)) {
        volumeLabel = _(L"not available");
        return false;
    }
    std::wstring label(name);
    // Outer spaces are cut: "  Backup " has first 2 and last 7, leaving 6 characters. A blank
    // label gives an empty text and still true.
    std::size_t first = label.find_first_not_of(L' ');
    std::size_t last = label.find_last_not_of(L' ');
    volumeLabel = first == std::wstring::npos ? std::wstring() : label.substr(first, last - first + 1);
    return true;
}

std::wstring FindDriveByVolumeLabel(const std::wstring& volumeLabel, int firstDrive) {
    // An unlabelled volume is no match for anything: an empty label would pick the first
    // unlabelled drive and send a backup to the wrong disk.
    if (volumeLabel.empty()) return {};
    DWORD drives = GetLogicalDrives();
    for (int i = firstDrive < 0 ? 0 : firstDrive; i <= 25; ++i) {
        // Bit i stands for the letter A + i, so bit 2 is C:.
        if (!(drives & (1u << i))) continue;
        std::wstring root{static_cast<wchar_t>(L'A' + i), L':', L'\\'};
        std::wstring label;
        // The result must be tested first: on failure label holds the translated "not available",
        // which could equal the text sought.
        if (GetVolumeLabel(root, label) &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, label.c_str(), static_cast<int>(label.size()),
                           volumeLabel.c_str(), static_cast<int>(volumeLabel.size())) == CSTR_EQUAL)
            return root;
    }
    return {};
}

bool GetStorageDescriptor(const std::wstring& root, TStorageDescriptor& descriptor) {
    descriptor.fill(0);
    std::wstring device;
    if (root.size() >= 2 && root[0] == L'\\' && root[1] == L'\\')
        device = root.substr(0, root.size() - 1);
    else if (root.size() >= 2)
        device = L"\\\\.\\" + root.substr(0, 2);
    else
        return false;
    // Access 0 is enough for this query and needs no administrator rights.
    w32::FileHandle handle(sysfile::Open(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0));
    if (!handle) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    DWORD returned = 0;
    return DeviceIoControl(handle.Get(), IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof(query), descriptor.data(),
                           static_cast<DWORD>(descriptor.size()), &returned, nullptr) != FALSE;
}

bool IsUsbDrive(const std::wstring& root) { return Bus().IsUsb(root); }

bool StorageDriveBus::IsUsb(const std::wstring& root) {
    TStorageDescriptor descriptor;
    if (!GetStorageDescriptor(root, descriptor)) return false;
    std::uint32_t busType = 0;
    // The bus type is a 32-bit field at offset 28 of the storage device descriptor. A failed query
    // counts as not USB, so the drive stays fixed.
    std::memcpy(&busType, descriptor.data() + 28, sizeof(busType));
    return busType == kBusTypeUsb;
}
