// The device access unit against the simulated devices of tests/doubles/wpd: the device list,
// the object tree walk (batches, failures, cycles), names and paths, and device faults.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "programs/hendra/device/DeviceNames.h"
#include "platform/win32/PortableDeviceDefs.h"
#include "programs/hendra/device/PortableDeviceUtils.h"
#include "programs/hendra/settings/HnSettings.h"
#include "tests/support/TestSupport.h"

namespace {

// One device root for the whole program: the backend reads its variable once. The clock is
// fixed for the placeholders (2027-01-01 lies in ISO week 53 of 2026).
struct Root {
    test::TempDir dir;
    Root() {
        SetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", dir.Path().c_str());
        SetEnvironmentVariableW(L"SUITE_TEST_NOW", L"2027-01-01T10:00:00");
    }
};
Root& TheRoot() {
    static Root root;
    return root;
}

std::wstring MakeDevice(const std::wstring& name, int files, const std::string& control = "") {
    std::wstring base = TheRoot().dir.Path() + L"\\" + name;
    CreateDirectoryW(base.c_str(), nullptr);
    CreateDirectoryW((base + L"\\Card").c_str(), nullptr);
    CreateDirectoryW((base + L"\\Card\\DCIM").c_str(), nullptr);
    CreateDirectoryW((base + L"\\Card\\DCIM\\Sub").c_str(), nullptr);
    for (int i = 0; i < files; ++i)
        test::WriteFileBytes(base + L"\\Card\\DCIM\\f" + std::to_wstring(100 + i) + L".txt", std::string(i, 'x'));
    if (!control.empty()) test::WriteFileBytes(TheRoot().dir.Path() + L"\\" + name + L".ini", control);
    return base;
}

TEST(PortableDevice, ReadsTheWholeTreeInBatches) {
    MakeDevice(L"Batches", 25);
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Batches");
    ASSERT_NE(device, nullptr);
    TPortableDeviceContent& content = device->Content();
    EXPECT_TRUE(content.Refresh(nullptr));
    // DEVICE, Card, DCIM, Sub, 25 files: depth first, children in the device's order.
    ASSERT_EQ(content.ObjectCount(), 29);
    EXPECT_EQ(content.GetObject(0)->ObjectID(), L"DEVICE");
    EXPECT_EQ(content.GetObject(0)->ObjectType(), otDevice);
    EXPECT_EQ(content.RootCount(), 1);
    EXPECT_EQ(content.FolderCount(), 2);
    TPortableDeviceObject* dcim = content.GetObjectByPath(L"Card\\DCIM");
    ASSERT_NE(dcim, nullptr);
    EXPECT_EQ(dcim->ChildCount(), 26);
    EXPECT_EQ(dcim->Level(), 2);
    TPortableDeviceObject* file = dcim->GetChild(25);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->ObjectType(), otFile);
    EXPECT_EQ(file->Path(), L"Card\\DCIM\\f124.txt");
    EXPECT_EQ(file->Size(), 24);
    EXPECT_EQ(content.GetObjectByPath(L"Card"), content.GetRootObject(0));
    EXPECT_EQ(content.GetObjectByPath(L"\\Card"), nullptr);
    EXPECT_EQ(content.GetObjectByPath(L"C:Card"), nullptr);
    EXPECT_EQ(content.GetObjectIndexByPath(L"Card\\Nothing"), -1);

    TFileData data;
    ASSERT_EQ(file->GetFileData(data, true), S_OK);
    EXPECT_EQ(data.FileName, L"f124.txt");
    EXPECT_EQ(data.FileAttr, static_cast<std::uint32_t>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(data.StreamData.FileStream);
    EXPECT_EQ(data.StreamData.BufferSize, 0x40000u);
}

TEST(PortableDevice, AFailingNextMarksThePartlyReadFolder) {
    MakeDevice(L"NextFails", 25, "[Card\\DCIM]\r\nNextFailsAfter=1\r\n");
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"NextFails");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->Content().Refresh(nullptr));
    ASSERT_EQ(device->Content().ErrorObjects().size(), 1u);
    EXPECT_EQ(device->Content().ErrorObjects()[0].ObjectID, L"Card\\DCIM");
    EXPECT_EQ(device->Content().ErrorObjects()[0].Code, E_FAIL);
    EXPECT_EQ(device->Content().GetObjectByPath(L"Card\\DCIM")->ChildCount(), 10);
}

