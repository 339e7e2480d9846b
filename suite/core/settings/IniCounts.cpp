#include "suite/core/settings/IniCounts.h"

int PresentEntryCount(int count, int limit, const std::function<bool(int)>& present) {
    if (limit >= 0 && count > limit) count = limit;
    int n = 0;
    while (n < count && present(n)) ++n;
    return n;
}
