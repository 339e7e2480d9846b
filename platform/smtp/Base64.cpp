/*
 * Both directions carry data through an unsigned integer in groups of 24 bits: three bytes on one
 * side, four characters of six bits on the other. The encoder takes its characters from kAlphabet
 * and the decoder inverts that with Value, so the two must agree. A group that ends early is
 * finished after the main loop.
 */
#include "platform/smtp/Base64.h"

namespace smtp {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(std::string_view data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(data[i]) << 16) | (static_cast<unsigned char>(data[i + 1]) << 8) |
                     static_cast<unsigned char>(data[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left. Absent bytes count as zero bits and "=" fills the group: "M"
    // (0x4D) gives indexes 19 and 16, so "TQ==".
    if (i < data.size()) {
        unsigned v = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < data.size()) v |= static_cast<unsigned char>(data[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool Base64Decode(std::string_view text, std::string& data) {
    data.clear();
    unsigned bits = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = Value(c);
        // A character after "=" fails too; `data` then keeps what was decoded so far.
        if (v < 0 || padding) return false;
        bits = (bits << 6) | static_cast<unsigned>(v);
        if (++count == 4) {
            data += static_cast<char>(bits >> 16);
            data += static_cast<char>((bits >> 8) & 0xFF);
            data += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A single leftover character has six bits, too few for a byte. Padding may be absent: "TQ"
    // gives 12 bits, and dropping the low four leaves 0x4D.
    if (count == 1 || padding > 2) return false;
    if (count == 2) data += static_cast<char>(bits >> 4);
    if (count == 3) {
        data += static_cast<char>(bits >> 10);
        data += static_cast<char>((bits >> 2) & 0xFF);
    }
    return true;
}

}  // namespace smtp