TEST(PortableDevice, AnEnumerationThatCyclesEnds) {
    MakeDevice(L"Cycle", 2, "[Card\\DCIM\\Sub]\r\nChildren=Card;Card\\DCIM\\Sub\r\n");
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Cycle");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->Content().Refresh(nullptr));
    EXPECT_EQ(device->Content().ObjectCount(), 6);
    EXPECT_EQ(device->Content().ErrorObjects().size(), 2u);
}

TEST(PortableDevice, AFileWithoutNamesIsNamedByItsIdentifier) {
    MakeDevice(L"NoNames", 1, "[Card\\DCIM\\f100.txt]\r\nName=-\r\nOriginalName=-\r\n");
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"NoNames");
    ASSERT_NE(device, nullptr);
    device->Content().Refresh(nullptr);
    TPortableDeviceObject* file = device->Content().GetObjectByID(L"Card\\DCIM\\f100.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->DisplayName(), L"Card\\DCIM\\f100.txt.data");
}

// The copy reads each object's type, names, size and time in one request; it must give what the
// getters give one by one, overrides and missing names included, and see a device that changed.
TEST(PortableDevice, FactsInOneRequestMatchTheGetters) {
    const std::string control =
        "[Card\\DCIM\\f101.txt]\r\nName=Renamed.txt\r\nOriginalName=-\r\nSize=12345\r\n"
        "Modified=2026-03-04 05:06:07\r\n[Card\\DCIM\\f102.txt]\r\nName=-\r\nOriginalName=-\r\n";
    MakeDevice(L"Facts", 3, control);
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Facts");
    ASSERT_NE(device, nullptr);
    TPortableDeviceContent& content = device->Content();
    ASSERT_TRUE(content.Refresh(nullptr));
    struct Seen {
        std::wstring name;
        TObjectType type;
        std::int64_t size;
        rtl::TDateTime written;
    };
    auto children = [&](bool oneRequest) {
        EXPECT_TRUE(content.Refresh(nullptr));  // fresh objects: nothing read yet
        std::vector<Seen> seen;
        TPortableDeviceObject* dcim = content.GetObjectByPath(L"Card\\DCIM");
        for (int i = 0; dcim && i < dcim->ChildCount(); ++i) {
            TPortableDeviceObject* child = dcim->GetChild(i);
            TPortableDeviceObject::TFacts facts;
            if (oneRequest) facts = child->ReadFacts();
            const bool file = child->ObjectType() == otFile;
            if (!oneRequest) facts = {child->Size(), file ? child->LastWriteTime() : 0};
            seen.push_back({child->DisplayName(), child->ObjectType(), facts.Size, facts.LastWriteTime});
        }
        return seen;
    };
    const std::vector<Seen> alone = children(false), together = children(true);
    ASSERT_EQ(together.size(), 4u);  // three files and "Sub"
    ASSERT_EQ(alone.size(), together.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(together[i].name, alone[i].name);
        EXPECT_EQ(together[i].type, alone[i].type);
        EXPECT_EQ(together[i].size, alone[i].size);
        EXPECT_DOUBLE_EQ(together[i].written, alone[i].written);
    }
    EXPECT_EQ(together[0].type, otFolder);  // "Sub" comes first in the device's order
    EXPECT_EQ(together[2].name, L"Renamed.txt");
    EXPECT_EQ(together[2].size, 12345);
    SYSTEMTIME st{2026, 3, 0, 4, 5, 6, 7, 0};
    DATE expected = 0;
    SystemTimeToVariantTime(&st, &expected);
    EXPECT_NEAR(together[2].written, expected, 1.0 / 86400);
    EXPECT_EQ(together[3].name, L"Card\\DCIM\\f102.txt.data");

    // A device whose control changed between two requests answers the second with the new values.
    test::WriteFileBytes(TheRoot().dir.Path() + L"\\Facts.ini", control + "[Card\\DCIM\\f100.txt]\r\nSize=777\r\n");
    EXPECT_EQ(children(true)[1].size, 777);
}

