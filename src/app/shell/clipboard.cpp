#include "app/shell/clipboard.h"

#include "app/shell/drop_effect_data_object.h"
#include "app/shell/drop_file_list.h"
#include "app/shell/shell_item_set.h"
#include "platform/com.h"

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

// Reads the first 32-bit value of a clipboard handle another program may have filled: anything
// smaller than four bytes is not a drop effect.
bool ReadDropEffect(HANDLE data, DWORD& effect) {
    if (!data || GlobalSize(data) < sizeof(DWORD)) return false;
    const void* bytes = GlobalLock(data);
    if (!bytes) return false;
    memcpy(&effect, bytes, sizeof(effect));
    GlobalUnlock(data);
    return true;
}

} // namespace

UINT PreferredDropEffectFormat() {
    static const UINT format = RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT);
    return format;
}

bool CopyToClipboard(HWND owner, std::vector<std::wstring> paths, bool cut) {
    ShellItemSet set(paths);
    if (!set.Complete()) return false;
    ComPtr<IDataObject> object = set.DataObject(owner);
    if (!object) return false;

    DWORD effect = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    bool stored = false;
    if (HGLOBAL memory = DropEffectMemory(effect)) {
        FORMATETC format = {CLIPFORMAT(PreferredDropEffectFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM medium = {};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = memory;
        stored = SUCCEEDED(object->SetData(&format, &medium, TRUE));
        if (!stored) GlobalFree(memory);
    }
    // A shell object that cannot store the effect would turn every cut into a copy; carry it here.
    if (!stored) {
        if (ComPtr<IDataObject> wrapped = WithDropEffect(object.Get(), effect)) object = wrapped;
    }
    return SUCCEEDED(PlaceOnClipboard(object.Get()));
}

ClipboardFiles ReadClipboardFileList() {
    ClipboardFiles files;
    if (!IsClipboardFormatAvailable(CF_HDROP) || !OpenClipboard(nullptr)) return files;
    if (auto drop = static_cast<HGLOBAL>(GetClipboardData(CF_HDROP))) {
        if (std::optional<std::vector<std::wstring>> names = ReadDropFileList(drop))
            files.paths = std::move(*names);
        else
            files.unreadable = true;
    }
    DWORD effect = 0;
    if (ReadDropEffect(GetClipboardData(PreferredDropEffectFormat()), effect))
        files.move = (effect & DROPEFFECT_MOVE) != 0;
    // Read while the clipboard is still open, so nothing can come between the content and its number.
    files.sequence = GetClipboardSequenceNumber();
    CloseClipboard();
    return files;
}

std::vector<std::wstring> ReadClipboardFiles(bool& move) {
    ClipboardFiles files = ReadClipboardFileList();
    move = files.move;
    return std::move(files.paths);
}

bool CanPaste() {
    static const UINT fileGroup = RegisterClipboardFormatW(CFSTR_FILEDESCRIPTORW);
    return IsClipboardFormatAvailable(CF_HDROP) || IsClipboardFormatAvailable(fileGroup);
}

bool EmptyClipboardIfUnchanged(DWORD sequence) {
    if (!OpenClipboard(nullptr)) return false;
    bool emptied = GetClipboardSequenceNumber() == sequence && EmptyClipboard();
    CloseClipboard();
    return emptied;
}

} // namespace App::Shell
