/*
 * Picks an icon design, loads that design's zips into memory and hands their SVG entries to icon
 * collections and image lists. ReadIconDesign works out the design number; LoadImageGroups stores
 * it in IconDesign together with the folder and then fills ZipImages. The LoadZipIcons overloads
 * read both, so they change nothing until LoadImageGroups has run with a design other than 0. A
 * missing file or entry, or a damaged one, ends in a null pointer or an empty optional, and the
 * icon keeps the picture it had.
 */
#include "suite/core/ui/ImageLoader.h"

#include <shlwapi.h>

#include <optional>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/files/SystemFiles.h"
#include "platform/runtime/text/SystemString.h"
#include "platform/svg/Svg.h"
#include "platform/win32/Handles.h"
#include "platform/runtime/files/FileStream.h"
#include "platform/runtime/files/MemIniFile.h"
#include "suite/core/startup/CommandOptions.h"
#include "suite/core/ui/BuiltinIcons.h"

TZipImageCollection ZipImages;
BYTE IconDesign = 0;

namespace {

const wchar_t* const kDesignNames[] = {L"none", L"plain"};
constexpr BYTE kDesignCount = 2;
// An icon zip larger than this is not an icon zip; it is left unread.
constexpr LONGLONG kMaxZipSize = 64ll * 1024 * 1024;

// Kept with a trailing backslash, so GetImageZipName can append the file name directly.
std::wstring imagesFolder;

// Starts at 0, so a text that fits neither name gives the same result as "none".
BYTE DesignFromText(const std::wstring& text) {
    BYTE design = 0;
    for (BYTE i = 0; i < kDesignCount; ++i)
        if (MatchOption(text, kDesignNames[i])) design = i;  // the last name that fits wins
    return design;
}

// "IconStyle" of section "Config"; any number that names no design gives 0, checked before it
// is narrowed to a byte.
BYTE DesignFromFile(const std::wstring& fileName) {
    std::int32_t style = 0;
    try {
        style = rtl::MemIniFile(fileName).ReadInteger(L"Config", L"IconStyle", 0);
    } catch (const rtl::Exception&) {
        // An unreadable file gives the default, like a missing one.
    }
    // Testing the 32-bit value matters: 257 cast to a byte would be 1, a valid design, but is
    // turned into 0 here.
    return style >= 0 && style < kDesignCount ? static_cast<BYTE>(style) : 0;
}

std::wstring ProgramFolder() {
    const std::wstring path = rtl::ModuleFileName();
    // The backslash itself is kept. Without one in the path, npos + 1 wraps to 0 and the result is
    // empty.
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

std::wstring WithBackslash(std::wstring folder) {
    // An empty folder stays empty; a lone backslash would turn a relative name into one at the
    // drive's root.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    return folder;
}

// The whole file, or what could be read of it.
std::vector<std::uint8_t> ReadWholeFile(const std::wstring& name) {
    std::vector<std::uint8_t> data;
    w32::FileHandle file(sysfile::Open(name, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
    LARGE_INTEGER size{};
    // The size is tested before the buffer is allocated. The limit also keeps the byte count
    // passed to ReadFile within a DWORD.
    if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kMaxZipSize) return data;
    data.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t got = 0;
    // ReadFile may deliver less than was asked for, so each turn continues at `got`. An error or
    // the end of the file stops the loop, and the resize below cuts off the unfilled tail.
    while (got < data.size()) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), data.data() + got, static_cast<DWORD>(data.size() - got), &n, nullptr) || n == 0) break;
        got += n;
    }
    data.resize(got);
    return data;
}

}  // namespace

TZipImages* TZipImageCollection::AddZipImages(const std::wstring& AImgGroup, const std::wstring& AZipName) {
    const DWORD attributes = sysfile::Attributes(AZipName);
    // A directory of that name counts as a missing file.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    auto item = std::make_unique<TZipImages>();
    item->ImgGroup = AImgGroup;
    std::vector<std::uint8_t> data = ReadWholeFile(AZipName);
    // Empty data skips the reader, but the item is still added: a non-null result means that the
    // file exists, not that its ZipFile is set.
    if (!data.empty()) {
        try {
            item->ZipFile = std::make_unique<rtl::ZipReader>(std::move(data));
        } catch (const rtl::EZipReadError&) {
            // A broken zip counts as missing: the built-in icons stay.
        }
    }
    // Each item has its own heap block, so the returned pointer stays valid while items_ grows,
    // until Clear.
    items_.push_back(std::move(item));
    return items_.back().get();
}

const rtl::ZipReader* TZipImageCollection::GetZipFile(const std::wstring& AImgGroup) const {
    // The first item of the group decides: if its ZipFile is null, the result is null and later
    // items of the same name are not tried.
    for (const auto& item : items_)
        if (CompareStringOrdinal(item->ImgGroup.c_str(), -1, AImgGroup.c_str(), -1, TRUE) == CSTR_EQUAL)
            return item->ZipFile.get();
    return nullptr;
}