TEST(PortableDevice, DeviceFaultsStayWithTheirDevice) {
    MakeDevice(L"Locked", 1, "[Device]\r\nOpenFails=0x80070005\r\n");
    MakeDevice(L"Nameless", 1, "[Device]\r\nNameFails=0x8007001F\r\n");
    MakeDevice(L"Closing", 1, "[Device]\r\nCloseFails=0x8007001F\r\n");
    TPortableDeviceManager manager;
    EXPECT_TRUE(manager.LastError().empty());
    bool unknown = false;
    for (const TDeviceEntry& entry : manager.Devices()) unknown |= entry.FriendlyName == L"<Unknown device>";
    EXPECT_TRUE(unknown);
    try {
        manager.GetDeviceByName(L"Locked");
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<HRESULT>(0x80070005));
        EXPECT_EQ(e.Message().rfind(L"Error calling: TPortableDevice.Create:IPortableDevice.Open : ", 0), 0u);
    }
    EXPECT_EQ(manager.SelectedDevice(), nullptr);
    ASSERT_NE(manager.GetDeviceByName(L"Closing"), nullptr);
    // A failing close is told, never raised, and the device is gone.
    EXPECT_EQ(manager.GetDevice(-1), nullptr);
    EXPECT_NE(manager.LastError().find(L"pDevice.Close"), std::wstring::npos);
}

// A device unplugged between the count and the list of devices leaves no empty entry behind; a
// device without storage reads as its device object alone.
TEST(PortableDevice, UnpluggedAndEmptyDevices) {
    MakeDevice(L"Leaving", 1, "[Device]\r\nLeavesBeforeList=1\r\n");
    CreateDirectoryW((TheRoot().dir.Path() + L"\\Bare").c_str(), nullptr);
    TPortableDeviceManager manager;
    EXPECT_TRUE(manager.LastError().empty()) << test::Narrow(manager.LastError());
    bool bare = false;
    for (const TDeviceEntry& entry : manager.Devices()) {
        EXPECT_FALSE(entry.DeviceID.empty());
        EXPECT_NE(entry.FriendlyName, L"Leaving");
        bare |= entry.FriendlyName == L"Bare";
    }
    EXPECT_TRUE(bare);
    TPortableDevice* device = manager.GetDeviceByName(L"Bare");
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->Content().Refresh(nullptr));
    EXPECT_EQ(device->Content().ObjectCount(), 1);
    EXPECT_EQ(device->Content().RootCount(), 0);
    EXPECT_EQ(device->Content().GetObjectIndexByPath(L"Card"), -1);
}

