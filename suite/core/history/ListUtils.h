#pragma once
// Histories for any list of texts or combo box: loaded from and saved to an INI section (keys
// prefix + 0, prefix + 1 ... newest first), and new entries put at the top.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/files/MemIniFile.h"
#include "platform/runtime/text/StringList.h"
#include "platform/ui/controls/StdControls.h"

inline constexpr int kDefaultHistoryLength = 50;

// A missing section leaves `list` as it is; otherwise it gets the first `count` keys' values
// that are not empty and not yet in it. With `swapQuotes` "#" is read as a double quote.
void LoadHistoryFromIni(const rtl::MemIniFile& ini, const std::wstring& section, const std::wstring& prefix,
                        std::vector<std::wstring>& list, int count, bool swapQuotes);
void LoadHistoryFromIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                        std::vector<std::wstring>& list, int count, bool swapQuotes);
void LoadHistoryList(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                     std::vector<std::wstring>& list, bool swapQuotes);
// `count` below 0: the combo's drop-down count. Selects the first item; drop-down style with
// more than one item, else simple.
void LoadComboHistory(const std::wstring& fileName, const std::wstring& section, ui::ComboBox& combo, int count,
                      bool swapQuotes);

// Writes the first `count` entries (double quotes as "#" with `swapQuotes`) and removes the keys
// of an older, longer history. The forms with a file name write the file back, in UTF-16 LE
// unless it has another byte-order mark, and raise rtl::EWriteError when that fails.
void SaveHistoryToIni(rtl::MemIniFile& ini, const std::wstring& section, const std::wstring& prefix, bool erase,
                      const std::vector<std::wstring>& list, int count, bool swapQuotes);
void SaveHistoryToIni(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                      bool erase, const std::vector<std::wstring>& list, int count, bool swapQuotes);
void SaveHistoryList(const std::wstring& fileName, const std::wstring& section, const std::wstring& prefix,
                     bool erase, const std::vector<std::wstring>& list, bool swapQuotes);
void SaveComboHistory(const std::wstring& fileName, const std::wstring& section, bool erase, ui::ComboBox& combo,
                      int count, bool swapQuotes);

// `s` to the top (the new spelling wins); the last entry goes when a new one makes more than
// `maxCount`. An empty `s` changes nothing.
void AddToHistory(std::vector<std::wstring>& list, const std::wstring& s, int maxCount);
void AddToHistoryList(std::vector<std::wstring>& list, const std::wstring& s);
// On the combo's items with its drop-down count as maximum; selects the first item and, unless
// the combo is a fixed list, takes the drop-down style with more than one item, else simple.
void AddToComboHistory(ui::ComboBox& combo, const std::wstring& s);

std::vector<std::wstring> ComboItems(const ui::ComboBox& combo);

// Frees the object of every entry that has one.
template <typename T>
void FreeListObjects(rtl::StringList<std::unique_ptr<T>>& list) {
    for (size_t i = 0; i < list.Count(); ++i) list.ObjectAt(i).reset();
}

// A history file that had no byte-order mark is written back in UTF-16 LE: the plain memory INI
// would write ANSI, which turns every character outside the code page into "?".
void KeepUnicodeEncoding(rtl::MemIniFile& ini);
// Deletes the keys prefix + n (n a decimal number) with n >= `count`; other keys stay.
void DeleteStaleHistoryKeys(rtl::MemIniFile& ini, const std::wstring& section, const std::wstring& prefix, int count);
