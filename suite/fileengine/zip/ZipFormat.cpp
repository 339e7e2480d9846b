/*
 * Builds the byte records of a zip archive and turns file paths into the names stored in them.
 * Records are put together in memory, field by field in little-endian order: a local header
 * without its CRC and sizes, a central header with the final values, and the end records, with
 * zip64 parts where a value outgrows its field. Names are stored in OEM bytes when each character
 * has a table entry, else in UTF-8. The path functions set the drive or UNC prefix aside, split
 * the rest at both kinds of slash and work on the parts. Nothing is remembered between calls.
 */
#include "suite/fileengine/zip/ZipFormat.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "platform/runtime/text/Unicode.h"
#include "suite/core/paths/PathUtils.h"
#include "suite/fileengine/crypto/AesLib.h"
#include "suite/fileengine/XlFileUtils.h"

namespace {

// OEM byte for each ANSI (Latin-1) byte from 0x80; 0 = no entry.
constexpr std::uint8_t kOemTable[128] = {
    // 80-9F: no entries
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // A0-AF
    0, 0xAD, 0x9B, 0x9C, 0, 0x9D, 0, 0x15, 0, 0, 0, 0xAE, 0xAA, 0, 0, 0,
    // B0-BF
    0xF8, 0xF1, 0xFD, 0, 0, 0xE6, 0x14, 0, 0, 0, 0, 0xAF, 0xAC, 0xAB, 0, 0xA8,
    // C0-CF
    0, 0, 0, 0, 0x8E, 0x8F, 0x92, 0x80, 0, 0x90, 0, 0, 0, 0, 0, 0,
    // D0-DF
    0, 0xA5, 0, 0, 0, 0, 0x99, 0, 0, 0, 0, 0, 0x9A, 0, 0, 0xE1,
    // E0-EF
    0x85, 0, 0x83, 0, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    // F0-FF
    0, 0xA4, 0x95, 0xA2, 0x93, 0, 0x94, 0xF6, 0, 0x97, 0xA3, 0x96, 0x81, 0, 0, 0x98,
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Empty parts are kept, so callers can see leading, doubled and trailing separators: "a//b/" gives
// "a", "", "b", "". Even an empty path gives one empty part.
std::vector<std::wstring> SplitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : path) {
        if (IsSeparator(c)) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Ignores case by ordinal rules, so the outcome does not depend on the user's locale.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Length of the drive or UNC part ("C:", "\\server\share", "\\?\C:", "\\?\UNC\server\share").
std::size_t PrefixLength(const std::wstring& path) {
    std::wstring p = path;
    std::size_t skip = 0;
    // A device prefix is four characters long. Behind it may follow "UNC" and a separator, which
    // makes eight before the server name, or a drive, so that "//?/C:/x" has a prefix of 6.
    if (p.size() >= 4 && IsSeparator(p[0]) && IsSeparator(p[1]) && (p[2] == L'?' || p[2] == L'.') && IsSeparator(p[3])) {
        skip = 4;
        if (p.size() >= skip + 4 && SameName(p.substr(skip, 3), L"UNC") && IsSeparator(p[skip + 3])) {
            skip += 4;
            goto unc;
        }
    }
    if (p.size() >= skip + 2 && p[skip + 1] == L':') return skip + 2;
    if (skip == 0 && p.size() >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
        skip = 2;
        goto unc;
    }
    // Either 0 for a path without drive or server, or 4 for a device prefix followed by something
    // else.
    return skip;
unc:
    // server and share
    for (int part = 0; part < 2 && skip < p.size(); ++part) {
        while (skip < p.size() && !IsSeparator(p[skip])) ++skip;
        // The separator between server and share belongs to the prefix, the one behind the share
        // does not: "//server/share/dir" gives 2 + 6 + 1 + 5 = 14.
        if (part == 0 && skip < p.size()) ++skip;
    }
    return skip;
}

}  // namespace

TPkHeader TPkHeader::Record(TPkHeader fields) {
    // CentralHeaderBytes adds the zip64 field only when this flag is set, yet marks an oversized
    // value in any case, so the flag must be worked out from the final sizes and offset.
    fields.Zip64 = fields.Offset >= kZip64Value || fields.CSize >= kZip64Value || fields.USize >= kZip64Value;
    fields.IsDir = fields.CSize == 0 && fields.USize == 0;
    return fields;
}

TPkHeader TPkHeader::Assign(const TPkHeader& APkHeader, std::int64_t Ofs) {
    TPkHeader copy = APkHeader;
    copy.EBuffer.clear();
    copy.IsAE2 = false;
    copy.Offset = Ofs;
    return copy;
}

TByteBuffer TPKExtraEncField::Bytes() const {
    // Written member by member, so no struct padding gets in: 2 + 2 + 2 + 2 + 1 + 2 makes 11
    // bytes.
    TByteBuffer b;
    PutU16(b, Tag);
    PutU16(b, ESize);
    PutU16(b, Version);
    PutU16(b, Vendor);
    b.push_back(Mode);
    PutU16(b, Method);
    return b;
}

void PutU16(TByteBuffer& b, std::uint16_t v) {
    // Low byte first, whatever the machine's order: 0x1234 becomes 34 12. The wider writers build
    // on this one and put their low half first as well.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(TByteBuffer& b, std::uint32_t v) {
    PutU16(b, static_cast<std::uint16_t>(v));
    PutU16(b, static_cast<std::uint16_t>(v >> 16));
}
void PutU64(TByteBuffer& b, std::uint64_t v) {
    PutU32(b, static_cast<std::uint32_t>(v));
    PutU32(b, static_cast<std::uint32_t>(v >> 32));
}

std::wstring GetZipSegmentName(const std::wstring& ZipName, std::int32_t Segment) {
    wchar_t ext[16];
    // Segment counts from 0 and the extension from 1, with at least two digits: 0 gives ".z01", 99
    // gives ".z100".
    swprintf(ext, 16, L".z%.2d", Segment + 1);
    return MakeXLPath(ChangeExt(ZipName, ext));
}

bool CanConvertToOem(const std::wstring& Name) {
    return std::all_of(Name.begin(), Name.end(), [](wchar_t c) { return c < 128 || (c < 256 && kOemTable[c - 128]); });
}

std::string ConvertAnsiToOem(const std::string& S) {
    std::string out = S;
    for (char& c : out) {
        auto b = static_cast<std::uint8_t>(c);
        // A byte without an entry becomes a space. ConvertEntryName never gets that far, because
        // it checks the whole name first.
        if (b >= 128) c = static_cast<char>(kOemTable[b - 128] ? kOemTable[b - 128] : 0x20);
    }
    return out;
}

bool ConvertEntryName(const std::wstring& Name, std::string& Stored) {
    // One character without an entry sends the whole name to UTF-8, as a name is stored in a
    // single encoding. The result, true for UTF-8, tells the caller which one was used.
    if (!CanConvertToOem(Name)) {
        Stored = rtl::WideToUtf8(Name);
        return true;
    }
    // The table is defined on Latin-1, so the characters go straight through it: a detour
    // through the system's code page would lose them on systems other than Windows-1252.
    std::string latin1(Name.size(), '\0');
    std::transform(Name.begin(), Name.end(), latin1.begin(), [](wchar_t c) { return static_cast<char>(c); });
    Stored = ConvertAnsiToOem(latin1);
    return false;
}

std::wstring SafeEntryName(const std::wstring& Name) {
    std::size_t prefix = PrefixLength(Name);
    std::wstring rest = Name.substr(prefix);
    bool changed = prefix > 0;
    std::vector<std::wstring> kept;
    std::vector<std::wstring> parts = SplitPath(rest);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::wstring& part = parts[i];
        // A separator at the end of a name, as in "dir/", is no reason to rebuild it. An empty
        // first part does not count as trailing, so a lone separator still goes.
        bool trailingEmpty = part.empty() && i + 1 == parts.size() && i > 0;
        // Dropped, not resolved: "a/../b" keeps both "a" and "b", and "../../x" becomes "x".
        if (part == L".." || part == L"." || (part.empty() && !trailingEmpty)) {
            changed = true;
            continue;
        }
        if (!trailingEmpty) kept.push_back(part);
    }
    // An unchanged name keeps its own slashes. A rebuilt one is joined with backslashes, loses a
    // trailing separator, and is empty when no part was kept.
    if (!changed) return Name;
    std::wstring out;
    for (const auto& part : kept) out += (out.empty() ? L"" : L"\\") + part;
    return out;
}

