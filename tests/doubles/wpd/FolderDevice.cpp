/*
 * Serves the Windows Portable Devices interfaces from a plain folder tree: a subfolder of the root
 * is a device, a folder in it a storage, and what lies below are objects. An .ini file beside the
 * device folder can override names, sizes and dates and order failures. FolderDeviceCreateInstance
 * makes the manager, which lists devices, or the device object, whose Open finds one by
 * identifier; its Content then leads to enumeration, properties and streams. Content, properties
 * and resources hold the opened SimDevice through shared pointers, so they keep working after
 * Close and share its control file and counters.
 */
#include "tests/doubles/wpd/FolderDevice.h"

#include <oleauto.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/PortableDeviceApi.h"
#include "platform/win32/PortableDeviceDefs.h"
#include "tests/doubles/wpd/ComObject.h"
#include "tests/doubles/wpd/SimStream.h"
#include "tests/doubles/wpd/SimValues.h"

namespace {

// Allocates with CoTaskMemAlloc because the COM caller frees the string with CoTaskMemFree. The
// size includes the terminating null; the result is null when memory runs out.
LPWSTR CoString(const std::wstring& text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (copy) std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Serves the caller's two calls: without a buffer it reports the length needed, with one it
// copies. Lengths are in characters and include the null, so "Test maker" needs 11. When the
// buffer is too small, *length stays as the caller set it.
HRESULT CopyText(const std::wstring& text, WCHAR* buffer, DWORD* length) {
    if (!length) return E_POINTER;
    DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer) {
        *length = needed;
        return S_OK;
    }
    if (*length < needed) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    std::wmemcpy(buffer, text.c_str(), needed);
    *length = needed;
    return S_OK;
}

// Names only, without the folder's path. A folder that cannot be listed gives an empty result, the
// same as an empty one.
std::vector<std::wstring> SubEntries(const std::wstring& folder, bool foldersOnly) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring name = data.cFileName;
        // In a do-while loop, continue goes to the FindNextFileW condition, so a skipped entry
        // still moves the search on.
        if (name == L"." || name == L"..") continue;
        bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (foldersOnly && !isFolder) continue;
        // A folder whose name ends in .ini is not taken for a device or storage. The comparison is
        // case-sensitive.
        if (foldersOnly && name.size() > 4 && name.ends_with(L".ini")) continue;
        names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // Makes the order independent of the file system. It compares character codes, so "B" comes
    // before "a".
    std::sort(names.begin(), names.end());
    return names;
}

// The control file of one device (see the header). A test may rewrite it between two calls, so
// every read looks at the file's size and time; its values are read again only when they
// changed (a profile read per property made the double cost more than the copies it serves).
class DeviceControl {
public:
    // The control file lies beside the device folder: device Phone has root\Phone.ini.
    DeviceControl(const std::wstring& root, const std::wstring& device)
        : file_(root + L"\\" + device + L".ini"), device_(device) {}

    // Section and key are upper-cased here as they are in Load, so case does not matter. A key
    // that is present but empty returns the empty text, not def. The result is a copy, because a
    // later Load may clear the map once the lock is released.
    std::wstring Text(const std::wstring& section, const std::wstring& key, const std::wstring& def = L"") const {
        std::lock_guard<std::mutex> guard(lock_);
        Load();
        auto s = values_.find(Upper(section));
        if (s == values_.end()) return def;
        auto k = s->second.find(Upper(key));
        return k == s->second.end() ? def : k->second;
    }
    bool Has(const std::wstring& section, const std::wstring& key) const {
        // The default is a control character that a control file is not expected to hold, so
        // getting it back means the key is absent. An empty value counts as present.
        return Text(section, key, L"\x1") != L"\x1";
    }
    long long Number(const std::wstring& section, const std::wstring& key, long long def) const {
        std::wstring text = Text(section, key);
        // Base 0 accepts decimal, 0x and octal forms. A failure can thus be written as 0x80004005:
        // it is read as 2147500037, and the callers' cast to HRESULT turns it into E_FAIL. Text
        // that does not start with a number gives 0, not def.
        return text.empty() ? def : std::wcstoll(text.c_str(), nullptr, 0);
    }
    std::wstring FriendlyName() const { return Text(L"Device", L"Name", device_); }

