/*
 * Loads, saves and updates histories held in plain string vectors or in a combo box's items. The
 * versions taking a file name open the INI file and pass on to those that work on an open one, and
 * the combo versions work on a copy of the items. Saving numbers the keys from 0 in list order and
 * then removes higher ones left behind. THistoryList uses the same clean-up and encoding rule.
 */
#include "suite/core/history/ListUtils.h"

#include <algorithm>
#include <cwctype>

namespace {

std::wstring KeyPrefix(const std::wstring& prefix) { return prefix.empty() ? L"History" : prefix; }

int ListIndexOf(const std::vector<std::wstring>& list, const std::wstring& s) {
    for (size_t i = 0; i < list.size(); ++i)
        if (rtl::SameText(list[i], s)) return static_cast<int>(i);
    return -1;
}

// A negative count stands for the combo box's drop-down count.
int ComboCount(const ui::ComboBox& combo, int count) { return count < 0 ? combo.DropDownCount() : count; }

void SetComboItems(ui::ComboBox& combo, const std::vector<std::wstring>& items) {
    combo.Clear();
    for (const std::wstring& item : items) combo.Add(item);
}

}  // namespace

void KeepUnicodeEncoding(rtl::MemIniFile& ini) {
    // An ANSI file could not hold every character, so it becomes UTF-16 LE; another encoding is
    // kept.
    if (ini.Encoding() == rtl::TextEncoding::Ansi) ini.SetEncoding(rtl::TextEncoding::Utf16LE);
}

// With count 3, History3 and above are deleted and History2 stays. Keys without the prefix, or
// with anything but digits after it, are kept, so other values in the section survive.
void DeleteStaleHistoryKeys(rtl::MemIniFile& ini, const std::wstring& section, const std::wstring& prefix, int count) {
    for (const std::wstring& key : ini.ReadSection(section)) {
        // The length test also keeps `number` from being empty, which would pass the digit test
        // and make std::stoi throw.
        if (key.size() <= prefix.size() || !rtl::SameText(std::wstring_view(key).substr(0, prefix.size()), prefix))
            continue;
        const std::wstring number = key.substr(prefix.size());
        if (!std::all_of(number.begin(), number.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) continue;
        // Beyond any count a history can have: an index this long is stale in any case.
        if (number.size() > 6 || std::stoi(number) >= count) ini.DeleteKey(section, key);
    }
}

void LoadHistoryFromIni(const rtl::MemIniFile& ini, const std::wstring& section, const std::wstring& prefix,
                        std::vector<std::wstring>& list, int count, bool swapQuotes) {
    // Without the section the list stays as it was; a section with no entries empties it.
    if (!ini.SectionExists(section)) return;
    const std::wstring keyPrefix = KeyPrefix(prefix);
    list.clear();
    for (int i = 0; i < count; ++i) {
        std::wstring value = ini.ReadString(section, keyPrefix + std::to_wstring(i), L"");
        if (value.empty()) continue;
        if (swapQuotes) std::replace(value.begin(), value.end(), L'#', L'"');
        // Compared after the quotes are swapped and without case; the one with the lowest number
        // stays.
        if (ListIndexOf(list, value) < 0) list.push_back(value);
    }
}

void LoadHistoryFromIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                        std::vector<std::wstring>& list, int count, bool swapQuotes) {
    const rtl::MemIniFile ini(fileName);
    LoadHistoryFromIni(ini, section, prefix, list, count, swapQuotes);
}

void LoadHistoryList(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                     std::vector<std::wstring>& list, bool swapQuotes) {
    LoadHistoryFromIni(fileName, section, prefix, list, kDefaultHistoryLength, swapQuotes);
}

void LoadComboHistory(const std::wstring& fileName, const std::wstring& section, ui::ComboBox& combo, int count,
                      bool swapQuotes) {
    // Starting from the present items keeps them when the section is missing.
    std::vector<std::wstring> items = ComboItems(combo);
    LoadHistoryFromIni(fileName, section, L"History", items, ComboCount(combo, count), swapQuotes);
    SetComboItems(combo, items);
    if (!items.empty()) combo.SetItemIndex(0);
    // The drop-down appears only with a second item to choose.
    combo.SetStyle(items.size() > 1 ? ui::ComboStyle::DropDown : ui::ComboStyle::Simple);
}

void SaveHistoryToIni(rtl::MemIniFile& ini, const std::wstring& section, const std::wstring& prefix, bool erase,
                      const std::vector<std::wstring>& list, int count, bool swapQuotes) {
    const std::wstring keyPrefix = KeyPrefix(prefix);
    if (erase) ini.EraseSection(section);
    // Bounded by both sizes: 20 texts and count 15 write History0 to History14, and History15
    // upwards is removed below. A negative count writes nothing and removes the numbered keys.
    const int written = std::max(0, std::min(count, static_cast<int>(list.size())));
    for (int i = 0; i < written; ++i) {
        std::wstring value = list[static_cast<size_t>(i)];
        if (swapQuotes) std::replace(value.begin(), value.end(), L'"', L'#');
        ini.WriteString(section, keyPrefix + std::to_wstring(i), value);
    }
    DeleteStaleHistoryKeys(ini, section, keyPrefix, written);
}

void SaveHistoryToIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                      bool erase, const std::vector<std::wstring>& list, int count, bool swapQuotes) {
    rtl::MemIniFile ini(fileName);
    KeepUnicodeEncoding(ini);
    SaveHistoryToIni(ini, section, prefix, erase, list, count, swapQuotes);
    ini.UpdateFile();
}

void SaveHistoryList(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                     bool erase, const std::vector<std::wstring>& list, bool swapQuotes) {
    SaveHistoryToIni(fileName, section, prefix, erase, list, kDefaultHistoryLength, swapQuotes);
}

void SaveComboHistory(const std::wstring& fileName, const std::wstring& section, bool erase, ui::ComboBox& combo,
                      int count, bool swapQuotes) {
    SaveHistoryToIni(fileName, section, L"History", erase, ComboItems(combo), ComboCount(combo, count), swapQuotes);
}

// A known text moves to the front with its new spelling, and the length stays. A new one pushes
// out the last when the list is full: with maxCount 2, adding "c" to "a, b" gives "c, a".
void AddToHistory(std::vector<std::wstring>& list, const std::wstring& s, int maxCount) {
    if (s.empty()) return;
    const int at = ListIndexOf(list, s);
    if (at < 0) {
        if (static_cast<int>(list.size()) >= maxCount && !list.empty()) list.pop_back();
        list.insert(list.begin(), s);
    } else {
        list.erase(list.begin() + at);
        list.insert(list.begin(), s);
    }
}

void AddToHistoryList(std::vector<std::wstring>& list, const std::wstring& s) {
    AddToHistory(list, s, kDefaultHistoryLength);
}

void AddToComboHistory(ui::ComboBox& combo, const std::wstring& s) {
    std::vector<std::wstring> items = ComboItems(combo);
    AddToHistory(items, s, combo.DropDownCount());
    SetComboItems(combo, items);
    if (!items.empty()) combo.SetItemIndex(0);
    // A DropDownList combo box keeps its style whatever the number of items.
    if (combo.Style() != ui::ComboStyle::DropDownList)
        combo.SetStyle(items.size() > 1 ? ui::ComboStyle::DropDown : ui::ComboStyle::Simple);
}

std::vector<std::wstring> ComboItems(const ui::ComboBox& combo) {
    std::vector<std::wstring> items;
    for (int i = 0; i < combo.Count(); ++i) items.push_back(combo.Item(i));
    return items;
}
