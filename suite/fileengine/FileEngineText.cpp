#include "suite/fileengine/FileEngineText.h"

#include "platform/i18n/Translate.h"
#include "platform/runtime/Exceptions.h"

std::wstring FormatEngineText(std::wstring_view fmt, std::initializer_list<rtl::FormatArg> args) {
    std::wstring translated = _(fmt);
    try {
        return rtl::Format(translated, args);
    } catch (const rtl::EConvertError&) {
        return L"Format error: " + translated;
    }
}
