#pragma once
// A small modeless window through which a long operation shows what it is doing (a status
// line, an info line and a progress bar) and learns whether the user pressed Cancel.
#include <windows.h>

#include <functional>
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/progress/Prgrss.h"
#include "suite/core/ui/WinUtils.h"

// Shortens a path by replacing its first folders with "..." (then dropping the drive) until
// `measure` of the text fits `maxWidth`; a text without folders stays as it is.
std::wstring MinimizePathName(const std::wstring& text, int maxWidth,
                              const std::function<int(const std::wstring&)>& measure);

class TStatusWindow : public ui::Form {
public:
    TStatusWindow();

    // Shows the window, or updates it when it is shown already (keeping the bar and the place).
    // `interval` > 0: a moving block at that period; < 0: a position bar; 0: no bar.
    void ShowStatus(POINT pos, const std::wstring& titel, const std::wstring& stat, bool allowBreak, int interval);
    void SetStatus(const std::wstring& text);
    void SetInfo(const std::wstring& text);
    // Clamped to the bar's range.
    void SetProgress(int value);
    // The user pressed Cancel since the window was shown.
    bool Stopped = false;

    ui::ImageList imlGlyphs{24};
    ui::Label StatusLabel, ProgLabel;
    TNewProgressBar ProgressBar;
    TNxButton btnCancel;

private:
    std::wstring Shortened(const std::wstring& text, const ui::Label& label) const;
    void CenterCancel();
};
