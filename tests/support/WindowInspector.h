#pragma once
// Looks at a shown form as a person would: every visible control must lie inside its parent,
// must not cover a sibling (only a group box, a panel or a page holds controls), must have room
// for its caption, must show something on the screen, must show its list entries whole, must
// draw only icons that exist and, in the dark style, text that can be read; the Tab key must
// reach every control that takes input in the screen's order (a radio group at one button, a
// page control's tabs too). Every page of a page control is looked at. Each failure names the
// form, the control and the rule, so a list of known findings can hold the ones not mended yet.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/Contrast.h"

namespace test {

// The rules, by the names findings and the list of known findings use.
inline constexpr const wchar_t* kRuleOutsideParent = L"outside-parent";    // not wholly inside its parent's client area
inline constexpr const wchar_t* kRuleOverlap = L"overlap";                  // two siblings overlap, neither holds the other
inline constexpr const wchar_t* kRuleCaptionClipped = L"caption-clipped";  // the caption does not fit its control
inline constexpr const wchar_t* kRuleItemClipped = L"item-clipped";      // a list's entry does not fit its column
inline constexpr const wchar_t* kRuleCovered = L"covered";                  // visible, yet nothing of it shows on the screen
inline constexpr const wchar_t* kRuleMissingIcon = L"missing-icon";        // an icon name no picture holds
inline constexpr const wchar_t* kRuleLowContrast = L"low-contrast";        // dark style: text below 4.5:1
inline constexpr const wchar_t* kRuleKeyboard = L"keyboard";  // Tab misses a control, keeps the key, or goes against the screen

struct Finding {
    std::wstring form;     // the name the caller gave, else the window class (or caption)
    std::wstring control;  // Class#id "caption"
    std::wstring rule;
    std::wstring detail;
    std::wstring windowClass, caption;  // of the form: the known list may name it by either
    // "form | control | rule: detail"
    std::wstring Line() const;
};

struct InspectOptions {
    std::wstring formName;  // empty: derived from the window
    // The pixel rules (covered, contrast) read the screen: the form must be in front and painted.
    bool pixelRules = true;
    bool darkStyle = false;  // checks the contrast of text
    // Entries of lists: what they hold is the content a user gives them, which the gallery
    // shows; a test's forms hold the test's own data (long temporary paths).
    bool listEntries = true;
    // Every page of each page control is shown and inspected in turn (the one shown first is
    // shown again at the end).
    bool everyPage = true;
    // Icon names the form asked for that nothing holds (the icon loader's record).
    std::vector<std::wstring> missingIcons;
    // And those the form's process shows (a test build of a program, this process too).
    bool programIcons = true;
};

// The name a form is known by: its window class, or its caption when the class is the suite's
// generic one and the form has a caption.
std::wstring FormNameOf(HWND top);
// Describes a control as findings name it: Class#id "caption".
std::wstring DescribeControl(HWND control);

// Every finding on the shown top-level window `top`.
std::vector<Finding> InspectWindow(HWND top, const InspectOptions& options = {});

// The list of known findings not mended yet: one line each, "form | control | rule | reason",
// form and control as patterns where "*" stands for any text; "#" starts a comment line.
class KnownFindings {
public:
    KnownFindings() = default;
    static KnownFindings Parse(const std::string& utf8);
    // tests/support/inspector_known.txt of the source tree (empty when it cannot be read).
    static const KnownFindings& Default();
    bool Covers(const Finding& finding) const;
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        std::wstring form, control, rule;
    };
    std::vector<Entry> entries_;
};

// Fails the running test on each finding the known list does not hold; the known ones are
// printed as warnings. Returns the number of failures.
int ReportFindings(const std::vector<Finding>& findings, const KnownFindings& known = KnownFindings::Default());

// The GUI harness's look at each form it drives, as its step starts: the rules that need no
// pixels (the form has just appeared and may not be painted yet) and no list entries (a test's
// own data fills them). Windows' own dialogs (class "#32770", message boxes and shell dialogs)
// are not the suite's forms and are passed over.
void CheckShownForm(HWND form);
// On by default; the gallery turns it off, as it inspects each form itself with every rule.
void InspectHarnessForms(bool on);

// The controls the keyboard must reach in `top` (of any process): visible, enabled, taking input.
std::vector<HWND> KeyboardControls(HWND top);
// The first radio button of the group `control` belongs to (Tab reaches a group at one of its
// buttons); any other control itself.
HWND RadioGroupOf(HWND control);
// Presses Tab (Shift+Tab when `backwards`) with real keys, as often as it takes, on `top`, the
// foreground window of another process (whose own loop moves the focus), from the control that
// has the focus until the focus comes back to it or stays put.
struct TabWalk {
    std::vector<HWND> focused;    // in order, the control it began on first
    std::size_t roundStart = 0;   // where in `focused` the round begins that Tab goes again and again
    bool stuck = false;           // a Tab press left the focus where it was
};
TabWalk WalkWithRealTab(HWND top, bool backwards = false, std::size_t limit = 200);

// True when `text` matches `pattern` ("*" any text, case-insensitive).
bool MatchesPattern(const std::wstring& pattern, const std::wstring& text);

}  // namespace test
