/*
 * Lists the portable devices of the system, opens one at a time and reads its objects into a tree
 * that can be searched and copied from. The manager owns the open device, the device owns its
 * content, and the content owns the objects in one flat list, where parents and children refer to
 * each other by index. Refresh of the content fills that list; lookups by name, path or type work
 * on it. An object asks the device for a property when it is first needed and keeps names, content
 * type and format, while sizes and times are read again on each call.
 */
#include "programs/hendra/device/PortableDeviceUtils.h"

#include <shlwapi.h>

#include <cwchar>
#include <iterator>
#include <vector>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "platform/runtime/SysError.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/win32/PortableDeviceDefs.h"
#include "programs/hendra/device/DeviceNames.h"
#include "programs/hendra/device/WpdBackend.h"

namespace {

// Indexed by the TContentType value, so the entries must stay in the order of that enumeration; a
// new content type needs its entry here too.
constexpr bool kFileTypes[29] = {false, false, false, true,  true,  true,  false, true,  true,  true,
                                 true,  false, false, false, false, true,  true,  false, false, true,
                                 true,  true,  true,  false, true,  false, true,  false, true};

// Owns a PROPVARIANT for one read.
struct PropValue {
    // The destructor frees what the value points to, so a string or GUID in it has to be copied
    // before the PropValue goes out of scope.
    PROPVARIANT v;
    PropValue() { PropVariantInit(&v); }
    ~PropValue() { PropVariantClear(&v); }
    PropValue(const PropValue&) = delete;
    PropValue& operator=(const PropValue&) = delete;
};

// An object identifier string handed out by the device, freed after copying.
std::wstring TakeCoString(LPWSTR text) {
    std::wstring copy = text ? text : L"";
    CoTaskMemFree(text);
    return copy;
}

}  // namespace

// The code is added as eight hex digits, as in " (0x80070005)": 13 characters and the terminator,
// which fit into the 16 of the buffer.
std::wstring WpdErrorText(HRESULT hr) {
    std::wstring text = rtl::SysErrorMessage(static_cast<std::uint32_t>(hr));
    if (text.empty()) return L"<Unknown error code>";
    wchar_t code[16];
    std::swprintf(code, 16, L" (0x%.8x)", static_cast<unsigned>(hr));
    return text + code;
}

// Throws for failure codes only. S_FALSE passes, so a caller that needs S_OK has to look at the
// result itself.
void CheckResult(HRESULT hr, const std::wstring& label) {
    if (FAILED(hr)) throw EOleSysError(L"Error calling: " + label + L" : " + WpdErrorText(hr), hr);
}

// The position in wpd::kContentTypes is the enumeration value, so both must keep the same order.
TContentType ContentTypeFromGuid(const GUID& guid) {
    for (size_t i = 0; i < wpd::kContentTypes.size(); ++i)
        if (wpd::kContentTypes[i] == guid) return static_cast<TContentType>(i);
    return ctUnknown;
}

bool IsFileContentType(TContentType type) { return kFileTypes[type]; }

// Copies until a read brings no bytes and returns the result of that last read, which may be
// S_FALSE as well as S_OK; callers test it with FAILED.
HRESULT CopyStreamData(IStream* source, IStream* dest, ULONG bufferSize) {
    // With a buffer of size 0 the first read would bring nothing and pass for the end of the
    // stream, hence at least one byte.
    std::vector<char> buffer(bufferSize > 0 ? bufferSize : 1);
    for (;;) {
        ULONG read = 0;
        HRESULT hr = source->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &read);
        if (FAILED(hr) || read == 0) return hr;
        ULONG written = 0;
        hr = dest->Write(buffer.data(), read, &written);
        if (FAILED(hr)) return hr;
    }
}

// The table holds the untranslated texts, marked for the translators; the translation is looked up
// at each call. A value beyond the table gives an empty text.
std::wstring PowerSourceText(std::uint32_t value) {
    static const wchar_t* const texts[] = {N_(L"Battery"), N_(L"External")};
    return value < 2 ? _(texts[value]) : L"";
}

std::wstring DeviceTypeText(std::uint32_t value) {
    static const wchar_t* const texts[] = {N_(L"Generic"), N_(L"Camera"), N_(L"Media Player"), N_(L"Phone"),
                                           N_(L"Video"), N_(L"Personal Information Manager"), N_(L"Audio Recorder")};
    return value < 7 ? _(texts[value]) : L"";
}

