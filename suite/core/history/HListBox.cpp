/*
 * Keeps a history of texts and copies it behind the existing items of a menu and a string list,
 * and into a second menu. A change to the entries takes the mirrored items out, edits items_ and
 * appends them again; the sizes noted when a menu or list was attached tell where the mirrored
 * part begins. THistoryCombo wraps such a list: it changes the history first and then refreshes
 * the control through UpdateList. Losing the focus posts a message to the combo box itself, whose
 * handling takes the typed text into the history.
 */
#include "suite/core/history/HListBox.h"

#include <algorithm>

#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/StringList.h"
#include "suite/core/history/ListUtils.h"

namespace {

constexpr int kRadioGroup = 99;

std::wstring HistoryKey(int index) { return L"History" + std::to_wstring(index); }

// Doubling makes a menu show the ampersand itself instead of underlining the next character: "A&B"
// becomes "A&&B".
std::wstring DoubleAmpersands(const std::wstring& s) {
    std::wstring out;
    for (wchar_t c : s) {
        out += c;
        if (c == L'&') out += L'&';
    }
    return out;
}

// "%1x %s" up to the fifteenth entry, "%2x %s" from the sixteenth: the hexadecimal number never
// needs padding below 0x100, so both come out as the plain lower-case number.
std::wstring MenuCaption(int index, const std::wstring& text) {
    wchar_t number[16];
    swprintf(number, 16, L"%x", static_cast<unsigned>(index + 1));
    return std::wstring(number) + L" " + text;
}

}  // namespace

// The mirrored items hold handlers that capture this object, so they must go before it does. The
// attached menus and list must outlive the history, since they are accessed here.
THistoryList::~THistoryList() {
    RemoveMenuItems();
    RemoveListItems();
}

std::vector<std::wstring> THistoryList::Texts() const {
    std::vector<std::wstring> texts;
    for (const Entry& e : items_) texts.push_back(e.text);
    return texts;
}

int THistoryList::IndexOf(const std::wstring& s) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (rtl::SameText(items_[i].text, s)) return static_cast<int>(i);
    return -1;
}

// An entry already there, compared without case, moves to the front and takes the new spelling and
// object. With maxLen_ 3 and "a, b, c", adding "B" gives "B, a, c", and adding "d" instead gives
// "d, a, b".
void THistoryList::AddStringObject(const std::wstring& s, std::intptr_t object) {
    if (s.empty()) return;
    // Has to run before items_ changes: it maps the checked menu item to its text by position.
    RemoveMenuItems();
    const int at = IndexOf(s);
    if (at >= 0) items_.erase(items_.begin() + at);
    items_.insert(items_.begin(), Entry{s, object});
    if (Count() > maxLen_) items_.pop_back();
    BuildMenuItems();
    RemoveListItems();
    AppendListItems();
}

void THistoryList::RemString(const std::wstring& s) {
    const int at = IndexOf(s);
    if (at < 0) return;
    RemoveMenuItems();
    items_.erase(items_.begin() + at);
    BuildMenuItems();
    RemoveListItems();
    AppendListItems();
}

void THistoryList::ClearAll() {
    RemoveMenuItems();
    RemoveListItems();
    items_.clear();
}

// Returns whether the text is in the history, even when no menu is set. The entry's item comes
// after the menu's own items and the separator: with 2 own items and 1 separator, entry 0 is item
// 3. Other check marks stay as they are.
bool THistoryList::SelectMenuItem(const std::wstring& s) {
    const int at = IndexOf(s);
    if (at < 0) return false;
    if (menu_) {
        const size_t pos = static_cast<size_t>(menuSizeBefore_ + separatorCount_ + at);
        if (pos < menu_->items.size()) menu_->items[pos].checked = true;
    }
    return true;
}

// Unlike adding one at a time, this keeps duplicates and empty texts. Objects are reset to 0.
void THistoryList::AssignList(const std::vector<std::wstring>& list) {
    RemoveMenuItems();
    RemoveListItems();
    items_.clear();
    for (const std::wstring& s : list) {
        if (Count() >= maxLen_) break;
        items_.push_back(Entry{s, 0});
    }
    BuildMenuItems();
    AppendListItems();
}