BYTE ReadIconDesign(const std::vector<std::wstring>& args, const std::wstring& cfgFileName, const std::wstring& prgPath) {
    bool given = false;
    std::wstring designText;
    for (const std::wstring& arg : args) {
        if (arg.empty() || (arg[0] != L'/' && arg[0] != L'-')) continue;
        std::wstring word = arg.substr(1);
        // `word` is a copy because a match leaves the option's value in it. When the option is
        // repeated, the last one counts.
        if (ReadOptionValue(word, L"design")) {
            given = true;
            designText = word;
        }
        // "ini" and "portable" belong to the configuration location and are passed over; being
        // tested after "design", they take no word from it.
    }
    // A given option is final: even a text that names no design gives 0 here, without a look at
    // the file.
    if (given) return DesignFromText(designText);
    if (!cfgFileName.empty() && sysfile::Attributes(cfgFileName) != INVALID_FILE_ATTRIBUTES)
        return DesignFromFile(cfgFileName);
    if (!cfgFileName.empty()) {
        // Only the file name is taken over: "D:\Data\app.ini" with the program folder "C:\Prog"
        // becomes "C:\Prog\app.ini".
        const std::wstring local = WithBackslash(prgPath) + PathFindFileNameW(cfgFileName.c_str());
        if (sysfile::Attributes(local) != INVALID_FILE_ATTRIBUTES) return DesignFromFile(local);
    }
    return 0;
}

std::wstring GetImageZipName(const std::wstring& Group) {
    // Group "default" with design 1 gives "default-plain.zip" in the images folder. IconDesign is
    // a writable global, so its range is checked again before it indexes the names.
    return imagesFolder + Group + L"-" + kDesignNames[IconDesign < kDesignCount ? IconDesign : 0] + L".zip";
}

void LoadImageGroups(const std::wstring& ImagesDir, const std::vector<std::wstring>& Groups, BYTE design) {
    std::wstring folder = ImagesDir;
    // Has to come before the expansion, so that a relative folder hangs on the program's place and
    // not on the current directory.
    if (PathIsRelativeW(folder.c_str())) folder = ProgramFolder() + folder;
    folder = rtl::ExpandFileName(folder);
    imagesFolder = WithBackslash(folder);
    // imagesFolder and IconDesign must both be set before the first AddZipImages, because
    // GetImageZipName builds the paths from them.
    IconDesign = design < kDesignCount ? design : 0;
    ZipImages.AddZipImages(L"default", GetImageZipName(L"default"));
    for (const std::wstring& group : Groups) ZipImages.AddZipImages(group, GetImageZipName(group));
}

namespace {

// The design's picture of `name` from the zip of `group`, or nothing: no design, no zip, no
// entry, a damaged entry and a text that is no SVG all keep the built-in picture.
std::optional<svg::Document> ZipIcon(const rtl::ZipReader* zip, const std::wstring& name) {
    // `zip` must not be null; both callers return early when DesignZip gives nothing.
    const int index = zip->IndexOf(name + L".svg");
    if (index < 0) return std::nullopt;
    try {
        std::vector<std::uint8_t> bytes = zip->Extract(static_cast<std::size_t>(index), svg::Document::kMaxTextSize);
        return svg::Document::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const rtl::Exception&) {
        return std::nullopt;
    }
}

const rtl::ZipReader* DesignZip(const std::wstring& group) {
    // Design 0 stops here, so its callers leave the built-in pictures alone even if zips are
    // loaded.
    return IconDesign == 0 ? nullptr : ZipImages.GetZipFile(group.empty() ? L"default" : group);
}

}  // namespace

void LoadZipIcons(const std::wstring& Group, std::initializer_list<svg::IconCollection*> Items) {
    const rtl::ZipReader* zip = DesignZip(Group);
    if (!zip) return;
    for (svg::IconCollection* collection : Items) {
        // Null entries are allowed in the list and skipped.
        if (!collection) continue;
        for (svg::Icon& icon : collection->Items())
            if (std::optional<svg::Document> picture = ZipIcon(zip, icon.name)) {
                icon.picture = std::move(*picture);
                NoteIconFound(icon.name);
            }
    }
}

void LoadDefaultZipIcons(std::initializer_list<svg::IconCollection*> Items) { LoadZipIcons(L"default", Items); }

void LoadZipIcons(const std::wstring& Group, std::initializer_list<ui::ImageList*> Items) {
    const rtl::ZipReader* zip = DesignZip(Group);
    if (!zip) return;
    for (ui::ImageList* list : Items) {
        if (!list) continue;
        for (int i = 0; i < list->Count(); ++i)
            if (std::optional<svg::Document> picture = ZipIcon(zip, list->Name(i))) {
                // The list keeps a painter, not a bitmap, so the SVG can be drawn at whatever size
                // is asked for.
                list->Replace(list->Name(i), SvgPicture(std::move(*picture)));
                NoteIconFound(list->Name(i));
            }
    }
}

void LoadDefaultZipIcons(std::initializer_list<ui::ImageList*> Items) { LoadZipIcons(L"default", Items); }

ui::PicturePainter SvgPicture(svg::Document picture) {
    // The closure owns the document, so the painter needs neither the caller's variable nor the
    // zip afterwards.
    return [picture = std::move(picture)](HDC dc, int size) { picture.Draw(dc, 0, 0, size, size); };
}

// Pointers obtained from AddZipImages or GetZipFile end here. Later LoadZipIcons calls find no zip
// and do nothing.
void CloseImageZips() { ZipImages.Clear(); }