// Cuts the first element off Path: "DCIM\Camera\a.jpg" returns "DCIM" and leaves "Camera\a.jpg".
// An empty path, a leading backslash or a colon anywhere gives an empty element and leaves Path as
// it was, which GetObjectByPath takes as an invalid path.
std::wstring SplitFirstPathElement(std::wstring& Path) {
    if (Path.empty() || Path[0] == L'\\' || Path.find(L':') != std::wstring::npos) return L"";
    size_t pos = Path.find(L'\\');
    std::wstring element = Path.substr(0, pos);
    Path = pos == std::wstring::npos ? L"" : Path.substr(pos + 1);
    return element;
}

// ---- TPortableDeviceObject ----

TPortableDeviceObject::TPortableDeviceObject(TPortableDeviceContent* content, std::wstring objectId, int parentIndex,
                                             int level)
    : content_(content), id_(std::move(objectId)), parentIndex_(parentIndex), level_(level) {}

// Asks the device for several properties in one call. Success of the call does not promise each
// value: one the device lacks fails only when it is taken out of values, so callers check each
// one.
HRESULT TPortableDeviceObject::GetValues(const PROPERTYKEY* keys, std::size_t count, IPortableDeviceValues** values) {
    w32::ComPtr<IPortableDeviceProperties> properties;
    HRESULT hr = content_->Interface()->Properties(properties.Put());
    if (FAILED(hr)) return hr;
    w32::ComPtr<IPortableDeviceKeyCollection> collection;
    hr = WpdCreateInstance(kClsidPortableDeviceKeyCollection, __uuidof(IPortableDeviceKeyCollection),
                           collection.PutVoid());
    if (FAILED(hr)) return hr;
    for (std::size_t i = 0; i < count; ++i)
        if (FAILED(hr = collection->Add(keys[i]))) return hr;
    return properties->GetValues(id_.c_str(), collection.Get(), values);
}

// The caller owns the value and has to clear it, which PropValue does here.
HRESULT TPortableDeviceObject::GetProperty(REFPROPERTYKEY key, PROPVARIANT& value) {
    w32::ComPtr<IPortableDeviceValues> values;
    HRESULT hr = GetValues(&key, 1, values.Put());
    if (FAILED(hr)) return hr;
    return values->GetValue(key, &value);
}

// Reads what a listing needs of an object in one request instead of five. Content type and names
// go into the caches of the object, where ObjectType and DisplayName find them later; size and
// time are returned in the facts.
TPortableDeviceObject::TFacts TPortableDeviceObject::ReadFacts() {
    static const PROPERTYKEY keys[] = {wpd::kObjectContentType, wpd::kObjectName, wpd::kObjectOriginalFileName,
                                       wpd::kObjectSize, wpd::kObjectDateModified};
    TFacts facts;
    w32::ComPtr<IPortableDeviceValues> values;
    // When the joint request fails, each getter tries again with its own single request.
    if (FAILED(GetValues(keys, std::size(keys), values.Put()))) {
        facts.Size = Size();
        if (ObjectType() == otFile) facts.LastWriteTime = LastWriteTime();
        return facts;
    }
    // A value the device did not give is asked for again by its getter, as it would be alone.
    auto read = [&](REFPROPERTYKEY key, PropValue& value) { return SUCCEEDED(values->GetValue(key, &value.v)); };
    PropValue type, name, original, size, date;
    // Must come before the calls of ObjectType below, which would otherwise ask the device for the
    // content type once more.
    if (contentType_ == GUID{} && read(wpd::kObjectContentType, type))
        contentType_ = type.v.vt == VT_CLSID && type.v.puuid ? *type.v.puuid : wpd::kContentTypeUnspecified;
    // Fills a cache that is still empty and leaves it empty when the value is missing, so that the
    // getter asks again later.
    auto keep = [&](std::wstring& cache, REFPROPERTYKEY key, PropValue& value) {
        if (cache.empty() && read(key, value) && value.v.vt == VT_LPWSTR && value.v.pwszVal) cache = value.v.pwszVal;
    };
    keep(objectName_, wpd::kObjectName, name);
    keep(originalName_, wpd::kObjectOriginalFileName, original);
    // A size that is present but not of type VT_UI8 leaves facts.Size at its initial value,
    // without a second request.
    if (!read(wpd::kObjectSize, size)) facts.Size = Size();
    else if (size.v.vt == VT_UI8) facts.Size = static_cast<std::int64_t>(size.v.uhVal.QuadPart);
    if (ObjectType() != otFile) return facts;
    facts.LastWriteTime = read(wpd::kObjectDateModified, date) && date.v.vt == VT_DATE ? date.v.date : LastWriteTime();
    return facts;
}

