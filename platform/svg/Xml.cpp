/*
 * Turns XML text into a tree of elements in one forward pass, with a single read position shared
 * by the parsing methods. Document skips what may stand around the root and hands the root to
 * ElementAt, which reads a start tag and its attributes and then calls Content for what lies
 * inside; Content calls ElementAt again for each child, so nesting in the text becomes recursion.
 * Attribute values pass through Unescape before they are stored. A syntax error goes through Fail,
 * whose exception abandons the whole tree.
 */
#include "platform/svg/Xml.h"

#include <cstdint>

#include "platform/runtime/Exceptions.h"

namespace svg::xml {
namespace {

[[noreturn]] void Fail(const wchar_t* what) { throw rtl::EConvertError(std::wstring(L"Invalid SVG: ") + what); }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Bytes from 0x80 up belong to multi-byte UTF-8 characters and are accepted undecoded. The cast
// matters because plain char may be signed, which would make such bytes negative.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    // Zero, surrogates and values past the Unicode range are refused, so a reference cannot put a
    // NUL or ill-formed UTF-8 into a value.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail(L"bad character reference");
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC gives 0xE2, 0x82, 0xAC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Attribute values: the built-in entities and character references; any other is an error,
// because a document type's own entities are never expanded.
std::string Unescape(std::string_view raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] != '&') {
            out += raw[i++];
            continue;
        }
        std::size_t semi = raw.find(';', i);
        // Between '&' and ';' at most nine characters are allowed, enough for "#x10FFFF", so a
        // stray '&' fails even if a ';' follows much later.
        if (semi == std::string_view::npos || semi - i > 10) Fail(L"bad entity");
        std::string_view ref = raw.substr(i + 1, semi - i - 1);
        if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "amp") out += '&';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x';
            std::uint32_t cp = 0;
            std::string_view digits = ref.substr(hex ? 2 : 1);
            if (digits.empty()) Fail(L"bad character reference");
            for (char c : digits) {
                int d = (c >= '0' && c <= '9') ? c - '0'
                        : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
                if (d < 0) Fail(L"bad character reference");
                // For "&#x41;" the value goes from 4 to 4 * 16 + 1 = 65, the letter A.
                cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
                // Testing after every digit, not once at the end, keeps the 32-bit value from
                // wrapping round to a valid one.
                if (cp > 0x10FFFF) Fail(L"bad character reference");
            }
            AppendUtf8(out, cp);
        } else {
            Fail(L"undefined entity");
        }
        // Reading resumes behind the ';', so decoded text is not decoded again: "&amp;lt;" yields
        // "&lt;".
        i = semi + 1;
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    std::unique_ptr<Element> Document() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
        std::unique_ptr<Element> root;
        for (;;) {
            SkipMisc();
            if (pos_ >= s_.size()) break;
            // SkipMisc stops only at the end or at something it cannot skip, so whatever is left
            // once the root is read is an error.
            if (root) Fail(L"content after the root element");
            root = ElementAt(1);
        }
        if (!root) Fail(L"no root element");
        return root;
    }

private:
    // Holds false at the end of the text, where substr gives an empty view; pos_ must not exceed
    // the text's size, or substr throws.
    bool StartsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }
    void SkipTo(std::string_view end) {
        std::size_t e = s_.find(end, pos_);
        if (e == std::string_view::npos) Fail(L"unterminated markup");
        pos_ = e + end.size();
    }
    void SkipSpace() {
        while (pos_ < s_.size() && IsSpace(s_[pos_])) ++pos_;
    }
    // Whitespace, comments, processing instructions and the document type (with its internal
    // subset, skipped unread).
    void SkipMisc() {
        for (;;) {
            SkipSpace();
            if (StartsWith("<!--")) SkipTo("-->");
            else if (StartsWith("<?")) SkipTo("?>");
            else if (StartsWith("<!DOCTYPE")) SkipDoctype();
            else return;
        }
    }
    // A '>' inside the internal subset does not end the declaration: in "<!DOCTYPE svg [<!ENTITY a
    // "b">]>" the first one is met with brackets at 1, the last with 0.
    void SkipDoctype() {
        int brackets = 0;
        for (; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (c == '[') ++brackets;
            else if (c == ']') --brackets;
            else if (c == '>' && brackets <= 0) {
                ++pos_;
                return;
            }
        }
        Fail(L"unterminated document type");
    }
    std::string Name() {
        std::size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        if (pos_ == start) Fail(L"name expected");
        return std::string(s_.substr(start, pos_ - start));
    }
    void Expect(char c) {
        if (pos_ >= s_.size() || s_[pos_] != c) Fail(L"unexpected character");
        ++pos_;
    }

    std::unique_ptr<Element> ElementAt(int depth) {
        if (depth > kMaxDepth) Fail(L"elements nested too deeply");
        // The count runs over the whole document, while depth follows only the current branch and
        // bounds the recursion.
        if (++elements_ > kMaxElements) Fail(L"too many elements");
        Expect('<');
        auto element = std::make_unique<Element>();
        std::string qname = Name();
        std::size_t colon = qname.rfind(':');
        // "svg:path" is stored as "path", but the full name is kept in qname because the end tag
        // has to repeat the prefix. Attribute keys keep theirs.
        element->name = colon == std::string::npos ? qname : qname.substr(colon + 1);
        for (;;) {
            SkipSpace();
            if (StartsWith("/>")) {
                pos_ += 2;
                return element;
            }
            if (StartsWith(">")) {
                ++pos_;
                break;
            }
            std::string key = Name();
            SkipSpace();
            Expect('=');
            SkipSpace();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) Fail(L"quoted value expected");
            // The value ends at the same kind of quote that opened it, so the other kind may
            // appear inside.
            char quote = s_[pos_++];
            std::size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos) Fail(L"unterminated attribute");
            std::string_view raw = s_.substr(pos_, end - pos_);
            // Tested on the raw text, before Unescape, so that "&lt;" stays allowed.
            if (raw.find('<') != std::string_view::npos) Fail(L"'<' in an attribute");
            element->attributes.emplace_back(std::move(key), Unescape(raw));
            pos_ = end + 1;
        }
        Content(*element, qname, depth);
        return element;
    }

    void Content(Element& element, const std::string& qname, int depth) {
        for (;;) {
            // Jumping to the next '<' is what drops character data; references in it are not
            // examined.
            std::size_t lt = s_.find('<', pos_);
            if (lt == std::string_view::npos) Fail(L"unterminated element");
            pos_ = lt;
            if (StartsWith("</")) {
                pos_ += 2;
                if (Name() != qname) Fail(L"mismatched end tag");
                SkipSpace();
                Expect('>');
                return;
            }
            // The comment and CDATA tests must come before the plain "<!" test, which would match
            // both and reject them.
            if (StartsWith("<!--")) SkipTo("-->");
            else if (StartsWith("<![CDATA[")) SkipTo("]]>");
            else if (StartsWith("<?")) SkipTo("?>");
            else if (StartsWith("<!")) Fail(L"unexpected declaration");
            else element.children.push_back(ElementAt(depth + 1));
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t elements_ = 0;
};

}  // namespace

// Searches in document order, so the first of two equal keys wins. The pointer refers into this
// element and lasts only while its attribute list is unchanged.
const std::string* Element::Attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes)
        if (key == attributeName) return &value;
    return nullptr;
}

// The tree holds its own strings, so the text need only live until this returns.
std::unique_ptr<Element> Parse(std::string_view text) { return Reader(text).Document(); }

}  // namespace svg::xml
