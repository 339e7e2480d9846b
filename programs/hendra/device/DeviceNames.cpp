/*
 * Gives the children of a device folder unique names on disk and builds an object's backup path
 * from them. The constructor fills names_ by child position and byName_ by lower-cased name, for
 * lookups in both directions. DeviceDiskPath makes such a table for each parent on its way up, so
 * a twin carries the same number in a path as in its folder's table.
 */
#include "programs/hendra/device/DeviceNames.h"

#include <windows.h>

#include "programs/hendra/device/PortableDeviceUtils.h"

namespace {

std::wstring Lower(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

// "name (n).ext" for the n-th use of a name.
std::wstring Numbered(const std::wstring& name, int n) {
    // The last dot splits the name: "a.tar.gz" becomes "a.tar (2).gz". A leading dot starts no
    // extension, so ".nomedia" becomes ".nomedia (2)".
    const size_t dot = name.find_last_of(L'.');
    const std::wstring number = L" (" + std::to_wstring(n) + L")";
    return dot == std::wstring::npos || dot == 0 ? name + number : name.substr(0, dot) + number + name.substr(dot);
}

}  // namespace

TDeviceDiskNames::TDeviceDiskNames(TPortableDeviceObject& folder) : names_(static_cast<size_t>(folder.ChildCount())) {
    // Folders are named first: a folder and a file of one name cannot share a folder on disk.
    for (bool files : {false, true}) {
        for (int i = 0; i < folder.ChildCount(); ++i) {
            TPortableDeviceObject* child = folder.GetChild(i);
            if (!child) continue;
            const TObjectType type = child->ObjectType();
            if (files ? type != otFile : type != otFolder && type != otRoot) continue;
            const std::wstring safe = SafeFileName(child->DisplayName());
            std::wstring name = safe;
            // emplace fails while the name is taken. Each try numbers the safe name afresh, giving
            // "a (3).txt" and not "a (2) (3).txt".
            for (int n = 2; !byName_.emplace(Lower(name), child).second; ++n) name = Numbered(safe, n);
            names_[static_cast<size_t>(i)] = name;
        }
    }
}

TPortableDeviceObject* TDeviceDiskNames::ChildNamed(const std::wstring& diskName) const {
    auto found = byName_.find(Lower(diskName));
    return found == byName_.end() ? nullptr : found->second;
}

std::wstring DeviceDiskPath(TPortableDeviceObject& object) {
    TPortableDeviceContent& content = object.Content();
    std::wstring path;
    TPortableDeviceObject* o = &object;
    // As many steps as the device has objects: a parent chain running in a circle ends.
    for (int steps = 0; o && steps <= content.ObjectCount(); ++steps) {
        TPortableDeviceObject* parent = o->ParentIndex() >= 0 ? content.GetObject(o->ParentIndex()) : nullptr;
        std::wstring name;
        if (parent && parent != o) {
            TDeviceDiskNames names(*parent);
            for (int i = 0; i < parent->ChildCount() && name.empty(); ++i)
                if (parent->GetChild(i) == o) name = names.NameOf(i);
        }
        // Reached without a parent, or when the parent's table holds no name for the object.
        if (name.empty()) name = SafeFileName(o->DisplayName());
        path = path.empty() ? name : name + L"\\" + path;
        if (o->ObjectType() == otRoot || !parent || parent == o) break;
        o = parent;
    }
    return path;
}
