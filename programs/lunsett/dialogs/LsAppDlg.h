#pragma once
// The dialog that starts a file manager or another application under the shown group's
// account, and the start itself. Its entries and history live in the section "Applications"
// of Lunsett's settings file.
#include <windows.h>

#include <string>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/lists/EditFileListDlg.h"

namespace lunsett {

enum class TAppMode { amFileMgr, amApp };

// What to start: `AppName` is the checked program file, `CmdLine` the whole command line (for
// the file manager its quoted path), so no blank in a path can make another program start.
struct TAppStart {
    std::wstring User, Pwd, AppName, CmdLine;
};

class TAppDialog : public ui::Form {
public:
    TAppDialog();
    // Writes the section when a settings file was given.
    ~TAppDialog() override;

    // Shows the dialog for `start.User` with the group's password `start.Pwd`; on a Start
    // button fills `start` and returns true. The password is asked for when none is given or
    // the account was changed (case aside).
    bool Execute(TAppStart& start);
    // Raises rtl::Exception when the file cannot be read; the section is then not written back.
    void LoadFromIni(const std::wstring& iniName, const std::wstring& section);
    // Raises rtl::Exception when the file cannot be written.
    void SaveToIni();

    // The file-open dialog; replaceable in tests.
    TOpenFiles OpenFiles = OpenFilesWithDialog;
    std::wstring ProgPath;  // where the file dialog opens for an empty entry

    ui::ImageList imlGlyphs{24};
    ui::Label laAccount, laFileMgr, laApp;
    ui::Edit edAccount, edFileMgr;
    ui::ComboBox cbApp;
    TNxButton bbSelFileMgr, bbStartFileMgr, bbSelApp, bbStartApp, CloseBtn;
    TAppMode Mode = TAppMode::amFileMgr;

private:
    void FormCloseQuery(bool& canClose);
    void SelectFile(bool fileManager);
    // The program file the entry of the chosen mode names; empty when there is none.
    std::wstring CheckedProgram() const;

    std::wstring FIniName, FSection;
    bool placed_ = false;  // shown, or its position read from the file
};

// Starts `start` under its account (domain before the first backslash) without waiting; an
// empty text on success, else "Error starting application: <system text> (0x<code>)".
std::wstring StartAppAsUser(const TAppStart& start);

}  // namespace lunsett
