#pragma once
// The error mail after an unattended run with errors: the run log's lines sent to the
// recipients of the mail settings. Failures are silent; the run log has the errors anyway.
#include <string>
#include <vector>

#include "programs/lunsett/settings/LsGroups.h"

namespace lunsett {

void SendErrorReport(const TMailData& mail, const std::vector<std::wstring>& logList, int errCount,
                     const std::wstring& progVersName);

}  // namespace lunsett