// Property values of unexpected types or none at all: the modification time is asked for three
// times and is then the current time; a content type that is no GUID makes the object a file.
TEST(PortableDevice, OddPropertyValues) {
    MakeDevice(L"Odd", 4,
               "[Card\\DCIM\\f100.txt]\r\nModified=2024-03-04 05:06:07\r\nModifiedFails=2\r\n"
               "[Card\\DCIM\\f101.txt]\r\nModified=2024-03-04 05:06:07\r\nModifiedFails=3\r\n"
               "[Card\\DCIM\\f102.txt]\r\nModified=2024-03-04 05:06:07\r\nModifiedType=string\r\n"
               "[Card\\DCIM\\Sub]\r\nContentTypeAsText=1\r\n");
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByName(L"Odd");
    ASSERT_NE(device, nullptr);
    TPortableDeviceContent& content = device->Content();
    content.Refresh(nullptr);
    const rtl::TDateTime deviceTime = rtl::EncodeDateTime(2024, 3, 4, 5, 6, 7, 0);
    const struct {
        const wchar_t* path;
        bool deviceTime;
    } times[] = {{L"Card\\DCIM\\f100.txt", true}, {L"Card\\DCIM\\f101.txt", false}, {L"Card\\DCIM\\f102.txt", false}};
    for (const auto& t : times) {
        SCOPED_TRACE(test::Narrow(t.path));
        TPortableDeviceObject* object = content.GetObjectByPath(t.path);
        ASSERT_NE(object, nullptr);
        const rtl::TDateTime before = rtl::Now();
        const rtl::TDateTime time = object->LastWriteTime();
        if (t.deviceTime) {
            EXPECT_NEAR(time, deviceTime, 1.0 / 86400);
        } else {
            EXPECT_GE(time, before - 1.0 / 86400);
            EXPECT_LE(time, rtl::Now() + 1.0 / 86400);
        }
    }
    TPortableDeviceObject* sub = content.GetObjectByPath(L"Card\\DCIM\\Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->ContentType(), ctUnspecified);
    EXPECT_EQ(sub->ObjectType(), otFile);
}

struct NameCase {
    const wchar_t* name;
    const wchar_t* safe;
};
const NameCase kNames[] = {
    {L"photo.jpg", L"photo.jpg"}, {L"..", L"__"},       {L".", L"_"},         {L"a:b", L"a_b"},
    {L"x\\y", L"x_y"},            {L"CON", L"_CON"},    {L"com1.txt", L"_com1.txt"}, {L"name.", L"name_"},
    {L"end ", L"end_"},           {L"", L"_"},          {L"a\x01?b", L"a__b"}, {L"CONSOLE", L"CONSOLE"},
};

// The rest of the unit's interface, which the device tool itself hardly calls: a device found by
// its identifier, its protocol and serial number, the device object, object formats with their
// extensions, a copy of an object into a file, writable properties, creation times, children by
// original name, the next object of a type and the client's self-description.
TEST(PortableDevice, TheWholeInterfaceAnswersAsTheDeviceSays) {
    const std::wstring base = MakeDevice(L"Interface", 2,
                                         "[Device]\r\nProtocol=MSC:\r\nSerialNumber=SN-4711\r\n"
                                         "[Card\\DCIM\\f100.txt]\r\nFormat={38010000-AE6C-4804-98BA-C57B46965FE7}\r\nCanWrite=1\r\n"
                                         "Created=2024-02-29 13:14:15\r\nOriginalName=IMG_0001.JPG\r\n"
                                         "[Card\\DCIM\\f101.txt]\r\nFormat={30ABA7AC-6FFD-4C23-A359-3E9B52F3F1C8}\r\n");
    test::WriteFileBytes(base + L"\\Card\\DCIM\\f101.txt", std::string(300000, 'q') + "end");
    TPortableDeviceManager manager;
    TPortableDevice* device = manager.GetDeviceByID(L"\\\\?\\SIM#interface");
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->DeviceName(), L"Interface");
    EXPECT_EQ(device->Protocol(), L"MSC:");
    EXPECT_EQ(device->SerialNumber(), L"SN-4711");
    EXPECT_EQ(manager.GetDeviceByID(L"\\\\?\\sim#nothing"), nullptr);
    EXPECT_EQ(manager.SelectedDevice(), nullptr);

    device = manager.GetDeviceByID(L"\\\\?\\sim#Interface");
    ASSERT_NE(device, nullptr);
    TPortableDeviceContent& content = device->Content();
    ASSERT_TRUE(content.Refresh(nullptr));
    ASSERT_NE(content.DeviceObject(), nullptr);
    EXPECT_EQ(content.DeviceObject()->ObjectID(), L"DEVICE");

    // Files by their type from a starting index; the index stays on the one found.
    int index = 1;
    TPortableDeviceObject* first = content.FindNextObject(otFile, index);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ObjectID(), L"Card\\DCIM\\f100.txt");
    EXPECT_EQ(index, first->Index());
    ++index;
    TPortableDeviceObject* second = content.FindNextObject(otFile, index);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ObjectID(), L"Card\\DCIM\\f101.txt");
    ++index;
    EXPECT_EQ(content.FindNextObject(otFile, index), nullptr);
    EXPECT_EQ(index, content.ObjectCount());

    // Formats by their GUID, with the extension a name without one gets.
    EXPECT_EQ(first->ObjectFormat(), ofExif);
    EXPECT_EQ(first->ObjectExtension(), L"jpg");
    EXPECT_EQ(first->AddNameExtension(L"photo"), L"photo.jpg");
    EXPECT_EQ(first->AddNameExtension(L"photo.jpeg"), L"photo.jpeg");
    EXPECT_EQ(first->AddNameExtension(L"Dir.x\\photo"), L"Dir.x\\photo.jpg");
    EXPECT_EQ(second->ObjectFormat(), ofM4a);
    EXPECT_EQ(second->AddNameExtension(L"song"), L"song.m4a");
    TPortableDeviceObject* folder = content.GetObjectByPath(L"Card\\DCIM");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->ObjectFormat(), ofUnknown);
    EXPECT_EQ(folder->AddNameExtension(L"name"), L"name");

    EXPECT_TRUE(first->CanWriteProperty(opCreationTime));
    EXPECT_FALSE(second->CanWriteProperty(opLastWriteTime));
    SYSTEMTIME created{2024, 2, 0, 29, 13, 14, 15, 0};
    DATE expected = 0;
    SystemTimeToVariantTime(&created, &expected);
    EXPECT_DOUBLE_EQ(first->CreationTime(), expected);
    EXPECT_EQ(folder->GetChildByOriginalName(L"img_0001.jpg"), first);
    EXPECT_EQ(folder->GetChildByOriginalName(L"f100.txt"), nullptr);

    // Copied whole through the device's stream, in its buffer size.
    test::TempDir out;
    const std::wstring copy = out.File(L"f101.m4a");
    test::WriteFileBytes(copy, std::string(400000, 'z'));  // replaced, not overwritten in place
    EXPECT_EQ(second->CopyToFile(copy), S_OK);
    EXPECT_EQ(test::ReadFileBytes(copy), std::string(300000, 'q') + "end");
    EXPECT_HRESULT_FAILED(second->CopyToFile(out.File(L"missing\\f101.m4a")));

    w32::ComPtr<IPortableDeviceValues> client = manager.GetClientInformation();
    ASSERT_TRUE(client);
    ULONG major = 0, minor = 9, revision = 0;
    LONG quality = 0;
    EXPECT_EQ(client->GetUnsignedIntegerValue(wpd::kClientMajorVersion, &major), S_OK);
    EXPECT_EQ(client->GetUnsignedIntegerValue(wpd::kClientMinorVersion, &minor), S_OK);
    EXPECT_EQ(client->GetUnsignedIntegerValue(wpd::kClientRevision, &revision), S_OK);
    EXPECT_EQ(client->GetSignedIntegerValue(wpd::kClientSecurityQualityOfService, &quality), S_OK);
    EXPECT_EQ(major, 1u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(revision, 4u);
    EXPECT_EQ(quality, 0x20000);
}

