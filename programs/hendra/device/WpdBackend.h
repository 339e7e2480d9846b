#pragma once
// Where the device tool's WPD objects come from: the system's COM classes, or in test builds with
// SUITE_PORTABLE_DEVICES=<folder> the simulated devices of that folder (tests/doubles/wpd).
// Chosen once, at the first call.
#include <windows.h>

HRESULT WpdCreateInstance(REFCLSID clsid, REFIID iid, void** object);
