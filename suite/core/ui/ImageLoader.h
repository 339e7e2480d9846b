#pragma once
// Icon groups: the icon designs shipped as zips of SVG files in the program's images folder,
// one zip per group and design (group + "-" + design + ".zip"), loaded whole into memory at
// start-up. When a form is created, its icon collections take the pictures the chosen design's
// zip holds for their names. A missing or broken zip or entry leaves the built-in icon.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/zip/ZipReader.h"
#include "platform/svg/IconCollection.h"
#include "platform/ui/controls/Images.h"

// One group's zip, held in memory.
struct TZipImages {
    std::wstring ImgGroup;
    // The archive, or nullptr when the file was empty, unreadable or no valid zip.
    std::unique_ptr<rtl::ZipReader> ZipFile;
};

class TZipImageCollection {
public:
    // Adds the zip `AZipName` for `AImgGroup`; nullptr (and nothing added) when the file does
    // not exist. A file that cannot be read whole or is no zip is added without a ZipFile.
    TZipImages* AddZipImages(const std::wstring& AImgGroup, const std::wstring& AZipName);
    // The zip of the first item of this group (any case), or nullptr.
    const rtl::ZipReader* GetZipFile(const std::wstring& AImgGroup) const;
    void Clear() { items_.clear(); }
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<TZipImages>> items_;
};

// The process-wide collection, filled at start-up and read by every form afterwards.
extern TZipImageCollection ZipImages;

// The chosen design: 0 "none" (built-in icons), 1 "plain". 0 until LoadImageGroups runs.
extern BYTE IconDesign;

// The design from the option "design" of `args` (the command line without the program's own
// path), else "IconStyle" in section "Config" of `cfgFileName`, else of the file of that name in
// `prgPath` (the program folder with a trailing backslash), else 0. Only 0 and 1 are designs;
// any other value gives 0.
BYTE ReadIconDesign(const std::vector<std::wstring>& args, const std::wstring& cfgFileName,
                    const std::wstring& prgPath);

// The zip of `Group` in the chosen design, in the images folder given to LoadImageGroups.
std::wstring GetImageZipName(const std::wstring& Group);

// Start-up: remembers `ImagesDir` (relative to the program folder unless absolute), sets
// IconDesign := `design`, and loads the zips of "default" and of each of `Groups` (a missing
// file is skipped).
void LoadImageGroups(const std::wstring& ImagesDir, const std::vector<std::wstring>& Groups, BYTE design);

// With a design chosen: every icon of `Items` whose name + ".svg" is an entry of the zip of
// `Group` ("default" when empty) takes that entry's picture. Entries that cannot be read or are
// no SVG leave the icon as it is.
void LoadZipIcons(const std::wstring& Group, std::initializer_list<svg::IconCollection*> Items);
void LoadDefaultZipIcons(std::initializer_list<svg::IconCollection*> Items);
// The same for a form's image lists: each picture of a name the zip holds is replaced.
void LoadZipIcons(const std::wstring& Group, std::initializer_list<ui::ImageList*> Items);
void LoadDefaultZipIcons(std::initializer_list<ui::ImageList*> Items);

// An image list's picture painter that draws an SVG picture.
ui::PicturePainter SvgPicture(svg::Document picture);

// Frees every zip; the program's end does this too.
void CloseImageZips();
