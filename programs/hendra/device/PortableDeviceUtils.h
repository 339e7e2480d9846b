#pragma once
// Read-only access to portable devices over WPD: the device list, one opened device, its whole
// object tree as one flat list (every object knows its parent and children by list index), the
// classification and properties of objects, and the data stream of a file object as a copy
// source. Nothing is ever written to a device.
#include <windows.h>
#include <propidl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/datetime/DateTime.h"
#include "platform/win32/Com.h"
#include "platform/win32/PortableDeviceApi.h"
#include "programs/hendra/device/ObjectFormats.h"
#include "suite/fileengine/ExtFileUtils.h"

// A failed WPD call that the caller must hear of: "Error calling: <label> : <system text>".
class EOleSysError : public rtl::Exception {
public:
    EOleSysError(std::wstring message, HRESULT code) : Exception(std::move(message)), code_(code) {}
    HRESULT ErrorCode() const noexcept { return code_; }

private:
    HRESULT code_;
};

enum TObjectType { otUnknown, otDevice, otRoot, otFolder, otFile };
enum TObjectProperty { opCreationTime, opLastWriteTime, opSize };
enum TContentType {
    ctUnknown, ctFunctionalObject, ctFolder, ctImage, ctDocument, ctContact, ctContactGroup, ctAudio, ctVideo,
    ctTelevision, ctPlayList, ctMixedContentAlbum, ctAudioAlbum, ctImageAlbum, ctVideoAlbum, ctMemo, ctEmail,
    ctAppointment, ctTask, ctProgram, ctGenericFile, ctCalendar, ctGenericMessage, ctNetworkAssociation,
    ctTypeCertificate, ctWirelessProfile, ctMediaCast, ctSection, ctUnspecified
};
TContentType ContentTypeFromGuid(const GUID& guid);
bool IsFileContentType(TContentType type);

// "Battery", "External"; "Generic", "Camera", ... ; empty outside the tables.
std::wstring PowerSourceText(std::uint32_t value);
std::wstring DeviceTypeText(std::uint32_t value);

// Copies `source` into `dest` through a buffer of `bufferSize` bytes until a read gives nothing;
// the last call's result.
HRESULT CopyStreamData(IStream* source, IStream* dest, ULONG bufferSize);

// Takes the text before the first backslash off Path; empty (Path unchanged) for an empty path,
// one starting with a backslash or one holding a colon.
std::wstring SplitFirstPathElement(std::wstring& Path);

class TPortableDeviceContent;
class TPortableDeviceManager;

class TPortableDeviceObject {
public:
    TPortableDeviceObject(TPortableDeviceContent* content, std::wstring objectId, int parentIndex, int level);

    // The caller passes an empty value and clears it afterwards.
    HRESULT GetProperty(REFPROPERTYKEY key, PROPVARIANT& value);
    bool CanWriteProperty(TObjectProperty property);

    TPortableDeviceObject* GetChild(int index) const;
    void AddChild(int listIndex) { children_.push_back(listIndex); }
    // A child whose ObjectName, or its display name as a file name on disk, equals Name.
    TPortableDeviceObject* GetChildByName(const std::wstring& Name);
    TPortableDeviceObject* GetChildByOriginalName(const std::wstring& Name);

    HRESULT GetFileData(TFileData& data, bool withStream);
    HRESULT GetFileStream(TFileStreamData& data);
    // Copies the object's data into a new file of that name (replaced when it exists). The
    // device's transfer and stream raise EOleSysError; the file's part gives its HRESULT.
    HRESULT CopyToFile(const std::wstring& fileName);
    // `name` with "." and ObjectExtension when the format has one and the name has none.
    std::wstring AddNameExtension(const std::wstring& name);

    const std::wstring& ObjectID() const { return id_; }
    TPortableDeviceContent& Content() const { return *content_; }
    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }
    int Level() const { return level_; }
    int ParentIndex() const { return parentIndex_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    std::wstring ParentID();
    std::wstring ObjectName();
    std::wstring OriginalName();
    std::wstring DisplayName();
    std::wstring Path();
    GUID ContentGuid();
    TContentType ContentType() { return ContentTypeFromGuid(ContentGuid()); }
    TObjectFormat ObjectFormat();
    std::wstring ObjectExtension() { return ObjectFormatExtension(ObjectFormat()); }
    TObjectType ObjectType();
    rtl::TDateTime CreationTime();
    // The device's wall-clock time; after three failed reads the current local time.
    rtl::TDateTime LastWriteTime();
    std::int64_t Size();

    // What a copy needs of an object, read in one request: a device answers every request on its
    // own, which costs more than reading a small file. The content type and names go where their
    // getters keep them; size and time are what Size and LastWriteTime give now.
    struct TFacts {
        std::int64_t Size = 0;
        rtl::TDateTime LastWriteTime = 0;
    };
    TFacts ReadFacts();

private:
    HRESULT GetValues(const PROPERTYKEY* keys, std::size_t count, IPortableDeviceValues** values);
    std::wstring CachedText(std::wstring& cache, REFPROPERTYKEY key);
    HRESULT OpenStream(TFileStreamData& data);

    TPortableDeviceContent* content_;
    std::wstring id_;
    std::wstring parentId_, objectName_, originalName_;
    GUID contentType_{};
    GUID format_{};
    std::vector<int> children_;
    int index_ = -1;
    int parentIndex_;
    int level_;
};

