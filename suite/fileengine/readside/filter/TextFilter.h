#pragma once
// The name filter of the device tool and the watchdog: a list of file masks (FileMask.h) joined
// by a separator, or one regular expression (PCRE2, matched anywhere in the name), and a mode
// that takes the names that match, the names that do not, or every name.
//
// Mask lists: a leading "+" joins the masks with AND (all must match), else one match suffices;
// a mask with a leading "!" is negated; empty masks are skipped. With file-name rules a mask
// without an extension gets ".*" when it is set ("readme" is kept as "readme.*"), a mask ending
// in "." also matches a name without extension, and "*.*" matches every name.
#include <memory>
#include <string>

#include "platform/runtime/Exceptions.h"

// The stored ordinal is the value.
enum TFilterMode { fmOff = 0, fmInclude = 1, fmExclude = 2 };

class EFilterError : public rtl::Exception {
public:
    explicit EFilterError(std::wstring ErrString) : rtl::Exception(std::move(ErrString)) {}
};

class TTextFilter {
public:
    // AIgnoreCase: regular expressions without case (masks always compare letters without case).
    TTextFilter(bool AIsFileFilter, bool AIgnoreCase);
    ~TTextFilter();
    TTextFilter(const TTextFilter&) = delete;
    TTextFilter& operator=(const TTextFilter&) = delete;

    // Mask mode, off, mask list "*"; the pattern stays.
    void Reset();
    // Mode, regular-expression switch, mask list and separator (not the pattern or the file rules).
    void Assign(const TTextFilter& AFilter);

    // The pattern in regular-expression mode, else the mask list.
    std::wstring Filter() const;
    // Sets the text of the current mode. An invalid text raises EFilterError and leaves the
    // pattern "." or the mask list "*".
    void SetFilter(const std::wstring& Value);
    // Sets switch, mode and text together, checked first: an invalid text raises EFilterError
    // and leaves the filter as it was (a dialog's Cancel or a refused entry changes nothing).
    void Apply(bool ARegular, TFilterMode AMode, const std::wstring& AText);
    // The same for stored settings: an invalid text switches the filter off instead of raising;
    // false then.
    bool Load(bool ARegular, TFilterMode AMode, const std::wstring& AText);

    TFilterMode Mode() const { return mode_; }
    void SetMode(TFilterMode AMode) { mode_ = AMode; }
    bool Regular() const { return regExp_; }
    void SetRegular(bool ARegular) { regExp_ = ARegular; }
    wchar_t Separator() const { return sep_; }
    void SetSeparator(wchar_t ASep) { sep_ = ASep; }
    bool IsFileFilter() const { return isFileFilter_; }
    // The text that matches every name in the current mode: "." or "*".
    std::wstring MatchAll() const { return regExp_ ? L"." : L"*"; }

    // Whether the name passes the filter. Never raises for masks.
    bool MatchesFilter(const std::wstring& AText);

private:
    class Expression;

    std::wstring NextMask(std::wstring& AList) const;
    bool MatchRegEx(const std::wstring& AText);
    bool MatchMask(const std::wstring& AMask, const std::wstring& AText) const;
    std::wstring NormalizeMasks(const std::wstring& AList) const;

    std::unique_ptr<Expression> expr_;
    bool regExp_ = false;
    bool isFileFilter_;
    TFilterMode mode_ = fmOff;
    std::wstring mask_ = L"*";
    wchar_t sep_ = L'|';
};
