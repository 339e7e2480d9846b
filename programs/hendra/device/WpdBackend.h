#pragma once
// Where the device tool's WPD objects come from: the system's COM classes, or in test builds with
// SUITE_PORTABLE_DEVICES=<folder> the simulated devices of that folder (tests/doubles/wpd).
// Chosen once, at the first call.
#include <windows.h>

HRESULT WpdCreateInstance(REFCLSID clsid, REFIID iid, void** object);

#ifdef SUITE_TEST_SEAMS
#include <string>

// The simulated devices' class objects (tests/doubles/wpd/FolderDevice.h describes the folder).
HRESULT FolderDeviceCreateInstance(const std::wstring& root, REFCLSID clsid, REFIID iid, void** object);
#endif
