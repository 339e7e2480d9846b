/*
 * Fills a printer record from one INI section and keeps the INI name in a single static string,
 * which later callers read to find the file with the view settings.
 */
#include "suite/controls/viewer/PrinterSettingsIni.h"

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/MemIniFile.h"

namespace {

// A function-local static is built on first use, so it also works during the start-up of other
// static objects.
std::wstring& ViewIni() {
    static std::wstring name;
    return name;
}

}  // namespace

const std::wstring& ViewSettingsIniName() { return ViewIni(); }

TPrinterSettings LoadPrinterSettings(const std::wstring& IniName, const std::wstring& Section) {
    // Stored before the check for empty arguments: a call with an empty section still names the
    // view settings file, and an empty name clears it.
    ViewIni() = IniName;
    TPrinterSettings settings;
    settings.Init();
    if (IniName.empty() || Section.empty()) return settings;
    // Init runs again in the handler because an exception may come after some keys were already
    // copied.
    try {
        const rtl::MemIniFile ini(IniName);
        settings.PrtName = ini.ReadString(Section, L"Printer", settings.PrtName);
        settings.Margins.top = ini.ReadInteger(Section, L"TopMargin", settings.Margins.top);
        settings.Margins.bottom = ini.ReadInteger(Section, L"BottomMargin", settings.Margins.bottom);
        settings.Margins.left = ini.ReadInteger(Section, L"LeftMargin", settings.Margins.left);
        settings.Margins.right = ini.ReadInteger(Section, L"RightMargin", settings.Margins.right);
        settings.FontName = ini.ReadString(Section, L"FontName", settings.FontName);
        settings.FontSize = ini.ReadInteger(Section, L"FontSize", settings.FontSize);
        // Only the low four bits are kept: a stored 19 gives 3.
        settings.FontStyle = static_cast<std::uint8_t>(ini.ReadInteger(Section, L"FontStyle", 0) & 0x0F);
        const int orientation = ini.ReadInteger(Section, L"Orientation", 0);
        settings.Orientation = static_cast<std::uint8_t>(orientation == 1 ? 1 : 0);
    } catch (const rtl::Exception&) {
        // An unreadable file is treated like a missing one: nothing is reported here.
        settings.Init();
    }
    return settings;
}
