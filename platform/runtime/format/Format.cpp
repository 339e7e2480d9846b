/*
 * Expands a format text whose specifiers read "%[index:][-][width][.precision]type" in one pass
 * from left to right. Run copies the plain text and, at each percent sign, has ParseSpecifier read
 * the specifier and Convert fetch and render its argument. The methods share two cursors, pos_ in
 * the format and next_ in the arguments, so a specifier must be parsed before its value is
 * fetched. A malformed specifier, a missing argument or one of the wrong type ends the whole call
 * with EConvertError.
 */
#include "platform/runtime/format/Format.h"

#include <optional>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/format/FloatFormat.h"

namespace rtl {
namespace {

constexpr std::int64_t kMaxWidth = 4096;

// Width and precision are optional because absent differs from 0: %f gives 2 decimals, %.0f none.
struct Specifier {
    bool leftJustify = false;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> precision;
    wchar_t type = 0;
};

// The format is held as a view and the settings by reference, so both must outlive the object;
// Format makes one and runs it within a single expression.
class Formatter {
public:
    Formatter(std::wstring_view fmt, std::initializer_list<FormatArg> args, const FormatSettings& settings)
        : fmt_(fmt), args_(args.begin(), args.end()), settings_(settings) {}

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
            out += Convert(ParseSpecifier());
            i = pos_;
        }
        return out;
    }

private:
    [[noreturn]] void Fail() const {
        throw EConvertError(L"Format '" + std::wstring(fmt_) + L"' invalid or incompatible with argument");
    }

