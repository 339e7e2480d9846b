#pragma once
// The file browser: the contents of one folder in a shell list; the user may open sub-folders
// and climb back, but never above the folder it started in.
#include <string>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/shell/ShellListView.h"

class TShowFilesDialog : public ui::Form {
public:
    TShowFilesDialog();
    ~TShowFilesDialog() override;
    using ui::Form::Show;
    // Shows the folder modally; a missing folder is reported and nothing is shown.
    void Show(const std::wstring& ATitle, const std::wstring& Dir);
    void btnDirUpClick();

    ui::ImageList imlGlyphs{24};
    ui::Panel pnTop;
    ui::Label laFolder;
    TShellListView lvFiles;
    ui::Panel pnBottom;
    TNxButton btnDirUp;
    TNxButton OKBtn;
    std::wstring RootName;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void ShowCurrentFolder();
};

void ShowDirectoryFiles(const std::wstring& ATitle, const std::wstring& Dir);
