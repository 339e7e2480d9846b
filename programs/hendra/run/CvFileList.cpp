/*
 * Keeps an ordered list of files and folders to transfer, each a text paired with a record of
 * source, destination, time stamp, sizes and flags. The adding methods build a record and pass it
 * to one common Add, which returns its index. Changes through an index outside the list do
 * nothing, and reads give an empty string or a placeholder record, so callers may pass on a -1
 * from a search. Sorting and removing move entries, so indexes kept from before are no longer
 * valid afterwards.
 */
#include "programs/hendra/run/CvFileList.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/text/TextCase.h"

namespace {

// "D:\Save\a.txt" and "D:a.txt" both give "a.txt"; a path ending in a separator gives an empty
// name.
std::wstring NamePart(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/:");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Date-times compared to the millisecond: two stamps within one millisecond are equal.
std::int64_t Milliseconds(rtl::TDateTime t) { return std::llround(t * 86400000.0); }

}  // namespace

bool IsFileType(TFileType AType) { return AType == ftFile || AType == ftLink; }

// An ftEmpty entry counts as a folder only if the caller asks for it.
bool IsDirType(TFileType AType, bool AWithEmpty) { return AType == ftDir || (AWithEmpty && AType == ftEmpty); }

// ftZipFile is not kept as a type: it is stored as ftFile with FromZip set, so IsFileType holds
// for it as well. The name comes from the destination, not the source, and is empty when there is
// no destination.
TFileTransferInfo::TFileTransferInfo(TFileType AType, const std::wstring& ASource, const std::wstring& ADest,
                                     rtl::TDateTime ATmSt, std::int32_t AAttr, std::int32_t AIndex,
                                     std::int64_t AUSize, std::int64_t AFSize, bool AComp, bool AZip, bool AEnc,
                                     bool ASel)
    : FType(AType == ftZipFile ? ftFile : AType), IsSelected(ASel), Compressed(AComp), ZipCompressed(AZip),
      Encrypted(AEnc), FromZip(AType == ftZipFile), FName(NamePart(ADest)), FSource(ASource), FDest(ADest),
      FTimeStamp(ATmSt), DirIndex(AIndex), FAttr(AAttr), USize(AUSize), FSize(AFSize) {}

// Here the size comes before the attributes, in the full constructor the attributes come first.
// Both are integers, so a mix-up would compile without an error.
TFileTransferInfo::TFileTransferInfo(TFileType AType, const std::wstring& ASource, const std::wstring& ADest,
                                     rtl::TDateTime ATmSt, std::int64_t AFSize, std::int32_t AAttr)
    : TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, 0, 0, AFSize, false, false, false, false) {}

// The short form records a size of 0, so SortBySize puts such entries behind those with a real
// size.
TFileTransferInfo TFileTransferInfo::CreateAndSelect(TFileType AType, const std::wstring& ASource,
                                                     const std::wstring& ADest, rtl::TDateTime ATmSt,
                                                     std::int32_t AAttr) {
    return TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, 0, 0, 0, false, false, false, true);
}

TFileTransferInfo TFileTransferInfo::CreateAndSelect(TFileType AType, const std::wstring& ASource,
                                                     const std::wstring& ADest, rtl::TDateTime ATmSt,
                                                     std::int64_t AFSize, std::int32_t AAttr, bool AComp) {
    return TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, 0, 0, AFSize, AComp, false, false, true);
}

// The placeholder of type ftNone lets GetFileTransferInfo return a reference for any index.
TFileTransferList::TFileTransferList()
    : noItem_(std::make_unique<TFileTransferInfo>(ftNone, L"", L"", rtl::Now(), 0, 0)) {}

std::wstring TFileTransferList::Strings(int Index) const {
    return InRange(Index) ? items_[static_cast<std::size_t>(Index)].first : std::wstring();
}

// Each record has its own allocation, so its address stays the same when the vector grows or is
// sorted; only removing the entry or destroying the list ends it.
int TFileTransferList::Add(const std::wstring& AName, TFileTransferInfo info) {
    items_.emplace_back(AName, std::make_unique<TFileTransferInfo>(std::move(info)));
    return Count() - 1;
}

int TFileTransferList::AddItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                               const std::wstring& ADest, rtl::TDateTime ATmSt, std::int32_t AAttr,
                               std::int32_t AIndex, std::int64_t AUSize, std::int64_t AFSize, bool AComp, bool AZip,
                               bool AEnc, bool ASel) {
    return Add(AName, TFileTransferInfo(AType, ASource, ADest, ATmSt, AAttr, AIndex, AUSize, AFSize, AComp, AZip,
                                        AEnc, ASel));
}

int TFileTransferList::AddItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                               const std::wstring& ADest, rtl::TDateTime ATmSt, std::int32_t AAttr) {
    // The 0 is the size, which this form does not take.
    return Add(AName, TFileTransferInfo(AType, ASource, ADest, ATmSt, 0, AAttr));
}

int TFileTransferList::AddItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                               rtl::TDateTime ATmSt, std::int64_t AFSize, std::int32_t AAttr) {
    // Without a destination the entry has an empty FName, and IndexOfDestFile can find it only by
    // an empty name.
    return Add(AName, TFileTransferInfo(AType, ASource, L"", ATmSt, AFSize, AAttr));
}

