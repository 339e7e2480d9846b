/*
 * Chooses between the texts for none, one and many, then formats the count.
 */
#include "suite/fileengine/readside/CountText.h"

#include "suite/core/ui/WinUtils.h"

std::wstring FormatCountText(const std::wstring& ZeroText, const std::wstring& OneText,
                             const std::wstring& ManyFormat, int Count, bool Thousands) {
    if (Count == 1) return OneText;
    if (Count == 0 && !ZeroText.empty()) return ZeroText;
    if (Thousands && Count >= 10000) {
        std::wstring format = ManyFormat;
        // The "n" specifier takes a floating value, hence the double below. Adding 4 steps over
        // the inserted "%.0n".
        for (std::size_t pos = 0; (pos = format.find(L"%u", pos)) != std::wstring::npos; pos += 4)
            format.replace(pos, 2, L"%.0n");
        return SafeFormat(format, {static_cast<double>(Count)});
    }
    return SafeFormat(ManyFormat, {Count});
}
