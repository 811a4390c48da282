/*
 * Keeps the data object last placed on the OLE clipboard so it can be flushed at exit.
 */
#include "app/shell/clipboard_holder.h"

#include "platform/com.h"

#include <ole2.h>

namespace App::Shell {

namespace {
// UI thread only: cut, copy and the exit flush all happen there.
Zembra::ComPtr<IDataObject>& OwnedClipboardObject() {
    // Allocated and never freed, so no static destructor releases it during shutdown.
    static Zembra::ComPtr<IDataObject>* held = new Zembra::ComPtr<IDataObject>;
    return *held;
}
} // namespace

HRESULT PlaceOnClipboard(IDataObject* object) {
    if (!object) return E_POINTER;
    HRESULT hr = OleSetClipboard(object);
    if (SUCCEEDED(hr)) OwnedClipboardObject() = Zembra::ComPtr<IDataObject>(object);
    return hr;
}

void FlushClipboard() {
    auto& held = OwnedClipboardObject();
    if (!held) return;
    // Flushed only while still ours; content a newer clipboard owner put there is left alone.
    if (OleIsCurrentClipboard(held.Get()) == S_OK) OleFlushClipboard();
    held.Reset();
}

bool HoldsClipboardObject() { return static_cast<bool>(OwnedClipboardObject()); }

} // namespace App::Shell
