#include "suite/fileengine/FilePropUtils.h"

#include "platform/win32/Com.h"

namespace {

// Keeps the first failure; later ones only matter when nothing failed before.
void Note(HRESULT& result, HRESULT hr) {
    if (SUCCEEDED(result) && FAILED(hr)) result = hr;
}

HRESULT OpenPropertySets(const std::wstring& fileName, DWORD mode, w32::ComPtr<IPropertySetStorage>& sets) {
    // A compound document is opened as a storage and asked for its property sets. Wine's
    // StgOpenStorageEx hands back an IStorage whatever interface is asked for, so the storage
    // is asked for explicitly and queried.
    w32::ComPtr<IStorage> storage;
    HRESULT hr = StgOpenStorageEx(fileName.c_str(), mode, STGFMT_ANY, 0, nullptr, nullptr, IID_IStorage, storage.PutVoid());
    if (SUCCEEDED(hr)) return storage.As(sets);
    // Any other file: the file system's own property sets, where the system has them.
    HRESULT direct = StgOpenStorageEx(fileName.c_str(), mode, STGFMT_ANY, 0, nullptr, nullptr, IID_IPropertySetStorage,
                                      sets.PutVoid());
    return SUCCEEDED(direct) ? direct : hr;
}

HRESULT ReadProperties(IPropertyStorage* storage, TFilePropertyArray& props) {
    w32::ComPtr<IEnumSTATPROPSTG> items;
    HRESULT hr = storage->Enum(items.Put());
    if (FAILED(hr)) return hr;
    STATPROPSTG stat;
    while (items->Next(1, &stat, nullptr) == S_OK) {
        if (stat.lpwstrName) CoTaskMemFree(stat.lpwstrName);
        TFileProperty& prop = props.emplace_back();
        prop.PropId = stat.propid;
        PROPSPEC spec{};
        spec.ulKind = PRSPEC_PROPID;
        spec.propid = stat.propid;
        if (FAILED(storage->ReadMultiple(1, &spec, prop.PropVariant.Put()))) prop.PropVariant.Put();
    }
    return S_OK;
}

HRESULT WriteSet(IPropertySetStorage* sets, const TFilePropertySet& set) {
    const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    w32::ComPtr<IPropertyStorage> storage;
    HRESULT hr = sets->Open(set.FormatId, mode, storage.Put());
    if (FAILED(hr)) hr = sets->Create(set.FormatId, &set.FormatId, PROPSETFLAG_DEFAULT, mode | STGM_CREATE, storage.Put());
    if (FAILED(hr)) return hr;
    if (set.PropArray.empty()) return storage->Commit(STGC_DEFAULT);
    std::vector<PROPSPEC> specs(set.PropArray.size());
    std::vector<PROPVARIANT> values(set.PropArray.size());
    for (std::size_t i = 0; i < set.PropArray.size(); ++i) {
        specs[i].ulKind = PRSPEC_PROPID;
        specs[i].propid = set.PropArray[i].PropId;
        values[i] = set.PropArray[i].PropVariant.Get();  // a view: the summary keeps ownership
    }
    hr = storage->WriteMultiple(static_cast<ULONG>(specs.size()), specs.data(), values.data(), PID_FIRST_USABLE);
    if (FAILED(hr)) return hr;
    return storage->Commit(STGC_DEFAULT);
}

}  // namespace

HRESULT ReadFileSummary(const std::wstring& fileName, TFileSummary& summary) {
    summary.clear();
    w32::ComPtr<IPropertySetStorage> sets;
    HRESULT result = OpenPropertySets(fileName, STGM_READ | STGM_SHARE_DENY_WRITE, sets);
    if (FAILED(result)) return result;
    w32::ComPtr<IEnumSTATPROPSETSTG> list;
    result = sets->Enum(list.Put());
    if (FAILED(result)) return result;
    result = S_OK;
    STATPROPSETSTG stat;
    while (list->Next(1, &stat, nullptr) == S_OK) {
        w32::ComPtr<IPropertyStorage> storage;
        HRESULT hr = sets->Open(stat.fmtid, STGM_READ | STGM_SHARE_EXCLUSIVE, storage.Put());
        TFilePropertySet set;
        set.FormatId = stat.fmtid;
        if (SUCCEEDED(hr)) hr = ReadProperties(storage.Get(), set.PropArray);
        Note(result, hr);
        if (SUCCEEDED(hr)) summary.push_back(std::move(set));
    }
    return result;
}

HRESULT WriteFileSummary(const std::wstring& fileName, const TFileSummary& summary) {
    if (summary.empty()) return S_OK;
    w32::ComPtr<IPropertySetStorage> sets;
    HRESULT result = OpenPropertySets(fileName, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, sets);
    if (FAILED(result)) return result;
    result = S_OK;
    for (const TFilePropertySet& set : summary) Note(result, WriteSet(sets.Get(), set));
    return result;
}

HRESULT CopySummary(const std::wstring& source, const std::wstring& dest) {
    // Workers of the copy engine call this; COM's rules want it initialised on their thread.
    // A thread already in another apartment keeps it (RPC_E_CHANGED_MODE): storage works in both.
    w32::ComInit com(COINIT_MULTITHREADED);
    TFileSummary summary;
    HRESULT result = ReadFileSummary(source, summary);
    HRESULT written = WriteFileSummary(dest, summary);
    return FAILED(result) ? result : written;
}
