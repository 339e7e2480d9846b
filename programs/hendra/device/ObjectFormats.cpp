#include "programs/hendra/device/ObjectFormats.h"

#include <iterator>

namespace {

// Most formats are MTP format codes in the first field of one GUID pattern.
constexpr GUID Mtp(unsigned long code) {
    return GUID{code << 16, 0xAE6C, 0x4804, {0x98, 0xBA, 0xC5, 0x7B, 0x46, 0x96, 0x5F, 0xE7}};
}

struct FormatEntry {
    GUID guid;
    const wchar_t* extension;  // empty: none
};

// In the order of TObjectFormat.
constexpr FormatEntry kFormats[] = {
    {Mtp(0x3000), L""},          // unspecified
    {Mtp(0x3002), L"txt"},       // script
    {Mtp(0x3003), L""},          // executable
    {Mtp(0x3004), L"txt"},       // text
    {Mtp(0x3005), L"html"},      // HTML
    {Mtp(0x3006), L"dpof"},      // digital print order
    {Mtp(0x3007), L"aiff"},      // AIFF
    {Mtp(0x3008), L"wav"},       // wave
    {Mtp(0x3009), L"mp3"},       // MP3
    {Mtp(0x300A), L"avi"},       // AVI
    {Mtp(0x300B), L"mpeg"},      // MPEG
    {Mtp(0x300C), L"asf"},       // ASF
    {Mtp(0x3801), L"jpg"},       // EXIF
    {Mtp(0x3802), L"tiffep"},    // TIFF/EP
    {Mtp(0x3803), L"flashpix"},  // FlashPix
    {Mtp(0x3804), L"bmp"},       // BMP
    {Mtp(0x3805), L"ciff"},      // CIFF
    {Mtp(0x3807), L"gif"},       // GIF
    {Mtp(0x3808), L"jfif"},      // JFIF
    {Mtp(0x3809), L"pcd"},       // PCD
    {Mtp(0x380A), L"pict"},      // PICT
    {Mtp(0x380B), L"png"},       // PNG
    {Mtp(0x380D), L"tiff"},      // TIFF
    {Mtp(0x380E), L"tiffit"},    // TIFF/IT
    {Mtp(0x380F), L"jp2"},       // JPEG 2000
    {Mtp(0x3810), L"jpx"},       // JPEG 2000 extended
    {Mtp(0xB881), L"wim"},       // Windows image format
    {Mtp(0xB901), L"wma"},
    {Mtp(0xB981), L"wmv"},
    {Mtp(0xBA10), L"wpl"},
    {Mtp(0xBA11), L"m3u"},
    {Mtp(0xBA12), L"mpl"},
    {Mtp(0xBA13), L"asx"},
    {Mtp(0xBA14), L"pls"},
    {Mtp(0xBA06), L""},          // abstract contact group
    {Mtp(0xBA0B), L""},          // abstract media cast
    {Mtp(0xBE02), L"vcs"},       // vCalendar 1
    {Mtp(0xBE03), L"ics"},       // iCalendar
    {Mtp(0xBB81), L""},          // abstract contact
    {Mtp(0xBB82), L"vcf"},       // vCard 2
    {Mtp(0xBB83), L"vcf"},       // vCard 3
    {GUID{0x077232ED, 0x102C, 0x4638, {0x9C, 0x22, 0x83, 0xF1, 0x42, 0xBF, 0xC8, 0x22}}, L"ico"},
    {Mtp(0xBA82), L"xml"},
    {Mtp(0xB903), L"aac"},
    {Mtp(0xB904), L"aax"},       // Audible
    {Mtp(0xB906), L"flac"},
    {Mtp(0xB902), L"ogg"},
    {Mtp(0xB982), L"mp4"},
    {GUID{0x30ABA7AC, 0x6FFD, 0x4C23, {0xA3, 0x59, 0x3E, 0x9B, 0x52, 0xF3, 0xF1, 0xC8}}, L"m4a"},
    {Mtp(0xB983), L"mp2"},
    {Mtp(0xBA83), L"doc"},       // Word
    {Mtp(0xBA84), L"chm"},       // compiled HTML
    {Mtp(0xBA85), L"xls"},       // Excel
    {Mtp(0xBA86), L"pps"},       // PowerPoint
    {Mtp(0xB102), L""},          // network association
    {Mtp(0xB103), L"x509"},      // X.509 v3 certificate
    {Mtp(0xB104), L"wfc"},       // Windows Connect Now
    {Mtp(0xB984), L"3gp"},
    {GUID{0xE5172730, 0xF971, 0x41EF, {0xA1, 0x0B, 0x22, 0x71, 0xA0, 0x01, 0x9D, 0x7A}}, L"gpa"},  // 3GPA
    {Mtp(0x3001), L""},          // properties only
};
static_assert(std::size(kFormats) == kObjectFormatCount);

}  // namespace

const GUID& ObjectFormatGuid(TObjectFormat format) { return kFormats[format].guid; }

TObjectFormat ObjectFormatFromGuid(const GUID& guid) {
    for (int i = 0; i < kObjectFormatCount; ++i)
        if (kFormats[i].guid == guid) return static_cast<TObjectFormat>(i);
    return ofUnknown;
}

std::wstring ObjectFormatExtension(TObjectFormat format) {
    return format >= 0 && format < kObjectFormatCount ? kFormats[format].extension : L"";
}