void THistoryList::LoadFromIni(const rtl::MemIniFile& ini, const std::wstring& section) {
    RemoveMenuItems();
    RemoveListItems();
    items_.clear();
    // All maxLen_ keys are tried and missing or empty ones skipped, so History0 and History2
    // without a History1 become entries 0 and 1.
    for (int i = 0; i < maxLen_; ++i) {
        std::wstring value = ini.ReadString(section, HistoryKey(i), L"");
        if (value == L"?") value = L" ";  // a blank value would be lost in an INI file
        if (!value.empty()) items_.push_back(Entry{value, 0});
    }
    BuildMenuItems();
    AppendListItems();
}

void THistoryList::LoadFromIni(const std::wstring& iniName, const std::wstring& section) {
    const rtl::MemIniFile ini(iniName);
    LoadFromIni(ini, section);
}

void THistoryList::SaveToIni(rtl::MemIniFile& ini, const std::wstring& section, bool erase) const {
    if (erase) ini.EraseSection(section);
    for (int i = 0; i < Count(); ++i) {
        const std::wstring& text = items_[static_cast<size_t>(i)].text;
        ini.WriteString(section, HistoryKey(i), text == L" " ? L"?" : text);
    }
    // Without erase, keys of a longer earlier history would remain and come back on the next load.
    DeleteStaleHistoryKeys(ini, section, L"History", Count());
}

void THistoryList::SaveToIni(const std::wstring& iniName, const std::wstring& section, bool erase) const {
    rtl::MemIniFile ini(iniName);
    KeepUnicodeEncoding(ini);
    SaveToIni(ini, section, erase);
    ini.UpdateFile();
}

void THistoryList::SetMaxLen(int value) {
    if (value < 1 || value > 100) return;
    maxLen_ = value;
    if (Count() <= maxLen_) return;
    RemoveMenuItems();
    RemoveListItems();
    items_.resize(static_cast<size_t>(maxLen_));
    BuildMenuItems();
    AppendListItems();
}

void THistoryList::SetMenu(ui::MenuItem* menu) {
    // Clears the old menu while menu_ and menuSizeBefore_ still describe it; the size taken below
    // then counts only items that belong to the new menu.
    RemoveMenuItems();
    menu_ = menu;
    separatorCount_ = 0;
    menuSizeBefore_ = menu_ ? static_cast<int>(menu_->items.size()) : 0;
    BuildMenuItems();
}

void THistoryList::SetStrList(std::vector<std::wstring>* list) {
    // The old list is cut back to its own size before the pointer and that size are replaced.
    RemoveListItems();
    strList_ = list;
    listSizeBefore_ = strList_ ? static_cast<int>(strList_->size()) : 0;
    AppendListItems();
}

void THistoryList::SetShowHotKeys(bool value) {
    if (value == showHotKeys_) return;
    showHotKeys_ = value;
    RebuildMirrors();
}

void THistoryList::SetRadioMenu(bool value) {
    if (value == radioMenu_) return;
    radioMenu_ = value;
    RebuildMirrors();
}

void THistoryList::RebuildMirrors() {
    RemoveMenuItems();
    BuildMenuItems();
}

// Pops items from the end until the menu's own ones are left, and keeps the text of the checked
// entry so that BuildMenuItems can check it again. If several are checked, the one nearest the top
// wins. The second menu is emptied completely.
void THistoryList::RemoveMenuItems() {
    checkedItem_.clear();
    if (menu_) {
        auto& items = menu_->items;
        while (static_cast<int>(items.size()) > menuSizeBefore_) {
            if (items.back().checked) {
                // With 2 own items, 1 separator and 5 items in all, the last item is entry 5 - 2 -
                // 1 - 1 = 1. The separator gives -1.
                const int index = static_cast<int>(items.size()) - menuSizeBefore_ - separatorCount_ - 1;
                if (index >= 0 && index < Count()) checkedItem_ = items_[static_cast<size_t>(index)].text;
            }
            items.pop_back();
        }
        separatorCount_ = 0;
    }
    if (menu2_) menu2_->items.clear();
}

