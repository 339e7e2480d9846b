#pragma once
// Fenrik's window: finds a running Wardel, posts it "WardelForce" half a second after the start
// and closes two seconds later; without Wardel it says so and closes after two seconds. With the
// option "quiet" the same happens without the window being shown.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "platform/ui/windows/Timer.h"
#include "suite/controls/buttons/NxButton.h"

class TfrmStartWdBackup : public ui::Form {
public:
    // `args`: the command line without the program's own name.
    explicit TfrmStartWdBackup(const std::vector<std::wstring>& args);

    bool IsQuiet() const noexcept { return Quiet; }

    ui::ImageList imlGlyphs{24};
    ui::ImageList imlIcons{32};
    ui::Image imgIcon;
    ui::Label laInfo;
    TNxButton btClose;
    ui::Timer Timer{500, false};

private:
    void FormCreate(const std::vector<std::wstring>& args);
    void ReadOptions(const std::vector<std::wstring>& args);
    void TimerTimer();

    bool SendMsg = false;
    bool UseDarkMode = false;
    UINT msgId = 0;
    HWND WindowHandle = nullptr;
    bool Quiet = false;
};
