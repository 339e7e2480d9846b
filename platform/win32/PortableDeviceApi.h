#pragma once
// Windows Portable Devices interfaces that MinGW-w64 leaves out (its portabledevicetypes.h has
// the value and collection types only): the manager, the device, its content, the object
// enumerator, properties and resources, and the class identifiers the device tool creates.
//
// Method order: the vtable order of the Windows SDK's PortableDeviceApi.idl, as Microsoft's
// interface documentation (learn.microsoft.com, api/portabledeviceapi/nn-portabledeviceapi-*)
// names the methods and as the Windows metadata bindings list them in slot order (the
// documentation pages list them alphabetically, so they fix the set and the signatures, not the
// order). Not checked against a real Windows here: Wine 8 has no WPD.
#include <windows.h>
#include <objidl.h>
#include <propidl.h>
#include <portabledevicetypes.h>

struct IPortableDeviceContent;
struct IPortableDeviceCapabilities;
struct IPortableDeviceEventCallback;

// {a1567595-4c2f-4574-a6fa-ecef917b9a40}; order: GetDevices, RefreshDeviceList,
// GetDeviceFriendlyName, GetDeviceDescription, GetDeviceManufacturer, GetDeviceProperty,
// GetPrivateDevices.
struct IPortableDeviceManager : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDevices(LPWSTR* deviceIds, DWORD* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE RefreshDeviceList() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceFriendlyName(LPCWSTR deviceId, WCHAR* name, DWORD* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceDescription(LPCWSTR deviceId, WCHAR* text, DWORD* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceManufacturer(LPCWSTR deviceId, WCHAR* text, DWORD* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceProperty(LPCWSTR deviceId, LPCWSTR propertyName, BYTE* data,
                                                        DWORD* dataSize, DWORD* type) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPrivateDevices(LPWSTR* deviceIds, DWORD* count) = 0;
};
__CRT_UUID_DECL(IPortableDeviceManager, 0xa1567595, 0x4c2f, 0x4574, 0xa6, 0xfa, 0xec, 0xef, 0x91, 0x7b, 0x9a, 0x40)

// {625e2df8-6392-4cf0-9ad1-3cfa5f17775c}; order: Open, SendCommand, Content, Capabilities, Cancel,
// Close, Advise, Unadvise, GetPnPDeviceID.
struct IPortableDevice : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Open(LPCWSTR deviceId, IPortableDeviceValues* clientInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendCommand(DWORD flags, IPortableDeviceValues* parameters,
                                                  IPortableDeviceValues** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE Content(IPortableDeviceContent** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE Capabilities(IPortableDeviceCapabilities** capabilities) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(DWORD flags, IPortableDeviceEventCallback* callback,
                                             IPortableDeviceValues* parameters, LPWSTR* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(LPCWSTR cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPnPDeviceID(LPWSTR* deviceId) = 0;
};
__CRT_UUID_DECL(IPortableDevice, 0x625e2df8, 0x6392, 0x4cf0, 0x9a, 0xd1, 0x3c, 0xfa, 0x5f, 0x17, 0x77, 0x5c)

// {10ece955-cf41-4728-bfa0-41eedf1bbf19}; order: Next, Skip, Reset, Clone, Cancel.
struct IEnumPortableDeviceObjectIDs : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, LPWSTR* objectIds, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumPortableDeviceObjectIDs** copy) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
};
__CRT_UUID_DECL(IEnumPortableDeviceObjectIDs, 0x10ece955, 0xcf41, 0x4728, 0xbf, 0xa0, 0x41, 0xee, 0xdf, 0x1b, 0xbf, 0x19)

// {7f6d695c-03df-4439-a809-59266beee3a6}; order: GetSupportedProperties, GetPropertyAttributes,
// GetValues, SetValues, Delete, Cancel.
struct IPortableDeviceProperties : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSupportedProperties(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPropertyAttributes(LPCWSTR objectId, REFPROPERTYKEY key,
                                                            IPortableDeviceValues** attributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetValues(LPCWSTR objectId, IPortableDeviceKeyCollection* keys,
                                                IPortableDeviceValues** values) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetValues(LPCWSTR objectId, IPortableDeviceValues* values,
                                                IPortableDeviceValues** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(LPCWSTR objectId, IPortableDeviceKeyCollection* keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
};
__CRT_UUID_DECL(IPortableDeviceProperties, 0x7f6d695c, 0x03df, 0x4439, 0xa8, 0x09, 0x59, 0x26, 0x6b, 0xee, 0xe3, 0xa6)

// {fd8878ac-d841-4d17-891c-e6829cdb6934}; order: GetSupportedResources, GetResourceAttributes,
// GetStream, Delete, Cancel, CreateResource.
struct IPortableDeviceResources : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetSupportedResources(LPCWSTR objectId, IPortableDeviceKeyCollection** keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetResourceAttributes(LPCWSTR objectId, REFPROPERTYKEY key,
                                                            IPortableDeviceValues** attributes) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStream(LPCWSTR objectId, REFPROPERTYKEY key, DWORD mode,
                                                DWORD* optimalBufferSize, IStream** stream) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(LPCWSTR objectId, IPortableDeviceKeyCollection* keys) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateResource(IPortableDeviceValues* attributes, IStream** data,
                                                     DWORD* optimalBufferSize, LPWSTR* cookie) = 0;
};
__CRT_UUID_DECL(IPortableDeviceResources, 0xfd8878ac, 0xd841, 0x4d17, 0x89, 0x1c, 0xe6, 0x82, 0x9c, 0xdb, 0x69, 0x34)

// {6a96ed84-7c73-4480-9938-bf5af477d426}; order: EnumObjects, Properties, Transfer,
// CreateObjectWithPropertiesOnly, CreateObjectWithPropertiesAndData, Delete,
// GetObjectIDsFromPersistentUniqueIDs, Cancel, Move, Copy.
struct IPortableDeviceContent : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumObjects(DWORD flags, LPCWSTR parentId, IPortableDeviceValues* filter,
                                                  IEnumPortableDeviceObjectIDs** objects) = 0;
    virtual HRESULT STDMETHODCALLTYPE Properties(IPortableDeviceProperties** properties) = 0;
    virtual HRESULT STDMETHODCALLTYPE Transfer(IPortableDeviceResources** resources) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesOnly(IPortableDeviceValues* values, LPWSTR* objectId) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateObjectWithPropertiesAndData(IPortableDeviceValues* values, IStream** data,
                                                                        DWORD* optimalBufferSize, LPWSTR* cookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Delete(DWORD options, IPortableDevicePropVariantCollection* objectIds,
                                             IPortableDevicePropVariantCollection** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetObjectIDsFromPersistentUniqueIDs(IPortableDevicePropVariantCollection* uniqueIds,
                                                                          IPortableDevicePropVariantCollection** objectIds) = 0;
    virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(IPortableDevicePropVariantCollection* objectIds, LPCWSTR destinationId,
                                           IPortableDevicePropVariantCollection** results) = 0;
    virtual HRESULT STDMETHODCALLTYPE Copy(IPortableDevicePropVariantCollection* objectIds, LPCWSTR destinationId,
                                           IPortableDevicePropVariantCollection** results) = 0;
};
__CRT_UUID_DECL(IPortableDeviceContent, 0x6a96ed84, 0x7c73, 0x4480, 0x99, 0x38, 0xbf, 0x5a, 0xf4, 0x77, 0xd4, 0x26)

// {2c8c6dbf-e3dc-4061-becc-8542e810d126}. The device tool fetches it when it opens a device and
// calls none of its methods, so only the identity is declared here.
struct IPortableDeviceCapabilities : public IUnknown {};
__CRT_UUID_DECL(IPortableDeviceCapabilities, 0x2c8c6dbf, 0xe3dc, 0x4061, 0xbe, 0xcc, 0x85, 0x42, 0xe8, 0x10, 0xd1, 0x26)

// Class identifiers of the WPD servers.
inline constexpr CLSID kClsidPortableDeviceManager = {0x0af10cec, 0x2ecd, 0x4b92, {0x95, 0x81, 0x34, 0xf6, 0xae, 0x06, 0x37, 0xf3}};
inline constexpr CLSID kClsidPortableDeviceFTM = {0xf7c0039a, 0x4762, 0x488a, {0xb4, 0xb3, 0x76, 0x0e, 0xf9, 0xa1, 0xba, 0x9b}};
inline constexpr CLSID kClsidPortableDeviceValues = {0x0c15d503, 0xd017, 0x47ce, {0x90, 0x16, 0x7b, 0x3f, 0x97, 0x87, 0x21, 0xcc}};
inline constexpr CLSID kClsidPortableDeviceKeyCollection = {0xde2d022d, 0x2480, 0x43be, {0x97, 0xf0, 0xd1, 0xfa, 0x2c, 0xf9, 0x8f, 0x4f}};
