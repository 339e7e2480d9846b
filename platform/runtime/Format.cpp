/*
 * Expands format strings with % specifiers into wide text, checking each argument's type as it
 * goes. Run copies literal text and, at each %, lets ParseSpec read the specifier and Convert
 * render the argument it selects; both work on the shared cursors pos_ (format text) and next_
 * (arguments), so specifiers must be handled strictly from left to right. Whatever does not fit,
 * such as a wrong type, too few arguments or a cut-off specifier, ends in Fail, which throws
 * EConvertError. Surplus arguments are ignored.
 */
#include "platform/runtime/Format.h"

#include <windows.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/runtime/Exceptions.h"

namespace rtl {
namespace {

// Only the width needs this limit: Digits pads to at most 32 digits, Fixed gives at most 18
// decimals, and for %s a precision can only shorten the text.
constexpr std::int64_t kMaxWidth = 4096;

// The meaning of precision depends on type: the least number of digits for D, U and X, the number
// of decimals for F and N, the greatest length for S.
struct Spec {
    bool leftJustify = false;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> precision;
    wchar_t type = 0;
};

// The digits of `value` (not negative) with `decimals` decimals, rounded half away from zero
// on the shortest decimal text that reads back as `value`, so 2.25 gives 2.3 as users expect.
void RoundFixed(double value, int decimals, std::string& integer, std::string& fraction) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    size_t e = text.find('e');
    std::string digits;
    for (size_t k = 0; k < e; ++k) {
        if (text[k] != '.') digits += text[k];
    }
    // value = 0.digits x 10^pointPos
    int pointPos = std::stoi(text.substr(e + 1)) + 1;
    // The number of leading digits that survive. 2.25 with one decimal has digits 225 and pointPos
    // 1, so keep is 2; the next digit, 5, rounds 22 up to 23, which is split into 2 and 3.
    int keep = pointPos + decimals;
    // The value is below a tenth of the last decimal place, so it rounds to zero: 0.004 with one
    // decimal has pointPos -2 and keep -1. The padding below then supplies the zeros.
    if (keep < 0) {
        digits.clear();
        pointPos = 0;
    } else if (static_cast<size_t>(keep) < digits.size()) {
        bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
            if (k >= 0) {
                ++digits[static_cast<size_t>(k)];
            } else {
                // Reached when all kept digits were 9, or none were kept. 9.96 with one decimal
                // turns 99 into 00, then 100 with pointPos 2, giving 10.0; 0.06 keeps no digit and
                // becomes 0.1.
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }
    // Pad so that the digits reach from the units to the last decimal.
    if (pointPos <= 0) {
        // Puts a zero in the units place and after the point as needed: 0.05 has digit 5 and
        // pointPos -1, so two zeros go in front and 005 splits into 0 and 05.
        digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
        pointPos = 1;
    }
    size_t total = static_cast<size_t>(pointPos + decimals);
    if (digits.size() < total) digits.append(total - digits.size(), '0');
    integer = digits.substr(0, static_cast<size_t>(pointPos));
    fraction = digits.substr(static_cast<size_t>(pointPos));
}

// Good for one Run only, as the cursors are not reset. It keeps a view of the format text, which
// must outlive it.
class Formatter {
public:
    Formatter(std::wstring_view fmt, std::initializer_list<FormatArg> args, const FormatSeparators& separators)
        : fmt_(fmt), args_(args.begin(), args.end()), separators_(separators) {}

    std::wstring Run() {
        std::wstring out;
        size_t i = 0;
        while (i < fmt_.size()) {
            size_t percent = fmt_.find(L'%', i);
            if (percent == std::wstring_view::npos) {
                out.append(fmt_.substr(i));
                break;
            }
            out.append(fmt_.substr(i, percent - i));
            pos_ = percent + 1;
            if (pos_ < fmt_.size() && fmt_[pos_] == L'%') {
                out += L'%';
                i = pos_ + 1;
                continue;
            }
            out += Convert(ParseSpec());
            // ParseSpec has left pos_ just past the type letter, where literal text resumes.
            i = pos_;
        }
        return out;
    }

private:
    [[noreturn]] void Fail() const {
        throw EConvertError(L"Format '" + std::wstring(fmt_) + L"' invalid or incompatible with argument");
    }

    wchar_t Peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : L'\0'; }

    const FormatArg& NextArg() {
        if (next_ >= args_.size()) Fail();
        return args_[next_++];
    }

