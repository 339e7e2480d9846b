/*
 * Looks up the translation first, then fills the arguments into the translated format.
 */
#include "suite/fileengine/FileEngineText.h"

#include "platform/i18n/Translate.h"
#include "suite/core/ui/WinUtils.h"

std::wstring FormatEngineText(std::wstring_view fmt, std::initializer_list<rtl::FormatArg> args) {
    return SafeFormat(_(fmt), args);
}
