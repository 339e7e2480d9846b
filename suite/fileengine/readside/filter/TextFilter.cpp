/*
 * Decides whether a name passes a filter made of masks or of one regular expression. Setting a
 * text normalizes and checks it; matching then splits the stored mask list afresh for each name,
 * or runs the expression, which is compiled on first use and kept until the pattern changes. The
 * mode is applied last, to the combined result. Mask list and pattern are stored separately, so
 * switching between the two kinds loses neither.
 */
#include "suite/fileengine/readside/filter/TextFilter.h"

#include <pcre2.h>

#include "platform/i18n/Translate.h"
#include "suite/fileengine/readside/filter/FileMask.h"

namespace {

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Relies on wchar_t having 16 bits, as on Windows.
PCRE2_SPTR16 Units(const std::wstring& text) { return reinterpret_cast<PCRE2_SPTR16>(text.c_str()); }

// The extension as the class library finds it: from the last "." after the last "\" or ":".
std::wstring ExtractExt(const std::wstring& name) {
    // Whichever of the three characters comes last decides: "a.b\c" has no extension, "x.tar.gz"
    // has ".gz", and "readme." has ".", which counts as one.
    std::size_t dot = name.find_last_of(L".\\:");
    return dot == std::wstring::npos || name[dot] != L'.' ? std::wstring() : name.substr(dot);
}

}  // namespace

// The compiled expression, compiled again when the pattern has changed since the last match.
class TTextFilter::Expression {
public:
    explicit Expression(bool ignoreCase) : options_(PCRE2_UTF | (ignoreCase ? PCRE2_CASELESS : 0)) {}

    const std::wstring& Pattern() const { return pattern_; }
    void SetPattern(const std::wstring& pattern) {
        // An unchanged pattern keeps its compiled code; without code there is nothing to keep, and
        // the next match compiles.
        if (pattern == pattern_ && code_) return;
        pattern_ = pattern;
        code_.reset();
    }

    // Raises rtl::Exception with PCRE2's message when the pattern does not compile.
    bool Match(const std::wstring& subject) {
        if (!code_) Compile();
        int rc = pcre2_match(code_.get(), Units(subject), subject.size(), 0, 0, data_.get(), nullptr);
        // Anything but a hit (no match, a subject that is not valid UTF-16, a limit) is no match.
        return rc >= 0;
    }

private:
    void Compile() {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_.reset(pcre2_compile(Units(pattern_), pattern_.size(), options_, &error, &offset, nullptr));
        if (!code_) {
            PCRE2_UCHAR16 message[256];
            int n = pcre2_get_error_message(error, message, 256);
            throw rtl::Exception(std::wstring(reinterpret_cast<const wchar_t*>(message), n > 0 ? n : 0));
        }
        // Sized for the groups of this very pattern, so it is made anew with each compilation.
        data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    }

    std::uint32_t options_;
    std::wstring pattern_;
    std::unique_ptr<pcre2_code, CodeDeleter> code_;
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data_;
};

TTextFilter::TTextFilter(bool AIsFileFilter, bool AIgnoreCase)
    : expr_(std::make_unique<Expression>(AIgnoreCase)), isFileFilter_(AIsFileFilter) {
    Reset();
}

TTextFilter::~TTextFilter() = default;

void TTextFilter::Reset() {
    regExp_ = false;
    mode_ = fmOff;
    mask_ = L"*";
}

// The pattern is not taken over, so after assigning a filter in regular-expression mode this
// object goes on matching with its own.
void TTextFilter::Assign(const TTextFilter& AFilter) {
    regExp_ = AFilter.regExp_;
    mode_ = AFilter.mode_;
    mask_ = AFilter.mask_;
    sep_ = AFilter.sep_;
}

std::wstring TTextFilter::Filter() const { return regExp_ ? expr_->Pattern() : mask_; }

// Cuts the first mask off the list together with its separator; without a separator the whole list
// is the mask and the list becomes empty, which ends the callers' loops.
std::wstring TTextFilter::NextMask(std::wstring& AList) const {
    std::size_t pos = AList.find(sep_);
    std::wstring mask = AList.substr(0, pos);
    AList.erase(0, pos == std::wstring::npos ? AList.size() : pos + 1);
    return mask;
}

