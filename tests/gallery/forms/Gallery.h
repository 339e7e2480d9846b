#pragma once
// The gallery: each form of the suite shown as a user meets it, in one variant per run (language,
// style; the DPI is the display's), inspected with every rule of the window inspector and saved
// as <build>/../gallery/<variant>/<form>.png with its findings beside it in <form>.txt.
// The variant comes from SUITE_GALLERY_VARIANT ("en-light", "de-dark", ...; "en-light" when unset).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace gallery {

struct Variant {
    std::wstring language;  // "en" or "de"
    bool dark = false;
    int dpi = 96;
    // "de-dark-144"
    std::wstring Name() const;
};

const Variant& CurrentVariant();

// Binds the variant's language and style and the suite's icons for the whole process; the
// fixture's SetUp calls it before any form is made.
void PrepareVariant();

// Call before a form is made: its icon misses are counted from here.
void BeginForm();

// Brings the shown top-level `window` to the front, paints it, inspects it, saves its picture
// and findings under the name `form` ("program.form", file-name safe), and fails the test on
// each finding the known list does not hold.
void Capture(HWND window, const std::wstring& form);

// A pop-up menu of process `pid` that `open` pops up (asked again until it shows), captured as
// `form`; the menu is left open for the caller to close. Its window has no controls to read:
// Capture measures its items' text against their background instead.
HWND CaptureMenu(DWORD pid, const std::function<void()>& open, const std::wstring& form);

// Drops down the list of `combo` and captures it as `form`: each of `entries` (the texts the
// list shows) must fit the list's width less `lead` pixels (what the list draws before each
// text, e.g. a check box), and the texts be readable. The list is left open for the caller.
HWND CaptureDropDown(HWND combo, const std::wstring& form, const std::vector<std::wstring>& entries, int lead = 0);

// Runs `open` (which shows a modal dialog and returns when it closes), captures the first
// dialog it shows as `form` after `prepare` (when given) has filled it, then closes it.
void CaptureModal(const std::wstring& form, const std::function<void()>& open,
                  const std::function<void(HWND dialog)>& prepare = {});

// A dialog of several pages or states: each (form, show) pair first sets the dialog's state
// with `show`, then captures it as `form` (a page without a form captures what its `show`
// opens itself); the dialog is closed after the last.
struct Page {
    std::wstring form;
    std::function<void(HWND dialog)> show;
};
void CaptureModalPages(const std::function<void()>& open, const std::vector<Page>& pages);

}  // namespace gallery