// Each member carries the GUID that Windows' portable-device headers define for its format
// (written out here, not taken from the table under test) and is found again from it; an
// unknown GUID is ofUnknown.
TEST(PortableDevice, EachObjectFormatHasTheSystemsGuid) {
    const wchar_t* const guids[] = {
        L"{30000000-AE6C-4804-98BA-C57B46965FE7}",  // UNSPECIFIED
        L"{30020000-AE6C-4804-98BA-C57B46965FE7}",  // SCRIPT
        L"{30030000-AE6C-4804-98BA-C57B46965FE7}",  // EXECUTABLE
        L"{30040000-AE6C-4804-98BA-C57B46965FE7}",  // TEXT
        L"{30050000-AE6C-4804-98BA-C57B46965FE7}",  // HTML
        L"{30060000-AE6C-4804-98BA-C57B46965FE7}",  // DPOF
        L"{30070000-AE6C-4804-98BA-C57B46965FE7}",  // AIFF
        L"{30080000-AE6C-4804-98BA-C57B46965FE7}",  // WAVE
        L"{30090000-AE6C-4804-98BA-C57B46965FE7}",  // MP3
        L"{300A0000-AE6C-4804-98BA-C57B46965FE7}",  // AVI
        L"{300B0000-AE6C-4804-98BA-C57B46965FE7}",  // MPEG
        L"{300C0000-AE6C-4804-98BA-C57B46965FE7}",  // ASF
        L"{38010000-AE6C-4804-98BA-C57B46965FE7}",  // EXIF
        L"{38020000-AE6C-4804-98BA-C57B46965FE7}",  // TIFFEP
        L"{38030000-AE6C-4804-98BA-C57B46965FE7}",  // FLASHPIX
        L"{38040000-AE6C-4804-98BA-C57B46965FE7}",  // BMP
        L"{38050000-AE6C-4804-98BA-C57B46965FE7}",  // CIFF
        L"{38070000-AE6C-4804-98BA-C57B46965FE7}",  // GIF
        L"{38080000-AE6C-4804-98BA-C57B46965FE7}",  // JFIF
        L"{38090000-AE6C-4804-98BA-C57B46965FE7}",  // PCD
        L"{380A0000-AE6C-4804-98BA-C57B46965FE7}",  // PICT
        L"{380B0000-AE6C-4804-98BA-C57B46965FE7}",  // PNG
        L"{380D0000-AE6C-4804-98BA-C57B46965FE7}",  // TIFF
        L"{380E0000-AE6C-4804-98BA-C57B46965FE7}",  // TIFFIT
        L"{380F0000-AE6C-4804-98BA-C57B46965FE7}",  // JP2
        L"{38100000-AE6C-4804-98BA-C57B46965FE7}",  // JPX
        L"{B8810000-AE6C-4804-98BA-C57B46965FE7}",  // WINDOWSIMAGEFORMAT
        L"{B9010000-AE6C-4804-98BA-C57B46965FE7}",  // WMA
        L"{B9810000-AE6C-4804-98BA-C57B46965FE7}",  // WMV
        L"{BA100000-AE6C-4804-98BA-C57B46965FE7}",  // WPLPLAYLIST
        L"{BA110000-AE6C-4804-98BA-C57B46965FE7}",  // M3UPLAYLIST
        L"{BA120000-AE6C-4804-98BA-C57B46965FE7}",  // MPLPLAYLIST
        L"{BA130000-AE6C-4804-98BA-C57B46965FE7}",  // ASXPLAYLIST
        L"{BA140000-AE6C-4804-98BA-C57B46965FE7}",  // PLSPLAYLIST
        L"{BA060000-AE6C-4804-98BA-C57B46965FE7}",  // ABSTRACT_CONTACT_GROUP
        L"{BA0B0000-AE6C-4804-98BA-C57B46965FE7}",  // ABSTRACT_MEDIA_CAST
        L"{BE020000-AE6C-4804-98BA-C57B46965FE7}",  // VCALENDAR1
        L"{BE030000-AE6C-4804-98BA-C57B46965FE7}",  // ICALENDAR
        L"{BB810000-AE6C-4804-98BA-C57B46965FE7}",  // ABSTRACT_CONTACT
        L"{BB820000-AE6C-4804-98BA-C57B46965FE7}",  // VCARD2
        L"{BB830000-AE6C-4804-98BA-C57B46965FE7}",  // VCARD3
        L"{077232ED-102C-4638-9C22-83F142BFC822}",  // ICON
        L"{BA820000-AE6C-4804-98BA-C57B46965FE7}",  // XML
        L"{B9030000-AE6C-4804-98BA-C57B46965FE7}",  // AAC
        L"{B9040000-AE6C-4804-98BA-C57B46965FE7}",  // AUDIBLE
        L"{B9060000-AE6C-4804-98BA-C57B46965FE7}",  // FLAC
        L"{B9020000-AE6C-4804-98BA-C57B46965FE7}",  // OGG
        L"{B9820000-AE6C-4804-98BA-C57B46965FE7}",  // MP4
        L"{30ABA7AC-6FFD-4C23-A359-3E9B52F3F1C8}",  // M4A
        L"{B9830000-AE6C-4804-98BA-C57B46965FE7}",  // MP2
        L"{BA830000-AE6C-4804-98BA-C57B46965FE7}",  // MICROSOFT_WORD
        L"{BA840000-AE6C-4804-98BA-C57B46965FE7}",  // MHT_COMPILED_HTML
        L"{BA850000-AE6C-4804-98BA-C57B46965FE7}",  // MICROSOFT_EXCEL
        L"{BA860000-AE6C-4804-98BA-C57B46965FE7}",  // MICROSOFT_POWERPOINT
        L"{B1020000-AE6C-4804-98BA-C57B46965FE7}",  // NETWORK_ASSOCIATION
        L"{B1030000-AE6C-4804-98BA-C57B46965FE7}",  // X509V3CERTIFICATE
        L"{B1040000-AE6C-4804-98BA-C57B46965FE7}",  // MICROSOFT_WFC
        L"{B9840000-AE6C-4804-98BA-C57B46965FE7}",  // 3GP
        L"{E5172730-F971-41EF-A10B-2271A0019D7A}",  // 3GPA
        L"{30010000-AE6C-4804-98BA-C57B46965FE7}",  // PROPERTIES_ONLY
    };
    static_assert(std::size(guids) == kObjectFormatCount);
    for (int i = 0; i < kObjectFormatCount; ++i) {
        const auto format = static_cast<TObjectFormat>(i);
        wchar_t text[40]{};
        ASSERT_GT(StringFromGUID2(ObjectFormatGuid(format), text, 40), 0);
        EXPECT_EQ(std::wstring(text), guids[i]) << i;
        GUID guid{};
        ASSERT_EQ(IIDFromString(guids[i], &guid), S_OK) << i;
        EXPECT_EQ(ObjectFormatFromGuid(guid), format) << i;
    }
    EXPECT_EQ(ObjectFormatFromGuid(GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}), ofUnknown);
    EXPECT_EQ(ObjectFormatExtension(ofPng), L"png");
    EXPECT_EQ(ObjectFormatExtension(ofX509Ceritficate), L"x509");
    EXPECT_EQ(ObjectFormatExtension(ofPropsOnly), L"");
    EXPECT_EQ(ObjectFormatExtension(ofExecutable), L"");
}