    std::int64_t IntArg() {
        const auto& v = NextArg().Get();
        if (auto p = std::get_if<std::int64_t>(&v)) return *p;
        // An unsigned argument is accepted for "*" only up to INT32_MAX, the same limit Number
        // sets for written digits.
        if (auto p = std::get_if<std::uint64_t>(&v); p && *p <= static_cast<std::uint64_t>(INT32_MAX)) {
            return static_cast<std::int64_t>(*p);
        }
        Fail();
    }

    // A run of digits or "*"; nothing when neither is there.
    std::optional<std::int64_t> Number() {
        if (Peek() == L'*') {
            ++pos_;
            return IntArg();
        }
        if (Peek() < L'0' || Peek() > L'9') return std::nullopt;
        std::int64_t n = 0;
        while (Peek() >= L'0' && Peek() <= L'9') {
            n = n * 10 + (Peek() - L'0');
            // Checked after each digit, so n cannot overflow however long the run of digits is.
            if (n > INT32_MAX) Fail();
            ++pos_;
        }
        return n;
    }

    Spec ParseSpec() {
        Spec spec;
        // A leading number may be an argument index or a width; only a following colon tells. In
        // %2:-8.3f it is index 2, in %8s it is the width. The "-" is looked for only while no
        // width has been read.
        auto first = Number();
        if (first && Peek() == L':') {
            ++pos_;
            if (*first < 0) Fail();
            // Later specifiers go on from here: %1:s followed by %s uses arguments 1 and 2,
            // counted from 0.
            next_ = static_cast<size_t>(*first);
            first.reset();
        }
        if (!first && Peek() == L'-') {
            spec.leftJustify = true;
            ++pos_;
        }
        spec.width = first ? first : Number();
        // Written digits carry no sign, so a negative width comes from a "*" argument; -8 means
        // left-justified in 8 columns.
        if (spec.width && *spec.width < 0) {
            spec.leftJustify = true;
            spec.width = -*spec.width;
        }
        // A translation must not be able to make us allocate without bound.
        if (spec.width && *spec.width > kMaxWidth) Fail();
        if (Peek() == L'.') {
            ++pos_;
            spec.precision = Number();
            // A point must be followed by digits or "*"; a negative precision passed through "*"
            // is refused.
            if (!spec.precision || *spec.precision < 0) Fail();
        }
        if (pos_ >= fmt_.size()) Fail();
        spec.type = static_cast<wchar_t>(towupper(fmt_[pos_++]));
        return spec;
    }

    std::wstring Convert(const Spec& spec) {
        std::wstring text;
        switch (spec.type) {
            // NextArg runs after ParseSpec, so arguments for "*" come before the value: %*.*f
            // takes width, precision, then the number.
            case L'D': text = Decimal(NextArg(), spec, false); break;
            case L'U': text = Decimal(NextArg(), spec, true); break;
            case L'X': text = Hex(NextArg(), spec); break;
            case L'S': text = Text(NextArg(), spec); break;
            case L'F': text = Fixed(NextArg(), spec, false); break;
            case L'N': text = Fixed(NextArg(), spec, true); break;
            default: Fail();
        }
        // Width only pads, it does not cut: 42 with %5d gets three spaces in front, and a longer
        // text stays whole.
        if (spec.width && static_cast<std::int64_t>(text.size()) < *spec.width) {
            size_t pad = static_cast<size_t>(*spec.width) - text.size();
            if (spec.leftJustify) {
                text.append(pad, L' ');
            } else {
                text.insert(0, pad, L' ');
            }
        }
        return text;
    }

    // The argument's magnitude and sign; `asUnsigned` reads a negative one as its bit pattern.
    std::pair<std::uint64_t, bool> IntegerValue(const FormatArg& arg, bool asUnsigned) const {
        const auto& v = arg.Get();
        if (auto p = std::get_if<std::uint64_t>(&v)) return {*p, false};
        auto s = std::get_if<std::int64_t>(&v);
        if (!s) Fail();
        if (*s >= 0) return {static_cast<std::uint64_t>(*s), false};
        if (asUnsigned) {
            auto bits = static_cast<std::uint64_t>(*s);
            // Without the mask a 32-bit -1 would show as sixteen F digits in hexadecimal instead
            // of eight, because it is held widened to 64 bits.
            return {arg.Is32Bit() ? bits & 0xFFFFFFFFu : bits, false};
        }
        // Subtracting in unsigned arithmetic also gives the right magnitude for the lowest int64,
        // whose negation does not fit the signed type.
        return {0 - static_cast<std::uint64_t>(*s), true};
    }

