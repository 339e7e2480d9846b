#pragma once
// A simulated set of portable devices behind the WPD interfaces, for tests: every sub-folder of
// one root folder is a device, every sub-folder of a device folder one of its storages, and the
// files and folders below are its objects (object identifier = the path below the root's
// device folder, "DEVICE" for the device itself). The enumerator hands out batches, property
// values come with the PROPVARIANT types a real device gives, and the data stream reads the
// file in the buffer size the device names.
//
// "<root>\<device>.ini" (optional, UTF-16 or ANSI) changes a device:
//   [Device]  Name (friendly name), BufferSize (optimal size, default 0x40000),
//             ShortReads (1: each read delivers at most half of what was asked), OpenFails (HRESULT),
//             PowerSource (0 battery, 1 external; default 0), PowerLevel (percent, default 80),
//             Protocol (default "MTP: 1.00"), SerialNumber (default "SIM-" and the folder's name),
//             GoneAfter (the device is unplugged once its streams have delivered this many bytes
//             in all: reads, streams and listings fail with ERROR_DEVICE_NOT_CONNECTED),
//             LeavesBeforeList (1: counted by GetDevices without a list, left out of the list,
//             as a device unplugged between the two calls)
//   [<object id>]  Name, OriginalName (empty value with "-" removes the property), Size,
//             Modified ("yyyy-mm-dd hh:nn:ss", device wall clock), FailAt (a read at or past this
//             offset fails with E_FAIL), StreamFails (HRESULT of GetStream), EnumFails (HRESULT of EnumObjects), NextFailsAfter (the
//             batches delivered before Next fails), Children (extra child ids, ";"-separated),
//             ContentType (a file's content type as its index in the list of WPD content types),
//             ContentTypeAsText (1: the content type comes as a text, not a VT_CLSID),
//             ModifiedFails (the first n reads of the modification time give no value),
//             ModifiedType ("string": Modified comes as a text, not a VT_DATE),
//             Created (as Modified, for the creation time; default Modified), Format (the object
//             format as a GUID text, default unspecified), CanWrite (1: its properties are writable)
//
// FolderDeviceCreateInstance(root, clsid, iid, object), declared with the device tool's seam,
// creates the simulated class object for the WPD class identifiers (manager, device, values, key
// collection); REGDB_E_CLASSNOTREG for any other. root: the folder of the devices.
#include "programs/hendra/device/WpdBackend.h"
