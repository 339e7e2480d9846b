#pragma once
// Numbered entries of an INI file (sections Task00, Task01, ... or keys File000, File001, ...)
// whose number a count key of the same file announces.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How many entries to read: `count` as the file gives it, bounded by `limit` (the most the
// program keeps; pass a negative limit for none) and by the first index for which `present`
// is false. A count of 2147483647 in a one-line file thus costs one look-up, not a loop to it.
int PresentEntryCount(int count, int limit, const std::function<bool(int)>& present);

// The numbers n below `count` (and below `limit` where it is not negative) for which `names`
// (the file's sections, or the keys of one section) holds nameOf(n), matched without case, in
// ascending order. For entries whose numbering may have gaps: the work follows what the file
// holds, never the count it announces.
std::vector<int> NumberedEntries(int count, int limit, const std::vector<std::wstring>& names,
                                 std::wstring_view prefix, const std::function<std::wstring(int)>& nameOf);