ui::MenuItem THistoryList::NewItem(const std::wstring& caption, bool checked) const {
    ui::MenuItem item;
    item.caption = caption;
    item.enabled = true;
    item.checked = checked;
    // The handlers are attached only if the events are set when the item is built, so setting an
    // event later affects items built afterwards. The inner test covers an event cleared in
    // between.
    if (OnAutoDrawItem)
        item.onDrawItem = [this](const ui::MenuItem& i, HDC dc, const RECT& r, bool selected) {
            if (OnAutoDrawItem) OnAutoDrawItem(i, dc, r, selected);
        };
    if (OnAutoMeasureItem)
        item.onMeasureItem = [this](const ui::MenuItem& i, HDC dc, int& w, int& h) {
            if (OnAutoMeasureItem) OnAutoMeasureItem(i, dc, w, h);
        };
    return item;
}

void THistoryList::BuildMenuItems() {
    if (!menu_) return;
    if (menuSizeBefore_ > 0) {
        menu_->items.push_back(NewItem(L"-", false));
        separatorCount_ = 1;
    }
    for (int i = 0; i < Count(); ++i) {
        const std::wstring& text = items_[static_cast<size_t>(i)].text;
        std::wstring caption = MenuCaption(i, text);
        if (!showHotKeys_) caption = DoubleAmpersands(caption);
        // In radio mode the check mark follows its text, even if the entry has moved to another
        // position.
        ui::MenuItem item = NewItem(caption, radioMenu_ && !checkedItem_.empty() && text == checkedItem_);
        // The handler carries its own copy of the caption, as HistoryItemClick finds the entry by
        // the number in it.
        item.onClick = [this, caption] { HistoryItemClick(caption); };
        menu_->items.push_back(std::move(item));
    }
    // The second menu gets copies of the separator and the entries, but only while a first menu is
    // set.
    if (menu2_) {
        menu2_->items.clear();
        for (size_t i = static_cast<size_t>(menuSizeBefore_); i < menu_->items.size(); ++i)
            menu2_->items.push_back(menu_->items[i]);
    }
}

void THistoryList::RemoveListItems() {
    if (!strList_) return;
    if (static_cast<int>(strList_->size()) > listSizeBefore_) strList_->resize(static_cast<size_t>(listSizeBefore_));
}

void THistoryList::AppendListItems() {
    if (!strList_) return;
    for (const Entry& e : items_) strList_->push_back(e.text);
}

// Reads the entry from the hexadecimal number before the first space: "a text" gives 10, so entry
// 9. A caption that does not begin with such a number is ignored.
void THistoryList::HistoryItemClick(const std::wstring& caption) {
    std::wstring number = caption.substr(0, caption.find(L' '));
    const size_t amp = number.find(L'&');
    if (amp != std::wstring::npos) number.erase(amp, 1);
    int n = 0;
    try {
        n = std::stoi(number, nullptr, 16);
    } catch (const std::exception&) {
        return;
    }
    // The menu may be older than the list (a caller kept a copy): an index past the end is no entry.
    if (n <= 0 || n > Count()) return;
    if (menu_) {
        const size_t first = static_cast<size_t>(menuSizeBefore_ + separatorCount_);
        for (size_t i = first; i < menu_->items.size(); ++i) {
            if (menu_->items[i].caption == caption)
                menu_->items[i].checked = true;
            else if (radioMenu_)
                menu_->items[i].checked = false;
        }
    }
    // The index event is raised only when no text event is set.
    if (OnAutoItemClick)
        OnAutoItemClick(menu_, items_[static_cast<size_t>(n - 1)].text);
    else if (OnAutoItemClickIndex)
        OnAutoItemClickIndex(menu_, n - 1);
}

