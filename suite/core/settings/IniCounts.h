#pragma once
// Numbered entries of an INI file (sections Task00, Task01, ... or keys File000, File001, ...)
// whose number a count key of the same file announces.
#include <functional>

// How many entries to read: `count` as the file gives it, bounded by `limit` (the most the
// program keeps; pass a negative limit for none) and by the first index for which `present`
// is false. A count of 2147483647 in a one-line file thus costs one look-up, not a loop to it.
int PresentEntryCount(int count, int limit, const std::function<bool(int)>& present);