std::wstring RelativeEntryPath(const std::wstring& BaseDir, const std::wstring& FileName) {
    std::size_t basePrefix = PrefixLength(BaseDir), filePrefix = PrefixLength(FileName);
    // No relative path leads from one drive or share to another, so the full name is returned.
    if (!SameName(BaseDir.substr(0, basePrefix), FileName.substr(0, filePrefix))) return FileName;
    std::vector<std::wstring> base = SplitPath(BaseDir.substr(basePrefix));
    std::vector<std::wstring> file = SplitPath(FileName.substr(filePrefix));
    // A base directory written with a closing separator must not count as one level deeper.
    if (!base.empty() && base.back().empty()) base.pop_back();
    // The file's last part stays out of the comparison, so the result always has a file name. From
    // "C:/a/b" to "C:/a/c/d.txt" the empty root part and "a" are common, which leaves one step up
    // and then "c" and "d.txt".
    std::size_t common = 0;
    while (common < base.size() && common + 1 < file.size() && SameName(base[common], file[common])) ++common;
    std::wstring out;
    for (std::size_t i = common; i < base.size(); ++i) out += L"..\\";
    for (std::size_t i = common; i < file.size(); ++i) out += file[i] + (i + 1 < file.size() ? L"\\" : L"");
    return out;
}