    // NUL stands for the end, so the parser can look ahead without testing the length each time.
    wchar_t Peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : L'\0'; }

    const FormatArg& NextArg() {
        if (next_ >= args_.size()) Fail();
        return args_[next_++];
    }

    // Serves a width or precision given as "*", taken from the same sequence as the values: "%*d"
    // with 5 and 42 gives 42 after three blanks.
    std::int64_t IntArg() {
        const auto& v = NextArg().Get();
        if (auto p = std::get_if<std::int64_t>(&v)) return *p;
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
            // Checked at each digit, so the product stays far from overflowing 64 bits.
            if (n > INT32_MAX) Fail();
            ++pos_;
        }
        return n;
    }

    Specifier ParseSpecifier() {
        Specifier sp;
        // The first number may be an argument index or a width; only a colon after it tells.
        auto first = Number();
        if (first && Peek() == L':') {
            ++pos_;
            if (*first < 0) Fail();
            // Indexes count from 0 and move the cursor for good: after "%1:s" a plain "%s" takes
            // argument 2.
            next_ = static_cast<size_t>(*first);
            first.reset();
        }
        if (!first && Peek() == L'-') {
            sp.leftJustify = true;
            ++pos_;
        }
        sp.width = first ? first : Number();
        // Only a "*" can give a negative width: -5 means 5 columns, left-justified.
        if (sp.width && *sp.width < 0) {
            sp.leftJustify = true;
            sp.width = -*sp.width;
        }
        // A translation must not be able to make us allocate without bound.
        if (sp.width && *sp.width > kMaxWidth) Fail();
        if (Peek() == L'.') {
            ++pos_;
            sp.precision = Number();
            if (!sp.precision || *sp.precision < 0) Fail();
        }
        if (pos_ >= fmt_.size()) Fail();
        sp.type = static_cast<wchar_t>(towupper(fmt_[pos_++]));
        return sp;
    }

    std::wstring Convert(const Specifier& sp) {
        std::wstring text;
        switch (sp.type) {
            case L'D': text = Decimal(NextArg(), sp, false); break;
            case L'U': text = Decimal(NextArg(), sp, true); break;
            case L'X': text = Hex(NextArg(), sp); break;
            case L'S': text = Text(NextArg(), sp); break;
            case L'F': text = Fixed(NextArg(), sp, false); break;
            case L'N': text = Fixed(NextArg(), sp, true); break;
            default: Fail();
        }
        // The width only pads; a longer text is not cut.
        if (sp.width && static_cast<std::int64_t>(text.size()) < *sp.width) {
            size_t pad = static_cast<size_t>(*sp.width) - text.size();
            if (sp.leftJustify) {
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
            // A 32-bit -1 gives FFFFFFFF in hexadecimal; without the mask the sign extension would
            // give 16 digits.
            return {arg.Is32Bit() ? bits & 0xFFFFFFFFu : bits, false};
        }
        // Negated as unsigned, so the lowest 64-bit value, whose positive does not fit in a signed
        // one, still gets its magnitude.
        return {0 - static_cast<std::uint64_t>(*s), true};
    }

    static std::wstring Digits(std::uint64_t value, unsigned base, const std::optional<std::int64_t>& precision) {
        static const wchar_t digits[] = L"0123456789ABCDEF";
        std::wstring text;
        do {
            text.insert(text.begin(), digits[value % base]);
            value /= base;
        } while (value != 0);
        if (precision && static_cast<std::int64_t>(text.size()) < *precision) {
            // At most 32 digits, against absurd precisions.
            size_t wanted = static_cast<size_t>(std::min<std::int64_t>(*precision, 32));
            if (text.size() < wanted) text.insert(0, wanted - text.size(), L'0');
        }
        return text;
    }

    std::wstring Decimal(const FormatArg& arg, const Specifier& sp, bool asUnsigned) const {
        auto [magnitude, negative] = IntegerValue(arg, asUnsigned);
        std::wstring text = Digits(magnitude, 10, sp.precision);
        // The sign goes on after the zero filling, so -42 with precision 5 gives -00042.
        return negative ? L"-" + text : text;
    }

    std::wstring Hex(const FormatArg& arg, const Specifier& sp) const {
        return Digits(IntegerValue(arg, true).first, 16, sp.precision);
    }

    std::wstring Text(const FormatArg& arg, const Specifier& sp) const {
        const auto& v = arg.Get();
        std::wstring text;
        if (auto p = std::get_if<std::wstring_view>(&v)) {
            text.assign(*p);
        } else if (auto c = std::get_if<wchar_t>(&v)) {
            text.assign(1, *c);
        } else {
            Fail();
        }
        // For a text the precision is a largest length: %.3s of abcdef gives abc.
        if (sp.precision && static_cast<std::int64_t>(text.size()) > *sp.precision) {
            text.resize(static_cast<size_t>(*sp.precision));
        }
        return text;
    }

    std::wstring Fixed(const FormatArg& arg, const Specifier& sp, bool thousands) const {
        auto p = std::get_if<double>(&arg.Get());
        // Integers are not converted here; %f and %n take a double only.
        if (!p) Fail();
        std::wstring text = FormatFixed(*p, static_cast<int>(sp.precision.value_or(2)), settings_);
        if (!thousands || settings_.ThousandSeparator == 0) return text;
        // Separators go between digits of the integer part only.
        size_t begin = text.find_first_of(L"0123456789");
        // NAN and INF have no digits to group.
        if (begin == std::wstring::npos) return text;
        size_t end = text.find(settings_.DecimalSeparator, begin);
        if (end == std::wstring::npos) end = text.size();
        // Goes from right to left, so an insertion does not shift the places still to come:
        // 1234567 takes separators at 4 and then at 1. The bound begin + 3 keeps a separator from
        // standing before the first digit: 123456 takes just one, at 3, and -123 takes none.
        for (size_t k = end; k > begin + 3; k -= 3) text.insert(k - 3, 1, settings_.ThousandSeparator);
        return text;
    }

    std::wstring_view fmt_;
    std::vector<FormatArg> args_;
    const FormatSettings& settings_;
    size_t pos_ = 0;
    size_t next_ = 0;
};

}  // namespace

std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args, const FormatSettings& settings) {
    return Formatter(fmt, args, settings).Run();
}

std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args) {
    return Format(fmt, args, CurrentFormatSettings());
}

}  // namespace rtl
