#pragma once
// Device object names as names on disk: a device may name an object "..", "a:b", "x\y", "CON"
// or "name.", none of which may become a path element of a backup, and it may hold twins that
// differ only in case, which one folder on disk cannot.
#include <string>
#include <unordered_map>
#include <vector>

#include "suite/core/paths/SafeFileName.h"

class TPortableDeviceObject;

// The names on disk of one device folder's children, as the backup writes them and Synchronise
// looks them up: the folders first, then the files, each in the device's order, each its safe
// name; a name taken before in the folder (without regard to case) gets " (2)", " (3)" ...
// before its extension. Other objects get no name.
class TDeviceDiskNames {
public:
    explicit TDeviceDiskNames(TPortableDeviceObject& folder);

    // The disk name of the folder's child at position `child` (empty for an object left out).
    const std::wstring& NameOf(int child) const { return names_[static_cast<size_t>(child)]; }
    // The child stored under `diskName` (without regard to case), nullptr when none.
    TPortableDeviceObject* ChildNamed(const std::wstring& diskName) const;

private:
    std::vector<std::wstring> names_;
    std::unordered_map<std::wstring, TPortableDeviceObject*> byName_;
};

// The folders from the storage down to `object` (both included), each by its disk name, joined
// by "\": where a backup of `object` lies below the destination.
std::wstring DeviceDiskPath(TPortableDeviceObject& object);