// A stream copy in small pieces stops at the first read that gives nothing.
TEST(PortableDevice, CopyStreamDataCopiesUntilTheSourceIsEmpty) {
    auto source = w32::ComPtr<IStream>::Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>("0123456789abcdef"), 16));
    auto dest = w32::ComPtr<IStream>::Attach(SHCreateMemStream(nullptr, 0));
    ASSERT_TRUE(source && dest);
    // The last read, short of the buffer and then empty, answers S_FALSE: a success.
    EXPECT_HRESULT_SUCCEEDED(CopyStreamData(source.Get(), dest.Get(), 5));
    STATSTG stat{};
    dest->Stat(&stat, STATFLAG_NONAME);
    EXPECT_EQ(stat.cbSize.QuadPart, 16u);
    LARGE_INTEGER zero{};
    dest->Seek(zero, STREAM_SEEK_SET, nullptr);
    char back[16]{};
    ULONG read = 0;
    dest->Read(back, 16, &read);
    EXPECT_EQ(std::string(back, read), "0123456789abcdef");
}

TEST(DeviceNames, UnsafeNamesBecomeSafe) {
    for (const NameCase& c : kNames) EXPECT_EQ(SafeFileName(c.name), c.safe) << c.name;
}

TEST(HendraSettings, CommandLine) {
    THendraCommandLine line = ParseHendraCommandLine({L"Phone", L"/f", L"-c"}, L"C:\\Tasks\\");
    EXPECT_EQ(line.TaskName, L"C:\\Tasks\\Phone.hnj");
    EXPECT_TRUE(line.ForceTask);
    EXPECT_TRUE(line.CloseProg);
    EXPECT_FALSE(line.DarkMode);
    EXPECT_EQ(ParseHendraCommandLine({L"C:\\X\\Phone.hnj"}, L"C:\\Tasks\\").TaskName, L"C:\\X\\Phone.hnj");
    EXPECT_TRUE(ParseHendraCommandLine({L"/"}, L"C:\\Tasks\\").DarkMode);
}

