/*
 * Finds which numbered INI entries to read, taking the announced count only as an upper bound. One
 * function probes upwards from 0, the other starts from the names present.
 */
#include "suite/core/settings/IniCounts.h"

#include <windows.h>

#include <algorithm>

int PresentEntryCount(int count, int limit, const std::function<bool(int)>& present) {
    if (limit >= 0 && count > limit) count = limit;
    int n = 0;
    while (n < count && present(n)) ++n;
    return n;
}

namespace {

bool SameText(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

std::vector<int> NumberedEntries(int count, int limit, const std::vector<std::wstring>& names,
                                 std::wstring_view prefix, const std::function<std::wstring(int)>& nameOf) {
    if (limit >= 0 && count > limit) count = limit;
    std::vector<int> numbers;
    for (const std::wstring& name : names) {
        // A name that is just the prefix is dropped here, because all_of would accept empty digits
        // and yield entry 0.
        if (name.size() <= prefix.size() || !SameText(std::wstring_view(name).substr(0, prefix.size()), prefix))
            continue;
        const std::wstring_view digits = std::wstring_view(name).substr(prefix.size());
        // Ten digits at most: every int fits, and the sum below cannot overflow.
        if (digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            continue;
        long long n = 0;
        for (wchar_t c : digits) n = n * 10 + (c - L'0');
        // Rebuilding the name rejects other spellings of a number: if nameOf(1) gives "Task01",
        // then "Task1" also parses to 1 but is dropped. Testing n < count first keeps the cast
        // within int.
        if (n < count && SameText(nameOf(static_cast<int>(n)), name)) numbers.push_back(static_cast<int>(n));
    }
    std::sort(numbers.begin(), numbers.end());
    // unique removes only neighbours, so the sort must come first.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}