// --- THistoryCombo

void THistoryCombo::Create(ui::Window& parent, const ui::ComboBoxParams& params) {
    params_ = params;
    params_.style = ui::ComboStyle::Simple;
    ui::ComboBox::Create(parent, params_);
}

void THistoryCombo::SetIniFile(const std::wstring& fileName, const std::wstring& section) {
    iniFileName_ = fileName;
    iniSection_ = section;
}

void THistoryCombo::SetReadOnly(bool value) {
    if (value == readOnly_) return;
    readOnly_ = value;
    UpdateList();
}

void THistoryCombo::SetMaxItems(int value) {
    list_.SetMaxLen(value);
    UpdateList();
}

void THistoryCombo::LoadFromIni(const std::wstring& iniName, const std::wstring& section) {
    // Remembered even if the file does not exist yet, so SaveHistory can write to it later. In
    // that case the current history is kept rather than emptied.
    SetIniFile(iniName, section);
    if (sysfile::Attributes(iniName) == INVALID_FILE_ATTRIBUTES || section.empty()) return;
    list_.LoadFromIni(iniName, section);
    UpdateList();
}

void THistoryCombo::LoadFromIni(const rtl::MemIniFile& ini, const std::wstring& section) {
    list_.LoadFromIni(ini, section);
    UpdateList();
}

void THistoryCombo::SaveToIni(rtl::MemIniFile& ini, const std::wstring& section, bool erase) const {
    list_.SaveToIni(ini, section, erase);
}

void THistoryCombo::SaveHistory() const {
    if (iniFileName_.empty() || iniSection_.empty()) return;
    list_.SaveToIni(iniFileName_, iniSection_, EraseSection);
}

void THistoryCombo::AssignList(const std::vector<std::wstring>& list) {
    list_.AssignList(list);
    UpdateList();
}

void THistoryCombo::AddItem(const std::wstring& s) { AddItemObject(s, 0); }

void THistoryCombo::AddItemObject(const std::wstring& s, std::intptr_t object) {
    list_.AddStringObject(s, object);
    UpdateList();
}

void THistoryCombo::DeleteItem(const std::wstring& s) {
    list_.RemString(s);
    UpdateList();
}

int THistoryCombo::FindItem(const std::wstring& text) const {
    for (int i = 0; i < list_.Count(); ++i) {
        const std::wstring& entry = list_[i];
        if (entry.size() >= text.size() && rtl::SameText(std::wstring_view(entry).substr(0, text.size()), text))
            return i;
    }
    return -1;
}

void THistoryCombo::UpdateList() {
    if (!Handle()) return;
    // Refilling the control and changing its style can lose the typed text, so it is saved here
    // and set again last.
    const std::wstring text = Text();
    Clear();
    for (int i = 0; i < list_.Count(); ++i) Add(list_[i]);
    SetStyle(list_.Count() == 0 || readOnly_ ? ui::ComboStyle::Simple : ui::ComboStyle::DropDown);
    SetText(text);
}

bool THistoryCombo::HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_SETFOCUS) Enter();
    // Taking the text into the history may make the window anew, which must not happen inside
    // its own notification: it is done once the combo box has finished losing the focus.
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_KILLFOCUS) PostMessageW(Handle(), kExitMessage, 0, 0);
    return ui::ComboBox::HandleReflected(msg, wp, lp, result);
}

bool THistoryCombo::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == kExitMessage) {
        Exit();
        result = 0;
        return true;
    }
    return ui::ComboBox::HandleMessage(msg, wp, lp, result);
}

void THistoryCombo::Enter() {
    // While the text counts as modified, the reference text stays: after "abc" was changed to
    // "abd", going back to "abc" clears the flag at the next exit.
    if (!modified_) saveText_ = Text();
}

void THistoryCombo::Exit() {
    const std::wstring text = Text();
    modified_ = !rtl::SameText(text, saveText_);
    if (AutoUpdate) {
        list_.AddString(text);
        UpdateList();
    }
}
