// The main window's pictures: the glyphs of the small buttons, the icons of the command buttons,
// the sort arrows of the file list, the content-type icons of its rows and the battery image,
// drawn for the window's DPI (the battery keeps its size).
#include "programs/hendra/main/DeviceMain.h"

#include "suite/core/ui/BuiltinIcons.h"
#include "suite/core/ui/ImageLoader.h"

// The numbers are positions in imlTypes, so they depend on the order in which LoadImages adds the
// names: ctImage gives 7, and "image" is the eighth name there, counted from 0. A name put in the
// middle of that list shifts every picture after it. Position 1, "page", is returned by no case.
int ContentTypeImageIndex(TContentType type) {
    if (!IsFileContentType(type)) return 0;
    switch (type) {
        case ctImage: return 7;
        case ctDocument: return 2;
        case ctContact: return 6;
        case ctAudio: return 8;
        case ctVideo: return 9;
        case ctTelevision: return 10;
        case ctPlayList: return 11;
        case ctMemo: return 4;
        case ctEmail: return 12;
        case ctProgram: return 13;
        case ctGenericFile: return 14;
        case ctCalendar: return 15;
        case ctGenericMessage: return 3;
        case ctTypeCertificate: return 5;
        case ctMediaCast: return 16;
        default: return 0;
    }
}

// The limits are tested from the top down, so each line needs only its lower bound: 50 fails the
// first two tests and gives 1, 51 gives 2. A negative level ends at 0 and one above 100 at 3, so
// the result always fits the four pictures of imlBattery.
int BatteryImageIndex(int level) {
    if (level >= 76) return 3;
    if (level >= 51) return 2;
    if (level >= 26) return 1;
    return 0;
}

void TMainForm::LoadImages() {
    AddBuiltinIcons(imlGlyphs, {L"info-blue", L"query-green", L"switchoff", L"warning", L"refresh", L"dir-sel",
                                L"placeholder", L"filter-blue", L"clip-copy-l", L"app-edit"});
    AddBuiltinIcons(imlIcons, {L"app-reset", L"app-open", L"save", L"save-as", L"backup-shortcut", L"backup-run",
                               L"compare", L"menu-green", L"switchoff", L"warning"});
    AddBuiltinIcons(imlHeader, {L"b-down", L"b-up"});
    AddBuiltinIcons(imlTypes, {L"unknown", L"page", L"document", L"message", L"memo", L"certificate", L"contact",
                               L"image", L"audio", L"video", L"television", L"playlist", L"mail", L"program",
                               L"generic", L"calendar", L"mediacast"});
    // In rising order of charge, as BatteryImageIndex counts them.
    AddBuiltinIcons(imlBattery, {L"battery-25", L"battery-50", L"battery-75", L"battery-100"});
    LoadZipIcons(L"default", {&imlGlyphs, &imlIcons, &imlHeader, &imlBattery});
    LoadZipIcons(L"content", {&imlTypes});
}

void TMainForm::ScaleImageLists(int, int newDpi) {
    // The battery list is left out because its picture does not follow the DPI.
    for (ui::ImageList* list : {&imlGlyphs, &imlIcons, &imlHeader, &imlTypes}) list->Rescale(newDpi);
    // The lists' handles change when they are drawn anew.
    if (lvFiles.Handle()) {
        // Without this the list view would go on using the handle of the old images. It is skipped
        // while the list view has no window yet.
        ListView_SetImageList(lvFiles.Handle(), imlTypes.Handle(), LVSIL_SMALL);
        lvFiles.SetHeaderImages(imlHeader.Handle());
    }
    // These controls show pictures from the rescaled lists, so they are only asked to repaint;
    // those without a window are passed over.
    for (ui::Window* w : std::initializer_list<ui::Window*>{&bbRefresh, &bbPhDir, &bbDestDir, &bbNoComp, &FilterBtn,
                                                            &bbCopy, &bbReset, &bbOpen, &bbSave, &bbSaveAs,
                                                            &bbShortcut, &bbStart, &bbCleanup, &bbMenu, &bbQuit,
                                                            &imgWarning})
        if (w->Handle()) InvalidateRect(w->Handle(), nullptr, TRUE);
}
