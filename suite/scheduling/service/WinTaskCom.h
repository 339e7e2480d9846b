/*
 * Turns the text, boolean, plain value and interface accessors of COM objects into functions that
 * take or return C++ values. Callers pass the object and a pointer to its accessor, and the
 * HRESULT goes through rtl::OleCheck before a result is used.
 */
#pragma once
// Property access of the Task Scheduler interfaces: each read or write is one COM call whose
// refusal raises rtl::EOleError. Internal to the scheduling library.
#include <windows.h>

#include <string>

#include "platform/runtime/ClassErrors.h"
#include "platform/win32/Com.h"

namespace wintask {

template <typename I, typename Obj>
std::wstring ReadText(Obj* object, HRESULT (STDMETHODCALLTYPE I::*get)(BSTR*)) {
    w32::Bstr text;
    rtl::OleCheck((object->*get)(text.Put()));
    return text.Str();
}

template <typename I, typename Obj>
void WriteText(Obj* object, HRESULT (STDMETHODCALLTYPE I::*put)(BSTR), const std::wstring& value) {
    w32::Bstr text(value);
    rtl::OleCheck((object->*put)(text.Get()));
}

template <typename I, typename Obj>
bool ReadBool(Obj* object, HRESULT (STDMETHODCALLTYPE I::*get)(VARIANT_BOOL*)) {
    VARIANT_BOOL value = VARIANT_FALSE;
    rtl::OleCheck((object->*get)(&value));
    // Any value but zero counts as true, not just VARIANT_TRUE.
    return value != VARIANT_FALSE;
}

template <typename I, typename Obj>
void WriteBool(Obj* object, HRESULT (STDMETHODCALLTYPE I::*put)(VARIANT_BOOL), bool value) {
    // VARIANT_TRUE is -1; a bool cast straight to VARIANT_BOOL would pass 1 instead.
    rtl::OleCheck((object->*put)(value ? VARIANT_TRUE : VARIANT_FALSE));
}

template <typename T, typename I, typename Obj>
T ReadValue(Obj* object, HRESULT (STDMETHODCALLTYPE I::*get)(T*)) {
    T value{};
    rtl::OleCheck((object->*get)(&value));
    return value;
}

template <typename I, typename T>
w32::ComPtr<I> ReadObject(T* object, HRESULT (STDMETHODCALLTYPE T::*get)(I**)) {
    w32::ComPtr<I> result;
    rtl::OleCheck((object->*get)(result.Put()));
    // A call can succeed and still give no object; raising here lets callers dereference the
    // result unchecked.
    if (!result) rtl::OleCheck(E_POINTER);
    return result;
}

}  // namespace wintask
