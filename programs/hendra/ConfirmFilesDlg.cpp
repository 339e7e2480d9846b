#include "programs/hendra/ConfirmFilesDlg.h"

bool ExecuteConfirmFiles(TConfMode, TContextMode, const std::wstring&, const std::wstring&, const std::wstring&,
                         const std::wstring&, const std::wstring&, const std::wstring&, const std::string&, int, bool,
                         int, TFileTransferList&) {
    return false;
}

bool ExecuteConfirmFiles(TConfMode, TContextMode, const std::wstring&, const std::wstring&, const std::wstring&,
                         const std::wstring&, const std::wstring&, const std::wstring&, bool, int,
                         TFileTransferList&) {
    return false;
}