    // While one is held, lookups take the values as they were when it was made: a call that
    // reads several values looks at the file once (a look per value cost more than the copies
    // the double serves).
    class Pin {
    public:
        explicit Pin(const DeviceControl& control) : control_(control) {
            std::lock_guard<std::mutex> guard(control_.lock_);
            // Must come before the count is raised: with a pin counted, Load returns at once and
            // the old values would stay. A second pin made while one is held does not refresh them
            // either.
            control_.Load();
            ++control_.pins_;
        }
        ~Pin() {
            std::lock_guard<std::mutex> guard(control_.lock_);
            --control_.pins_;
        }
        // A copy would lower the count twice after raising it once.
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;

    private:
        // The control must outlive the pin. A const reference is enough because the lock and the
        // count are mutable.
        const DeviceControl& control_;
    };

private:
    using Section = std::map<std::wstring, std::wstring>;

    static std::wstring Upper(std::wstring text) {
        if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
        return text;
    }
    // A double-null-terminated list as the profile calls return it.
    static std::vector<std::wstring> Strings(const std::vector<wchar_t>& buffer) {
        std::vector<std::wstring> items;
        // Stops at the empty string that ends the list: "a", null, "b", null, null gives a and b.
        for (const wchar_t* p = buffer.data(); *p; p += std::wcslen(p) + 1) items.emplace_back(p);
        return items;
    }
    // The profile calls report a list that did not fit by returning the buffer size less two. With
    // 4096 characters a result of 4094 therefore means "perhaps cut", and the read is repeated
    // with 16384; 4093 is accepted.
    static std::vector<wchar_t> ProfileList(const std::function<DWORD(wchar_t*, DWORD)>& read) {
        std::vector<wchar_t> buffer(4096);
        while (read(buffer.data(), static_cast<DWORD>(buffer.size())) + 2 >= buffer.size()) buffer.resize(buffer.size() * 4);
        return buffer;
    }
    // The caller must hold lock_. It is not taken here, because std::mutex cannot be locked twice
    // by one thread.
    void Load() const {
        if (loaded_ && pins_ > 0) return;
        WIN32_FILE_ATTRIBUTE_DATA stamp{};
        // A missing file becomes an all-zero stamp. Deleting the control file therefore counts as
        // a change and empties the values.
        if (!GetFileAttributesExW(file_.c_str(), GetFileExInfoStandard, &stamp)) stamp = {};
        // The structure holds attributes, times and size in 32-bit fields without padding, so
        // comparing its bytes is sound.
        if (loaded_ && std::memcmp(&stamp, &stamp_, sizeof stamp) == 0) return;
        values_.clear();
        // An existing file has at least one attribute bit, so zero here means there is no file to
        // read.
        if (stamp.dwFileAttributes) {
            // The system's reader: UTF-16 or ANSI, comments and blanks as a real profile.
            auto names = ProfileList([&](wchar_t* b, DWORD n) { return GetPrivateProfileSectionNamesW(b, n, file_.c_str()); });
            for (const std::wstring& section : Strings(names)) {
                auto lines = ProfileList(
                    [&](wchar_t* b, DWORD n) { return GetPrivateProfileSectionW(section.c_str(), b, n, file_.c_str()); });
                Section& values = values_[Upper(section)];
                for (const std::wstring& line : Strings(lines)) {
                    // Only the first equals sign divides the line: "Name=a=b" gives the value a=b.
                    // Lines without one are dropped.
                    const std::size_t eq = line.find(L'=');
                    if (eq == std::wstring::npos) continue;
                    // emplace does not replace an entry, so the first of two equal keys wins.
                    values.emplace(Upper(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
                }
            }
        }
        // This is the stamp taken before the file was read. If a test rewrites the file during the
        // read, the next Load sees a different stamp and reads again.
        stamp_ = stamp;
        loaded_ = true;
    }
    // Cuts spaces and tabs before looking for quotes, so spaces inside the quotes survive: " a "
    // in quotes keeps both of them. The length test keeps a lone quote from being taken as a pair.
    static std::wstring Trim(const std::wstring& text) {
        const std::size_t first = text.find_first_not_of(L" \t");
        if (first == std::wstring::npos) return L"";
        std::wstring value = text.substr(first, text.find_last_not_of(L" \t") - first + 1);
        // As the system's reader: one pair of enclosing double quotes goes.
        if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') value = value.substr(1, value.size() - 2);
        return value;
    }

    std::wstring file_;
    std::wstring device_;
    // Guards the mutable fields below, which the const lookups change when they load. Text and Pin
    // take it; Load relies on them.
    mutable std::mutex lock_;
    mutable bool loaded_ = false;
    mutable int pins_ = 0;
    mutable WIN32_FILE_ATTRIBUTE_DATA stamp_{};
    mutable std::map<std::wstring, Section> values_;
};

// One device: its folder and control file.
struct SimDevice {
    std::wstring root;
    std::wstring name;    // the folder name, also the device identifier's last part
    std::wstring folder;  // root\name
    DeviceControl control;
    // Reads of each object's modification time so far (for "ModifiedFails").
    std::mutex readsLock;
    // Keyed by object identifier and guarded by readsLock. It counts for the life of this
    // SimDevice, across all property objects that share it.
    std::map<std::wstring, long long> modifiedReads;
    // Makes the first reads of an object's date fail and later ones succeed. With ModifiedFails=2
    // the count goes 1, 2, 3, so two reads fail and the third is answered. Without the setting
    // nothing is counted.
    bool ModifiedReadFails(const std::wstring& id) {
        const long long fails = control.Number(id, L"ModifiedFails", 0);
        if (fails <= 0) return false;
        std::lock_guard<std::mutex> guard(readsLock);
        return ++modifiedReads[id] <= fails;
    }
    // Bytes delivered by all streams of this device (for "GoneAfter").
    std::shared_ptr<std::atomic<long long>> delivered = std::make_shared<std::atomic<long long>>(0);
    // A negative setting means the device stays. GoneAfter=1000 makes it disappear once its
    // streams have delivered 1000 bytes together, and GoneAfter=0 from the start, as the count
    // begins at zero.
    bool Gone() const {
        const long long after = control.Number(L"Device", L"GoneAfter", -1);
        return after >= 0 && delivered->load() >= after;
    }

    SimDevice(const std::wstring& r, const std::wstring& n) : root(r), name(n), folder(r + L"\\" + n), control(r, n) {}

    // "DEVICE", a storage "Card", objects "Card\DCIM\a.jpg".
    std::wstring PathOf(const std::wstring& id) const { return id == L"DEVICE" ? folder : folder + L"\\" + id; }
    bool IsFolder(const std::wstring& id) const {
        DWORD attr = GetFileAttributesW(PathOf(id).c_str());
        // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
        // pass for a folder.
        return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool Exists(const std::wstring& id) const { return GetFileAttributesW(PathOf(id).c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::vector<std::wstring> Children(const std::wstring& id) const {
        std::vector<std::wstring> ids;
        bool device = id == L"DEVICE";
        // Below the device only folders count and the bare name is the identifier ("Card"). Deeper
        // down files count too and the parent goes in front ("Card\DCIM").
        for (const std::wstring& n : SubEntries(PathOf(id), device)) ids.push_back(device ? n : id + L"\\" + n);
        // Adds identifiers from the control file, divided by semicolons. They are used as written,
        // without the parent in front, and need no file on disk; GetValues then accepts such an
        // object if its section has a Name. Empty pieces are skipped.
        std::wstring extra = control.Text(id, L"Children");
        size_t start = 0;
        while (start < extra.size()) {
            size_t end = extra.find(L';', start);
            if (end == std::wstring::npos) end = extra.size();
            if (end > start) ids.push_back(extra.substr(start, end - start));
            start = end + 1;
        }
        return ids;
    }
};

// The single place that forms a device identifier: Phone becomes \\?\sim#Phone. FindDevice
// compares against it, so listing and opening agree.
std::wstring DeviceIdFor(const std::wstring& name) { return L"\\\\?\\sim#" + name; }

// Looks at the root folder again on each call, so a device folder added or removed by a test takes
// effect at once. The match is case-sensitive. Each call makes a new SimDevice, so read and byte
// counts start at zero with each Open.
std::unique_ptr<SimDevice> FindDevice(const std::wstring& root, const std::wstring& id) {
    for (const std::wstring& name : SubEntries(root, true))
        if (DeviceIdFor(name) == id) return std::make_unique<SimDevice>(root, name);
    return nullptr;
}

class SimEnum final : public SimComObject<IEnumPortableDeviceObjectIDs> {
public:
    // The identifiers are a snapshot from EnumObjects; files added later do not show up. A
    // negative failAfter means no failure.
    SimEnum(std::vector<std::wstring> ids, long long failAfter) : ids_(std::move(ids)), failAfter_(failAfter) {}
    // S_FALSE tells the caller that fewer identifiers came than were asked for. Five of them taken
    // two at a time come as 2, 2 and 1, the last with S_FALSE. fetched must not be null, even for
    // a count of one, and the caller frees the strings.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, LPWSTR* objectIds, ULONG* fetched) override {
        *fetched = 0;
        // NextFailsAfter=1 lets one call succeed and fails the following ones. Reset does not set
        // batches_ back.
        if (failAfter_ >= 0 && batches_ >= failAfter_) return E_FAIL;
        ++batches_;
        while (*fetched < count && next_ < ids_.size()) objectIds[(*fetched)++] = CoString(ids_[next_++]);
        return *fetched == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        next_ = std::min(ids_.size(), next_ + count);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumPortableDeviceObjectIDs**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }

private:
    std::vector<std::wstring> ids_;
    size_t next_ = 0;
    long long failAfter_;
    long long batches_ = 0;
};

// found: whether data were read.
DATE FileDate(const WIN32_FILE_ATTRIBUTE_DATA& data, bool found) {
    // Zero is the start of the DATE scale, 30 December 1899, and stands for an object without a
    // file.
    if (!found) return 0;
    FILETIME local;
    SYSTEMTIME st;
    // The file system keeps UTC, but the DATE handed out is local time.
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &st);
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    return date;
}

class SimProperties final : public SimComObject<IPortableDeviceProperties> {
public:
    explicit SimProperties(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}

    HRESULT STDMETHODCALLTYPE GetSupportedProperties(LPCWSTR, IPortableDeviceKeyCollection**) override { return E_NOTIMPL; }
    // Fills in only the write attribute, taken from the object's CanWrite and the same for any
    // property key asked. Without the setting the property is read-only.
    HRESULT STDMETHODCALLTYPE GetPropertyAttributes(LPCWSTR objectId, REFPROPERTYKEY, IPortableDeviceValues** attributes) override {
        IPortableDeviceValues* values = NewSimValues();
        values->SetBoolValue(wpd::kPropertyAttributeCanWrite, device_->control.Number(objectId, L"CanWrite", 0) != 0);
        *attributes = values;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValues(LPCWSTR objectId, IPortableDeviceKeyCollection* keys,
                                        IPortableDeviceValues** values) override {
        std::wstring id = objectId;
        // Fill makes many lookups per key. Holding the pin for the whole call answers them from
        // one state of the control file, even if a test rewrites it meanwhile.
        const DeviceControl::Pin pin(device_->control);
        // The object's file is looked at once for all values asked.
        WIN32_FILE_ATTRIBUTE_DATA file{};
        const bool found = GetFileAttributesExW(device_->PathOf(id).c_str(), GetFileExInfoStandard, &file) != FALSE;
        // An object without a file is still served when its section has a Name, which is how
        // identifiers from a Children list become visible.
        if (id != L"DEVICE" && !found && !device_->control.Has(id, L"Name")) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        IPortableDeviceValues* result = NewSimValues();
        DWORD count = 0;
        keys->GetCount(&count);
        for (DWORD i = 0; i < count; ++i) {
            PROPERTYKEY key;
            keys->GetAt(i, &key);
            // Fill adds nothing for a key it does not know, so the call returns S_OK with that
            // value missing.
            Fill(id, file, found, key, result);
        }
        *values = result;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValues(LPCWSTR, IPortableDeviceValues*, IPortableDeviceValues**) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR, IPortableDeviceKeyCollection*) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }

private:
    static bool SameKey(REFPROPERTYKEY a, REFPROPERTYKEY b) { return a.fmtid == b.fmtid && a.pid == b.pid; }

    // file: the object's file or folder as read (found false when there is none).
    void Fill(const std::wstring& id, const WIN32_FILE_ATTRIBUTE_DATA& file, bool found, REFPROPERTYKEY key,
              IPortableDeviceValues* out) const {
        const DeviceControl& c = device_->control;
        bool isDevice = id == L"DEVICE";
        // An identifier without a backslash is a storage, such as "Card"; "Card\DCIM" is an object
        // in it.
        bool isStorage = !isDevice && id.find(L'\\') == std::wstring::npos;
        bool isFolder = !isDevice && found && (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        // For a storage find_last_of returns npos, and npos + 1 wraps to 0, so the whole
        // identifier is the name.
        std::wstring ownName = isDevice ? c.FriendlyName() : id.substr(id.find_last_of(L'\\') + 1);
        // The control file's value wins over def. A single "-" leaves the property out altogether,
        // as an empty def does when the key is absent.
        auto text = [&](const wchar_t* overrideKey, const std::wstring& def) {
            if (c.Has(id, overrideKey)) {
                std::wstring v = c.Text(id, overrideKey);
                if (v == L"-") return;
                out->SetStringValue(key, v.c_str());
            } else if (!def.empty()) {
                out->SetStringValue(key, def.c_str());
            }
        };
        if (SameKey(key, wpd::kObjectParentId)) {
            // Cuts the last part: "Card\DCIM\a.jpg" has the parent "Card\DCIM". A storage has no
            // backslash to cut at, so the device is named directly.
            std::wstring parent = isDevice ? L"" : isStorage ? L"DEVICE" : id.substr(0, id.find_last_of(L'\\'));
            out->SetStringValue(key, parent.c_str());
        } else if (SameKey(key, wpd::kObjectName)) {
            text(L"Name", ownName);
        } else if (SameKey(key, wpd::kObjectOriginalFileName)) {
            // By default only files have an original name; for the device, a storage or a folder
            // it appears when the control file gives one.
            text(L"OriginalName", isDevice || isStorage || isFolder ? L"" : ownName);
        } else if (SameKey(key, wpd::kObjectContentType)) {
            const GUID& type = isDevice || isStorage ? wpd::kContentTypeFunctionalObject
                               : isFolder            ? wpd::kContentTypeFolder
                                                     : wpd::kContentTypeGenericFile;
            // ContentType is an index into kContentTypes and is read for files only. An index
            // outside the table falls back to the default type.
            const long long chosen = isDevice || isStorage || isFolder ? -1 : c.Number(id, L"ContentType", -1);
            const bool known = chosen >= 0 && chosen < static_cast<long long>(wpd::kContentTypes.size());
            const GUID& value = known ? wpd::kContentTypes[static_cast<size_t>(chosen)] : type;
            if (c.Number(id, L"ContentTypeAsText", 0) != 0) {
                // A GUID in braces takes 39 characters with its null, so 64 is enough.
                wchar_t text[64] = {};
                StringFromGUID2(value, text, 64);
                out->SetStringValue(key, text);
            } else {
                out->SetGuidValue(key, value);
            }
        } else if (SameKey(key, wpd::kObjectFormat)) {
            GUID format{0x30000000, 0xae6c, 0x4804, {0x98, 0xba, 0xc5, 0x7b, 0x46, 0x96, 0x5f, 0xe7}};
            std::wstring chosen = c.Text(id, L"Format");
            if (!chosen.empty()) CLSIDFromString(chosen.c_str(), &format);
            out->SetGuidValue(key, format);
        } else if (SameKey(key, wpd::kObjectSize)) {
            // Joins the two 32-bit halves: high 1 and low 5 give 4294967301.
            ULONGLONG size = found ? (static_cast<ULONGLONG>(file.nFileSizeHigh) << 32) | file.nFileSizeLow : 0;
            // Size changes only what is reported. GetStream opens the real file and is not told
            // this value, so the two can differ.
            out->SetUnsignedLargeIntegerValue(key, static_cast<ULONGLONG>(c.Number(id, L"Size", static_cast<long long>(size))));
        } else if (SameKey(key, wpd::kObjectDateModified) || SameKey(key, wpd::kObjectDateCreated)) {
            // A device that does not answer leaves the value out.
            if (SameKey(key, wpd::kObjectDateModified) && device_->ModifiedReadFails(id)) return;
            DATE date = FileDate(file, found);
            // Created applies to the creation date only. When it is absent, Modified sets both
            // dates.
            std::wstring fixed = c.Text(id, SameKey(key, wpd::kObjectDateCreated) && c.Has(id, L"Created") ? L"Created" : L"Modified");
            if (!fixed.empty() && c.Text(id, L"ModifiedType") == L"string") {
                out->SetStringValue(key, fixed.c_str());
                return;
            }
            SYSTEMTIME st{};
            // The date must give all six numbers, as "2024-03-05 14:30:00" does. "2024-03-05"
            // gives three, so the file's own date stays.
            if (!fixed.empty() && swscanf(fixed.c_str(), L"%hu-%hu-%hu %hu:%hu:%hu", &st.wYear, &st.wMonth, &st.wDay,
                                          &st.wHour, &st.wMinute, &st.wSecond) == 6)
                SystemTimeToVariantTime(&st, &date);
            // A VT_DATE value owns no memory, so the variant needs no PropVariantClear.
            PROPVARIANT v;
            PropVariantInit(&v);
            v.vt = VT_DATE;
            v.date = date;
            out->SetValue(key, &v);
        } else if (SameKey(key, wpd::kDeviceType)) {
            out->SetUnsignedIntegerValue(key, 3);
        } else if (SameKey(key, wpd::kDevicePowerSource)) {
            // The device values from here on come from the Device section, whatever object was
            // asked about.
            out->SetUnsignedIntegerValue(key, static_cast<ULONG>(c.Number(L"Device", L"PowerSource", 0)));
        } else if (SameKey(key, wpd::kDevicePowerLevel)) {
            out->SetUnsignedIntegerValue(key, static_cast<ULONG>(c.Number(L"Device", L"PowerLevel", 80)));
        } else if (SameKey(key, wpd::kDeviceFirmwareVersion) || SameKey(key, wpd::kDeviceModel)) {
            out->SetStringValue(key, L"Sim 1.0");
        } else if (SameKey(key, wpd::kDeviceProtocol)) {
            out->SetStringValue(key, c.Text(L"Device", L"Protocol", L"MTP: 1.00").c_str());
        } else if (SameKey(key, wpd::kDeviceSerialNumber)) {
            out->SetStringValue(key, c.Text(L"Device", L"SerialNumber", L"SIM-" + device_->name).c_str());
        }
    }

    std::shared_ptr<SimDevice> device_;
};

class SimResources final : public SimComObject<IPortableDeviceResources> {
public:
    explicit SimResources(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}
    HRESULT STDMETHODCALLTYPE GetSupportedResources(LPCWSTR, IPortableDeviceKeyCollection**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetResourceAttributes(LPCWSTR, REFPROPERTYKEY, IPortableDeviceValues**) override { return E_NOTIMPL; }
    // The resource key and access mode are ignored: any request opens the object's file. A planned
    // StreamFails code is returned before the device is checked for being gone.
    HRESULT STDMETHODCALLTYPE GetStream(LPCWSTR objectId, REFPROPERTYKEY, DWORD, DWORD* optimalBufferSize,
                                        IStream** stream) override {
        const DeviceControl& c = device_->control;
        const DeviceControl::Pin pin(c);
        std::wstring id = objectId;
        long long fails = c.Number(id, L"StreamFails", 0);
        if (fails != 0) return static_cast<HRESULT>(fails);
        if (device_->Gone()) return kSimDeviceGone;
        SimStreamOptions options;
        // The stream shares the counter itself, so its bytes count towards GoneAfter for all
        // streams of this device.
        options.delivered = device_->delivered;
        options.goneAfter = c.Number(L"Device", L"GoneAfter", -1);
        options.shortReads = c.Number(L"Device", L"ShortReads", 0) != 0;
        options.failAt = c.Number(id, L"FailAt", -1);
        options.readDelayMs = static_cast<DWORD>(c.Number(L"Device", L"ReadDelay", 0));
        HRESULT hr = OpenSimStream(device_->PathOf(id), options, stream);
        // Written only on success and only if the caller wants it. The default 0x40000 is 262144
        // bytes, or 256 KB.
        if (SUCCEEDED(hr) && optimalBufferSize)
            *optimalBufferSize = static_cast<DWORD>(c.Number(L"Device", L"BufferSize", 0x40000));
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR, IPortableDeviceKeyCollection*) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE CreateResource(IPortableDeviceValues*, IStream**, DWORD*, LPWSTR*) override { return E_ACCESSDENIED; }

private:
    std::shared_ptr<SimDevice> device_;
};

class SimContent final : public SimComObject<IPortableDeviceContent> {
public:
    explicit SimContent(std::shared_ptr<SimDevice> device) : device_(std::move(device)) {}
    HRESULT STDMETHODCALLTYPE EnumObjects(DWORD, LPCWSTR parentId, IPortableDeviceValues*,
                                          IEnumPortableDeviceObjectIDs** objects) override {
        std::wstring id = parentId;
        long long fails = device_->control.Number(id, L"EnumFails", 0);
        // The configured number is the HRESULT itself; zero means no failure.
        if (fails != 0) return static_cast<HRESULT>(fails);
        if (device_->Gone()) return kSimDeviceGone;
        std::vector<std::wstring> children;
        // Asking for the children of a file gives an empty enumerator, not an error.
        if (id == L"DEVICE" || device_->IsFolder(id)) children = device_->Children(id);
        *objects = new SimEnum(std::move(children), device_->control.Number(id, L"NextFailsAfter", -1));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Properties(IPortableDeviceProperties** properties) override {
        *properties = new SimProperties(device_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Transfer(IPortableDeviceResources** resources) override {
        *resources = new SimResources(device_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesOnly(IPortableDeviceValues*, LPWSTR*) override { return E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesAndData(IPortableDeviceValues*, IStream**, DWORD*, LPWSTR*) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Delete(DWORD, IPortableDevicePropVariantCollection*, IPortableDevicePropVariantCollection**) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE GetObjectIDsFromPersistentUniqueIDs(IPortableDevicePropVariantCollection*,
                                                                  IPortableDevicePropVariantCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Move(IPortableDevicePropVariantCollection*, LPCWSTR, IPortableDevicePropVariantCollection**) override {
        return E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Copy(IPortableDevicePropVariantCollection*, LPCWSTR, IPortableDevicePropVariantCollection**) override {
        return E_ACCESSDENIED;
    }

private:
    std::shared_ptr<SimDevice> device_;
};

// Adds nothing to its base; it exists so that Capabilities has an object to hand out.
class SimCapabilities final : public SimComObject<IPortableDeviceCapabilities> {};

class SimDeviceObject final : public SimComObject<IPortableDevice> {
public:
    explicit SimDeviceObject(std::wstring root) : root_(std::move(root)) {}
    // clientInfo must be given, but its contents are not read. device_ changes only on success, so
    // a failed Open leaves the object as it was.
    HRESULT STDMETHODCALLTYPE Open(LPCWSTR deviceId, IPortableDeviceValues* clientInfo) override {
        if (!clientInfo) return E_POINTER;
        auto found = FindDevice(root_, deviceId);
        if (!found) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
        long long fails = found->control.Number(L"Device", L"OpenFails", 0);
        if (fails != 0) return static_cast<HRESULT>(fails);
        device_ = std::shared_ptr<SimDevice>(std::move(found));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendCommand(DWORD, IPortableDeviceValues*, IPortableDeviceValues**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Content(IPortableDeviceContent** content) override {
        // Before Open and after Close there is no device, and the calls that need one return
        // E_UNEXPECTED.
        if (!device_) return E_UNEXPECTED;
        *content = new SimContent(device_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Capabilities(IPortableDeviceCapabilities** capabilities) override {
        if (!device_) return E_UNEXPECTED;
        *capabilities = new SimCapabilities;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Cancel() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close() override {
        if (!device_) return E_UNEXPECTED;
        // Read before the reset, which may destroy the control. The device is let go even when
        // CloseFails is set, so a second Close gives E_UNEXPECTED.
        long long fails = device_->control.Number(L"Device", L"CloseFails", 0);
        device_.reset();
        return fails != 0 ? static_cast<HRESULT>(fails) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(DWORD, IPortableDeviceEventCallback*, IPortableDeviceValues*, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unadvise(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPnPDeviceID(LPWSTR* deviceId) override {
        if (!device_) return E_UNEXPECTED;
        *deviceId = CoString(DeviceIdFor(device_->name));
        return S_OK;
    }

private:
    std::wstring root_;
    std::shared_ptr<SimDevice> device_;
};

class SimManager final : public SimComObject<IPortableDeviceManager> {
public:
    explicit SimManager(std::wstring root) : root_(std::move(root)) {}
    // Without an array it reports how many devices there are; with one it fills in identifiers
    // that the caller frees.
    HRESULT STDMETHODCALLTYPE GetDevices(LPWSTR* deviceIds, DWORD* count) override {
        if (!count) return E_POINTER;
        std::vector<std::wstring> names = SubEntries(root_, true);
        if (!deviceIds) {
            *count = static_cast<DWORD>(names.size());
            return S_OK;
        }
        // A device unplugged between the caller's two calls: counted before, not listed now.
        std::erase_if(names, [&](const std::wstring& name) {
            // With three devices and this set for one, the counting call reports three and the
            // listing call gives two.
            return DeviceControl(root_, name).Number(L"Device", L"LeavesBeforeList", 0) != 0;
        });
        // The caller's array size is the limit. Devices beyond it are left out, and the result is
        // still S_OK.
        DWORD n = std::min<DWORD>(*count, static_cast<DWORD>(names.size()));
        for (DWORD i = 0; i < n; ++i) deviceIds[i] = CoString(DeviceIdFor(names[i]));
        *count = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RefreshDeviceList() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDeviceFriendlyName(LPCWSTR deviceId, WCHAR* name, DWORD* length) override {
        auto device = FindDevice(root_, deviceId);
        // The folder is looked up again on each call, so a device removed after listing is
        // reported as not connected.
        if (!device) return HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
        long long fails = device->control.Number(L"Device", L"NameFails", 0);
        if (fails != 0) return static_cast<HRESULT>(fails);
        return CopyText(device->control.FriendlyName(), name, length);
    }
    HRESULT STDMETHODCALLTYPE GetDeviceDescription(LPCWSTR deviceId, WCHAR* text, DWORD* length) override {
        return FindDevice(root_, deviceId) ? CopyText(L"Simulated portable device", text, length)
                                           : HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
    }
    HRESULT STDMETHODCALLTYPE GetDeviceManufacturer(LPCWSTR deviceId, WCHAR* text, DWORD* length) override {
        return FindDevice(root_, deviceId) ? CopyText(L"Test maker", text, length)
                                           : HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED);
    }
    HRESULT STDMETHODCALLTYPE GetDeviceProperty(LPCWSTR, LPCWSTR, BYTE*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateDevices(LPWSTR*, DWORD* count) override {
        if (count) *count = 0;
        return S_OK;
    }

private:
    std::wstring root_;
};

}  // namespace

// Stands in for creating a COM object: the class identifier picks the simulated class. For an
// unknown class *object is already null when the error returns.
HRESULT FolderDeviceCreateInstance(const std::wstring& root, REFCLSID clsid, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IUnknown* created = nullptr;
    if (clsid == kClsidPortableDeviceManager) created = new SimManager(root);
    else if (clsid == kClsidPortableDeviceFTM) created = new SimDeviceObject(root);
    else if (clsid == kClsidPortableDeviceValues) created = NewSimValues();
    else if (clsid == kClsidPortableDeviceKeyCollection) created = NewSimKeyCollection();
    else return REGDB_E_CLASSNOTREG;
    HRESULT hr = created->QueryInterface(iid, object);
    // Drops the creator's reference. After a successful QueryInterface the count goes from 2 to 1
    // and the caller owns the object; after a failed one it goes from 1 to 0 and the object is
    // deleted.
    created->Release();
    return hr;
}
