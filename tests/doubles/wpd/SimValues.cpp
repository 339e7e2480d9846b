/*
 * Keeps WPD property values and property keys in memory, in plain vectors. The typed setters of
 * SimValues wrap their argument in a PROPVARIANT through Put, which passes it to SetValue, where a
 * deep copy is stored. The scalar and GUID getters go through Scalar, which checks the stored type
 * and reads in place; strings and whole values leave as copies that the caller must free.
 * SimKeyCollection is a simple list of keys beside it and shares no data with the value set.
 */
#include "tests/doubles/wpd/SimValues.h"

#include <propidl.h>


#include <utility>
#include <vector>

#include "tests/doubles/wpd/ComObject.h"

namespace {

// A property key is a GUID and a number; properties of one category share the GUID, so both parts
// must match.
bool SameKey(REFPROPERTYKEY a, REFPROPERTYKEY b) { return a.fmtid == b.fmtid && a.pid == b.pid; }

class SimValues final : public SimComObject<IPortableDeviceValues> {
public:
    // PROPVARIANT has no destructor, so the vector alone would leak the strings and GUIDs the
    // values point to.
    ~SimValues() override { ClearAll(); }

    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        *count = static_cast<DWORD>(items_.size());
        return S_OK;
    }
    // Valid indexes run from 0 to the count less one, in the order the keys were first set. Either
    // out pointer may be null, so a caller can ask for the key alone. The value is a copy that the
    // caller clears.
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key, PROPVARIANT* value) override {
        if (index >= items_.size()) return E_INVALIDARG;
        if (key) *key = items_[index].first;
        return value ? PropVariantCopy(value, &items_[index].second) : S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, const PROPVARIANT* value) override {
        PROPVARIANT copy;
        PropVariantInit(&copy);
        // Copied before the list is touched: if the copy fails, the old value stays as it was.
        HRESULT hr = PropVariantCopy(&copy, value);
        if (FAILED(hr)) return hr;
        for (auto& item : items_) {
            if (SameKey(item.first, key)) {
                // The assignment below overwrites the pointers inside the old value, so what they
                // own must be freed first.
                PropVariantClear(&item.second);
                // A plain struct assignment hands the copy's memory to the list; clearing the
                // local copy afterwards would leave the entry with a dangling pointer. The entry
                // keeps its index.
                item.second = copy;
                return S_OK;
            }
        }
        items_.emplace_back(key, copy);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
        for (auto& item : items_)
            if (SameKey(item.first, key)) return PropVariantCopy(value, &item.second);
        // A missing key is reported as an error, and the caller's value isn't written.
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE SetStringValue(REFPROPERTYKEY key, LPCWSTR value) override {
        // The const_cast only fits the field's type: the text is borrowed for the call and copied
        // by SetValue, never written.
        return Put(key, VT_LPWSTR, [&](PROPVARIANT& v) { v.pwszVal = const_cast<LPWSTR>(value); });
    }
    HRESULT STDMETHODCALLTYPE GetStringValue(REFPROPERTYKEY key, LPWSTR* value) override {
        // Works on its own copy rather than through Scalar, because the text has to outlive the
        // entry in the caller's hands.
        PROPVARIANT v;
        PropVariantInit(&v);
        HRESULT hr = GetValue(key, &v);
        if (FAILED(hr)) return hr;
        if (v.vt != VT_LPWSTR) {
            // The copy may own memory of another type, such as a GUID, and on this path nobody
            // else would free it.
            PropVariantClear(&v);
            return DISP_E_TYPEMISMATCH;
        }
        *value = v.pwszVal;  // the caller frees it
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetUnsignedIntegerValue(REFPROPERTYKEY key, ULONG value) override {
        return Put(key, VT_UI4, [&](PROPVARIANT& v) { v.ulVal = value; });
    }
    HRESULT STDMETHODCALLTYPE GetUnsignedIntegerValue(REFPROPERTYKEY key, ULONG* value) override {
        return Scalar(key, VT_UI4, [&](const PROPVARIANT& v) { *value = v.ulVal; });
    }
    HRESULT STDMETHODCALLTYPE SetSignedIntegerValue(REFPROPERTYKEY key, LONG value) override {
        return Put(key, VT_I4, [&](PROPVARIANT& v) { v.lVal = value; });
    }
    HRESULT STDMETHODCALLTYPE GetSignedIntegerValue(REFPROPERTYKEY key, LONG* value) override {
        return Scalar(key, VT_I4, [&](const PROPVARIANT& v) { *value = v.lVal; });
    }
    HRESULT STDMETHODCALLTYPE SetUnsignedLargeIntegerValue(REFPROPERTYKEY key, ULONGLONG value) override {
        return Put(key, VT_UI8, [&](PROPVARIANT& v) { v.uhVal.QuadPart = value; });
    }
    HRESULT STDMETHODCALLTYPE GetUnsignedLargeIntegerValue(REFPROPERTYKEY key, ULONGLONG* value) override {
        return Scalar(key, VT_UI8, [&](const PROPVARIANT& v) { *value = v.uhVal.QuadPart; });
    }
    HRESULT STDMETHODCALLTYPE SetSignedLargeIntegerValue(REFPROPERTYKEY, LONGLONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSignedLargeIntegerValue(REFPROPERTYKEY, LONGLONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFloatValue(REFPROPERTYKEY, FLOAT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFloatValue(REFPROPERTYKEY, FLOAT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetErrorValue(REFPROPERTYKEY, HRESULT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetErrorValue(REFPROPERTYKEY, HRESULT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetKeyValue(REFPROPERTYKEY, REFPROPERTYKEY) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetKeyValue(REFPROPERTYKEY, PROPERTYKEY*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetBoolValue(REFPROPERTYKEY key, WINBOOL value) override {
        // VARIANT_TRUE is -1, not 1, so any nonzero input is normalised: 2 is stored as -1 and
        // GetBoolValue gives it back as 1.
        return Put(key, VT_BOOL, [&](PROPVARIANT& v) { v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; });
    }
    HRESULT STDMETHODCALLTYPE GetBoolValue(REFPROPERTYKEY key, WINBOOL* value) override {
        return Scalar(key, VT_BOOL, [&](const PROPVARIANT& v) { *value = v.boolVal != VARIANT_FALSE; });
    }
    HRESULT STDMETHODCALLTYPE SetIUnknownValue(REFPROPERTYKEY, IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIUnknownValue(REFPROPERTYKEY, IUnknown**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGuidValue(REFPROPERTYKEY key, REFGUID value) override {
        // The field takes a non-const pointer, so it points to this local GUID. It has to live
        // only until Put returns, as SetValue has made its own copy by then.
        GUID copy = value;
        return Put(key, VT_CLSID, [&](PROPVARIANT& v) { v.puuid = &copy; });
    }
    HRESULT STDMETHODCALLTYPE GetGuidValue(REFPROPERTYKEY key, GUID* value) override {
        return Scalar(key, VT_CLSID, [&](const PROPVARIANT& v) { *value = *v.puuid; });
    }
    HRESULT STDMETHODCALLTYPE SetBufferValue(REFPROPERTYKEY, BYTE*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBufferValue(REFPROPERTYKEY, BYTE**, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIPortableDeviceValuesValue(REFPROPERTYKEY, IPortableDeviceValues*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIPortableDeviceValuesValue(REFPROPERTYKEY, IPortableDeviceValues**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetIPortableDevicePropVariantCollectionValue(REFPROPERTYKEY, IPortableDevicePropVariantCollection*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDevicePropVariantCollectionValue(REFPROPERTYKEY, IPortableDevicePropVariantCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetIPortableDeviceKeyCollectionValue(REFPROPERTYKEY, IPortableDeviceKeyCollection*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDeviceKeyCollectionValue(REFPROPERTYKEY, IPortableDeviceKeyCollection**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetIPortableDeviceValuesCollectionValue(REFPROPERTYKEY, IPortableDeviceValuesCollection*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIPortableDeviceValuesCollectionValue(REFPROPERTYKEY, IPortableDeviceValuesCollection**) override {
        return E_NOTIMPL;
    }
    // Removing a key that isn't there counts as success. The entries behind a removed one move
    // down by one, so indexes used with GetAt change.
    HRESULT STDMETHODCALLTYPE RemoveValue(REFPROPERTYKEY key) override {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (SameKey(it->first, key)) {
                PropVariantClear(&it->second);
                items_.erase(it);
                // Returns at once: the erase has invalidated the iterator, and a key occurs only
                // once.
                return S_OK;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyValuesFromPropertyStore(IPropertyStore*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyValuesToPropertyStore(IPropertyStore*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clear() override {
        ClearAll();
        return S_OK;
    }

private:
    // Builds a temporary value of the given type and stores it through SetValue, so replacing and
    // copying are handled in one place. The fill function must write the union member that belongs
    // to the type.
    template <typename F>
    HRESULT Put(REFPROPERTYKEY key, VARTYPE type, F fill) {
        PROPVARIANT v;
        PropVariantInit(&v);
        v.vt = type;
        fill(v);
        // The temporary isn't cleared afterwards, since it only borrows: clearing it would free
        // the caller's string or the GUID on the stack.
        return SetValue(key, &v);
    }
    // Finds the key and lets the take function read the stored value in place, without a copy to
    // free. The caller's output is written only when key and type both match.
    template <typename F>
    HRESULT Scalar(REFPROPERTYKEY key, VARTYPE type, F take) {
        for (auto& item : items_) {
            if (!SameKey(item.first, key)) continue;
            // Types must match exactly, with no widening: a value set as VT_UI4 and read through
            // GetUnsignedLargeIntegerValue, which wants VT_UI8, gives DISP_E_TYPEMISMATCH.
            if (item.second.vt != type) return DISP_E_TYPEMISMATCH;
            take(item.second);
            return S_OK;
        }
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    void ClearAll() {
        // Frees what the values own while they can still be reached; emptying the vector only
        // drops the structs.
        for (auto& item : items_) PropVariantClear(&item.second);
        items_.clear();
    }

    // Holds each key at most once, because SetValue replaces an existing entry, and owns the
    // memory behind every value. The linear search keeps the insertion order that GetAt shows.
    std::vector<std::pair<PROPERTYKEY, PROPVARIANT>> items_;
};

// Unlike the value set, this list keeps duplicates: adding a key twice gives a count of 2. Keys
// are plain data, so removing them needs no cleanup.
class SimKeyCollection final : public SimComObject<IPortableDeviceKeyCollection> {
public:
    HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
        *count = static_cast<DWORD>(keys_.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
        if (index >= keys_.size()) return E_INVALIDARG;
        *key = keys_[index];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Add(REFPROPERTYKEY key) override {
        keys_.push_back(key);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override {
        keys_.clear();
        return S_OK;
    }
    // Later keys move down: after removing index 1 of three, the former index 2 answers at 1, so a
    // caller removing several should go from the end.
    HRESULT STDMETHODCALLTYPE RemoveAt(DWORD index) override {
        if (index >= keys_.size()) return E_INVALIDARG;
        keys_.erase(keys_.begin() + index);
        return S_OK;
    }

private:
    std::vector<PROPERTYKEY> keys_;
};

}  // namespace

IPortableDeviceValues* NewSimValues() { return new SimValues; }
IPortableDeviceKeyCollection* NewSimKeyCollection() { return new SimKeyCollection; }
