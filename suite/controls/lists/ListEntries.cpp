/*
 * Copies a caller's list into a vector and back, and moves selected entries by one place while
 * their flags move along.
 */
#include "suite/controls/lists/ListEntries.h"

#include <utility>

TListEntries EntriesOf(const TObjectList& list) {
    TListEntries entries;
    for (size_t i = 0; i < list.Count(); ++i) entries.push_back({list[i], list.ObjectAt(i)});
    return entries;
}

void AssignEntries(TObjectList& list, const TListEntries& entries) {
    // The entries hold their own references, so the objects survive the clearing.
    list.Clear();
    for (const TListEntry& e : entries) list.Add(e.text, e.object);
}

bool MoveSelectedUp(TListEntries& entries, std::vector<bool>& selected) {
    bool moved = false;
    // Entries at the top that are all selected stay where they are.
    size_t i = 0;
    while (i < selected.size() && selected[i]) ++i;
    for (; i < entries.size(); ++i) {
        if (!selected[i] || i == 0) continue;
        std::swap(entries[i], entries[i - 1]);
        // Elements of vector<bool> are proxies, which need this static swap.
        std::vector<bool>::swap(selected[i], selected[i - 1]);
        moved = true;
    }
    return moved;
}

bool MoveSelectedDown(TListEntries& entries, std::vector<bool>& selected) {
    bool moved = false;
    size_t end = selected.size();
    while (end > 0 && selected[end - 1]) --end;
    // Running from the end keeps a block together: flags 1,1,0 on A, B, C give C, A, B.
    for (size_t i = end; i-- > 0;) {
        if (!selected[i] || i + 1 >= entries.size()) continue;
        std::swap(entries[i], entries[i + 1]);
        std::vector<bool>::swap(selected[i], selected[i + 1]);
        moved = true;
    }
    return moved;
}
