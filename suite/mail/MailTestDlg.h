#pragma once
// The dialog "Mail delivery status": the outcome of a test mail with an icon, and the SMTP
// conversation log to view or delete.
#include <string>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"

// Icon kinds: 0 warning, 1 error, 2 information, 3 question, 4 none.
enum TMailStatusIcon : int { msiWarning, msiError, msiInformation, msiQuestion, msiNone };

class TMailTestDialog : public ui::Form {
public:
    TMailTestDialog();
    // Always true.
    bool Execute(const std::wstring& text, const std::wstring& logFile, int iconKind);

    const std::wstring& LogFile() const noexcept { return logFile_; }

    ui::ImageList imlGlyphs{24};
    ui::ImageList imlIcons{32};
    ui::Image imgIcon;
    ui::Label lbText;
    ui::GroupBox gbLog;
    TNxButton btnShow, btnDelete, OKBtn;

private:
    void ShowClick();
    void DeleteClick();
    void Arrange(int iconKind);

    std::wstring logFile_;
};

// Made on first use and kept for the program's life.
bool ShowMailDeliveryStatus(const std::wstring& text, const std::wstring& logFile, int iconKind);
