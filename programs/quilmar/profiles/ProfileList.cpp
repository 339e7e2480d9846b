/*
 * Reads the mail client's profiles into a list, picks the default and records a moved profile
 * folder on disk. ReadUserProfiles comes first: it sets QmProf and QmEnc, which CanStoreFolder and
 * AdjustUserProfiles rely on. File bytes pass through encoding detection and decoding into
 * TProfileIni, and changed text is encoded again before it replaces a file. Names are looked up
 * without regard to case through IndexOf, and DefProfile decides which entry is labelled as the
 * default user.
 */
#include "programs/quilmar/profiles/ProfileList.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "platform/i18n/Translate.h"
#include "platform/runtime/files/FileReplace.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/Unicode.h"
#include "programs/quilmar/profiles/ProfileIni.h"
#include "suite/core/paths/PathUtils.h"

namespace {

bool SameText(const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) == 0; }

// Binary mode keeps line breaks and byte-order marks as stored, which encoding detection and the
// restoring write in AdjustUserProfiles need. An empty file counts as read.
bool ReadBytes(const std::wstring& path, std::string& bytes) {
    std::ifstream in(sysfile::ForSystem(path).c_str(), std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

bool EndsWithText(const std::wstring& s, const std::wstring& tail) {
    // The length test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= tail.size() && SameText(s.substr(s.size() - tail.size()), tail);
}

bool IsAscii(const std::string& bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

std::wstring SlashesToBackslashes(std::wstring s) {
    for (wchar_t& c : s)
        if (c == L'/') c = L'\\';
    return s;
}

// Whether a profile folder as the mail client stores it ("Profiles/x" or a full path) names
// the same folder as `path`.
bool SameStoredPath(const std::wstring& stored, const std::wstring& path) {
    // An empty stored value matches nothing, so sections without a Default are passed over.
    return !stored.empty() && SameDirName(SlashesToBackslashes(stored), SlashesToBackslashes(path));
}

// Points every Default in `sections` (all when empty) that names `oldPath` at `newPath`; true
// when one changed.
bool FollowMovedDefault(TProfileIni& ini, const std::vector<std::wstring>& sections, const std::wstring& oldPath,
                        const std::wstring& newPath) {
    bool changed = false;
    // The conditional yields a copy of the names, so WriteString can change the lines while the
    // loop runs.
    for (const std::wstring& section : sections.empty() ? ini.Sections() : sections) {
        if (!SameStoredPath(ini.ReadString(section, L"Default", L""), oldPath)) continue;
        ini.WriteString(section, L"Default", newPath);
        changed = true;
    }
    return changed;
}

// The value Default of `section` in "installs.ini"; empty when the file or section is missing.
std::wstring ReadInstallDefault(const std::wstring& fileName, const std::wstring& section) {
    std::string bytes;
    if (!ReadBytes(fileName, bytes)) return {};
    TProfileIni ini(DecodeProfileText(bytes, DetectProfileEncoding(bytes)));
    return ini.ReadString(section, L"Default", L"");
}

}  // namespace

// Marks are tested first because they settle the matter. Pure ASCII is reported as peAnsi, since
// its bytes would be the same in UTF-8; AdjustUserProfiles tests for that case again.
TProfileEncoding DetectProfileEncoding(const std::string& bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return TProfileEncoding::peUtf8Bom;
    if (bytes.rfind("\xFF\xFE", 0) == 0) return TProfileEncoding::peUtf16LE;
    if (bytes.rfind("\xFE\xFF", 0) == 0) return TProfileEncoding::peUtf16BE;
    if (IsAscii(bytes)) return TProfileEncoding::peAnsi;
    // The flag makes the call return 0 on an invalid sequence. The bytes C3 BC pass as UTF-8,
    // while a lone FC gives 0 and so peAnsi.
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    return n > 0 ? TProfileEncoding::peUtf8 : TProfileEncoding::peAnsi;
}

// `encoding` must fit these bytes: where it implies a byte-order mark, the mark is skipped without
// being checked.
std::wstring DecodeProfileText(const std::string& bytes, TProfileEncoding encoding) {
    switch (encoding) {
        case TProfileEncoding::peUtf8:
            return rtl::Utf8ToWide(bytes);
        case TProfileEncoding::peUtf8Bom:
            return rtl::Utf8ToWide(bytes.substr(3));
        case TProfileEncoding::peUtf16LE:
        case TProfileEncoding::peUtf16BE: {
            std::wstring text;
            // Starts behind the two-byte mark; the bound drops an odd last byte instead of reading
            // past the end.
            for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
                unsigned char a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
                // The letter A is 41 00 in little-endian order and 00 41 in big-endian order; both
                // give 0x41.
                text += static_cast<wchar_t>(encoding == TProfileEncoding::peUtf16LE ? (a | b << 8) : (b | a << 8));
            }
            return text;
        }
        case TProfileEncoding::peAnsi:
            break;
    }
    return rtl::CodePageToWide(bytes, CP_ACP);
}

bool EncodeProfileText(const std::wstring& text, TProfileEncoding encoding, std::string& bytes) {
    switch (encoding) {
        case TProfileEncoding::peUtf8:
            bytes = rtl::WideToUtf8(text);
            return true;
        case TProfileEncoding::peUtf8Bom:
            bytes = "\xEF\xBB\xBF" + rtl::WideToUtf8(text);
            return true;
        case TProfileEncoding::peUtf16LE:
        case TProfileEncoding::peUtf16BE:
            // Puts back the mark that decoding removed, so that the file is recognized the same
            // way at the next read.
            bytes = encoding == TProfileEncoding::peUtf16LE ? "\xFF\xFE" : "\xFE\xFF";
            for (wchar_t c : text) {
                char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
                bytes += encoding == TProfileEncoding::peUtf16LE ? std::string{lo, hi} : std::string{hi, lo};
            }
            return true;
        case TProfileEncoding::peAnsi:
            break;
    }
    // The one case that can fail: the code page may lack a character of the text.
    return rtl::WideToCodePageExact(text, CP_ACP, bytes);
}

bool TProfileList::ReadUserProfiles(const std::wstring& ProfilePath) {
    // ProfilePath must end with a separator, because file names are appended to it directly.
    QmProf = ProfilePath + L"profiles.ini";
    std::string bytes;
    if (sysfile::Attributes(QmProf) == INVALID_FILE_ATTRIBUTES || !ReadBytes(QmProf, bytes)) return false;
    Clear();
    // The encoding is decided on the raw bytes: a UTF-8 file without byte-order mark is read as
    // UTF-8 at once (deciding on characters already decoded from the ANSI code page misses
    // letters whose second UTF-8 byte maps outside the low byte range).
    QmEnc = DetectProfileEncoding(bytes);
    TProfileIni ini(DecodeProfileText(bytes, QmEnc));

    std::wstring installId;
    for (const std::wstring& section : ini.Sections()) {
        if (section.size() >= 7 && SameText(section.substr(0, 7), L"install")) {
            // What follows the prefix names the section in "installs.ini": "[InstallAB12]" leads
            // to "[AB12]" there. The first such section decides.
            installId = section.substr(7);
            break;
        }
    }
    std::wstring installDefault;
    if (!installId.empty()) installDefault = ReadInstallDefault(ProfilePath + L"installs.ini", installId);

    // Looks at Profile0 to Profile9; a gap in the numbers is skipped and doesn't end the search.
    for (int n = 0; n <= 9; ++n) {
        std::wstring section = L"Profile" + std::to_wstring(n);
        if (!ini.SectionExists(section)) continue;
        std::wstring name = ini.ReadString(section, L"Name", L"default-release");
        std::wstring path = ini.ReadString(section, L"Path", L"");
        bool relative = ini.ReadBool(section, L"IsRelative", true);
        bool isDefault = ini.ReadBool(section, L"Default", false);
        // Must precede AddProfile, which has GetDisplayName compare the name with DefProfile to
        // choose the label.
        if (isDefault) DefProfile = name;
        std::wstring full = relative ? ProfilePath + SlashesToBackslashes(path) : path;
        DWORD attr = sysfile::Attributes(full);
        // Entries whose folder is missing or isn't a directory are left out, and of two equal
        // names the first stays.
        if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY) || IsInList(name)) continue;
        AddProfile(name, path, full, relative, isDefault, n);
    }
    // The install's default outranks the Default flags of the profile sections, but has no effect
    // when no listed profile has that path.
    if (!installDefault.empty())
        SetDefaultFromPath(installDefault);
    else if (DefProfile.empty() && !items_.empty())
        DefProfile = items_.front().key;
    return !items_.empty();
}

