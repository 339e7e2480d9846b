#pragma once
// Lunsett's mail settings dialog: edits the error mail's settings record; keeps only its input
// histories (servers, user names, addresses) itself, in the backup program's "Corvex.ini".
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "programs/lunsett/settings/LsGroups.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/NumberEd.h"

namespace lunsett {

class TMailDialog : public ui::Form {
public:
    TMailDialog();
    // Saves the histories when a file was given.
    ~TMailDialog() override;

    // `prompt`: the caption of the enable box, which is hidden when empty. On OK the record
    // gets the entries and the result is true; on Cancel it stays as it was.
    bool Execute(const std::wstring& prompt, bool showPwd, TMailData& data);
    // Only the first call with a non-empty name counts. Raises rtl::Exception when the file
    // cannot be read; the histories are then not written back to it.
    void LoadFromIni(const std::wstring& iniName);
    static TMailData DefaultValues() { return DefaultMailData(); }
    // Writes the histories to the file given to LoadFromIni; raises rtl::Exception when it
    // cannot be written.
    void SaveHistories();

    ui::ImageList imlGlyphs{24};
    ui::Label laServer, laPort, laUser, laPwd, laSecure, laSender, laReply, laRecipients, laSubject;
    ui::ComboBox cbServer, cbUser, cbSender, cbReply;
    TRangeEdit edPort;
    ui::Edit edSmtpPwd, edSubject;
    TNxButton bbPassword;
    ui::CheckBox cbShowPwd, cbMail, cbMailLog;
    ui::ComboBox cbSecure;
    ui::ListBox lbRecipients;
    TNxButton btnAdd, btnRemove, btnEdit, OKBtn, CancelBtn;

    // The address history: sender, reply and recipient addresses, most recent first.
    std::vector<std::wstring> hl;

private:
    void FormCloseQuery(bool& canClose);
    void bbPasswordClick();
    bool AskAddress(const std::wstring& title, std::wstring& text);
    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void cbSecureCloseUp();
    void ShowPassword();

    std::wstring FIniName;
    std::wstring MailPwd;
    int fSecureMode = 0;
};

}  // namespace lunsett