// keys is indexed by TObjectProperty and must keep its order. A property whose attributes cannot
// be read counts as not writable.
bool TPortableDeviceObject::CanWriteProperty(TObjectProperty property) {
    static const PROPERTYKEY keys[] = {wpd::kObjectDateCreated, wpd::kObjectDateModified, wpd::kObjectSize};
    w32::ComPtr<IPortableDeviceProperties> properties;
    if (FAILED(content_->Interface()->Properties(properties.Put()))) return false;
    w32::ComPtr<IPortableDeviceValues> attributes;
    if (FAILED(properties->GetPropertyAttributes(id_.c_str(), keys[property], attributes.Put()))) return false;
    WINBOOL canWrite = FALSE;
    return SUCCEEDED(attributes->GetBoolValue(wpd::kPropertyAttributeCanWrite, &canWrite)) && canWrite;
}

// children_ holds indexes into the object list of the content, not positions in this folder. Both
// a wrong position and an unknown object give nullptr, which the callers test.
TPortableDeviceObject* TPortableDeviceObject::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return content_->GetObject(children_[index]);
}

// Takes the first child, in the device's order, that matches either by the name on the device or
// by its safe name on disk. The second test lets a name taken from a backup folder find an object
// whose device name is not allowed on disk.
TPortableDeviceObject* TPortableDeviceObject::GetChildByName(const std::wstring& Name) {
    for (int i = 0; i < ChildCount(); ++i) {
        TPortableDeviceObject* child = GetChild(i);
        if (!child) continue;
        if (rtl::AnsiSameText(child->ObjectName(), Name) || rtl::AnsiSameText(SafeFileName(child->DisplayName()), Name))
            return child;
    }
    return nullptr;
}

TPortableDeviceObject* TPortableDeviceObject::GetChildByOriginalName(const std::wstring& Name) {
    for (int i = 0; i < ChildCount(); ++i) {
        TPortableDeviceObject* child = GetChild(i);
        if (child && rtl::AnsiSameText(child->OriginalName(), Name)) return child;
    }
    return nullptr;
}

// An empty cache means "not read yet". A property that is missing or empty is therefore asked for
// again at each call, and only a text once found is kept.
std::wstring TPortableDeviceObject::CachedText(std::wstring& cache, REFPROPERTYKEY key) {
    if (!cache.empty()) return cache;
    PropValue value;
    if (SUCCEEDED(GetProperty(key, value.v)) && value.v.vt == VT_LPWSTR && value.v.pwszVal) cache = value.v.pwszVal;
    return cache;
}

std::wstring TPortableDeviceObject::ParentID() { return CachedText(parentId_, wpd::kObjectParentId); }
std::wstring TPortableDeviceObject::ObjectName() { return CachedText(objectName_, wpd::kObjectName); }
std::wstring TPortableDeviceObject::OriginalName() { return CachedText(originalName_, wpd::kObjectOriginalFileName); }

// Never empty as long as the object has an identifier. A file prefers its original file name,
// other objects prefer the object name; a file "o12" without either becomes "o12.data", a folder
// just "o12".
std::wstring TPortableDeviceObject::DisplayName() {
    if (ObjectType() == otFile) {
        std::wstring name = OriginalName();
        if (name.empty()) name = ObjectName();
        return name.empty() ? id_ + L".data" : name;
    }
    std::wstring name = ObjectName();
    if (name.empty()) name = OriginalName();
    return name.empty() ? id_ : name;
}

// Climbs by parent identifiers and puts each name in front. The walk ends below the device object,
// so the path starts with the storage, in the form that GetObjectByPath reads. A parent that is
// not in the list also ends it, with the path found so far.
std::wstring TPortableDeviceObject::Path() {
    std::wstring path = DisplayName();
    TPortableDeviceObject* object = this;
    // A device whose parent chain runs in a circle must not hang the walk.
    for (int steps = 0; steps < content_->ObjectCount(); ++steps) {
        std::wstring parentId = object->ParentID();
        if (parentId.empty() || rtl::AnsiSameText(parentId, L"DEVICE")) break;
        object = content_->GetObjectByID(parentId);
        if (!object) break;
        path = object->DisplayName() + L"\\" + path;
    }
    return path;
}

// A failed request is not kept, so the next call tries again. A value of the wrong type is kept as
// unspecified and not asked for again.
GUID TPortableDeviceObject::ContentGuid() {
    if (contentType_ != GUID{}) return contentType_;
    PropValue value;
    if (FAILED(GetProperty(wpd::kObjectContentType, value.v))) return wpd::kContentTypeUnspecified;
    contentType_ = value.v.vt == VT_CLSID && value.v.puuid ? *value.v.puuid : wpd::kContentTypeUnspecified;
    return contentType_;
}

