// Document properties through compound documents: Wine's structured storage has no property
// sets for plain files (it treats every file as a compound document).
#include <windows.h>
#include <propidl.h>

#include <gtest/gtest.h>

#include "platform/runtime/threads/Thread.h"
#include "platform/win32/Com.h"
#include "suite/fileengine/FilePropUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// Format id of the standard summary set; the documents made here keep title and author in it.
constexpr FMTID kSummary = {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
constexpr FMTID kDocSummary = {0xD5CDD502, 0x2E9C, 0x101B, {0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE}};
constexpr PROPID kLineCount = 5;  // PIDDSI_LINECOUNT
// Differs from both ids above, so FindSet cannot take the set meant to fail for one of the good
// ones.
constexpr FMTID kOwnSet = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// One property to write. The text is only pointed to and must live until MakeDocument returns; a
// null text selects the number, and a number beside a text is ignored.
struct Value {
    PROPID id;
    // VT_LPWSTR: Wine 8 halves the length of VT_LPSTR values each time it writes them.
    const wchar_t* text;  // VT_LPWSTR when set
    LONG number;       // VT_I4 otherwise
};

// A compound document made by the system's own structured storage, with the given sets.
void MakeDocument(const std::wstring& name, std::initializer_list<std::pair<FMTID, std::vector<Value>>> sets) {
    w32::ComPtr<IStorage> root;
    // STGM_CREATE replaces an existing file. The document is open exclusively until root is
    // released at the end of the function, so other code can open it only after that.
    ASSERT_EQ(StgCreateStorageEx(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_STORAGE, 0,
                                 nullptr, nullptr, IID_IStorage, root.PutVoid()),
              S_OK);
    w32::ComPtr<IPropertySetStorage> psets;
    ASSERT_EQ(root.As(psets), S_OK);
    for (const auto& [fmtid, values] : sets) {
        w32::ComPtr<IPropertyStorage> ps;
        // Property sets have to be created with exclusive sharing, whatever the caller wants to do
        // with them later.
        ASSERT_EQ(psets->Create(fmtid, nullptr, PROPSETFLAG_DEFAULT, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                ps.Put()),
                  S_OK);
        for (const Value& v : values) {
            PROPSPEC spec{};
            spec.ulKind = PRSPEC_PROPID;
            spec.propid = v.id;
            PROPVARIANT pv;
            PropVariantInit(&pv);
            if (v.text) {
                pv.vt = VT_LPWSTR;
                // PROPVARIANT has no const text member, but writing only reads it.
                // PropVariantClear must not be called on pv: it would free a text that is not task
                // memory.
                pv.pwszVal = const_cast<wchar_t*>(v.text);
            } else {
                pv.vt = VT_I4;
                pv.lVal = v.number;
            }
            ASSERT_EQ(ps->WriteMultiple(1, &spec, &pv, PID_FIRST_USABLE), S_OK);
        }
        // Flushes this set before its pointer is released. The root needs no commit of its own,
        // because it was not opened in transacted mode.
        ASSERT_EQ(ps->Commit(STGC_DEFAULT), S_OK);
    }
}

// The pointer leads into summary and holds only while summary is left unchanged; null means that
// the set is absent.
const TFilePropertySet* FindSet(const TFileSummary& summary, const FMTID& id) {
    for (const auto& set : summary)
        if (IsEqualGUID(set.FormatId, id)) return &set;
    return nullptr;
}

// Like FindSet, this returns a pointer into its argument, or null when the set has no such
// property.
const PROPVARIANT* FindValue(const TFilePropertySet& set, PROPID id) {
    for (const auto& p : set.PropArray)
        if (p.PropId == id) return &p.PropVariant.Get();
    return nullptr;
}

void ExpectText(const TFileSummary& summary, const FMTID& set, PROPID id, const wchar_t* text) {
    const TFilePropertySet* s = FindSet(summary, set);
    ASSERT_NE(s, nullptr);
    const PROPVARIANT* v = FindValue(*s, id);
    ASSERT_NE(v, nullptr) << id;
    // The type is checked first, because pwszVal is a union member and means nothing for another
    // type. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(v->vt, VT_LPWSTR);
    EXPECT_STREQ(v->pwszVal, text);
}

class DocSummaryCopy : public testing::Test {
protected:
    // The source gets both sets with two values each, one of them a number. The destination is a
    // valid compound document without any set, so whatever is found there later was written by the
    // test.
    void SetUp() override {
        source_ = dir_.File(L"source.doc");
        MakeDocument(source_, {{kSummary, {{PIDSI_TITLE, L"Quarterly report", 0}, {PIDSI_AUTHOR, L"A. Writer", 0}}},
                               {kDocSummary, {{PIDDSI_COMPANY, L"Example Ltd", 0}, {kLineCount, nullptr, 42}}}});
        dest_ = dir_.File(L"dest.doc");
        MakeDocument(dest_, {});
    }
    test::TempDir dir_;
    std::wstring source_, dest_;
};

TEST_F(DocSummaryCopy, BothSetsAreReadAndWrittenIntoAnotherDocument) {
    TFileSummary summary;
    ASSERT_EQ(ReadFileSummary(source_, summary), S_OK);
    EXPECT_EQ(summary.size(), 2u);
    ExpectText(summary, kSummary, PIDSI_TITLE, L"Quarterly report");
    ExpectText(summary, kDocSummary, PIDDSI_COMPANY, L"Example Ltd");

    ASSERT_EQ(WriteFileSummary(dest_, summary), S_OK);
    // A fresh summary makes sure that the values compared come from the file and not from the one
    // just written.
    TFileSummary copy;
    ASSERT_EQ(ReadFileSummary(dest_, copy), S_OK);
    EXPECT_EQ(copy.size(), 2u);
    ExpectText(copy, kSummary, PIDSI_TITLE, L"Quarterly report");
    ExpectText(copy, kSummary, PIDSI_AUTHOR, L"A. Writer");
    ExpectText(copy, kDocSummary, PIDDSI_COMPANY, L"Example Ltd");
    // ExpectText takes only strings, so the number is looked up by hand.
    const PROPVARIANT* pages = FindValue(*FindSet(copy, kDocSummary), kLineCount);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->lVal, 42);
}