bool EncryptEntryName(TEncryption& Cipher, const std::string& Name, TByteBuffer& Extra) {
    Extra.clear();
    // The length goes into a 16-bit prefix, so a longer name is refused, as is an empty one; Extra
    // is empty then.
    if (Name.empty() || Name.size() > 0xFFFF) return false;
    TByteBuffer plain;
    PutU16(plain, static_cast<std::uint16_t>(Name.size()));
    plain.insert(plain.end(), Name.begin(), Name.end());
    std::mt19937 random{std::random_device{}()};
    // Short names are filled up with random bytes from 33 to 96: a 5-byte name gets 26, so the
    // plain text is 2 + 31 = 33 bytes, as for any name up to 31. The length prefix tells where the
    // name ends.
    for (std::size_t i = Name.size(); i < 31; ++i) plain.push_back(static_cast<std::uint8_t>(33 + random() % 64));
    rtl::MemoryStream source(std::move(plain)), dest;
    // A name is no data pass: nothing to report.
    TFileProgressEvent progress = Cipher.OnProgress();
    Cipher.SetOnProgress({});
    TOpResult result = Cipher.EncryptStreamEx(source, dest, false);
    // Put back before the result is looked at, so the cipher has its handler again after a failed
    // run too.
    Cipher.SetOnProgress(std::move(progress));
    if (result != orOk) return false;
    Extra = dest.Data();
    return true;
}

TByteBuffer Zip64FieldBytes(std::int64_t USize, std::int64_t CSize) {
    TByteBuffer b;
    PutU16(b, kZip64FieldId);
    // The size of the two 8-byte values that follow, uncompressed size first; the four bytes of id
    // and size are not counted.
    PutU16(b, 16);
    PutU64(b, static_cast<std::uint64_t>(USize));
    PutU64(b, static_cast<std::uint64_t>(CSize));
    return b;
}

TByteBuffer NameFieldBytes(const TByteBuffer& Data) {
    TByteBuffer b;
    PutU16(b, kNameFieldId);
    // The size field has 16 bits, so Data must not exceed 65535 bytes.
    PutU16(b, static_cast<std::uint16_t>(Data.size()));
    b.insert(b.end(), Data.begin(), Data.end());
    return b;
}