// The device itself and its storages are both functional objects; the one without a parent
// identifier is the device. Content types that kFileTypes does not accept give otUnknown, and such
// objects are neither files nor folders to the callers.
TObjectType TPortableDeviceObject::ObjectType() {
    GUID type = ContentGuid();
    if (type == wpd::kContentTypeFunctionalObject) return ParentID().empty() ? otDevice : otRoot;
    if (type == wpd::kContentTypeFolder) return otFolder;
    return IsFileContentType(ContentTypeFromGuid(type)) ? otFile : otUnknown;
}

rtl::TDateTime TPortableDeviceObject::CreationTime() {
    PropValue value;
    if (SUCCEEDED(GetProperty(wpd::kObjectDateCreated, value.v)) && value.v.vt == VT_DATE) return value.v.date;
    return rtl::Now();
}

// Makes up to three tries, with a pause of 100 ms after each failed request, so a device that
// refuses holds the caller for at least 300 ms. A date of another type is tried again at once.
// After that the current time is returned, as in CreationTime.
rtl::TDateTime TPortableDeviceObject::LastWriteTime() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        PropValue value;
        HRESULT hr = GetProperty(wpd::kObjectDateModified, value.v);
        if (FAILED(hr)) {
            Sleep(100);
            continue;
        }
        if (value.v.vt == VT_DATE) return value.v.date;
    }
    return rtl::Now();
}

// 0 also stands for a size that could not be read, so it does not prove that a file is empty.
std::int64_t TPortableDeviceObject::Size() {
    PropValue value;
    if (SUCCEEDED(GetProperty(wpd::kObjectSize, value.v)) && value.v.vt == VT_UI8)
        return static_cast<std::int64_t>(value.v.uhVal.QuadPart);
    return 0;
}

// The buffer size comes from the device along with the stream and is meant for the reads from it,
// as CopyStreamData does them.
HRESULT TPortableDeviceObject::OpenStream(TFileStreamData& data) {
    w32::ComPtr<IPortableDeviceResources> resources;
    HRESULT hr = content_->Interface()->Transfer(resources.Put());
    if (FAILED(hr)) return hr;
    DWORD bufferSize = 0;
    hr = resources->GetStream(id_.c_str(), wpd::kResourceDefault, STGM_READ, &bufferSize, data.FileStream.Put());
    data.BufferSize = bufferSize;
    return hr;
}

// data is emptied first, so nothing of a former object remains after a failure. Only a file gets a
// stream; for a folder withStream has no effect.
HRESULT TPortableDeviceObject::GetFileData(TFileData& data, bool withStream) {
    data.Reset();
    w32::ComPtr<IPortableDeviceResources> resources;
    HRESULT hr = content_->Interface()->Transfer(resources.Put());
    if (FAILED(hr)) return hr;
    data.FileName = DisplayName();
    data.FileSize = Size();
    data.TimeStamps.SetTimeStamps(0, LastWriteTime());
    bool file = ObjectType() == otFile;
    data.FileAttr = file ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DIRECTORY;
    if (file && withStream) return OpenStream(data.StreamData);
    return hr;
}

HRESULT TPortableDeviceObject::GetFileStream(TFileStreamData& data) {
    data.Reset();
    return OpenStream(data);
}

// Errors on the device side are thrown, while errors of the target file and of the copying come
// back as the result, so a caller has to handle both. An existing file of that name is replaced.
HRESULT TPortableDeviceObject::CopyToFile(const std::wstring& fileName) {
    w32::ComPtr<IPortableDeviceResources> resources;
    CheckResult(content_->Interface()->Transfer(resources.Put()), L"TPortableDeviceObject.CopyToFile:IPortableDeviceContent.Transfer");
    DWORD bufferSize = 0;
    w32::ComPtr<IStream> source;
    CheckResult(resources->GetStream(id_.c_str(), wpd::kResourceDefault, STGM_READ, &bufferSize, source.Put()),
                L"TPortableDeviceObject.CopyToFile:IPortableDeviceResources.GetStream");
    w32::ComPtr<IStream> dest;
    HRESULT hr = SHCreateStreamOnFileEx(fileName.c_str(), STGM_CREATE | STGM_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE, nullptr,
                                        dest.Put());
    if (FAILED(hr)) return hr;
    hr = CopyStreamData(source.Get(), dest.Get(), bufferSize);
    if (FAILED(hr)) return hr;
    return dest->Commit(STGC_DEFAULT);
}

