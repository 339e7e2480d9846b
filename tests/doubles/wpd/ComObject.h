#pragma once
// Reference counting and QueryInterface for the simulated device's COM objects.
#include <windows.h>
#include <unknwn.h>

#include <atomic>

template <typename I>
class SimComObject : public I {
public:
    virtual ~SimComObject() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(I)) {
            *object = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at one: the creator owns the first reference and must release it.
    std::atomic<ULONG> refs_{1};
};
