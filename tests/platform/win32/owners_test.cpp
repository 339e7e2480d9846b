/*
 * Checks that the owners of handles, COM pointers and strings give up, share or keep what they
 * hold, and that text survives conversion between UTF-16, UTF-8 and code pages.
 */
#include <windows.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "platform/runtime/text/Unicode.h"
#include "platform/win32/Com.h"
#include "platform/win32/Handles.h"

namespace {

TEST(Owners, HandleClosesOnceAndMoves) {
    w32::Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    HANDLE raw = event.Get();
    w32::Handle moved(std::move(event));
    EXPECT_FALSE(event);
    EXPECT_EQ(moved.Get(), raw);
    moved.Reset();
    DWORD flags = 0;
    // The call must fail because the number no longer names an open handle; opening another before
    // this line could reuse it.
    EXPECT_FALSE(GetHandleInformation(raw, &flags));
}

TEST(Owners, ComPtrCountsReferences) {
    // Declared first, so it is destroyed last, after the pointers below.
    w32::ComInit com;
    w32::ComPtr<IUnknown> unknown;
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                              unknown.PutVoid()));
    w32::ComPtr<IShellLinkW> link;
    ASSERT_HRESULT_SUCCEEDED(unknown.As(link));
    w32::ComPtr<IShellLinkW> copy = link;
    EXPECT_EQ(copy.Get(), link.Get());
    ASSERT_HRESULT_SUCCEEDED(link->SetDescription(L"probe"));
    wchar_t text[32]{};
    ASSERT_HRESULT_SUCCEEDED(copy->GetDescription(text, 32));
    EXPECT_STREQ(text, L"probe");
}

TEST(Owners, BstrAndVariant) {
    // The explicit length 3 carries the embedded null; measured as a C string, the text would end
    // after "a".
    w32::Bstr b(std::wstring_view(L"a\0b", 3));
    EXPECT_EQ(b.Str(), std::wstring(L"a\0b", 3));
    w32::Variant v = w32::Variant::FromString(L"text");
    EXPECT_EQ(v.Get().vt, VT_BSTR);
}

TEST(Unicode, RoundTripsThroughUtf8AndCodePage) {
    // The last character takes two UTF-16 units and four UTF-8 bytes.
    std::wstring text = L"Gr\u00FC\u00DFe \u20AC \U0001F600";
    EXPECT_EQ(rtl::Utf8ToWide(rtl::WideToUtf8(text)), text);
    EXPECT_EQ(rtl::WideToCodePage(L"\u00E4", 1252), "\xE4");
    EXPECT_EQ(rtl::CodePageToWide("\x84", 437), L"\u00E4");
}

}  // namespace
