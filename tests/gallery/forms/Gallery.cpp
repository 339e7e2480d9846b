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

// A menu window and a combo box's drop-down list hold no controls: the inspector's contrast
// rule cannot read their items, so their text is measured here, against a dark background in
// the dark style.
void ExpectReadableMenu(HWND menu) {
    if (test::ClassOf(menu) != L"#32768" && test::ClassOf(menu) != L"ComboLBox") return;
    const test::Pixels pixels = test::ScreenPixels(menu);
    const test::TextContrast items =
        test::MeasureTextContrast(pixels, RECT{3, 3, pixels.Width() - 3, pixels.Height() - 3});
    if (CurrentVariant().dark) {
        EXPECT_LT(test::RelativeLuminance(items.back), 0.2) << std::hex << items.back;
    }
    EXPECT_GE(items.ratio, 4.5) << std::hex << "text " << items.text << " on " << items.back;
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

HWND CaptureDropDown(HWND combo, const std::wstring& form, int lead) {
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    test::PumpMessages();
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    const bool shown = GetComboBoxInfo(combo, &info) && info.hwndList && IsWindowVisible(info.hwndList);
    EXPECT_TRUE(shown) << test::Narrow(form) << ": the list did not drop down";
    if (!shown) return nullptr;
    // Each entry fits the list's width beside what the list draws before it.
    RECT client{};
    GetClientRect(info.hwndList, &client);
    const HDC dc = GetDC(info.hwndList);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    const int count = static_cast<int>(std::min<LRESULT>(SendMessageW(combo, CB_GETCOUNT, 0, 0), 256));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length <= 0 || length > 1024) continue;
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        SIZE need{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &need);
        EXPECT_LE(lead + need.cx, client.right) << test::Narrow(form) << ": entry \"" << test::Narrow(text) << "\"";
    }
    SelectObject(dc, old);
    ReleaseDC(info.hwndList, dc);
    Capture(info.hwndList, form);
    return info.hwndList;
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
