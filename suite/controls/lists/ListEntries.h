#pragma once
// The entries the list dialogs edit: texts with an optional object of the caller, and the
// moves of selected entries by one place that the dialogs' Up and Down buttons make.
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/text/StringList.h"

// An entry's object is shared: the caller's list keeps it until a run ends with OK, so Cancel
// loses nothing and the objects of removed entries are freed with their last owner.
using TObjectList = rtl::StringList<std::shared_ptr<void>>;

struct TListEntry {
    std::wstring text;
    std::shared_ptr<void> object;
};
using TListEntries = std::vector<TListEntry>;

TListEntries EntriesOf(const TObjectList& list);
void AssignEntries(TObjectList& list, const TListEntries& entries);

// Moves every selected entry one place up (or down), except those that already form an
// unbroken block at the top (bottom). `selected` follows the entries; returns whether anything
// moved.
bool MoveSelectedUp(TListEntries& entries, std::vector<bool>& selected);
bool MoveSelectedDown(TListEntries& entries, std::vector<bool>& selected);
