/*
 * Creates WPD objects as in-process COM servers, or in test builds through the folder device
 * factory.
 */
#include "programs/hendra/device/WpdBackend.h"

#include <string>

namespace {

#ifdef SUITE_TEST_SEAMS
std::wstring SimulatedDeviceRoot() {
    wchar_t value[MAX_PATH]{};
    DWORD length = GetEnvironmentVariableW(L"SUITE_PORTABLE_DEVICES", value, MAX_PATH);
    // A value too long for the buffer gives the needed size, so it counts as unset.
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}
#endif

}  // namespace

HRESULT WpdCreateInstance(REFCLSID clsid, REFIID iid, void** object) {
#ifdef SUITE_TEST_SEAMS
    static const std::wstring root = SimulatedDeviceRoot();
    if (!root.empty()) return FolderDeviceCreateInstance(root, clsid, iid, object);
#endif
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}
