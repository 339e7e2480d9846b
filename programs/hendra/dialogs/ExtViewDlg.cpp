/*
 * Shows a modal form that edits three texts: the viewer's path, the comparison program's path and
 * that program's options. Execute copies the caller's strings into the edit fields, runs the form
 * and copies the fields back only when it closes with OK. The two picker buttons share PickProgram
 * and act on the fields alone, so a picked program reaches the caller by the same way as a typed
 * one. The form is a local object of the exported function, built for each call and keeping
 * nothing between calls.
 */
#include "programs/hendra/dialogs/ExtViewDlg.h"

#include <vector>

#include "platform/i18n/Translate.h"
#include "platform/runtime/text/TextCase.h"
#include "platform/ui/windows/Form.h"
#include "platform/ui/controls/Images.h"
#include "platform/ui/controls/StdControls.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/controls/lists/EditFileListDlg.h"
#include "suite/controls/buttons/NxButton.h"
#include "suite/controls/messages/ShowMessageDlg.h"
#include "platform/runtime/files/FileNameParts.h"
#include "suite/core/settings/BuConsts.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/text/StringUtils.h"
#include "suite/core/ui/WinUtils.h"

namespace {

ui::FormParams ViewerFormParams() {
    ui::FormParams params;
    params.caption = L"Select external programs";
    params.clientWidth = 389;
    params.clientHeight = 311;
    params.border = ui::Border::Dialog;
    params.keyPreview = true;
    params.position = ui::Position::MainFormCenter;
    return params;
}

class TExternalViewerDialog : public ui::Form {
public:
    TExternalViewerDialog();
    bool Execute(std::wstring& ViewProg, std::wstring& CompProg, std::wstring& CompOpt);

    ui::ImageList imlGlyphs{24};
    ui::GroupBox gbViewer, gbCompare;
    ui::Edit edViewer, edCompare, edOptions;
    ui::Label Label1, Label2, lbOptions;
    TNxButton btViewer, btCompare, OKBtn, CancelBtn;

private:
    // The chosen program's full path; empty when the user picked none.
    std::wstring PickProgram(const std::wstring& current, const std::wstring& title);
    void btViewerClick();
    void btCompareClick();
};

TExternalViewerDialog::TExternalViewerDialog() : ui::Form(ViewerFormParams()) {
    // The order fixes the image indexes: 0 ok, 1 cancel, 2 app-open. Both picker buttons ask for
    // index 2, so another icon belongs at the end of the list.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"app-open"});
    LoadDefaultZipIcons({&imlGlyphs});
    // Brings the 24-pixel pictures to the form's DPI; the handler at the end of the constructor
    // does the same when the form moves to a monitor with another DPI.
    imlGlyphs.Rescale(Dpi());
    gbViewer.Create(*this, {.bounds = {8, 6, 373, 110}, .caption = L"External viewer:"});
    // The bounds of a control inside a group box count from the box, not from the form, which is
    // why both groups use the same left and top values for their first row.
    edViewer.Create(gbViewer, {.bounds = {10, 22, 308, 23}, .hint = L"External viewer:"});
    btViewer.Create(gbViewer, {.bounds = {324, 18, 38, 31}, .hint = L"Select external viewer", .layout = blGlyphLeft,
                            .images = &imlGlyphs, .imageIndex = 2});
    Label1.Create(gbViewer, {.bounds = {10, 54, 352, 48},
                          .caption = L"Leave this field empty if you want to use the default Windows file associations."});
    gbCompare.Create(*this, {.bounds = {8, 122, 373, 140}, .caption = L"External program for file comparison:"});
    edCompare.Create(gbCompare, {.bounds = {10, 22, 308, 23}, .hint = L"External program for file comparison:"});
    btCompare.Create(gbCompare, {.bounds = {324, 18, 38, 31}, .hint = L"Select program to compare files",
                             .layout = blGlyphLeft, .images = &imlGlyphs, .imageIndex = 2});
    lbOptions.Create(gbCompare, {.bounds = {10, 52, 352, 16}, .caption = L"Command line options for file comparison:"});
    edOptions.Create(gbCompare, {.bounds = {10, 70, 308, 23}, .hint = L"Command line options for file comparison:"});
    Label2.Create(gbCompare, {.bounds = {10, 98, 352, 36},
                          .caption = L"You can use a program such as WinMerge to compare a saved file with the current "
                                     L"version."});
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {195, 268, 86, 36}, {287, 268, 94, 36},
                   ui::akRight | ui::akBottom);
    SetReadOnlyTabStops(*this, ScreenReaderActive);
    btViewer.OnClick = [this] { btViewerClick(); };
    btCompare.OnClick = [this] { btCompareClick(); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// The fields are handed back as they stand, with no check that a path exists. An empty viewer
// field is a valid value: it is the choice that Label1 explains.
bool TExternalViewerDialog::Execute(std::wstring& ViewProg, std::wstring& CompProg, std::wstring& CompOpt) {
    edViewer.SetText(ViewProg);
    edCompare.SetText(CompProg);
    edOptions.SetText(CompOpt);
    if (ShowModal() != ui::mrOk) return false;
    ViewProg = edViewer.Text();
    CompProg = edCompare.Text();
    CompOpt = edOptions.Text();
    return true;
}

std::wstring TExternalViewerDialog::PickProgram(const std::wstring& current, const std::wstring& title) {
    TOpenFileRequest request;
    request.title = title;
    // The file dialog opens in the folder of the program chosen so far; an empty field gives it no
    // starting folder.
    request.initialDir = current.empty() ? L"" : rtl::ExtractFilePath(current);
    // Description and pattern are separated by the bar. Only the description is translated; the
    // pattern must stay as it is.
    request.filter = _(L"Programs") + L"|*.exe";
    std::vector<std::wstring> files;
    // A cancelled dialog and an empty result both end as an empty string, which the two callers
    // take as "keep the old value".
    if (!OpenFilesWithDialog(Handle(), request, files) || files.empty()) return L"";
    return files.front();
}

void TExternalViewerDialog::btViewerClick() {
    const std::wstring file = PickProgram(edViewer.Text(), _(L"Select external file viewer"));
    if (!file.empty()) edViewer.SetText(file);
}

// Options belong to one program, so a new program replaces them too, including options typed by
// hand. A cancelled pick returns before either field is touched.
void TExternalViewerDialog::btCompareClick() {
    const std::wstring file = PickProgram(edCompare.Text(), _(L"Select external file-comparison program"));
    if (file.empty()) return;
    edCompare.SetText(file);
    // WinMerge compares two files side by side with these options.
    edOptions.SetText(TextPos(L"winmerge", file) > 0 ? L"/e /x /s /u /wl /wr" : L"");
}

}  // namespace

bool ExecuteExternalViewerDialog(std::wstring& ViewProg, std::wstring& CompProg, std::wstring& CompOpt) {
    TExternalViewerDialog dialog;
    return dialog.Execute(ViewProg, CompProg, CompOpt);
}