// The message takes the place of the entry's name, so Strings returns it.
int TFileTransferList::AddError(const std::wstring& AMsg) {
    return Add(AMsg, TFileTransferInfo(ftError, L"", L"", 0, 0, 0));
}

int TFileTransferList::AddAndSelectItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                                        const std::wstring& ADest, rtl::TDateTime ATmSt, std::int32_t AAttr) {
    return Add(AName, TFileTransferInfo::CreateAndSelect(AType, ASource, ADest, ATmSt, AAttr));
}

int TFileTransferList::AddAndSelectItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                                        const std::wstring& ADest, rtl::TDateTime ATmSt, std::int64_t AFSize,
                                        std::int32_t AAttr, bool AComp) {
    return Add(AName, TFileTransferInfo::CreateAndSelect(AType, ASource, ADest, ATmSt, AFSize, AAttr, AComp));
}

// Replaces the source data of an entry, but only by a newer version. Destination, name, type and
// selection stay as they were.
void TFileTransferList::UpdateItem(int FIndex, const std::wstring& ASource, rtl::TDateTime ATmSt,
                                   std::int32_t AAttr, std::int32_t AIndex, std::int64_t AUSize, std::int64_t AFSize,
                                   bool AComp, bool AZip, bool AEnc) {
    // A negative index is as missing as one past the end.
    if (!InRange(FIndex)) return;
    TFileTransferInfo& info = *items_[static_cast<std::size_t>(FIndex)].second;
    // An equal stamp does not replace: against a stored 10:00, another 10:00 is ignored and 10:01
    // is taken. The raw values are compared here, without the rounding to milliseconds used by
    // SortByDate.
    if (ATmSt <= info.FTimeStamp) return;
    info.FSource = ASource;
    info.FTimeStamp = ATmSt;
    info.FAttr = AAttr;
    info.DirIndex = AIndex;
    info.USize = AUSize;
    info.FSize = AFSize;
    info.Compressed = AComp;
    info.ZipCompressed = AZip;
    info.Encrypted = AEnc;
}

// Turns an existing entry into an error: the message overwrites its text, while source and
// destination remain in the record.
void TFileTransferList::SetError(int FIndex, const std::wstring& AMsg) {
    if (!InRange(FIndex)) return;
    items_[static_cast<std::size_t>(FIndex)].first = AMsg;
    items_[static_cast<std::size_t>(FIndex)].second->FType = ftError;
}

void TFileTransferList::UpdateIndex(int FIndex, std::int32_t AIndex) {
    if (InRange(FIndex)) items_[static_cast<std::size_t>(FIndex)].second->DirIndex = AIndex;
}

// Goes through the list from the start, ignoring case, and returns the first match or -1.
int TFileTransferList::IndexOfDestFile(const std::wstring& FileName) const {
    for (int i = 0; i < Count(); ++i)
        if (rtl::AnsiSameText(items_[static_cast<std::size_t>(i)].second->FDest, FileName)) return i;
    return -1;
}

int TFileTransferList::IndexOfSourceFile(const std::wstring& FileName, int MaxCount) const {
    // A negative MaxCount searches the whole list. With 5 entries, a MaxCount of 3 looks at
    // indexes 0 to 2, 9 is limited to 5, and 0 finds nothing.
    const int last = MaxCount < 0 ? Count() : std::min(MaxCount, Count());
    for (int i = 0; i < last; ++i)
        if (rtl::AnsiSameText(items_[static_cast<std::size_t>(i)].second->FSource, FileName)) return i;
    return -1;
}

// Oldest first; entries with equal stamps keep their order.
void TFileTransferList::SortByDate() {
    std::stable_sort(items_.begin(), items_.end(), [](const auto& a, const auto& b) {
        // Both stamps are rounded to whole numbers before comparing. Testing the difference
        // against a tolerance would not give the consistent order that the sort relies on.
        return Milliseconds(a.second->FTimeStamp) < Milliseconds(b.second->FTimeStamp);
    });
}

// Largest first, by FSize and not USize; equal sizes keep their order.
void TFileTransferList::SortBySize() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return a.second->FSize > b.second->FSize; });
}

// Later entries move down by one, so a loop that removes while counting up would skip the next
// entry.
void TFileTransferList::RemoveEntry(int Index) {
    if (InRange(Index)) items_.erase(items_.begin() + Index);
}

// The reference is valid until the entry is removed or the list is destroyed. The placeholder is
// told apart by its type ftNone.
const TFileTransferInfo& TFileTransferList::GetFileTransferInfo(int Index) const {
    return InRange(Index) ? *items_[static_cast<std::size_t>(Index)].second : *noItem_;
}

// Changes the type alone; unlike SetError it leaves the text of the entry as it is.
void TFileTransferList::SetFileType(int Index, TFileType ft) {
    if (InRange(Index)) items_[static_cast<std::size_t>(Index)].second->FType = ft;
}

void TFileTransferList::SetSelected(int Index, bool sel) {
    if (InRange(Index)) items_[static_cast<std::size_t>(Index)].second->IsSelected = sel;
}
