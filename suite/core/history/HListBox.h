#pragma once
// History lists: a most-recent-first list of texts kept in an INI section (keys History0,
// History1 ... newest first) that mirrors itself into a pop-up menu item and another list, and
// a combo box that owns such a list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/ui/controls/PopupMenu.h"
#include "platform/ui/controls/StdControls.h"

// Click on a mirrored menu item: the entry's text, or its index.
using TListMenuEvent = std::function<void(ui::MenuItem* sender, const std::wstring& menuText)>;
using TListMenuEventIndex = std::function<void(ui::MenuItem* sender, int index)>;

class THistoryList {
public:
    THistoryList() = default;
    // Takes its items out of the menus and the mirror list.
    ~THistoryList();
    THistoryList(const THistoryList&) = delete;
    THistoryList& operator=(const THistoryList&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    const std::wstring& operator[](int index) const { return items_.at(static_cast<size_t>(index)).text; }
    std::intptr_t Object(int index) const { return items_.at(static_cast<size_t>(index)).object; }
    std::vector<std::wstring> Texts() const;
    // Index of `s` compared without case, or -1.
    int IndexOf(const std::wstring& s) const;

    void AddString(const std::wstring& s) { AddStringObject(s, 0); }
    void AddStringObject(const std::wstring& s, std::intptr_t object);
    void RemString(const std::wstring& s);
    void ClearAll();
    bool SelectMenuItem(const std::wstring& s);
    // Takes the first MaxLen texts of `list` in their order.
    void AssignList(const std::vector<std::wstring>& list);

    // A missing section empties the list. The form with a file name reads a missing file as empty.
    void LoadFromIni(const rtl::MemIniFile& ini, const std::wstring& section);
    void LoadFromIni(const std::wstring& iniName, const std::wstring& section);
    // Writes the entries and removes keys of an older, longer history. The form with a file name
    // writes the file back (UTF-16 LE unless it already has another byte-order mark) and raises
    // rtl::EWriteError when that fails.
    void SaveToIni(rtl::MemIniFile& ini, const std::wstring& section, bool erase) const;
    void SaveToIni(const std::wstring& iniName, const std::wstring& section, bool erase) const;

    int MaxLen() const noexcept { return maxLen_; }
    // 1 to 100; other values are ignored. Trims the list and rebuilds the mirrors.
    void SetMaxLen(int value);
    // The menu item whose sub-items mirror the history (not owned; keep it at one address).
    ui::MenuItem* Menu() const noexcept { return menu_; }
    void SetMenu(ui::MenuItem* menu);
    ui::MenuItem* Menu2() const noexcept { return menu2_; }
    void SetMenu2(ui::MenuItem* menu) noexcept { menu2_ = menu; }
    std::vector<std::wstring>* StrList() const noexcept { return strList_; }
    void SetStrList(std::vector<std::wstring>* list);
    bool ShowHotKeys() const noexcept { return showHotKeys_; }
    void SetShowHotKeys(bool value);
    bool RadioMenu() const noexcept { return radioMenu_; }
    void SetRadioMenu(bool value);

    TListMenuEvent OnAutoItemClick;
    TListMenuEventIndex OnAutoItemClickIndex;
    ui::MenuDrawItemEvent OnAutoDrawItem;
    ui::MenuMeasureItemEvent OnAutoMeasureItem;

    // The click handler of every mirrored menu item (`caption` is the clicked item's caption).
    virtual void HistoryItemClick(const std::wstring& caption);

private:
    struct Entry {
        std::wstring text;
        std::intptr_t object = 0;
    };
    void RemoveMenuItems();
    void BuildMenuItems();
    void RebuildMirrors();
    void RemoveListItems();
    void AppendListItems();
    ui::MenuItem NewItem(const std::wstring& caption, bool checked) const;

    std::vector<Entry> items_;
    ui::MenuItem* menu_ = nullptr;
    ui::MenuItem* menu2_ = nullptr;
    std::vector<std::wstring>* strList_ = nullptr;
    int separatorCount_ = 0;
    int listSizeBefore_ = 0;
    int menuSizeBefore_ = 0;
    bool showHotKeys_ = true;
    bool radioMenu_ = false;
    std::wstring checkedItem_;
    int maxLen_ = 15;
};

// A combo box with a history. Its history is written by SaveHistory, which the form calls when
// it closes, so a failed write can be reported; destroying the combo writes nothing.
class THistoryCombo : public ui::ComboBox {
public:
    THistoryCombo() = default;
    ~THistoryCombo() override { DestroyHandle(); }
    // `params.style` is replaced by the style the history asks for.
    void Create(ui::Window& parent, const ui::ComboBoxParams& params);

    THistoryList& HistoryList() noexcept { return list_; }
    bool AutoUpdate = true;
    bool EraseSection = false;
    const std::wstring& IniFileName() const noexcept { return iniFileName_; }
    const std::wstring& IniSection() const noexcept { return iniSection_; }
    void SetIniFile(const std::wstring& fileName, const std::wstring& section);
    bool Modified() const noexcept { return modified_; }
    bool ReadOnly() const noexcept { return readOnly_; }
    void SetReadOnly(bool value);
    int MaxItems() const noexcept { return list_.MaxLen(); }
    void SetMaxItems(int value);

    // Remembers file and section; loads when the file exists and the section is named.
    void LoadFromIni(const std::wstring& iniName, const std::wstring& section);
    void LoadFromIni(const rtl::MemIniFile& ini, const std::wstring& section);
    void SaveToIni(rtl::MemIniFile& ini, const std::wstring& section, bool erase) const;
    // Writes the history to the remembered file and section (nothing when either is empty);
    // raises rtl::EWriteError when the file cannot be written.
    void SaveHistory() const;
    void AssignList(const std::vector<std::wstring>& list);
    void AddItem(const std::wstring& s);
    void AddItemObject(const std::wstring& s, std::intptr_t object);
    void DeleteItem(const std::wstring& s);
    // First entry that begins with `text` (without case), or -1.
    int FindItem(const std::wstring& text) const;
    // The items become the history; simple style without items or when read-only.
    void UpdateList();

protected:
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool HandleReflected(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

private:
    static constexpr UINT kExitMessage = WM_APP + 0x115;
    void Enter();
    void Exit();

    THistoryList list_;
    ui::ComboBoxParams params_{};
    std::wstring saveText_;
    std::wstring iniFileName_;
    std::wstring iniSection_;
    bool readOnly_ = false;
    bool modified_ = false;
};
