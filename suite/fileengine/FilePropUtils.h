#pragma once
// Document properties: all property sets of a file (summary, document summary, user-defined)
// read into memory and written into another file, through structured storage.
#include <windows.h>
#include <propidl.h>

#include <string>
#include <vector>

// One property value as the storage returned it; freed with its owner.
class TPropVariant {
public:
    TPropVariant() noexcept { PropVariantInit(&value_); }
    ~TPropVariant() { PropVariantClear(&value_); }
    TPropVariant(TPropVariant&& other) noexcept : value_(other.value_) { PropVariantInit(&other.value_); }
    TPropVariant& operator=(TPropVariant&& other) noexcept {
        if (this != &other) {
            PropVariantClear(&value_);
            value_ = other.value_;
            PropVariantInit(&other.value_);
        }
        return *this;
    }
    TPropVariant(const TPropVariant&) = delete;
    TPropVariant& operator=(const TPropVariant&) = delete;

    const PROPVARIANT& Get() const noexcept { return value_; }
    PROPVARIANT* Put() noexcept {
        PropVariantClear(&value_);
        return &value_;
    }

private:
    PROPVARIANT value_;
};

struct TFileProperty {
    PROPID PropId = 0;
    TPropVariant PropVariant;
};
using TFilePropertyArray = std::vector<TFileProperty>;

struct TFilePropertySet {
    FMTID FormatId{};
    TFilePropertyArray PropArray;
};
// All sets of one file in the order the storage enumerates them.
using TFileSummary = std::vector<TFilePropertySet>;

// COM status codes (0 = success). Both go on through every set and return the first failure, so
// a caller never takes a partly copied summary for a whole one. A value that cannot be read is
// carried as an empty value.
HRESULT ReadFileSummary(const std::wstring& fileName, TFileSummary& summary);
HRESULT WriteFileSummary(const std::wstring& fileName, const TFileSummary& summary);
// Reads Source's sets and writes what was read into Dest, on any thread: COM is initialised
// for the call. The first failure of either side is the result.
HRESULT CopySummary(const std::wstring& source, const std::wstring& dest);