// An all-zero GUID marks the format as not read yet. ofUnknown is returned both for a failed read,
// which the next call repeats, and for a format missing from the table.
TObjectFormat TPortableDeviceObject::ObjectFormat() {
    if (format_ == GUID{}) {
        PropValue value;
        if (FAILED(GetProperty(wpd::kObjectFormat, value.v)) || value.v.vt != VT_CLSID || !value.v.puuid) return ofUnknown;
        format_ = *value.v.puuid;
    }
    return ObjectFormatFromGuid(format_);
}

// The search for the last dot or backslash keeps a dot in a folder name from passing for an
// extension: with "jpg", "v1.2\photo" becomes "v1.2\photo.jpg", while "photo.png" stays.
std::wstring TPortableDeviceObject::AddNameExtension(const std::wstring& name) {
    const std::wstring extension = ObjectExtension();
    const std::size_t dot = name.find_last_of(L".\\");
    const bool hasExtension = dot != std::wstring::npos && name[dot] == L'.';
    return extension.empty() || hasExtension ? name : name + L"." + extension;
}

// ---- TPortableDeviceContent ----

namespace {

// Makes identifiers that differ only in case the same key. The invariant locale keeps the keys
// independent of the user's language settings, and simple upper-casing keeps the length, so the
// key needs no more room than the identifier.
std::wstring IdKey(const std::wstring& id) {
    std::wstring key = id;
    if (!key.empty())
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, id.c_str(), static_cast<int>(id.size()), key.data(),
                     static_cast<int>(key.size()));
    return key;
}

}  // namespace

// Frees the former objects, so pointers and indexes taken before must not be used afterwards.
// False means that some part could not be read: the rest is still in the list, and errors_ names
// the objects concerned. The callback is held only for the duration of the read.
bool TPortableDeviceContent::Refresh(const TFindObjects& callback) {
    objects_.clear();
    byId_.clear();
    errors_.clear();
    callback_ = callback;
    bool result = EnumerateObject(L"DEVICE", nullptr);
    callback_ = nullptr;
    return result;
}

// Adds the object and then, by recursion, all that the device lists below it, so a parent has a
// lower index than its children. A failing child makes the result false but does not stop its
// siblings from being read.
bool TPortableDeviceContent::EnumerateObject(const std::wstring& id, TPortableDeviceObject* parent) {
    // A device that lists an object twice (an ancestor as its own child) would recurse forever.
    if (GetObjectByID(id)) {
        errors_.push_back({id, HRESULT_FROM_WIN32(ERROR_CIRCULAR_DEPENDENCY)});
        return false;
    }
    int parentIndex = parent ? parent->Index() : -1;
    int level = parent ? parent->Level() + 1 : 0;
    objects_.push_back(std::make_unique<TPortableDeviceObject>(this, id, parentIndex, level));
    // The pointer stays valid while the recursion lets objects_ grow, because the vector moves
    // only the owning pointers and not the objects.
    TPortableDeviceObject* object = objects_.back().get();
    int index = ObjectCount() - 1;
    // Must be entered before the children are read, or the test at the top would not notice an
    // object listed below itself.
    byId_.emplace(IdKey(id), index);
    // The callback runs before the object knows its own index and before its parent lists it, so
    // it should go by the index it is given.
    if (callback_) callback_(index, id);
    object->SetIndex(index);
    if (parent) parent->AddChild(index);

    w32::ComPtr<IEnumPortableDeviceObjectIDs> enumerator;
    HRESULT hr = content_->EnumObjects(0, id.c_str(), nullptr, enumerator.Put());
    if (FAILED(hr)) {
        errors_.push_back({id, hr});
        return false;
    }
    bool result = true;
    // A success code other than S_OK means there is nothing to list: the object counts as fully
    // read, without children.
    if (hr != S_OK) return result;
    for (;;) {
        LPWSTR ids[10]{};
        ULONG fetched = 0;
        hr = enumerator->Next(10, ids, &fetched);
        // The second limit keeps the loop inside ids whatever count the device reports.
        // Identifiers delivered together with a failure are still taken, which also frees their
        // strings, before the failure is recorded.
        for (ULONG i = 0; i < fetched && i < 10; ++i) {
            std::wstring child = TakeCoString(ids[i]);
            if (!child.empty() && !EnumerateObject(child, object)) result = false;
        }
        if (FAILED(hr)) {
            // A folder read only in part must not look complete.
            errors_.push_back({id, hr});
            return false;
        }
        // Next returns S_FALSE when it delivers fewer than the ten asked for, which marks the last
        // batch.
        if (hr != S_OK) break;
    }
    return result;
}

TPortableDeviceObject* TPortableDeviceContent::GetObject(int index) const {
    return index >= 0 && index < ObjectCount() ? objects_[index].get() : nullptr;
}