TEST(HendraSettings, DestinationPlaceholders) {
    TheRoot();
    EXPECT_EQ(ExpandDeviceDestination(L"D:\\Backup\\%device%\\%date%", L"Phone"), L"D:\\Backup\\Phone\\2027-01-01");
    EXPECT_EQ(ExpandDeviceDestination(L"%YAW%", L"Phone"), L"2026-53");
    EXPECT_EQ(ExpandDeviceDestination(L"%week%-%dnw%-%day%-%month%-%year%", L""), L"53-5-001-01-2027");
    EXPECT_EQ(ExpandDeviceDestination(L"D:\\B\\%device%", L"..\\x"), L"D:\\B\\.._x");
}

TEST(HendraSettings, TimeSlot) {
    TTimePeriod p;
    const double today = 46000;
    p.Mode = tmLastDays;
    p.Days = 7;
    EXPECT_TRUE(MatchesTimeSlot(p, today - 7 + 0.9, today));
    EXPECT_FALSE(MatchesTimeSlot(p, today - 7.1, today));
    p.Mode = tmPrevDays;
    EXPECT_TRUE(MatchesTimeSlot(p, today - 7.1, today));
    p.Mode = tmSpan;
    p.Dat1 = today - 2;
    p.Dat2 = today - 1;
    EXPECT_TRUE(MatchesTimeSlot(p, today - 0.5, today));
    EXPECT_FALSE(MatchesTimeSlot(p, today + 0.5, today));
}

}  // namespace