std::wstring TTextFilter::NormalizeMasks(const std::wstring& AList) const {
    if (!isFileFilter_) return AList;
    std::wstring rest = AList, out;
    bool first = true;
    while (true) {
        std::wstring mask = NextMask(rest);
        // "readme|*.txt" becomes "readme.*|*.txt", and "*" becomes "*.*", which MatchMask takes as
        // every name. A mask ending in "." already has an extension and stays as it is.
        if (ExtractExt(mask).empty()) mask += L".*";
        out += (first ? L"" : std::wstring(1, sep_)) + mask;
        first = false;
        if (rest.empty()) break;
    }
    return out;
}

void TTextFilter::SetFilter(const std::wstring& Value) {
    if (regExp_) {
        expr_->SetPattern(Value.empty() ? L"." : Value);
        if (Value.empty()) return;
        try {
            // Matching is what triggers the compilation, so this trial brings out a bad pattern;
            // whether "xyz" matches does not matter.
            MatchRegEx(L"xyz");
        } catch (const std::exception&) {
            expr_->SetPattern(L".");
            throw EFilterError(_(L"Illegal regular expression!"));
        }
        return;
    }
    if (Value.empty()) {
        mask_ = L"*";
        return;
    }
    mask_ = NormalizeMasks(Value);
    // The normalized list is checked, mask by mask, and a single bad one discards the whole list.
    std::wstring rest = mask_;
    while (!rest.empty()) {
        std::wstring mask = NextMask(rest);
        if (!IsValidFileMask(mask)) {
            mask_ = L"*";
            throw EFilterError(_(L"Illegal mask!"));
        }
    }
}

void TTextFilter::Apply(bool ARegular, TFilterMode AMode, const std::wstring& AText) {
    // Checked on a scratch filter first, so a refused text changes nothing here.
    TTextFilter trial(isFileFilter_, true);
    // The separator decides how the text splits into masks, so the trial must use the same one to
    // reach the same verdict.
    trial.sep_ = sep_;
    trial.regExp_ = ARegular;
    trial.SetFilter(AText);
    regExp_ = ARegular;
    mode_ = AMode;
    SetFilter(AText);
}

bool TTextFilter::Load(bool ARegular, TFilterMode AMode, const std::wstring& AText) {
    try {
        Apply(ARegular, AMode, AText);
        return true;
    } catch (const EFilterError&) {
        // Apply failed on its scratch filter, so the earlier mask list and pattern are still in
        // place; with the mode off they have no effect and every name passes.
        regExp_ = ARegular;
        mode_ = fmOff;
        return false;
    }
}

bool TTextFilter::MatchRegEx(const std::wstring& AText) { return expr_->Match(AText); }

bool TTextFilter::MatchMask(const std::wstring& AMask, const std::wstring& AText) const {
    if (isFileFilter_) {
        // "*.*" is the stored form of "every file", names without a dot included.
        if (AMask == L"*.*" && IsValidFileMask(AMask)) return true;
        // The text gets the dot it lacks: mask "read*." is compared with "readme." when the name
        // is "readme", while "readme.txt" is compared unchanged and fails.
        if (!AMask.empty() && AMask.back() == L'.' && ExtractExt(AText).empty())
            return MatchesFileMask(AMask, AText + L".");
    }
    return MatchesFileMask(AMask, AText);
}

// With "+*.txt|!a*.txt" the name "abc.txt" meets the first mask, but the second matches and is
// negated, so the result is false; fmInclude refuses the name and fmExclude takes it.
bool TTextFilter::MatchesFilter(const std::wstring& AText) {
    if (mode_ == fmOff) return true;
    bool result;
    if (regExp_) {
        try {
            result = MatchRegEx(AText);
        } catch (const std::exception&) {
            result = false;
        }
    } else {
        std::wstring list = mask_;
        const bool all = !list.empty() && list.front() == L'+';
        if (all) list.erase(0, 1);
        // Empty masks are skipped: with OR the result is settled by the first mask that matches,
        // and a list of nothing but empty masks matches every name.
        result = true;
        while (!list.empty()) {
            std::wstring mask = NextMask(list);
            if (mask.empty()) continue;
            bool negated = mask.front() == L'!';
            if (negated) mask.erase(0, 1);
            // Validity is tested apart from the match, because negation would otherwise turn an
            // invalid mask's failure into a hit.
            bool outcome = IsValidFileMask(mask) && (MatchMask(mask, AText) != negated);
            if (all) {
                result = outcome;
                // With AND one failure settles the result, with OR one success; in the other case
                // the last outcome stands.
                if (!result) break;
            } else {
                result = outcome;
                if (result) break;
            }
        }
    }
    return mode_ == fmExclude ? !result : result;
}
