#pragma once
// Moving a folder to the Recycle Bin, as the directory chooser's "To recycle bin" does. Test
// builds send the folder into the folder SUITE_RECYCLE_DIR names instead, so tests never fill
// the real bin (Wine moves such folders into the desktop's trash of the machine).
#include <windows.h>

#include <string>

class TRecycleBin {
public:
    virtual ~TRecycleBin() = default;
    // S_OK when the folder went to the bin.
    virtual HRESULT RecycleFolder(HWND owner, const std::wstring& dir) = 0;
};

// The bin in use, chosen at the first call.
TRecycleBin& RecycleBin();
