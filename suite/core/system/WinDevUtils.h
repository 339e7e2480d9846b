#pragma once
// Drives and volumes: drive and path kinds, volume labels, the drive that carries a label, and
// whether a drive sits on the USB bus (a fixed disk on USB counts as removable).
#include <array>
#include <cstdint>
#include <string>

// 0 unknown, 1 not mounted, 2 removable (or fixed on USB), 3 fixed, 4 network, 5 CD/DVD, 6 RAM disk.
int GetDriveKind(const std::wstring& path);
// 0 unknown or missing drive, 1 local fixed storage, 2 no drive in the path, 3 removable media,
// 4 network. A long-path prefix (\\?\C:\, \\?\UNC\) is looked through.
int GetPathKind(const std::wstring& path);
bool IsLocalDrivePath(const std::wstring& path);
// On failure the label is the translated "not available".
bool GetVolumeLabel(const std::wstring& path, std::wstring& volumeLabel);
// The root ("E:\") of the first drive from firstDrive (0 = A) whose label equals volumeLabel
// without regard to case; empty when none does. An empty label never matches.
std::wstring FindDriveByVolumeLabel(const std::wstring& volumeLabel, int firstDrive);

using TStorageDescriptor = std::array<std::uint8_t, 40>;
bool GetStorageDescriptor(const std::wstring& root, TStorageDescriptor& descriptor);
bool IsUsbDrive(const std::wstring& root);