    static std::wstring Digits(std::uint64_t value, unsigned base, const std::optional<std::int64_t>& precision) {
        static const wchar_t digits[] = L"0123456789ABCDEF";
        std::wstring text;
        // The loop runs at least once, so zero gives "0" and not an empty text.
        do {
            text.insert(text.begin(), digits[value % base]);
            value /= base;
        } while (value != 0);
        if (precision && static_cast<std::int64_t>(text.size()) < *precision) {
            // The class library caps the digit count; so do we, against absurd precisions.
            size_t wanted = static_cast<size_t>(std::min<std::int64_t>(*precision, 32));
            if (text.size() < wanted) text.insert(0, wanted - text.size(), L'0');
        }
        return text;
    }

    std::wstring Decimal(const FormatArg& arg, const Spec& spec, bool asUnsigned) const {
        auto [magnitude, negative] = IntegerValue(arg, asUnsigned);
        std::wstring text = Digits(magnitude, 10, spec.precision);
        // The sign is added after the zero padding and does not count as a digit: -42 with %.4d
        // gives -0042.
        return negative ? L"-" + text : text;
    }

    std::wstring Hex(const FormatArg& arg, const Spec& spec) const {
        return Digits(IntegerValue(arg, true).first, 16, spec.precision);
    }

    std::wstring Text(const FormatArg& arg, const Spec& spec) const {
        const auto& v = arg.Get();
        std::wstring text;
        if (auto p = std::get_if<std::wstring_view>(&v)) {
            text.assign(*p);
        } else if (auto c = std::get_if<wchar_t>(&v)) {
            text.assign(1, *c);
        } else {
            Fail();
        }
        if (spec.precision && static_cast<std::int64_t>(text.size()) > *spec.precision) {
            text.resize(static_cast<size_t>(*spec.precision));
        }
        return text;
    }

    std::wstring Fixed(const FormatArg& arg, const Spec& spec, bool thousands) const {
        auto p = std::get_if<double>(&arg.Get());
        if (!p) Fail();
        double value = *p;
        if (std::isnan(value)) return L"NAN";
        if (std::isinf(value)) return value < 0 ? L"-INF" : L"INF";
        // Two decimals when the specifier names no precision.
        int decimals = static_cast<int>(std::min<std::int64_t>(spec.precision.value_or(2), 18));
        std::string integer;
        std::string fraction;
        RoundFixed(std::fabs(value), decimals, integer, fraction);

        std::wstring text;
        // A value that rounds to zero loses its sign, as in the class library.
        if (value < 0 && (integer != "0" || fraction.find_first_not_of('0') != std::string::npos)) text += L'-';
        for (size_t k = 0; k < integer.size(); ++k) {
            // A separator goes in wherever a multiple of three digits is left: 1234567 gets one
            // before k = 1 (six left) and before k = 4 (three left), giving 1,234,567.
            if (thousands && k > 0 && (integer.size() - k) % 3 == 0 && separators_.thousands != 0) {
                text += separators_.thousands;
            }
            text += static_cast<wchar_t>(integer[k]);
        }
        if (!fraction.empty()) {
            text += separators_.decimal;
            for (char c : fraction) text += static_cast<wchar_t>(c);
        }
        return text;
    }

    std::wstring_view fmt_;
    std::vector<FormatArg> args_;
    FormatSeparators separators_;
    size_t pos_ = 0;
    size_t next_ = 0;
};

wchar_t LocaleChar(LCTYPE type, wchar_t fallback) {
    wchar_t buffer[8] = {};
    // An empty value (no thousands separator) gives 0, which adds none.
    return GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 8) > 0 ? buffer[0] : fallback;
}

}  // namespace

std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args, const FormatSeparators& separators) {
    return Formatter(fmt, args, separators).Run();
}

std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args) {
    // Read once, on the first call; a later change of the user's regional settings has no effect
    // on this overload.
    static const FormatSeparators userSeparators{LocaleChar(LOCALE_SDECIMAL, L'.'), LocaleChar(LOCALE_STHOUSAND, L',')};
    return Format(fmt, args, userSeparators);
}

}  // namespace rtl
