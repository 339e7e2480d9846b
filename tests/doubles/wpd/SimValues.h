#pragma once
// The simulated value set and key collection (the WPD value types MinGW declares).
#include <windows.h>
#include <portabledevicetypes.h>

IPortableDeviceValues* NewSimValues();
IPortableDeviceKeyCollection* NewSimKeyCollection();
