/*
 * Matches names against masks in two steps: the mask is parsed into tokens, then the text is
 * walked once along them. Parsing is also the validity test, so both public functions share one
 * set of rules. Nothing is kept between calls; each call parses its mask anew. An empty mask is
 * valid and matches only an empty text.
 */
#include "suite/fileengine/readside/filter/FileMask.h"

#include <optional>
#include <vector>

namespace {

constexpr int kMaxStars = 30;

enum class Kind { Literal, AnyChar, AnyRun, Set };

struct Token {
    Kind kind = Kind::Literal;
    wchar_t ch = 0;
    bool negated = false;
    std::wstring members;  // a set as pairs of first and last character
};

Token Make(Kind kind, wchar_t ch = 0) {
    Token t;
    t.kind = kind;
    t.ch = ch;
    return t;
}

// Folds A to Z only, independent of the locale; accented letters keep their case.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The mask as tokens; nothing for an invalid one.
std::optional<std::vector<Token>> Parse(std::wstring_view mask) {
    std::vector<Token> tokens;
    int stars = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        wchar_t c = mask[i];
        if (c == L'*') {
            // Neighbouring stars collapse into one token, so "a**b" equals "a*b" and costs one of
            // the 30.
            if (!tokens.empty() && tokens.back().kind == Kind::AnyRun) continue;
            if (++stars > kMaxStars) return std::nullopt;
            tokens.push_back(Make(Kind::AnyRun));
        } else if (c == L'?') {
            tokens.push_back(Make(Kind::AnyChar));
        } else if (c == L'[') {
            Token set = Make(Kind::Set);
            std::size_t j = i + 1;
            if (j < mask.size() && mask[j] == L'!') {
                set.negated = true;
                ++j;
            }
            // Turns down "[]", "[!]" and "[-a]"; a "]" can therefore not be a member.
            if (j >= mask.size() || mask[j] == L']' || mask[j] == L'-') return std::nullopt;
            while (j < mask.size() && mask[j] != L']') {
                wchar_t first = mask[j], last = first;
                // A dash makes a range only with a character other than "]" behind it: "[a-z]"
                // gives the pair a, z, while "[a-]" gives the single members a and "-".
                if (j + 2 < mask.size() && mask[j + 1] == L'-' && mask[j + 2] != L']') {
                    last = mask[j + 2];
                    j += 3;
                } else {
                    ++j;
                }
                // Only characters up to U+00FF can be members.
                if (first > 0xFF) continue;
                if (last > 0xFF) last = 0xFF;
                set.members += first;
                set.members += last;
            }
            if (j >= mask.size()) return std::nullopt;
            // Stops on the "]"; the loop's own increment steps over it.
            i = j;
            tokens.push_back(std::move(set));
        } else {
            tokens.push_back(Make(Kind::Literal, c));
        }
    }
    return tokens;
}

bool InSet(const Token& set, wchar_t c) {
    const wchar_t folded = FoldAscii(c);
    bool found = false;
    for (std::size_t k = 0; k + 1 < set.members.size() && !found; k += 2) {
        wchar_t first = set.members[k], last = set.members[k + 1];
        // Both tests are needed. "[A-C]" takes "b" only through the folded one; "[X-_]" takes "Y"
        // only through the exact one, because folding X to x puts the start behind the end.
        found = (c >= first && c <= last) || (FoldAscii(first) <= folded && folded <= FoldAscii(last));
    }
    return found != set.negated;
}

bool MatchOne(const Token& t, wchar_t c) {
    switch (t.kind) {
    case Kind::AnyChar: return true;
    case Kind::Set: return InSet(t, c);
    case Kind::Literal: return FoldAscii(t.ch) == FoldAscii(c);
    default: return false;
    }
}

// Iterative matching with one backtrack point per "*": linear in practice, no recursion.
bool Match(const std::vector<Token>& tokens, std::wstring_view text) {
    std::size_t t = 0, s = 0;
    std::size_t starToken = std::wstring_view::npos, starText = 0;
    // For "a*bc" against "abbc" the star first stands for nothing, the second "b" fails against c,
    // and the star then takes one character, after which "bc" fits. Returning to the latest star
    // is enough, since an earlier one could gain nothing by taking more.
    while (s < text.size()) {
        if (t < tokens.size() && tokens[t].kind == Kind::AnyRun) {
            starToken = t++;
            starText = s;
        } else if (t < tokens.size() && MatchOne(tokens[t], text[s])) {
            ++t;
            ++s;
        } else if (starToken != std::wstring_view::npos) {
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == Kind::AnyRun) ++t;
    // Tokens left over mean the text was too short, as with "ab?" against "ab".
    return t == tokens.size();
}

}  // namespace

bool IsValidFileMask(std::wstring_view mask) { return Parse(mask).has_value(); }

bool MatchesFileMask(std::wstring_view mask, std::wstring_view text) {
    auto tokens = Parse(mask);
    return tokens && Match(*tokens, text);
}
