/*
 * Supplies the text comparisons that StringList orders and searches by, and the delimited-text
 * writer and reader behind its CommaText. CompareText gives sorted lists their order, whereas
 * SameText only answers equality for linear searches and names. JoinDelimited quotes whatever
 * SplitDelimited would otherwise break apart.
 */
#include "platform/runtime/text/StringList.h"

#include <windows.h>

#include "platform/runtime/text/TextCase.h"

namespace rtl {

int CompareText(std::wstring_view a, std::wstring_view b) {
    int r = AnsiCompareText(a, b);
    if (r != 0) return r < 0 ? -1 : 1;
    // Equal for the locale: the ordinal order decides, so that texts such as "Maße" and "Masse"
    // stay two entries.
    r = CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
    return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    // The ordinal comparison folds case one character at a time, so texts of different length
    // cannot match and the call is spared.
    return a.size() == b.size() &&
           CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
}

std::wstring JoinDelimited(const std::vector<std::wstring>& items, wchar_t delimiter, wchar_t quote) {
    // A lone empty item needs its quotes, since SplitDelimited reads an empty text as no items at
    // all.
    if (items.size() == 1 && items[0].empty()) return std::wstring(2, quote);
    std::wstring text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += delimiter;
        const std::wstring& item = items[i];
        bool needsQuotes = std::any_of(item.begin(), item.end(),
                                       [&](wchar_t c) { return c <= L' ' || c == quote || c == delimiter; });
        if (!needsQuotes) {
            text += item;
            continue;
        }
        text += quote;
        for (wchar_t c : item) {
            if (c == quote) text += quote;
            text += c;
        }
        text += quote;
    }
    return text;
}

std::vector<std::wstring> SplitDelimited(std::wstring_view text, wchar_t delimiter, wchar_t quote) {
    std::vector<std::wstring> items;
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] {
        while (i < n && text[i] <= L' ') ++i;
    };
    skipBlanks();
    while (i < n) {
        std::wstring item;
        if (text[i] == quote) {
            for (++i; i < n; ++i) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        // Steps onto the second quote of the pair, which is then appended below as
                        // one literal quote.
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
                item += text[i];
            }
        } else {
            while (i < n && text[i] > L' ' && text[i] != delimiter) item += text[i++];
        }
        items.push_back(std::move(item));
        skipBlanks();
        // The delimiter is optional here: after blanks alone the loop goes straight on, so "a b"
        // gives two items.
        if (i < n && text[i] == delimiter) {
            // A delimiter as the last character leaves an empty item behind it, so "a," gives "a"
            // and "".
            if (i + 1 == n) items.emplace_back();
            ++i;
            skipBlanks();
        }
    }
    return items;
}

}  // namespace rtl
