// Our side of the document-property check with an outside reader:
//   summary_tool make <doc>        a compound document with a summary and a document summary set
//   summary_tool empty <doc>       a compound document without property sets
//   summary_tool copy <src> <dst>  CopySummary; prints the status, exit code 0 on success
#include <windows.h>
#include <propidl.h>

#include <cstdio>
#include <string>

#include "platform/win32/Com.h"
#include "suite/fileengine/FilePropUtils.h"

namespace {

constexpr FMTID kSummary = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
constexpr FMTID kDocSummary = {0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};

HRESULT WriteSet(IPropertySetStorage* sets, const FMTID& id, PROPID textId, const wchar_t* text, PROPID numberId,
                 LONG number) {
    w32::ComPtr<IPropertyStorage> ps;
    HRESULT hr = sets->Create(id, nullptr, PROPSETFLAG_DEFAULT, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, ps.Put());
    if (FAILED(hr)) return hr;
    PROPSPEC specs[2] = {};
    PROPVARIANT values[2];
    specs[0].ulKind = specs[1].ulKind = PRSPEC_PROPID;
    specs[0].propid = textId;
    specs[1].propid = numberId;
    PropVariantInit(&values[0]);
    PropVariantInit(&values[1]);
    // Wide text: Wine 8 shortens 8-bit text values each time it writes them.
    values[0].vt = VT_LPWSTR;
    values[0].pwszVal = const_cast<wchar_t*>(text);
    values[1].vt = VT_I4;
    values[1].lVal = number;
    hr = ps->WriteMultiple(2, specs, values, PID_FIRST_USABLE);
    return FAILED(hr) ? hr : ps->Commit(STGC_DEFAULT);
}

HRESULT MakeDocument(const wchar_t* name, bool withSets) {
    w32::ComPtr<IStorage> root;
    HRESULT hr = StgCreateStorageEx(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_STORAGE, 0, nullptr,
                                    nullptr, IID_IStorage, root.PutVoid());
    if (FAILED(hr) || !withSets) return hr;
    w32::ComPtr<IPropertySetStorage> sets;
    if (FAILED(hr = root.As(sets))) return hr;
    if (FAILED(hr = WriteSet(sets.Get(), kSummary, PIDSI_TITLE, L"Quarterly report", PIDSI_PAGECOUNT, 12))) return hr;
    return WriteSet(sets.Get(), kDocSummary, PIDDSI_COMPANY, L"Example Ltd", 5 /* line count */, 345);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    w32::ComInit com;
    std::wstring command = argc > 1 ? argv[1] : L"";
    HRESULT hr = E_INVALIDARG;
    if (command == L"make" && argc == 3) hr = MakeDocument(argv[2], true);
    else if (command == L"empty" && argc == 3) hr = MakeDocument(argv[2], false);
    else if (command == L"copy" && argc == 4) hr = CopySummary(argv[2], argv[3]);
    std::printf("status 0x%08lX\n", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr) ? 0 : 1;
}
