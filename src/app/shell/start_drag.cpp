/*
 * Runs the shell's drag loop for the given paths, refusing when any path fails to parse. Only a
 * completed drop reports an effect; a cancel gives 0.
 */
#include "app/shell/start_drag.h"

#include "app/shell/shell_item_set.h"

#include <ole2.h>
#include <shlobj.h>

namespace App::Shell {

uint32_t StartDrag(HWND owner, std::vector<std::wstring> paths) {
    ShellItemSet set(paths);
    if (!set.Complete()) return 0;
    Zembra::ComPtr<IDataObject> object = set.DataObject(owner);
    if (!object) return 0;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = SHDoDragDrop(owner, object.Get(), nullptr, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
    return hr == DRAGDROP_S_DROP ? effect : 0;
}

} // namespace App::Shell
