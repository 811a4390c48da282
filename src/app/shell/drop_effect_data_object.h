// A data object that carries a "Preferred DropEffect" for a shell data object that will not store
// one itself, passing everything else through.
#pragma once

#include "platform/com.h"

#include <objidl.h>
#include <windows.h>

namespace App::Shell {

// The object with the effect added; null when memory runs out.
Zembra::ComPtr<IDataObject> WithDropEffect(IDataObject* inner, DWORD effect);

// A new 4-byte moveable block holding effect; null when memory runs out.
HGLOBAL DropEffectMemory(DWORD effect);

} // namespace App::Shell