TPortableDeviceObject* TPortableDeviceContent::GetObjectByID(const std::wstring& id) const {
    auto found = byId_.find(IdKey(id));
    return found == byId_.end() ? nullptr : objects_[static_cast<size_t>(found->second)].get();
}

// The first element must name a storage, and GetChildByName resolves the others level by level:
// "Card\DCIM\a.jpg" goes from the storage "Card" to "DCIM" to the file. An element without a match
// ends the loop with nullptr, and so does a doubled backslash.
TPortableDeviceObject* TPortableDeviceContent::GetObjectByPath(const std::wstring& path) const {
    std::wstring rest = path;
    std::wstring element = SplitFirstPathElement(rest);
    if (element.empty()) return nullptr;
    TPortableDeviceObject* object = nullptr;
    for (int n = 0; TPortableDeviceObject* root = GetRootObject(n); ++n) {
        if (rtl::AnsiSameText(root->DisplayName(), element) || rtl::AnsiSameText(SafeFileName(root->DisplayName()), element)) {
            object = root;
            break;
        }
    }
    while (object && !rest.empty()) {
        element = SplitFirstPathElement(rest);
        if (element.empty()) return nullptr;
        object = object->GetChildByName(element);
    }
    return object;
}

int TPortableDeviceContent::GetObjectIndexByPath(const std::wstring& path) const {
    TPortableDeviceObject* object = GetObjectByPath(path);
    return object ? object->Index() : -1;
}

// Starts at index and leaves it on the object found, so a caller has to raise it before searching
// on, as GetRootObject does.
TPortableDeviceObject* TPortableDeviceContent::FindNextObject(TObjectType type, int& index) const {
    for (; index < ObjectCount(); ++index)
        if (objects_[index]->ObjectType() == type) return objects_[index].get();
    return nullptr;
}

// n counts the storages from 0 in list order; past the last one the result is nullptr, which ends
// the loop in GetObjectByPath.
TPortableDeviceObject* TPortableDeviceContent::GetRootObject(int n) const {
    int index = 0;
    for (TPortableDeviceObject* root = FindNextObject(otRoot, index); root; root = FindNextObject(otRoot, ++index))
        if (n-- == 0) return root;
    return nullptr;
}

int TPortableDeviceContent::CountOf(TObjectType type) const {
    int count = 0;
    for (const auto& object : objects_)
        if (object->ObjectType() == type) ++count;
    return count;
}

int TPortableDeviceContent::RootCount() const { return CountOf(otRoot); }
int TPortableDeviceContent::FolderCount() const { return CountOf(otFolder); }

TPortableDeviceObject* TPortableDeviceContent::DeviceObject() const {
    int index = 0;
    return FindNextObject(otDevice, index);
}

// ---- TPortableDevice ----

TPortableDevice::TPortableDevice(TPortableDeviceManager& manager, std::wstring deviceId)
    : manager_(manager), id_(std::move(deviceId)) {
    // A constructor that throws gets no destructor call. Hence each failure after Open closes the
    // device by hand before CheckResult throws.
    CheckResult(WpdCreateInstance(kClsidPortableDeviceFTM, __uuidof(IPortableDevice), device_.PutVoid()),
                L"TPortableDevice.Create:CoCreateInstance CLSID_PortableDeviceFTM");
    w32::ComPtr<IPortableDeviceValues> client = manager_.GetClientInformation();
    CheckResult(device_->Open(id_.c_str(), client.Get()), L"TPortableDevice.Create:IPortableDevice.Open");
    open_ = true;
    w32::ComPtr<IPortableDeviceContent> content;
    HRESULT hr = device_->Content(content.Put());
    if (FAILED(hr)) Close();
    CheckResult(hr, L"TPortableDeviceContent.Create:IPortableDevice.Content(");
    content_ = std::make_unique<TPortableDeviceContent>(std::move(content));
    hr = device_->Capabilities(capabilities_.Put());
    if (FAILED(hr)) Close();
    CheckResult(hr, L"TPortableDevice.Create:IPortableDevice.Capabilities");
    // This object stands outside the content's list and serves only DeviceText and DeviceNumber,
    // so device properties can be read whether or not the list is filled.
    deviceObject_ = std::make_unique<TPortableDeviceObject>(content_.get(), L"DEVICE", 0, 0);
}

TPortableDevice::~TPortableDevice() { Close(); }