bool TProfileList::CanStoreFolder(const std::wstring& folder) const {
    std::string bytes;
    // A file read as ANSI that held only ASCII is written back as UTF-8 (see AdjustUserProfiles).
    if (QmEnc == TProfileEncoding::peAnsi && ReadBytes(QmProf, bytes) && IsAscii(bytes)) return true;
    // `bytes` is scratch space here; just the success of the conversion counts.
    return EncodeProfileText(folder, QmEnc, bytes);
}

// Works on copies until both files are written: every early return leaves items_ and QmEnc
// unchanged, so the path name returned on failure is still the old one.
std::wstring TProfileList::AdjustUserProfiles(const std::wstring& ProfilePath, const std::wstring& RootDir,
                                              const std::wstring& ProfileName, bool* written, std::wstring* failedFile) {
    if (written) *written = false;
    if (failedFile) failedFile->clear();
    const auto failed = [&](const std::wstring& file) {
        if (failedFile) *failedFile = file;
        return GetPathName(ProfileName);
    };
    int index = IndexOf(ProfileName);
    std::string bytes;
    // Reads the file again rather than keeping its text from ReadUserProfiles, so edits made to
    // other entries in the meantime survive.
    if (index < 0 || !ReadBytes(QmProf, bytes)) return failed(QmProf);
    TProfileEncoding encoding = QmEnc;
    // Pure ASCII read as ANSI: UTF-8 without byte-order mark holds any folder and is read back
    // the same way; other ANSI text keeps its code page, which must hold the new folder.
    if (encoding == TProfileEncoding::peAnsi && IsAscii(bytes)) encoding = TProfileEncoding::peUtf8;
    TMailProfile p = items_[static_cast<std::size_t>(index)].profile;
    p.FullPath = RootDir;
    p.Path = MakeRelativePath(ProfilePath, RootDir);
    // If MakeRelativePath gives back RootDir itself, the folder is stored as a full path.
    p.Relative = !SameText(p.Path, p.FullPath);
    std::wstring stored = p.Path;
    while (!stored.empty() && stored.back() == L'\\') stored.pop_back();
    // Relative paths are stored with forward slashes and without a trailing one, so "Profiles\x\"
    // becomes "Profiles/x"; full paths keep their backslashes.
    if (p.Relative)
        for (wchar_t& c : stored)
            if (c == L'\\') c = L'/';

    // Decoding uses QmEnc, while `encoding` applies to writing; they differ only for pure ASCII,
    // where both read alike.
    TProfileIni ini(DecodeProfileText(bytes, QmEnc));
    std::wstring section = L"Profile" + std::to_wstring(p.Section);
    // Taken from the list because `p` already holds the new path.
    const std::wstring oldPath = items_[static_cast<std::size_t>(index)].profile.Path;
    ini.WriteString(section, L"Name", ProfileName);
    ini.WriteString(section, L"IsRelative", p.Relative ? L"1" : L"0");
    ini.WriteString(section, L"Path", stored);
    ini.WriteString(section, L"Default", p.Default ? L"1" : L"0");
    // Current mail clients open the profile their install names: where that is the moved
    // folder, it follows the move, in both files.
    std::vector<std::wstring> installSections;
    for (const std::wstring& name : ini.Sections())
        if (name.size() > 7 && SameText(name.substr(0, 7), L"install")) installSections.push_back(name);
    FollowMovedDefault(ini, installSections, oldPath, stored);
    const std::wstring installsName = ProfilePath + L"installs.ini";
    std::string installsBytes, installsOut;
    if (sysfile::Attributes(installsName) != INVALID_FILE_ATTRIBUTES) {
        // One that exists but cannot be read would keep naming the old, emptied folder.
        if (!ReadBytes(installsName, installsBytes)) return failed(installsName);
        const TProfileEncoding installsEncoding = DetectProfileEncoding(installsBytes);
        TProfileIni installs(DecodeProfileText(installsBytes, installsEncoding));
        // installsOut is filled only if a Default changed; left empty, it tells the write step
        // below to leave that file alone.
        if (FollowMovedDefault(installs, {}, oldPath, stored) &&
            !EncodeProfileText(installs.Text(), installsEncoding, installsOut))
            return failed(installsName);
    }
    std::string out;
    // Both texts are encoded before the first write, so a character that can't be stored stops the
    // call with both files intact.
    if (!EncodeProfileText(ini.Text(), encoding, out)) return failed(QmProf);
    try {
        rtl::ReplaceFileContent(QmProf, out);
    } catch (...) {
        return failed(QmProf);
    }
    if (!installsOut.empty()) {
        try {
            rtl::ReplaceFileContent(installsName, installsOut);
        } catch (...) {
            // Both files name the same folder or neither changes.
            try {
                // Puts back the exact bytes read at the start; an error here is swallowed and the
                // failure of the other file is reported.
                rtl::ReplaceFileContent(QmProf, bytes);
            } catch (...) {
            }
            return failed(installsName);
        }
    }
    p.Path = stored;
    items_[static_cast<std::size_t>(index)].profile = p;
    // Later calls must decode the file as it is now stored, which may have gone from peAnsi to
    // peUtf8.
    QmEnc = encoding;
    if (written) *written = true;
    return GetPathName(ProfileName);
}