TEST_F(DocSummaryCopy, NoSetsGivesAnEmptySummaryAndAnEmptyWriteTouchesNothing) {
    TFileSummary summary;
    // The stale entry shows that reading empties the summary first instead of adding to it.
    summary.emplace_back();
    EXPECT_EQ(ReadFileSummary(dest_, summary), S_OK);
    EXPECT_TRUE(summary.empty());
    const std::wstring absent = dir_.File(L"absent.doc");
    // With no sets to write the file is not even opened: the call succeeds for a path that does
    // not exist and creates nothing there.
    EXPECT_EQ(WriteFileSummary(absent, summary), S_OK);
    EXPECT_FALSE(test::FileExists(absent));
}

TEST_F(DocSummaryCopy, OpenFailuresAreReturned) {
    TFileSummary summary;
    EXPECT_TRUE(FAILED(ReadFileSummary(dir_.File(L"missing.doc"), summary)));
    // Wine has no property sets for plain files; on Windows they come from the file system.
    const std::wstring plain = dir_.File(L"plain.txt");
    test::WriteFileBytes(plain, "just text");
    // The result depends on how the system treats plain files, so three codes are accepted; what
    // matters is that no set turns up.
    HRESULT hr = ReadFileSummary(plain, summary);
    EXPECT_TRUE(summary.empty());
    EXPECT_TRUE(hr == S_OK || hr == STG_E_FILEALREADYEXISTS || hr == STG_E_INVALIDHEADER) << std::hex << hr;

    // The summary needs sets in it, since an empty one would return S_OK without opening the file.
    ASSERT_EQ(ReadFileSummary(source_, summary), S_OK);
    // This handle shares reading only, so opening the document for writing must fail as long as it
    // is held.
    w32::FileHandle held(CreateFileW(dest_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    hr = WriteFileSummary(dest_, summary);
    EXPECT_TRUE(hr == STG_E_SHAREVIOLATION || hr == STG_E_LOCKVIOLATION) << std::hex << hr;
}

TEST_F(DocSummaryCopy, AFailingSetDoesNotHideTheOthersAndIsReported) {
    TFileSummary summary;
    ASSERT_EQ(ReadFileSummary(source_, summary), S_OK);
    // A first set whose value the storage refuses to write.
    TFilePropertySet bad;
    bad.FormatId = kOwnSet;
    TFileProperty& p = bad.PropArray.emplace_back();
    // Ids 0 and 1 are reserved in every property set for its dictionary and code page, so 2 is the
    // first free one.
    p.PropId = 2;
    p.PropVariant.Put()->vt = VT_ILLEGAL;
    // At the front, the bad set fails before the good ones are tried. At the end, the test could
    // not tell whether writing goes on after a failure.
    summary.insert(summary.begin(), std::move(bad));

    HRESULT hr = WriteFileSummary(dest_, summary);
    // The error of the first set must still be returned although the sets after it succeed.
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    TFileSummary copy;
    ReadFileSummary(dest_, copy);
    ExpectText(copy, kSummary, PIDSI_TITLE, L"Quarterly report");  // later sets were still written
    ExpectText(copy, kDocSummary, PIDDSI_COMPANY, L"Example Ltd");
}

// Counts the task-memory blocks that COM hands out and takes back while it is registered.
class CountingSpy : public IMallocSpy {
public:
    // Blocks handed out less blocks given back. A reallocation leaves the number as it is.
    long live = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMallocSpy)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, because the spy is a local variable of the test and must not be destroyed by a
    // Release.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
    void* STDMETHODCALLTYPE PostAlloc(void* p) override {
        if (p) ++live;
        return p;
    }
    void* STDMETHODCALLTYPE PreFree(void* p, BOOL spyed) override {
        // spyed is false for blocks allocated before the spy was registered; counting their
        // release would push the number below zero.
        if (p && spyed) --live;
        return p;
    }
    void STDMETHODCALLTYPE PostFree(BOOL) override {}
    SIZE_T STDMETHODCALLTYPE PreRealloc(void* p, SIZE_T size, void** out, BOOL) override {
        *out = p;
        return size;
    }
    void* STDMETHODCALLTYPE PostRealloc(void* p, BOOL) override { return p; }
    void* STDMETHODCALLTYPE PreGetSize(void* p, BOOL) override { return p; }
    SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
    void* STDMETHODCALLTYPE PreDidAlloc(void* p, BOOL) override { return p; }
    int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
    void STDMETHODCALLTYPE PreHeapMinimize() override {}
    void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

TEST_F(DocSummaryCopy, ValuesReadFromTheSourceAreFreedAfterTheCopy) {
    CountingSpy spy;
    ASSERT_EQ(CoRegisterMallocSpy(&spy), S_OK);
    EXPECT_EQ(CopySummary(source_, dest_), S_OK);
    // Taken before the spy is revoked. CopySummary hands back nothing but an HRESULT, so a block
    // still live here would be one that it kept.
    long afterCopy = spy.live;
    CoRevokeMallocSpy();
    EXPECT_EQ(afterCopy, 0);
}

TEST_F(DocSummaryCopy, CopySummaryRunsOnAWorkerThread) {
    HRESULT hr = E_FAIL;
    rtl::Thread worker([&](rtl::Thread&) { hr = CopySummary(source_, dest_); });
    worker.Start();
    // The worker writes hr through a reference, so hr may be read only after the wait. The
    // thread's body does nothing for COM itself and leaves that to what it calls.
    worker.WaitFor();
    EXPECT_EQ(hr, S_OK);
    TFileSummary copy;
    ASSERT_EQ(ReadFileSummary(dest_, copy), S_OK);
    ExpectText(copy, kSummary, PIDSI_AUTHOR, L"A. Writer");
    EXPECT_TRUE(FAILED(CopySummary(dir_.File(L"missing.doc"), dest_)));
}

}  // namespace
