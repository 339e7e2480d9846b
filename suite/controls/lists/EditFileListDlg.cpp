/*
 * Lets the user add, replace, remove and reorder the file entries of a list in a modal dialog. The
 * edits go to entries_, and Fill rebuilds the list box from it after each change, so a list box
 * index is also an index into entries_. Chosen files come through the OpenFiles hook and pass
 * StoredName, which makes them relative to the base folder if there is one. The caller's list is
 * replaced only after OK.
 */
#include "suite/controls/lists/EditFileListDlg.h"

#include <commdlg.h>

#include <algorithm>

#include "platform/i18n/TextMark.h"
#include "platform/i18n/Translate.h"
#include "suite/controls/buttons/DialogButtons.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

namespace {

// Shared by the form and the DGettext calls, so that the file dialog titles are looked up in the
// same text domain as the form's own captions.
const wchar_t* const kDomain = L"dialogs-svg";

ui::FormParams FileListFormParams() {
    ui::FormParams params;
    params.caption = L"Edit items from list";
    params.clientWidth = 332;
    params.clientHeight = 331;
    params.border = ui::Border::Sizeable;
    params.keyPreview = true;
    params.position = ui::Position::Designed;
    params.textDomain = kDomain;
    return params;
}

// Cuts at the last slash or backslash and drops it: "C:\a\b.txt" gives "C:\a". A name without a
// separator gives an empty string.
std::wstring Folder(const std::wstring& path) {
    const size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Removes one pair of enclosing quotes and turns each doubled quote inside into a single one; text
// without both outer quotes comes back unchanged. The search moves on by one after each removal,
// so four quotes in a row become two instead of collapsing to one.
std::wstring Unquoted(std::wstring s) {
    if (s.size() >= 2 && s.front() == L'"' && s.back() == L'"') {
        s = s.substr(1, s.size() - 2);
        for (size_t at = s.find(L"\"\""); at != std::wstring::npos; at = s.find(L"\"\"", at + 1)) s.erase(at, 1);
    }
    return s;
}

}  // namespace

// Returns full paths in `files`, and leaves it untouched when the system dialog reports Cancel or
// an error.
bool OpenFilesWithDialog(HWND owner, const TOpenFileRequest& request, std::vector<std::wstring>& files) {
    std::wstring filter = request.filter;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    // Windows expects the filter as null-separated strings closed by an empty one, so "Text|*.txt"
    // becomes two strings followed by the extra null.
    filter.append(2, L'\0');
    // The buffer is large because a multiple selection has to fit in it as a whole. Its zero fill
    // also means that no file name is preset.
    std::wstring buffer(32768, L'\0');
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = request.filter.empty() ? nullptr : filter.c_str();
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = request.initialDir.empty() ? nullptr : request.initialDir.c_str();
    ofn.lpstrTitle = request.title.c_str();
    // OFN_EXPLORER matters for the parsing below: without it a multiple selection comes back
    // separated by spaces instead of nulls.
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER |
                (request.multiSelect ? OFN_ALLOWMULTISELECT : 0);
    if (!GetOpenFileNameW(&ofn)) return false;
    // Several files: the folder, then the names, each ended by a null character.
    std::vector<std::wstring> parts;
    for (const wchar_t* p = buffer.c_str(); *p; p += wcslen(p) + 1) parts.emplace_back(p);
    files.clear();
    // A single part is already a full path. With several, "C:\d", "a.txt" and "b.txt" become
    // "C:\d\a.txt" and "C:\d\b.txt".
    if (parts.size() == 1) {
        files.push_back(parts[0]);
    } else {
        for (size_t i = 1; i < parts.size(); ++i) files.push_back(parts[0] + L"\\" + parts[i]);
    }
    return !files.empty();
}

TEditFileListDialog::TEditFileListDialog() : ui::Form(FileListFormParams()) {
    // The buttons refer to these icons by position, with OK and Cancel as 0 and 1, the arrows as 2
    // and 3 and the list actions as 4 to 7, so new names belong at the end.
    AddBuiltinIcons(imlGlyphs, {L"ok", L"cancel", L"b-up", L"b-down", L"list-add", L"list-edit", L"list-rem",
                                L"list-delete"});
    LoadZipIcons(L"dialogs", {&imlGlyphs});
    imlGlyphs.Rescale(Dpi());
    const unsigned rt = ui::akRight | ui::akTop, rb = ui::akRight | ui::akBottom;
    lbDesc.Create(*this, {.bounds = {5, 5, 201, 16}, .translate = false});
    lbxStringList.Create(*this, {.bounds = {5, 22, 201, 306}, .anchors = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom});
    const struct {
        TNxButton* button;
        const wchar_t* caption;
        int glyph;
    } buttons[] = {{&btnAdd, N_(L"Add"), 4}, {&btnEdit, N_(L"Edit"), 5}, {&btnDelete, N_(L"Remove"), 6}, {&BitBtn1, N_(L"Remove all"), 7}};
    int top = 22;
    for (const auto& b : buttons) {
        b.button->Create(*this, {.bounds = {210, top, 119, 36}, .anchors = rt, .caption = b.caption,
                                 .layout = blGlyphLeft, .margin = 8, .images = &imlGlyphs, .imageIndex = b.glyph});
        // Four steps of 40 from 22 leave `top` at 182, where the move group is placed.
        top += 40;
    }
    gbxMove.Create(*this, {.bounds = {210, top, 119, 62}, .anchors = rt, .caption = L"Move item"});
    UpBtn.Create(gbxMove, {.bounds = {15, 20, 36, 36}, .hint = L"Move file up", .images = &imlGlyphs, .imageIndex = 2});
    DownBtn.Create(gbxMove, {.bounds = {68, 20, 36, 36}, .hint = L"Move file down", .images = &imlGlyphs, .imageIndex = 3});
    CreateOkCancel(*this, OKBtn, CancelBtn, imlGlyphs, {210, 255, 119, 31}, {210, 292, 119, 31}, rb);
    btnAdd.OnClick = [this] { AddClick(); };
    btnEdit.OnClick = [this] { EditClick(); };
    btnDelete.OnClick = [this] { DeleteClick(); };
    BitBtn1.OnClick = [this] {
        entries_.clear();
        Fill(-1);
    };
    UpBtn.OnClick = [this] { Move(-1); };
    DownBtn.OnClick = [this] { Move(1); };
    OnShow = [this] { FitFormIntoMonitorWorkArea(*this); };
    OnAfterMonitorDpiChanged = [this](int, int newDpi) { imlGlyphs.Rescale(newDpi); };
}

// Rebuilds the list box from entries_ in the same order, which the click handlers rely on when
// they index entries_ with the selected row. A `selected` outside the list, such as -1, sets no
// selection.
void TEditFileListDialog::Fill(int selected) {
    lbxStringList.Clear();
    for (const TListEntry& e : entries_) lbxStringList.Add(e.text);
    if (selected >= 0 && selected < lbxStringList.Count()) lbxStringList.SetItemIndex(selected);
}

// The path is made relative before it is quoted, so that any quotes enclose the finished name.
std::wstring TEditFileListDialog::StoredName(const std::wstring& file) const {
    return MakeQuotedStr(FPath.empty() ? file : MakeRelativePath(FPath, file), L" ,");
}

// Opens the file dialog where the selected entry lies if that entry is an absolute path, and
// otherwise in the base folder. The quotes have to come off first, or the path test would see the
// quote character.
std::wstring TEditFileListDialog::StartFolder() const {
    const int index = lbxStringList.ItemIndex();
    if (index >= 0) {
        const std::wstring entry = Unquoted(entries_[static_cast<size_t>(index)].text);
        if (IsAbsolutePath(entry)) return Folder(entry);
    }
    return FPath;
}

void TEditFileListDialog::AddClick() {
    std::vector<std::wstring> files;
    const TOpenFileRequest request{SafeFormat(i18n::DGettext(kDomain, L"Add %s"), {FPrompt}), StartFolder(), FExt, true};
    if (!OpenFiles || !OpenFiles(Handle(), request, files)) return;
    // New entries carry no object, unlike those that may have come in with the caller's list.
    for (const std::wstring& file : files) entries_.push_back({StoredName(file), nullptr});
    Fill(static_cast<int>(entries_.size()) - 1);
}

void TEditFileListDialog::EditClick() {
    const int index = lbxStringList.ItemIndex();
    if (index < 0) return;
    std::vector<std::wstring> files;
    const TOpenFileRequest request{SafeFormat(i18n::DGettext(kDomain, L"Replace %s"), {FPrompt}), StartFolder(), FExt,
                                   false};
    if (!OpenFiles || !OpenFiles(Handle(), request, files) || files.empty()) return;
    // Only the text is replaced; the object attached to the entry stays with it.
    entries_[static_cast<size_t>(index)].text = StoredName(files.front());
    Fill(index);
}

void TEditFileListDialog::DeleteClick() {
    const int index = lbxStringList.ItemIndex();
    if (index < 0) return;
    entries_.erase(entries_.begin() + index);
    // Selects the entry that moved up into the gap, or the new last one: deleting index 2 of three
    // selects 1. Removing the only entry gives -1 and so no selection.
    Fill(std::min(index, static_cast<int>(entries_.size()) - 1));
}

void TEditFileListDialog::Move(int delta) {
    const int index = lbxStringList.ItemIndex();
    const int other = index + delta;
    // The test of `index` is needed by itself: without a selection, moving down would give -1 + 1
    // = 0, which looks like a valid target.
    if (index < 0 || other < 0 || other >= static_cast<int>(entries_.size())) return;
    std::swap(entries_[static_cast<size_t>(index)], entries_[static_cast<size_t>(other)]);
    Fill(other);
}

// An empty `titel` keeps the form's designed caption. FPath, FPrompt and FExt must be set before
// the dialog runs, since the click handlers read them for the title, start folder and filter of
// the file dialog.
bool TEditFileListDialog::Execute(POINT pos, const std::wstring& titel, const std::wstring& desc,
                                  const std::wstring& prompt, const std::wstring& dir, const std::wstring& ext,
                                  TObjectList& list, TEditOptions options) {
    SetFormPosition(*this, pos, false);
    if (!titel.empty()) SetCaption(titel);
    FPath = dir;
    FPrompt = prompt;
    FExt = ext;
    lbDesc.SetText(desc);
    btnAdd.SetVisible(options & eoAdd);
    btnDelete.SetVisible(options & eoDelete);
    btnEdit.SetVisible(options & eoEdit);
    gbxMove.SetVisible(options & eoOrder);
    entries_ = EntriesOf(list);
    // Selects the first entry, or none if the list is empty.
    Fill(0);
    SetActiveControl(&lbxStringList);
    if (ShowModal() != ui::mrOk) return false;
    // Objects of removed entries go with their last owner once the caller's list is replaced.
    AssignEntries(list, entries_);
    return true;
}

// Runs a dialog of its own for each call and returns false, with `list` not reassigned, unless the
// user confirms with OK.
bool EditFileList(POINT pos, const std::wstring& titel, const std::wstring& desc, const std::wstring& prompt,
                  const std::wstring& dir, const std::wstring& ext, TObjectList& list, TEditOptions options) {
    TEditFileListDialog dialog;
    return dialog.Execute(pos, titel, desc, prompt, dir, ext, list, options);
}