TByteBuffer LocalHeaderBytes(const TPkHeader& Entry, bool Zip64Field, const TByteBuffer& Extras) {
    // The zip64 field comes before the other extras, so its values start at a fixed place: 30
    // header bytes, the name, then 4 bytes of id and size.
    TByteBuffer extra = Zip64Field ? Zip64FieldBytes(0, 0) : TByteBuffer{};
    extra.insert(extra.end(), Extras.begin(), Extras.end());
    TByteBuffer b;
    PutU32(b, kLocalHeaderSig);
    PutU16(b, Entry.PkVersion);
    PutU16(b, Entry.GpFlag);
    PutU16(b, Entry.CompMethod);
    PutU32(b, Entry.TimeStamp);
    // CRC and sizes are left out whatever Entry holds. They stand at offsets 14, 18 and 22; with a
    // zip64 field both sizes are FFFFFFFF, which sends a reader to that field.
    PutU32(b, 0);
    PutU32(b, Zip64Field ? 0xFFFFFFFF : 0);
    PutU32(b, Zip64Field ? 0xFFFFFFFF : 0);
    PutU16(b, static_cast<std::uint16_t>(Entry.FName.size()));
    PutU16(b, static_cast<std::uint16_t>(extra.size()));
    b.insert(b.end(), Entry.FName.begin(), Entry.FName.end());
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

TByteBuffer CentralHeaderBytes(const TPkHeader& Entry, const TPKExtraEncField& AesTemplate) {
    TByteBuffer extra;
    if (Entry.Zip64) {
        TByteBuffer values;
        // Only values too large for their 32-bit field are stored, and in this order, because a
        // reader matches them to the marked fields by position. With just the offset too large the
        // field holds 8 bytes.
        if (Entry.USize >= kZip64Value) PutU64(values, static_cast<std::uint64_t>(Entry.USize));
        if (Entry.CSize >= kZip64Value) PutU64(values, static_cast<std::uint64_t>(Entry.CSize));
        if (Entry.Offset >= kZip64Value) PutU64(values, static_cast<std::uint64_t>(Entry.Offset));
        PutU16(extra, kZip64FieldId);
        PutU16(extra, static_cast<std::uint16_t>(values.size()));
        extra.insert(extra.end(), values.begin(), values.end());
    }
    if (Entry.EncMode != 0) {
        TPKExtraEncField field = AesTemplate;
        field.Version = Entry.EncVers;
        field.Method = Entry.EncMeth;
        TByteBuffer aes = field.Bytes();
        extra.insert(extra.end(), aes.begin(), aes.end());
        if (Entry.GpFlag & kFlagNameEncrypted) {
            TByteBuffer name = NameFieldBytes(Entry.EBuffer);
            extra.insert(extra.end(), name.begin(), name.end());
        }
    }
    // Uses the same limit as the zip64 field above, so each marked value has its 64-bit form there
    // when Entry.Zip64 is set.
    auto low32 = [](std::int64_t v) { return v >= kZip64Value ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); };
    TByteBuffer b;
    PutU32(b, kCentralHeaderSig);
    PutU16(b, Entry.PkVersion);
    PutU16(b, Entry.PkVersion);
    PutU16(b, Entry.GpFlag);
    PutU16(b, Entry.CompMethod);
    PutU32(b, Entry.TimeStamp);
    // Encrypted entries of version 2 get zero here whatever Entry.CRC holds; other entries keep
    // their CRC.
    PutU32(b, Entry.EncMode != 0 && Entry.EncVers == 2 ? 0 : Entry.CRC);
    PutU32(b, low32(Entry.CSize));
    PutU32(b, low32(Entry.USize));
    PutU16(b, static_cast<std::uint16_t>(Entry.FName.size()));
    PutU16(b, static_cast<std::uint16_t>(extra.size()));
    PutU16(b, 0);
    PutU16(b, Entry.Segment);
    PutU16(b, 0);
    PutU32(b, Entry.Attr);
    PutU32(b, low32(Entry.Offset));
    b.insert(b.end(), Entry.FName.begin(), Entry.FName.end());
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

bool NeedsZip64End(const TZipEndRecords& r) {
    // One oversized value is enough for the zip64 form. 65535 entries still do without it, 65536
    // do not; a directory size of exactly FFFFFFFF already needs it, since that value is the mark.
    return r.EndPosition > 0xFFFFFFFFull || r.TotalEntries > 65535 || r.DirSize >= 0xFFFFFFFFull;
}

TByteBuffer EndRecordBytes(const TZipEndRecords& r) {
    TByteBuffer b;
    bool zip64 = NeedsZip64End(r);
    if (zip64) {
        PutU32(b, kZip64EndSig);
        // Counts the bytes after this field: 2 + 2 + 4 + 4 and four times 8.
        PutU64(b, 44);
        PutU16(b, 45);
        PutU16(b, 45);
        PutU32(b, r.ThisDisk);
        PutU32(b, r.DirStartDisk);
        PutU64(b, r.EntriesOnDisk);
        PutU64(b, r.TotalEntries);
        PutU64(b, r.DirSize);
        PutU64(b, r.DirOffset);
        PutU32(b, kZip64LocatorSig);
        PutU32(b, r.ThisDisk);
        PutU64(b, r.EndPosition);  // the zip64 end record starts where the directory ends
        // The locator wants the number of disks, while ThisDisk counts from 0.
        PutU32(b, r.ThisDisk + 1);
    }
    auto count16 = [](std::uint64_t v) { return v > 65535 ? std::uint16_t{0xFFFF} : static_cast<std::uint16_t>(v); };
    PutU32(b, kEndOfCentralSig);
    // In the zip64 form both disk numbers and the directory offset are marked even when they would
    // fit, so they are read from the zip64 record. The counts and the directory size are marked
    // only when too large.
    PutU16(b, zip64 ? 0xFFFF : static_cast<std::uint16_t>(r.ThisDisk));
    PutU16(b, zip64 ? 0xFFFF : static_cast<std::uint16_t>(r.DirStartDisk));
    PutU16(b, count16(r.EntriesOnDisk));
    PutU16(b, count16(r.TotalEntries));
    PutU32(b, r.DirSize >= 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r.DirSize));
    PutU32(b, zip64 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r.DirOffset));
    PutU16(b, 0);
    return b;
}

void WriteAll(rtl::Stream& Dest, const void* Buffer, std::size_t Count) {
    const auto* p = static_cast<const std::uint8_t*>(Buffer);
    while (Count > 0) {
        std::size_t done = Dest.Write(p, Count);
        // A stream may take less than it is given, say 60 of 100 bytes, and the loop offers the
        // other 40 again. A write that takes nothing raises, or the loop would never end.
        if (done == 0) throw EZipShortWrite();
        p += done;
        Count -= done;
    }
}
