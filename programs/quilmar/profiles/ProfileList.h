#pragma once
// The mail client's list of profiles: "profiles.ini" (and "installs.ini" for the default) in
// the mail client's application-data folder, read in the encoding the file is in, and a
// profile's folder written back when Quilmar has put it somewhere else.
#include <string>
#include <vector>

struct TMailProfile {
    std::wstring ProfileName;  // display name
    std::wstring Path;         // as in "profiles.ini"
    std::wstring FullPath;     // the folder on disk
    bool Default = false;
    bool Relative = false;
    int Section = 0;  // the n of the section "Profile<n>" it was read from
};

// How "profiles.ini" was stored, so that it is written back the same way.
enum class TProfileEncoding { peAnsi, peUtf8, peUtf8Bom, peUtf16LE, peUtf16BE };

class TProfileList {
public:
    // Reads ProfilePath + "profiles.ini"; true when at least one profile was taken. A missing
    // file leaves the list as it is.
    bool ReadUserProfiles(const std::wstring& ProfilePath);
    // Records RootDir as the new folder of ProfileName here and in "profiles.ini", and as the
    // Default of each [Install...] section there and each section of "installs.ini" that named
    // the old folder; returns GetPathName(ProfileName). Nothing changes when the folder cannot
    // be stored (CanStoreFolder) or a file cannot be read or written (`written` tells, and
    // `failedFile` names that file; it is cleared on success).
    std::wstring AdjustUserProfiles(const std::wstring& ProfilePath, const std::wstring& RootDir,
                                    const std::wstring& ProfileName, bool* written = nullptr,
                                    std::wstring* failedFile = nullptr);
    // Whether "profiles.ini" as read can name `folder` (its encoding holds every character).
    bool CanStoreFolder(const std::wstring& folder) const;

    int AddProfile(const std::wstring& AProfile, const std::wstring& APath, const std::wstring& AFull, bool ARelative,
                   bool ADefault, int section = 0);
    void Clear();
    int Count() const { return static_cast<int>(items_.size()); }
    const std::wstring& Key(int index) const { return items_[static_cast<std::size_t>(index)].key; }
    const TMailProfile& Profile(int index) const { return items_[static_cast<std::size_t>(index)].profile; }
    int IndexOf(const std::wstring& AProfile) const;

    bool IsInList(const std::wstring& AProfile) const { return IndexOf(AProfile) >= 0; }
    bool NotInList(const std::wstring& AProfile) const { return !IsInList(AProfile); }
    std::wstring GetProfileName(const std::wstring& AProfile) const;
    void SetDefault(const std::wstring& AProfile);
    std::wstring DefaultProfile();
    void SetDefaultFromPath(const std::wstring& APath);
    std::wstring GetPathName(const std::wstring& AProfile) const;
    std::wstring GetFullPath(const std::wstring& AProfile) const;
    std::wstring GetDisplayName(const std::wstring& AProfile) const;

    std::wstring DefProfile;
    std::wstring QmProf;
    TProfileEncoding QmEnc = TProfileEncoding::peAnsi;

private:
    struct Item {
        std::wstring key;
        TMailProfile profile;
    };
    std::vector<Item> items_;
};

// The encoding of a mail-client INI file from its bytes: a byte-order mark decides; otherwise
// UTF-8 when the bytes hold a multi-byte UTF-8 sequence and are valid UTF-8 throughout, else
// the ANSI code page.
TProfileEncoding DetectProfileEncoding(const std::string& bytes);
std::wstring DecodeProfileText(const std::string& bytes, TProfileEncoding encoding);
// False when `text` cannot be stored in `encoding` without loss.
bool EncodeProfileText(const std::wstring& text, TProfileEncoding encoding, std::string& bytes);