// Releases first what depends on the open device: deviceObject_ points to the content, and the
// content uses an interface of the device. A second call finds open_ false and does nothing, so
// the destructor may follow an explicit Close. A failure comes back as text, since the destructor
// must not throw.
std::wstring TPortableDevice::Close() {
    deviceObject_.reset();
    content_.reset();
    capabilities_.Reset();
    if (!open_) return L"";
    open_ = false;
    HRESULT hr = device_->Close();
    return FAILED(hr) ? L"Error calling: TPortableDevice.Destroy:pDevice.Close : " + WpdErrorText(hr) : L"";
}

// Looks the name up in the manager's current list; empty when a later Refresh no longer finds the
// device.
std::wstring TPortableDevice::DeviceName() {
    for (const TDeviceEntry& entry : manager_.Devices())
        if (entry.DeviceID == id_) return entry.FriendlyName;
    return L"";
}

namespace {
// Calls the getter twice, first for the length and then for the text, and throws if either fails.
// The length includes the terminator, so the text is cut at its first null character.
std::wstring ManagerText(IPortableDeviceManager* manager, const std::wstring& id,
                         HRESULT (STDMETHODCALLTYPE IPortableDeviceManager::*get)(LPCWSTR, WCHAR*, DWORD*),
                         const std::wstring& label) {
    DWORD length = 0;
    CheckResult((manager->*get)(id.c_str(), nullptr, &length), label);
    if (length == 0) return L"";
    std::wstring text(length, L'\0');
    CheckResult((manager->*get)(id.c_str(), text.data(), &length), label);
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}
}  // namespace

std::wstring TPortableDevice::Manufacturer() {
    return ManagerText(manager_.Interface(), id_, &IPortableDeviceManager::GetDeviceManufacturer,
                       L"TPortableDevice.GetManufacturer:IDeviceManager.GetDeviceManufacturer");
}

std::wstring TPortableDevice::Description() {
    return ManagerText(manager_.Interface(), id_, &IPortableDeviceManager::GetDeviceDescription,
                       L"TPortableDevice.GetDescription:IDeviceManager.GetDeviceDescription");
}

// The result of the request needs no test: after a failure the value keeps its empty type and the
// text is empty. It is also empty once Close has freed deviceObject_.
std::wstring TPortableDevice::DeviceText(REFPROPERTYKEY key) {
    if (!deviceObject_) return L"";
    PropValue value;
    deviceObject_->GetProperty(key, value.v);
    return value.v.vt == VT_LPWSTR && value.v.pwszVal ? value.v.pwszVal : L"";
}

// Like DeviceText, with 0 for a closed device and for a value that is missing or of another type.
std::uint32_t TPortableDevice::DeviceNumber(REFPROPERTYKEY key) {
    if (!deviceObject_) return 0;
    PropValue value;
    deviceObject_->GetProperty(key, value.v);
    return value.v.vt == VT_UI4 ? value.v.ulVal : 0;
}

std::wstring TPortableDevice::Firmware() { return DeviceText(wpd::kDeviceFirmwareVersion); }
std::wstring TPortableDevice::Model() { return DeviceText(wpd::kDeviceModel); }
std::wstring TPortableDevice::Protocol() { return DeviceText(wpd::kDeviceProtocol); }
std::wstring TPortableDevice::SerialNumber() { return DeviceText(wpd::kDeviceSerialNumber); }
std::uint32_t TPortableDevice::PowerSource() { return DeviceNumber(wpd::kDevicePowerSource); }
std::uint32_t TPortableDevice::PowerLevel() { return DeviceNumber(wpd::kDevicePowerLevel); }
std::uint32_t TPortableDevice::DeviceType() { return DeviceNumber(wpd::kDeviceType); }

// ---- TPortableDeviceManager ----

TPortableDeviceManager::TPortableDeviceManager() {
    try {
        Refresh();
    } catch (const EOleSysError& e) {
        // No WPD on this system (or a refused call): the program runs with no devices.
        lastError_ = e.Message();
    }
}

// The device refers back to this manager, so it is closed while the manager's members still exist.
TPortableDeviceManager::~TPortableDeviceManager() { CloseDevice(); }

