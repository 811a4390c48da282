/*
 * Tests the program's clipboard holder and its operation counter against the real OLE clipboard. A
 * text-only data object plays the part of any program's copied content. Each clipboard test places
 * it through PlaceOnClipboard, then checks what FlushClipboard leaves behind, both while our
 * object is still current and after another object has replaced it. The fixture needs OLE started
 * before each test and clears the clipboard after it, so no placed object outlives its test. The
 * counter test measures change from the count it first reads, not from zero.
 */
#include "app/shell/clipboard_holder.h"

#include "app/shell/running_operations.h"
#include "platform/com.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <shlobj.h>

#include <string>

using Zembra::ComPtr;

namespace {

// A data object that offers one text, as any program's copy would.
class TextDataObject : public IDataObject {
public:
    explicit TextDataObject(std::wstring text) : text_(std::move(text)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Hands out only IUnknown and IDataObject, both as the same pointer. Each success adds a
        // reference that the caller must release.
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // The object deletes itself when the count reaches zero. The destructor is private, so ending
    // through Release is the only way.
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        // The terminator is counted. For "ours", 4 characters plus the null make 5 wide
        // characters, which is 10 bytes, so ClipboardText can read the block as a null-ended
        // string.
        size_t bytes = (text_.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!memory) return E_OUTOFMEMORY;
        memcpy(GlobalLock(memory), text_.c_str(), bytes);
        GlobalUnlock(memory);
        // Each call hands out a fresh block. With pUnkForRelease null, the receiver frees it.
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        // Only CF_UNICODETEXT in global memory is offered, and a null format is refused. GetData
        // checks with this same test, so the two always agree.
        return format && format->cfFormat == CF_UNICODETEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                                 : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        // Lists the single format that QueryGetData accepts. The lindex of -1 asks for all of the
        // data.
        FORMATETC format = {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        return SHCreateStdEnumFmtEtc(1, &format, out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    virtual ~TextDataObject() = default;
    // Starts at 1, so a new object already holds the reference that TextObject attaches without
    // adding another.
    std::atomic<ULONG> refs_{1};
    std::wstring text_;
};

// Attach takes over the reference made at construction, so the returned pointer owns exactly one
// count.
ComPtr<IDataObject> TextObject(const std::wstring& text) {
    ComPtr<IDataObject> object;
    object.Attach(new TextDataObject(text));
    return object;
}

// Reads through the plain clipboard API rather than OLE, which shows what any other program would
// see. It returns empty when the clipboard cannot be opened or holds no text.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ole_.Ok()); }
    // Clearing the clipboard releases any data object a test placed, so it does not carry into the
    // next test.
    void TearDown() override { OleSetClipboard(nullptr); }
    Zembra::OleScope ole_;
};

} // namespace

TEST_F(Clipboard, FlushKeepsTheProgramsContentAfterItLetsGo) {
    ComPtr<IDataObject> object = TextObject(L"copied names");
    ASSERT_TRUE(object);
    ASSERT_EQ(App::Shell::PlaceOnClipboard(object.Get()), S_OK);
    EXPECT_TRUE(App::Shell::HoldsClipboardObject());
    EXPECT_EQ(OleIsCurrentClipboard(object.Get()), S_OK);

    // After the flush our object is no longer current, yet its text stays on the clipboard for
    // other programs.
    App::Shell::FlushClipboard();
    EXPECT_FALSE(App::Shell::HoldsClipboardObject());
    EXPECT_NE(OleIsCurrentClipboard(object.Get()), S_OK);
    EXPECT_EQ(ClipboardText(), L"copied names");
}

TEST_F(Clipboard, FlushLeavesContentThatReplacedOurs) {
    ComPtr<IDataObject> ours = TextObject(L"ours");
    ComPtr<IDataObject> theirs = TextObject(L"theirs");
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(App::Shell::PlaceOnClipboard(ours.Get()), S_OK);
    // Another program's copy replaces ours before the flush, so the flush must leave that content
    // alone.
    ASSERT_EQ(OleSetClipboard(theirs.Get()), S_OK);

    App::Shell::FlushClipboard();
    EXPECT_FALSE(App::Shell::HoldsClipboardObject());
    EXPECT_EQ(OleIsCurrentClipboard(theirs.Get()), S_OK);
    EXPECT_EQ(ClipboardText(), L"theirs");
    // A null object is refused with E_POINTER.
    EXPECT_EQ(App::Shell::PlaceOnClipboard(nullptr), E_POINTER);
}

TEST(RunningOperations, CountsStartedUntilFinished) {
    // Other code may have operations running, so the test compares with this first reading.
    int32_t before = App::Shell::RunningOperations();
    App::Shell::OperationStarted();
    App::Shell::OperationStarted();
    EXPECT_EQ(App::Shell::RunningOperations(), before + 2);
    App::Shell::OperationFinished();
    App::Shell::OperationFinished();
    EXPECT_EQ(App::Shell::RunningOperations(), before);
}
