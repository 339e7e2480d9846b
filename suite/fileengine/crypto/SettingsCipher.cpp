#include "suite/fileengine/crypto/SettingsCipher.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/Stream.h"
#include "platform/runtime/text/Unicode.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/crypto/CryptoPrimitives.h"
#include "suite/fileengine/crypto/SaltGenerator.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kCipherBuffer = 4096;
constexpr std::size_t kMaxRecordText = 8191;  // the two-byte length prefix holds 13 bits

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Two characters a byte; a piece that is not hexadecimal gives 0; an odd last character is a
// piece of its own.
Bytes FromHex(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::string_view piece = text.substr(i, 2);
        int value = 0;
        for (char c : piece) {
            int d = HexDigit(c);
            if (d < 0) {
                value = 0;
                break;
            }
            value = value * 16 + d;
        }
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return out;
}

// Groups of four bytes as five base-85 digits ("!" = 0), "z" for a group of zeros. A final
// short group is filled with 0xFF, so that a reader filling the missing digits with "!" and
// keeping the leading bytes gets the written bytes back.
std::string ToAscii85(const Bytes& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::size_t n = std::min<std::size_t>(4, bytes.size() - i);
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 4; ++k) value = (value << 8) | (k < n ? bytes[i + k] : 0xFFu);
        if (n == 4 && value == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>(value % 85 + 33);
            value /= 85;
        }
        out.append(digits, n + 1);
    }
    return out;
}

// The reader as the stored texts expect it: characters are not checked (each is its code minus
// 33, in unsigned 32-bit arithmetic), so damage shows only through the authentication code.
Bytes FromAscii85(std::string_view text) {
    Bytes out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == 'z') {
            out.insert(out.end(), 4, 0);
            ++i;
            continue;
        }
        std::size_t m = std::min<std::size_t>(5, text.size() - i);
        std::uint32_t value = 0;
        for (std::size_t k = 0; k < 5; ++k) {
            auto c = static_cast<std::uint8_t>(k < m ? text[i + k] : '!');
            value = value * 85u + (static_cast<std::uint32_t>(c) - 33u);
        }
        std::size_t keep = m == 5 ? 4 : m - 1;
        for (std::size_t k = 0; k < keep; ++k) out.push_back(static_cast<std::uint8_t>(value >> (24 - 8 * k)));
        i += m;
    }
    return out;
}

// The record: a length prefix (one byte L + 33 up to 222, else two bytes of a 13-bit length),
// then the text and its padding.
Bytes MakeRecord(std::string_view text, std::size_t length) {
    Bytes record;
    if (length <= 222) {
        record.push_back(static_cast<std::uint8_t>(length + 33));
    } else {
        record.push_back(static_cast<std::uint8_t>((length & 0x1F00) >> 8));
        record.push_back(static_cast<std::uint8_t>(length & 0xFF));
    }
    record.insert(record.end(), text.begin(), text.end());
    return record;
}

void WipeBytes(Bytes& bytes) { crypto::Wipe(bytes.data(), bytes.size()); }

}  // namespace

std::string MakeSettingKey(std::string_view HexKey, std::uint8_t XorValue) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < HexKey.size(); i += 2) {
        int hi = HexDigit(HexKey[i]), lo = HexDigit(HexKey[i + 1]);
        if (hi < 0 || lo < 0) throw rtl::EConvertError(L"The key constant is not hexadecimal");
        bytes.push_back(static_cast<std::uint8_t>((hi * 16 + lo) ^ XorValue));
    }
    std::vector<unsigned> values;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint8_t a = bytes[i], b = bytes[i + 1];
        bool even = values.size() % 2 == 0;
        values.push_back(even ? static_cast<unsigned>((a & 0x0F) | ((b & 0x0F) << 4))
                              : static_cast<unsigned>((a & 0xF0) | ((b & 0xF0) >> 4)));
    }
    WipeBytes(bytes);
    if (values.empty()) return {};
    std::size_t length = values[0];
    if (length > values.size() - 1)
        throw rtl::EConvertError(L"The key constant holds fewer characters than its length says");
    std::wstring wide;
    for (std::size_t i = 1; i <= length; ++i) wide += static_cast<wchar_t>(values[i]);
    std::string key = rtl::WideToCodePage(wide, CP_ACP);
    crypto::Wipe(wide.data(), wide.size() * sizeof(wchar_t));
    std::fill(values.begin(), values.end(), 0u);
    return key;
}


std::string EncryptSettingString(std::string_view Key, std::string_view Text, int PadLength, bool HexOutput) {
    if (Text.empty() || PadLength <= 0) return {};
    std::size_t pad = std::min<std::size_t>(static_cast<std::size_t>(PadLength), kMaxRecordText);
    std::string_view kept = Text.substr(0, std::min(Text.size(), pad));
    Bytes record = MakeRecord(kept, kept.size());
    if (pad > kept.size() + 1) {
        Bytes fill(pad - kept.size() - 1);
        SystemRandomBytes(fill.data(), fill.size());
        for (std::uint8_t b : fill) record.push_back(static_cast<std::uint8_t>(33 + (b & 63)));
    }
    if (!Key.empty()) {
        TEncryption cipher(Key, 0, kCipherBuffer);
        rtl::MemoryStream source(record), dest;
        WipeBytes(record);
        bool ok = cipher.EncryptStream(source, dest, false);
        WipeBytes(source.Data());
        if (!ok) throw crypto::ECryptoError(L"The password could not be encrypted");
        record = dest.Data();
    }
    std::string text = HexOutput ? ToHex(record) : ToAscii85(record);
    WipeBytes(record);
    return text;
}

bool DecryptSettingStringEx(std::string_view Key, std::string_view Text, bool HexInput, std::string& Password) {
    Password.clear();
    if (Text.empty()) return true;
    Bytes record = HexInput ? FromHex(Text) : FromAscii85(Text);
    if (!Key.empty()) {
        TEncryption cipher(Key, 0, kCipherBuffer);
        rtl::MemoryStream source(std::move(record)), dest;
        bool ok = cipher.DecryptStream(source, &dest, source.Size(), false);
        record = std::move(dest.Data());
        if (!ok) {
            WipeBytes(record);
            return false;
        }
    }
    if (record.empty()) return false;
    std::size_t length, start;
    if (record[0] <= 32) {
        if (record.size() < 2) return false;
        length = record[0] * 256u + record[1];
        start = 2;
    } else {
        length = record[0] - 33u;
        start = 1;
    }
    // A damaged or foreign record may promise more than it holds: take only what is there.
    std::size_t present = std::min(length, record.size() - start);
    Password.assign(reinterpret_cast<const char*>(record.data() + start), present);
    WipeBytes(record);
    return present == length;
}

std::string DecryptSettingString(std::string_view Key, std::string_view Text, bool HexInput) {
    std::string password;
    DecryptSettingStringEx(Key, Text, HexInput, password);
    return password;
}