// The old list is dropped first, so after an exception it is empty or partly filled but holds no
// stale device. A device already open is left open.
void TPortableDeviceManager::Refresh() {
    manager_.Reset();
    devices_.clear();
    CheckResult(WpdCreateInstance(kClsidPortableDeviceManager, __uuidof(IPortableDeviceManager), manager_.PutVoid()),
                L"TPortableDeviceManager.Refresh: CoCreateInstance CLSID_PortableDeviceManager");
    DWORD count = 0;
    CheckResult(manager_->GetDevices(nullptr, &count), L"TPortableDeviceManager.Refresh:IDeviceManager.GetDevices: DeviceCount");
    if (count == 0) return;
    // A device unplugged between the two calls leaves slots unset: zeroed, and the second count holds.
    std::vector<LPWSTR> ids(count, nullptr);
    CheckResult(manager_->GetDevices(ids.data(), &count), L"TPortableDeviceManager.Refresh:IDeviceManager.GetDevices: DeviceIDs");
    // Runs over all slots and not just the second count: a string beyond that count is still
    // taken, and so freed, before it is skipped.
    for (DWORD i = 0; i < ids.size(); ++i) {
        if (!ids[i]) continue;
        std::wstring id = TakeCoString(ids[i]);
        if (i >= count) continue;
        // The placeholder stays when the name cannot be read, whereas a device that reports a name
        // of length 0 gets an empty one.
        TDeviceEntry entry{id, L"<Unknown device>"};
        DWORD length = 0;
        if (SUCCEEDED(manager_->GetDeviceFriendlyName(id.c_str(), nullptr, &length))) {
            if (length == 0) {
                entry.FriendlyName.clear();
            } else {
                std::wstring name(length, L'\0');
                if (SUCCEEDED(manager_->GetDeviceFriendlyName(id.c_str(), name.data(), &length)))
                    entry.FriendlyName = name.substr(0, wcsnlen(name.c_str(), name.size()));
            }
        }
        devices_.push_back(std::move(entry));
    }
}

// Builds the description of this program that IPortableDevice::Open expects from a client. A value
// that cannot be set throws, with its key named in the label.
w32::ComPtr<IPortableDeviceValues> TPortableDeviceManager::GetClientInformation() {
    const std::wstring label = L"TPortableDeviceManager.GetClientInformation:";
    w32::ComPtr<IPortableDeviceValues> values;
    CheckResult(WpdCreateInstance(kClsidPortableDeviceValues, __uuidof(IPortableDeviceValues), values.PutVoid()),
                label + L"CoCreateInstance CLSID_PortableDeviceValues");
    CheckResult(values->SetStringValue(wpd::kClientName, L"Hendra"), label + L"WPD_CLIENT_NAME");
    CheckResult(values->SetUnsignedIntegerValue(wpd::kClientMajorVersion, 1), label + L"WPD_CLIENT_MAJOR_VERSION");
    CheckResult(values->SetUnsignedIntegerValue(wpd::kClientMinorVersion, 0), label + L"WPD_CLIENT_MINOR_VERSION");
    CheckResult(values->SetUnsignedIntegerValue(wpd::kClientRevision, 4), label + L"WPD_CLIENT_REVISION");
    CheckResult(values->SetSignedIntegerValue(wpd::kClientSecurityQualityOfService, 0x20000),
                label + L"WPD_CLIENT_SECURITY_QUALITY_OF_SERVICE");
    return values;
}

void TPortableDeviceManager::CloseDevice() {
    // The pointer is cleared before the device is freed, so nothing frees it twice.
    std::unique_ptr<TPortableDevice> device = std::move(current_);
    if (!device) return;
    // Closed by hand instead of by the destructor, which would lose the text of a failure.
    std::wstring failure = device->Close();
    if (!failure.empty()) lastError_ = failure;
}

// Needs a valid index and a former device already closed by the caller. If the constructor throws,
// current_ stays empty and the exception goes on to the caller. The pointer returned belongs to
// the manager and ends with the next CloseDevice.
TPortableDevice* TPortableDeviceManager::Open(int index) {
    current_ = std::make_unique<TPortableDevice>(*this, devices_[index].DeviceID);
    return current_.get();
}

// Like the two searches below, it closes the open device first, even when nothing is found
// afterwards, so pointers from an earlier call are no longer valid.
TPortableDevice* TPortableDeviceManager::GetDevice(int index) {
    CloseDevice();
    if (index < 0 || index >= DeviceCount()) return nullptr;
    return Open(index);
}

// Of several devices with the same friendly name the first in the list is opened; GetDeviceByID
// can tell them apart.
TPortableDevice* TPortableDeviceManager::GetDeviceByName(const std::wstring& name) {
    CloseDevice();
    for (int i = 0; i < DeviceCount(); ++i)
        if (rtl::AnsiSameText(devices_[i].FriendlyName, name)) return Open(i);
    return nullptr;
}

TPortableDevice* TPortableDeviceManager::GetDeviceByID(const std::wstring& id) {
    CloseDevice();
    for (int i = 0; i < DeviceCount(); ++i)
        if (rtl::AnsiSameText(devices_[i].DeviceID, id)) return Open(i);
    return nullptr;
}
