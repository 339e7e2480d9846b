#pragma once
// The class library's Format over a typed argument list. Translated texts are formats too, so
// every specifier is checked against the argument it takes: a bad specifier, a missing argument
// or an argument of the wrong kind raises EConvertError; nothing is passed to printf.
//
// Specifiers: %[index:][-][width][.precision]type with types d u x (upper-case digits) s c f
// (and e g n m p as the class library has them, where needed); "*" for width or precision takes
// an integer argument; "%%" is a percent sign.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace rtl {

class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::wstring_view, wchar_t, const void*>;

    FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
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

private:
    Value value_;
};

// Raises EConvertError on a bad format or argument list.
std::wstring Format(std::wstring_view fmt, std::initializer_list<FormatArg> args);

}  // namespace rtl