int TProfileList::AddProfile(const std::wstring& AProfile, const std::wstring& APath, const std::wstring& AFull,
                             bool ARelative, bool ADefault, int section) {
    // The initializer follows the field order of TMailProfile, with Default before Relative, the
    // reverse of the parameters. Duplicates aren't checked here; ReadUserProfiles does that
    // beforehand.
    items_.push_back({AProfile, {GetDisplayName(AProfile), APath, AFull, ADefault, ARelative, section}});
    if (DefProfile.empty() && ADefault) DefProfile = AProfile;
    return static_cast<int>(items_.size()) - 1;
}

void TProfileList::Clear() { items_.clear(); }

int TProfileList::IndexOf(const std::wstring& AProfile) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i].key, AProfile)) return static_cast<int>(i);
    return -1;
}

std::wstring TProfileList::GetDisplayName(const std::wstring& AProfile) const {
    return SameText(AProfile, DefProfile) ? _(L"Default user") : AProfile;
}

std::wstring TProfileList::GetProfileName(const std::wstring& AProfile) const {
    int i = IndexOf(AProfile);
    return i < 0 ? AProfile : items_[static_cast<std::size_t>(i)].profile.ProfileName;
}

void TProfileList::SetDefault(const std::wstring& AProfile) {
    int i = IndexOf(AProfile);
    // A name that isn't listed is only remembered; flags and labels of the entries stay as they
    // are.
    if (i < 0) {
        DefProfile = AProfile;
        return;
    }
    // Resets all entries first, so that no earlier default keeps its flag or label.
    for (Item& item : items_) {
        item.profile.ProfileName = item.key;
        item.profile.Default = false;
    }
    // Has to be set before GetDisplayName below, which compares against it.
    DefProfile = AProfile;
    items_[static_cast<std::size_t>(i)].profile.Default = true;
    items_[static_cast<std::size_t>(i)].profile.ProfileName = GetDisplayName(AProfile);
}

