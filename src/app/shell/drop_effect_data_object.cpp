/*
 * Wraps another data object so that it answers the preferred drop effect format itself from a
 * fixed value and passes every other request to the wrapped one; the clipboard uses it when the
 * shell's own object will not store the effect.
 */
#include "app/shell/drop_effect_data_object.h"

#include "app/shell/clipboard.h"
#include "app/shell/com_object.h"

#include <shlobj.h>

#include <new>
#include <vector>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

// A null format is not the effect, so it goes to the wrapped object; any requested medium set that
// includes TYMED_HGLOBAL matches.
bool IsDropEffect(const FORMATETC* format) {
    return format && format->cfFormat == PreferredDropEffectFormat() && (format->tymed & TYMED_HGLOBAL) &&
           format->dwAspect == DVASPECT_CONTENT;
}

class DropEffectDataObject : public ComObject<IDataObject> {
public:
    DropEffectDataObject(IDataObject* inner, DWORD effect) : inner_(inner), effect_(effect) {}

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!IsDropEffect(format)) return inner_->GetData(format, medium);
        if (!medium) return E_POINTER;
        // A fresh block each call, owned by the caller; zeroing the medium leaves no release
        // object, so ReleaseStgMedium frees the block.
        HGLOBAL memory = DropEffectMemory(effect_);
        if (!memory) return E_OUTOFMEMORY;
        *medium = {};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
        // The effect is only handed out in new memory, never written into a caller's medium.
        return IsDropEffect(format) ? DV_E_FORMATETC : inner_->GetDataHere(format, medium);
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return IsDropEffect(format) ? S_OK : inner_->QueryGetData(format);
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
        return inner_->GetCanonicalFormatEtc(in, out);
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
        // An effect stored through here is never read back, since GetData answers the effect
        // format before reaching the wrapped object.
        return inner_->SetData(format, medium, release);
    }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return inner_->EnumFormatEtc(direction, out);
        std::vector<FORMATETC> formats;
        ComPtr<IEnumFORMATETC> innerFormats;
        if (SUCCEEDED(inner_->EnumFormatEtc(direction, innerFormats.Put())) && innerFormats) {
            FORMATETC format;
            while (innerFormats->Next(1, &format, nullptr) == S_OK) {
                // The copies are listed without their target devices, so each one is freed here
                // rather than leaked.
                if (format.ptd) CoTaskMemFree(format.ptd);
                format.ptd = nullptr;
                formats.push_back(format);
            }
        }
        // Listed even when the wrapped object's enumeration fails.
        formats.push_back({CLIPFORMAT(PreferredDropEffectFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
        return SHCreateStdEnumFmtEtc(UINT(formats.size()), formats.data(), out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override {
        return inner_->DAdvise(format, flags, sink, connection);
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override { return inner_->DUnadvise(connection); }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override { return inner_->EnumDAdvise(out); }

private:
    // Private so that only the last Release deletes it.
    ~DropEffectDataObject() override = default;

    ComPtr<IDataObject> inner_;
    DWORD effect_;
};

} // namespace

HGLOBAL DropEffectMemory(DWORD effect) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DWORD));
    if (!memory) return nullptr;
    auto* value = static_cast<DWORD*>(GlobalLock(memory));
    // A block that cannot be locked is freed, so the caller gets either a filled block it owns or
    // null.
    if (!value) {
        GlobalFree(memory);
        return nullptr;
    }
    *value = effect;
    GlobalUnlock(memory);
    return memory;
}

ComPtr<IDataObject> WithDropEffect(IDataObject* inner, DWORD effect) {
    ComPtr<IDataObject> object;
    if (!inner) return object;
    // Attach adopts the one reference the object starts with; out of memory gives an empty
    // pointer.
    if (auto* wrapper = new (std::nothrow) DropEffectDataObject(inner, effect)) object.Attach(wrapper);
    return object;
}

} // namespace App::Shell
