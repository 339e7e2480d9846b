#pragma once
// An ordered list of files and folders to transfer, delete or restore: each entry a display
// text and the file's record, which the list owns. Reads of a missing entry give a placeholder
// of type ftNone; writes to a missing entry are ignored.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/datetime/DateTime.h"

enum TFileType { ftRoot, ftZipName, ftDir, ftFile, ftZipFile, ftDirUp, ftEmpty, ftTarget, ftLink, ftSubRoot, ftError, ftNone };

using TIndexArray = std::vector<int>;

bool IsFileType(TFileType AType);
bool IsDirType(TFileType AType, bool AWithEmpty);

class TFileTransferInfo {
public:
    TFileTransferInfo(TFileType AType, const std::wstring& ASource, const std::wstring& ADest, rtl::TDateTime ATmSt,
                      std::int32_t AAttr, std::int32_t AIndex, std::int64_t AUSize, std::int64_t AFSize, bool AComp,
                      bool AZip, bool AEnc, bool ASel);
    TFileTransferInfo(TFileType AType, const std::wstring& ASource, const std::wstring& ADest, rtl::TDateTime ATmSt,
                      std::int64_t AFSize, std::int32_t AAttr);
    static TFileTransferInfo CreateAndSelect(TFileType AType, const std::wstring& ASource, const std::wstring& ADest,
                                             rtl::TDateTime ATmSt, std::int32_t AAttr);
    static TFileTransferInfo CreateAndSelect(TFileType AType, const std::wstring& ASource, const std::wstring& ADest,
                                             rtl::TDateTime ATmSt, std::int64_t AFSize, std::int32_t AAttr, bool AComp);

    TFileType FType = ftNone;
    bool IsSelected = false;
    bool Compressed = false;
    bool ZipCompressed = false;
    bool Encrypted = false;
    bool FromZip = false;  // made as ftZipFile: a file inside a zip archive
    std::wstring FName;    // file name part of FDest
    std::wstring FSource;
    std::wstring FDest;
    rtl::TDateTime FTimeStamp = 0;
    std::int32_t DirIndex = 0;
    std::int32_t FAttr = 0;
    std::int64_t USize = 0;
    std::int64_t FSize = 0;
};

class TFileTransferList {
public:
    TFileTransferList();

    int Count() const { return static_cast<int>(items_.size()); }
    // The display text; empty for an index out of range.
    std::wstring Strings(int Index) const;
    void Clear() { items_.clear(); }

    int AddItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource, const std::wstring& ADest,
                rtl::TDateTime ATmSt, std::int32_t AAttr, std::int32_t AIndex, std::int64_t AUSize,
                std::int64_t AFSize, bool AComp, bool AZip, bool AEnc, bool ASel);
    int AddItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource, const std::wstring& ADest,
                rtl::TDateTime ATmSt, std::int32_t AAttr);
    // Without destination.
    int AddItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource, rtl::TDateTime ATmSt,
                std::int64_t AFSize, std::int32_t AAttr);
    int AddError(const std::wstring& AMsg);
    int AddAndSelectItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                         const std::wstring& ADest, rtl::TDateTime ATmSt, std::int32_t AAttr);
    int AddAndSelectItem(const std::wstring& AName, TFileType AType, const std::wstring& ASource,
                         const std::wstring& ADest, rtl::TDateTime ATmSt, std::int64_t AFSize, std::int32_t AAttr,
                         bool AComp);

    // Only a newer time stamp replaces source, time, attributes, folder index, sizes and flags.
    void UpdateItem(int FIndex, const std::wstring& ASource, rtl::TDateTime ATmSt, std::int32_t AAttr,
                    std::int32_t AIndex, std::int64_t AUSize, std::int64_t AFSize, bool AComp, bool AZip, bool AEnc);
    void SetError(int FIndex, const std::wstring& AMsg);
    void UpdateIndex(int FIndex, std::int32_t AIndex);

    // Case-insensitive (locale-aware) whole-name searches; -1 when none. MaxCount < 0: all.
    int IndexOfDestFile(const std::wstring& FileName) const;
    int IndexOfSourceFile(const std::wstring& FileName, int MaxCount) const;
    // Oldest first (to the millisecond) / largest first.
    void SortByDate();
    void SortBySize();
    void RemoveEntry(int Index);

    const TFileTransferInfo& GetFileTransferInfo(int Index) const;
    TFileType GetFileType(int Index) const { return GetFileTransferInfo(Index).FType; }
    void SetFileType(int Index, TFileType ft);
    bool GetSelected(int Index) const { return InRange(Index) && items_[static_cast<std::size_t>(Index)].second->IsSelected; }
    void SetSelected(int Index, bool sel);

private:
    bool InRange(int Index) const { return Index >= 0 && Index < Count(); }
    int Add(const std::wstring& AName, TFileTransferInfo info);

    std::unique_ptr<TFileTransferInfo> noItem_;
    std::vector<std::pair<std::wstring, std::unique_ptr<TFileTransferInfo>>> items_;
};
