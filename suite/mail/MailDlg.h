#pragma once
// The dialog "E-Mail configuration": edits the mail settings of a backup task and the condition
// for sending, and sends a test mail with the entered settings.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Containers.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/StdControls.h"
#include "platform/ui/windows/Form.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/edits/NumberEd.h"
#include "suite/core/history/HListBox.h"
#include "suite/mail/MailSettingsEdit.h"
#include "suite/mail/TestMail.h"

// Asks for a password the backup program can store (at most 64 characters of the ANSI code
// page); another entry is refused with a message and asked for again. False on Cancel.
bool AskStorablePassword(POINT pos, const std::wstring& title, bool confirm, int minLen, std::wstring& pwd);

// The recipients with their three states; a click on the check mark (or Space) cycles the state.
class TRecipientList : public ui::ListBox {
public:
    void Create(ui::Window& parent, const ui::ListBoxParams& params);
    void SetRecipients(const std::vector<TRecipient>& list);
    const std::vector<TRecipient>& Recipients() const noexcept { return items_; }
    int IndexOf(const std::wstring& address) const;
    void Append(const TRecipient& r);
    void Replace(int index, const std::wstring& address);
    void Remove(int index);
    void CycleState(int index);
    // The hint of an item by its state.
    static std::wstring StateHint(TRecipientState state);
    std::function<void(const std::wstring& hint)> OnItemHint;

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    std::vector<TRecipient> items_;
    int hintItem_ = -1;
};

class TMailDialog : public ui::Form {
public:
    TMailDialog();
    ~TMailDialog() override;

    // Only the first non-empty name counts: the histories are loaded from it and written back
    // when the dialog is freed.
    void Init(const std::wstring& iniName);
    bool Execute(TTestMailSender& sender, const std::wstring& caption, TMailData& data, TMailMode& mode);

    // The entries as they stand (what OK would store).
    TMailData Entered() const;
    // True while a test mail is being sent: the dialog is disabled and cannot be closed.
    bool Sending() const noexcept { return sending_; }

    ui::ImageList imlGlyphs{24};
    ui::Label lbTask, lbServer, lbPort, lbUser, lbPwd, lbSender, lbReplyTo, lbRecipients, lbNote, lbSubject, lbZip,
        lbAttachments;
    THistoryCombo cbServer, cbUser, cbSubject;
    ui::ComboBox cbSender, cbReplyTo;
    TRangeEdit edPort;
    ui::Edit edPwd;
    TNxButton btnPwd;
    ui::GroupBox gbSecure;
    ui::ComboBox cbSecure;
    TRecipientList lbxRecipients;
    TNxButton btnAddRecipient, btnRemoveRecipient, btnEditRecipient, btnPlaceholder;
    ui::RadioGroup rgLog;
    ui::ComboBox cbZip;
    ui::ListBox lbxAttachments;
    TNxButton btnSelectFiles, btnRemoveFiles, btnEditFile;
    ui::RadioGroup rgAction;
    TNxButton btnTest, OKBtn, CancelBtn;
    // The context menu of the history boxes, the sender and the reply-to box: "Edit list ...",
    // a separator, "Cancel"; drawn by the dialog.
    ui::PopupMenu pmHistory;
    // "Edit list ..." for `box`: the history-pruning dialog below it; the sender and reply-to
    // boxes share the address history and are both refilled, their texts kept.
    void EditHistoryOf(ui::ComboBox& box);

private:
    void CreateControls();
    // Test, OK and Cancel from the right edge, each as wide as its translated caption needs; the
    // dialog widens where they would come closer to the action group than designed.
    void FitButtons();
    void ShowData(const TMailData& data, TMailMode mode);
    void ShowPasswordDots();
    bool CloseCheck();
    void CloseQuery(bool& canClose);
    void SecureChange();
    void ZipChange();
    void PwdClick();
    void AddRecipientClick();
    void RemoveRecipientClick();
    void EditRecipientClick();
    void SelectFilesClick();
    void RemoveFilesClick();
    void EditFileClick();
    void PlaceholderClick();
    void TestClick();
    void FillAddressBoxes();
    void SaveHistories();
    // The boxes the context menu serves, and the menu for one of them (at a screen point, or
    // below the box when opened from the keyboard).
    std::vector<ui::ComboBox*> HistoryBoxes();
    void CreateHistoryMenu();
    void WatchHistoryBoxes();
    void HistoryMenuPopup(ui::ComboBox& box, LPARAM at);
    static LRESULT CALLBACK HistoryBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);

    std::wstring FIniName, Action, CryptPwd, MailPwd;
    std::vector<std::wstring> hl;  // the address history
    int fSecureMode = 0;
    int zipIndex_ = 0;
    int PixelsPerInchOnCreate = 96;
    ui::ComboBox* menuBox_ = nullptr;
    bool sending_ = false;
    TTestMailSender* fMailer = nullptr;
};

// Runs the dialog once; histories come from and go back to `iniName`.
bool EditMailSettings(TTestMailSender& sender, const std::wstring& iniName, const std::wstring& caption,
                      TMailData& data, TMailMode& mode);
