#pragma once
// Format over a typed argument list. Translated texts are formats too, so
// every specifier is checked against the argument it takes: a bad specifier, a missing argument
// or an argument of the wrong kind raises EConvertError; nothing is passed to printf.
//
// Specifiers: %[index:][-][width][.precision]type, the type letter in either case:
//   d  signed or unsigned integer; precision = least number of digits (zeros in front)
//   u  integer read as unsigned (a negative 32-bit argument as its 32-bit pattern)
//   x  hexadecimal with upper-case digits, of the argument's bit pattern; precision as for d
//   s  text or a single character; precision = most characters taken
//   f  floating point, fixed, precision decimals (default 2), rounded as FormatFixed rounds
//   n  as f with thousands separators
// The index counts arguments from 0 and later specifiers go on from it; "*" for index, width or
// precision takes an integer argument; "-" left-justifies within the width; "%%" is a percent
// sign. Arguments left over are ignored (a translation may leave one out). A width above 4096
// is a bad format. No specifier takes a pointer, so a narrow "text" passed by mistake (which
// becomes a pointer argument) is an error, not garbage.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime/format/FormatSettings.h"

namespace rtl {

class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::wstring_view, wchar_t, const void*>;

    // int and long are 32 bits on Windows; %x and %u of a negative one show its 32-bit pattern.
    FormatArg(int v) : value_(static_cast<std::int64_t>(v)), narrow_(true) {}
    FormatArg(long v) : value_(static_cast<std::int64_t>(v)), narrow_(true) {}
    FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<std::uint64_t>(v)) {}
    FormatArg(unsigned long long v) : value_(static_cast<std::uint64_t>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(wchar_t v) : value_(v) {}
    FormatArg(const wchar_t* v) : value_(std::wstring_view(v ? v : L"")) {}
    FormatArg(const std::wstring& v) : value_(std::wstring_view(v)) {}
    FormatArg(std::wstring_view v) : value_(v) {}
    FormatArg(const void* v) : value_(v) {}

    const Value& Get() const { return value_; }
    bool Is32Bit() const { return narrow_; }

private:
    Value value_;
    bool narrow_ = false;
};

// Raises EConvertError on a bad format or argument list. %f and %n take their separators from
// `settings`, or from CurrentFormatSettings().
std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args);
std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args, const FormatSettings& settings);

}  // namespace rtl
