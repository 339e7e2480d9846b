#pragma once
// The WPD object formats the device tool knows, each with the file extension a file of that
// format gets when its name on the device has none.
#include <windows.h>

#include <string>

enum TObjectFormat {
    ofUnknown, ofScript, ofExecutable, ofText, ofHtml, ofDigPrintOrder, ofAudioInterchange, ofWave, ofMp3, ofAvi,
    ofMpeg, ofAdvStream, ofExif, ofTiffEp, ofFlashPix, ofBmp, ofCamImg, ofGif, ofJpgInterchange, ofPtCloudData,
    ofPict, ofPng, ofTiff, ofTiffIt, ofJp2, ofJpX, ofWinImg, ofWma, ofWmv, ofWplPlaylist, ofM3uPlaylist,
    ofMplPlaylist, ofAsxPlaylist, ofPlsPlaylist, ofAbstractContactGroup, ofAbstractMediaCast, ofVCalendar,
    ofICalendar, ofAbstractContact, ofVCard2, ofVCard3, ofIcon, ofXml, ofAdvAudioCoding, ofAudible, ofFlac, ofOgg,
    ofMp4, ofM4a, ofMp2, ofMSWord, ofCompiledHtml, ofMSExel, ofMSPowerpoint, ofNetworkAssoc, ofX509Ceritficate,
    ofMSWfc, of3Gp, of3Gpa, ofPropsOnly
};
inline constexpr int kObjectFormatCount = ofPropsOnly + 1;

// The WPD object format GUID of a member.
const GUID& ObjectFormatGuid(TObjectFormat format);
// The member of a GUID by its place in the table; ofUnknown for a GUID not in it.
TObjectFormat ObjectFormatFromGuid(const GUID& guid);
// The extension without dot; empty for a format without one.
std::wstring ObjectFormatExtension(TObjectFormat format);