// Objects whose children could not be listed, with the failing HRESULT.
struct TErrorObject {
    std::wstring ObjectID;
    HRESULT Code;
};

class TPortableDeviceContent {
public:
    // Receives the list index and identifier of each object added.
    using TFindObjects = std::function<void(int index, const std::wstring& objectId)>;

    explicit TPortableDeviceContent(w32::ComPtr<IPortableDeviceContent> content) : content_(std::move(content)) {}

    // Reads the whole tree; true when every enumeration succeeded.
    bool Refresh(const TFindObjects& callback);

    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    TPortableDeviceObject* GetObject(int index) const;
    TPortableDeviceObject* GetObjectByID(const std::wstring& id) const;
    TPortableDeviceObject* GetObjectByPath(const std::wstring& path) const;
    int GetObjectIndexByPath(const std::wstring& path) const;
    TPortableDeviceObject* FindNextObject(TObjectType type, int& index) const;
    TPortableDeviceObject* GetRootObject(int n) const;
    int RootCount() const;
    int FolderCount() const;
    // The first object of type otDevice; null when there is none.
    TPortableDeviceObject* DeviceObject() const;
    const std::vector<TErrorObject>& ErrorObjects() const { return errors_; }
    IPortableDeviceContent* Interface() const { return content_.Get(); }

private:
    bool EnumerateObject(const std::wstring& id, TPortableDeviceObject* parent);
    int CountOf(TObjectType type) const;

    w32::ComPtr<IPortableDeviceContent> content_;
    std::vector<std::unique_ptr<TPortableDeviceObject>> objects_;
    // List index by identifier (upper case): a device of tens of thousands of objects is looked
    // up once per object, which a walk through the list would make quadratic.
    std::unordered_map<std::wstring, int> byId_;
    std::vector<TErrorObject> errors_;
    TFindObjects callback_;
};

class TPortableDevice {
public:
    // Opens the device; raises EOleSysError.
    TPortableDevice(TPortableDeviceManager& manager, std::wstring deviceId);
    // Never raises: a failing Close is only lost here; call Close first to hear of it.
    ~TPortableDevice();
    // Frees the content and closes the device; the text of a failure, empty on success.
    std::wstring Close();

    const std::wstring& DeviceID() const { return id_; }
    TPortableDeviceContent& Content() { return *content_; }
    std::wstring DeviceName();
    std::wstring Manufacturer();
    std::wstring Description();
    std::wstring Firmware();
    std::wstring Model();
    std::wstring Protocol();
    std::wstring SerialNumber();
    std::uint32_t PowerSource();
    std::uint32_t PowerLevel();
    std::uint32_t DeviceType();

private:
    std::wstring DeviceText(REFPROPERTYKEY key);
    std::uint32_t DeviceNumber(REFPROPERTYKEY key);

    TPortableDeviceManager& manager_;
    std::wstring id_;
    w32::ComPtr<IPortableDevice> device_;
    w32::ComPtr<IPortableDeviceCapabilities> capabilities_;
    std::unique_ptr<TPortableDeviceContent> content_;
    std::unique_ptr<TPortableDeviceObject> deviceObject_;
    bool open_ = false;
};

struct TDeviceEntry {
    std::wstring DeviceID;
    std::wstring FriendlyName;  // "<Unknown device>" when it could not be read
};

class TPortableDeviceManager {
public:
    // Reads the device list; a failure leaves it empty and its text in LastError.
    TPortableDeviceManager();
    ~TPortableDeviceManager();

    // Raises EOleSysError.
    void Refresh();
    int DeviceCount() const { return static_cast<int>(devices_.size()); }
    const std::vector<TDeviceEntry>& Devices() const { return devices_; }
    // Close the current device first (its close failure goes to LastError), then open.
    TPortableDevice* GetDevice(int index);
    TPortableDevice* GetDeviceByName(const std::wstring& name);
    TPortableDevice* GetDeviceByID(const std::wstring& id);
    TPortableDevice* SelectedDevice() const { return current_.get(); }
    void CloseDevice();
    // The text of the last failure that was not raised (empty when none).
    const std::wstring& LastError() const { return lastError_; }

    IPortableDeviceManager* Interface() const { return manager_.Get(); }
    w32::ComPtr<IPortableDeviceValues> GetClientInformation();

private:
    TPortableDevice* Open(int index);

    w32::ComPtr<IPortableDeviceManager> manager_;
    std::vector<TDeviceEntry> devices_;
    std::unique_ptr<TPortableDevice> current_;
    std::wstring lastError_;
};

// Raises EOleSysError for a negative HRESULT.
void CheckResult(HRESULT hr, const std::wstring& label);
// The Windows text of a code with " (0x........)", or "<Unknown error code>".
std::wstring WpdErrorText(HRESULT hr);