// Besides returning the choice, this makes it the default through SetDefault. A sole entry wins
// even over DefProfile; after that come DefProfile, two well-known names, and finally the folder
// ending, with the first entry as fallback.
std::wstring TProfileList::DefaultProfile() {
    std::wstring result;
    if (items_.empty()) return result;
    if (items_.size() == 1)
        result = items_.front().key;
    else if (!DefProfile.empty())
        result = DefProfile;
    else if (IsInList(L"default-release"))
        result = L"default-release";
    else if (IsInList(L"default"))
        result = L"default";
    else {
        result = items_.front().key;
        for (const Item& item : items_)
            if (EndsWithText(item.profile.FullPath, L".default-release")) {
                result = item.key;
                break;
            }
    }
    SetDefault(result);
    return result;
}

void TProfileList::SetDefaultFromPath(const std::wstring& APath) {
    for (const Item& item : items_) {
        // Compares with the path as stored in "profiles.ini", not with FullPath. Without a match
        // the default stays as it was.
        if (!item.profile.Path.empty() && SameDirName(item.profile.Path, APath)) {
            SetDefault(item.key);
            return;
        }
    }
}

std::wstring TProfileList::GetPathName(const std::wstring& AProfile) const {
    int i = IndexOf(AProfile);
    if (i < 0) return {};
    const TMailProfile& p = items_[static_cast<std::size_t>(i)].profile;
    // A relative path gets a fixed prefix in place of the real base folder, so the result is not a
    // path to open; GetFullPath supplies that.
    return p.Relative ? L"<Thunderbird>/" + p.Path : p.Path;
}

std::wstring TProfileList::GetFullPath(const std::wstring& AProfile) const {
    int i = IndexOf(AProfile);
    // An unknown name gives an empty string, which callers must tell from a real folder.
    return i < 0 ? std::wstring() : items_[static_cast<std::size_t>(i)].profile.FullPath;
}
