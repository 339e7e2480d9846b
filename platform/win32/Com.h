/*
 * Ties COM references, strings and variants to a scope, so that early returns release them too.
 * Get lends the raw value without giving up ownership, while Put empties the owner first and then
 * hands its slot to a call that fills it. Moving leaves the source empty, so one resource is freed
 * by one destructor. A ComInit has to outlive the interface pointers used on its thread, so
 * declare it before them.
 */
#pragma once
// COM ownership: ComPtr, BSTR and VARIANT owners, and the per-thread COM initialisation.
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <string>
#include <string_view>
#include <utility>

namespace w32 {

// Owns one reference. Attach() takes over a reference the caller already holds (out-parameters
// of COM calls hand one over); a raw pointer given to the constructor is AddRef'ed.
template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(T* p) noexcept : p_(p) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr& other) noexcept : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { Reset(); }
    // Taking the argument by value makes the copy or move first; the swap then leaves the old
    // pointer in the parameter, whose destructor releases it. Self-assignment therefore cannot
    // drop the last reference.
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    static ComPtr Attach(T* p) noexcept {
        ComPtr result;
        result.p_ = p;
        return result;
    }
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept {
        // The member is cleared before Release runs, so code re-entered while the object is
        // destroyed finds null here.
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    // Releases what is held and hands out the slot for an out-parameter.
    T** Put() noexcept {
        Reset();
        return &p_;
    }
    void** PutVoid() noexcept { return reinterpret_cast<void**>(Put()); }

    template <typename U>
    HRESULT As(ComPtr<U>& other) const noexcept {
        if (!p_) return E_POINTER;
        // QueryInterface returns a reference already counted for the caller, so the emptied slot
        // adopts it without another AddRef.
        return p_->QueryInterface(__uuidof(U), other.PutVoid());
    }

private:
    T* p_ = nullptr;
};

class Bstr {
public:
    Bstr() noexcept = default;
    // The length is passed explicitly, so the view needs no terminator and embedded nulls are
    // kept.
    explicit Bstr(std::wstring_view text)
        : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept {
        if (this != &other) {
            SysFreeString(b_);
            b_ = std::exchange(other.b_, nullptr);
        }
        return *this;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;

    BSTR Get() const noexcept { return b_; }
    BSTR* Put() noexcept {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    BSTR Detach() noexcept { return std::exchange(b_, nullptr); }
    std::wstring Str() const { return b_ ? std::wstring(b_, SysStringLen(b_)) : std::wstring(); }

private:
    BSTR b_ = nullptr;
};

class Variant {
public:
    Variant() noexcept { VariantInit(&v_); }
    ~Variant() { VariantClear(&v_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant FromString(std::wstring_view text) {
        Variant v;
        v.v_.vt = VT_BSTR;
        v.v_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return v;
    }
    static Variant FromInt(LONG value) noexcept {
        Variant v;
        v.v_.vt = VT_I4;
        v.v_.lVal = value;
        return v;
    }
    // The bitwise copy takes over a BSTR or interface held inside; resetting the source to
    // VT_EMPTY keeps its VariantClear from freeing it again.
    Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }

    VARIANT& Get() noexcept { return v_; }
    const VARIANT& Get() const noexcept { return v_; }
    VARIANT* Put() noexcept {
        VariantClear(&v_);
        return &v_;
    }

private:
    VARIANT v_;
};

// CoInitializeEx for the current thread, undone when it leaves the scope if it succeeded.
class ComInit {
public:
    explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED) noexcept : hr_(CoInitializeEx(nullptr, model)) {}
    ~ComInit() {
        // S_FALSE, returned when the thread was already initialised, counts as success and needs
        // its own CoUninitialize; a failure such as RPC_E_CHANGED_MODE must not be balanced.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;
    HRESULT Result() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

}  // namespace w32
