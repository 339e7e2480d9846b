#pragma once
// The hint window: a small window beside the main window with an icon by the hint's kind, a
// text that decides its size, and a "Close" button; it may close by itself after a delay.
// Wardel shows destination problems in it without stopping its work.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "platform/ui/windows/Timer.h"

// The kinds of hint, as indexes of the window's icons; htNone shows no icon.
enum THintType { htWarning = 0, htError = 1, htInformation = 2, htQuestion = 3, htNone = 4 };

class TfrmShowHint final : public ui::Form {
public:
    TfrmShowHint();

    // Shows the hint without waiting; an empty text does nothing. `pos` is the top-left corner
    // (CenterOnMainFormPos centres it on the main window); a `delay` above 0 closes it after
    // that many seconds.
    void Execute(POINT pos, int hintType, const std::wstring& title, const std::wstring& hint, int delay);

    // The pieces a test looks at.
    const ui::Image& Icon() const { return imgIcon; }
    const ui::Timer& DelayTimer() const { return Timer; }

private:
    void Arrange();

    ui::ImageList imlIcons{32};
    ui::Image imgIcon;
    ui::Label stInfo;
    ui::Button btClose;
    ui::Timer Timer{5000, false};
    bool showIcon_ = false;
};

// Runs Execute of the program's hint window, made on first use.
void ShowHintWindow(std::unique_ptr<TfrmShowHint>& window, POINT pos, int hintType, const std::wstring& title,
                    const std::wstring& hint, int delay);
