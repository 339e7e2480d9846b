#include "tests/gallery/forms/Gallery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/i18n/Translate.h"
#include "platform/ui/Application.h"
#include "platform/ui/look/Scale.h"
#include "suite/core/startup/LangUtils.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/StyleUtils.h"
#include "tests/support/Contrast.h"
#include "tests/support/Png.h"
#include "tests/support/Gui.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowInspector.h"

namespace gallery {
namespace {

Variant ReadVariant() {
    Variant variant;
    const char* given = std::getenv("SUITE_GALLERY_VARIANT");
    const std::string text = given ? given : "en-light";
    variant.language = text.rfind("de", 0) == 0 ? L"de" : L"en";
    variant.dark = text.find("dark") != std::string::npos;
    variant.dpi = ui::DpiOfWindow(nullptr);
    return variant;
}

std::wstring OutputFolder() {
    const std::wstring folder = test::BinaryDir() + L"\\..\\gallery";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring variantFolder = folder + L"\\" + CurrentVariant().Name();
    CreateDirectoryW(variantFolder.c_str(), nullptr);
    return variantFolder;
}

// One line per finding, marked "known" when the list of known findings holds it.
std::string FindingsText(const std::vector<test::Finding>& findings) {
    std::string text;
    for (const test::Finding& f : findings)
        text += (test::KnownFindings::Default().Covers(f) ? "known\t" : "new\t") + test::Narrow(f.Line()) + "\n";
    return text;
}

// The text of a window that holds no controls (a menu, a combo box's drop-down list) is out of
// the inspector's contrast rule: it is measured here within `area` (the window's pixels),
// against a dark background in the dark style.
void ExpectReadableText(HWND window, const RECT& area) {
    const test::Pixels pixels = test::ScreenPixels(window);
    const test::TextContrast items = test::MeasureTextContrast(pixels, area);
    if (CurrentVariant().dark) {
        EXPECT_LT(test::RelativeLuminance(items.back), 0.2) << std::hex << items.back;
    }
    EXPECT_GE(items.ratio, 4.5) << std::hex << "text " << items.text << " on " << items.back;
}

void ExpectReadableMenu(HWND menu) {
    if (test::ClassOf(menu) != L"#32768") return;
    RECT window{};
    GetWindowRect(menu, &window);
    ExpectReadableText(menu, RECT{3, 3, window.right - window.left - 3, window.bottom - window.top - 3});
}

}  // namespace

std::wstring Variant::Name() const {
    return language + (dark ? L"-dark-" : L"-light-") + std::to_wstring(dpi);
}

const Variant& CurrentVariant() {
    static const Variant variant = ReadVariant();
    return variant;
}

void PrepareVariant() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    // Aware of the DPI like the programs (their manifest), so a 144 DPI display draws at 144.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The gallery inspects every form itself, with the pixel rules as well.
    test::InspectHarnessForms(false);
    i18n::SetLocaleFolder(test::BinaryDir() + L"\\bin\\locale");
    i18n::AddDomainForResourceString(kRuntimeTextDomain);
    i18n::AddDomainForResourceString(L"Units");
    SetTranslationExclusions();
    // English is the language the texts are written in: no catalogue.
    i18n::UseLanguage(CurrentVariant().language == L"de" ? L"de" : L"");
    ui::App().Initialize();
    SetDarkStyleName(DarkStyle);
    SetDarkMode(CurrentVariant().dark);
}

void BeginForm() { ClearMissingIconNames(); }

void Capture(HWND window, const std::wstring& form) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    test::PumpMessages();
    test::InspectOptions options;
    options.formName = form;
    options.darkStyle = CurrentVariant().dark;
    options.missingIcons = MissingIconNames();
    // The pixel rules read the screen: on a loaded machine a form may still be painting, or
    // another program's window may pass over it. A fault of the form stays; a moment passes.
    // Known findings stay too: waiting for them would only keep the form open.
    std::vector<test::Finding> findings = test::InspectWindow(window, options);
    const auto readsPixels = [](const test::Finding& f) {
        return (f.rule == test::kRuleCovered || f.rule == test::kRuleLowContrast) &&
               !test::KnownFindings::Default().Covers(f);
    };
    for (int attempt = 0; attempt < 10 && std::any_of(findings.begin(), findings.end(), readsPixels); ++attempt) {
        Sleep(500);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        test::PumpMessages();
        findings = test::InspectWindow(window, options);
    }
    const std::wstring base = OutputFolder() + L"\\" + form;
    EXPECT_TRUE(test::WritePng(base + L".png", test::ScreenPixels(window))) << test::Narrow(base);
    test::WriteFileBytes(base + L".txt", FindingsText(findings));
    SCOPED_TRACE(test::Narrow(form + L" (" + CurrentVariant().Name() + L")"));
    test::ReportFindings(findings);
    ExpectReadableMenu(window);
}

HWND CaptureMenu(DWORD pid, const std::function<void()>& open, const std::wstring& form) {
    BeginForm();
    HWND menu = nullptr;
    // Asked again only after a while: a second request that arrives while the menu is open
    // opens it anew and closes the one being captured.
    DWORD asked = 0;
    const bool shown = test::WaitForCondition(
        [&] {
            if (asked == 0 || GetTickCount() - asked > 5000) {
                open();
                asked = GetTickCount();
            }
            return (menu = test::FindProcessWindow(pid, L"#32768")) != nullptr;
        },
        20000);
    EXPECT_TRUE(shown) << test::Narrow(form) << ": no menu showed";
    if (!shown) return nullptr;
    test::FlushMessages(menu);
    Capture(menu, form);
    return menu;
}

HWND CaptureDropDown(HWND combo, const std::wstring& form, const std::vector<std::wstring>& entries, int lead) {
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    test::PumpMessages();
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    const bool shown = GetComboBoxInfo(combo, &info) && info.hwndList && IsWindowVisible(info.hwndList);
    EXPECT_TRUE(shown) << test::Narrow(form) << ": the list did not drop down";
    if (!shown) return nullptr;
    SCOPED_TRACE(test::Narrow(form + L" (" + CurrentVariant().Name() + L")"));
    HWND list = info.hwndList;
    RECT client{};
    GetClientRect(list, &client);
    const HDC dc = GetDC(list);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    for (const std::wstring& text : entries) {
        SIZE need{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &need);
        EXPECT_LE(lead + need.cx, client.right) << "entry \"" << test::Narrow(text) << "\"";
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    Capture(list, form);
    // Only the entries' text: what the list draws before it and its scroll bar have colours of their own.
    RECT window{};
    GetWindowRect(list, &window);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    const int left = origin.x - window.left, top = origin.y - window.top;
    ExpectReadableText(list, RECT{left + lead, top + 1, left + client.right - 1, top + client.bottom - 1});
    return list;
}

void CaptureModal(const std::wstring& form, const std::function<void()>& open,
                  const std::function<void(HWND dialog)>& prepare) {
    CaptureModalPages(open, {{form, prepare}});
}

void CaptureModalPages(const std::function<void()>& open, const std::vector<Page>& pages) {
    BeginForm();
    test::DialogDriver driver(60000);
    driver.Then([&](HWND dialog) {
        for (const Page& page : pages) {
            if (page.show) page.show(dialog);
            if (!page.form.empty()) Capture(dialog, page.form);
        }
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    open();
}

}  // namespace gallery
