// The data object the program last put on the clipboard. It is kept until exit so that the
// clipboard's content can be rendered then and outlive the process.
#pragma once

#include <objidl.h>

namespace App::Shell {

// Puts the object on the OLE clipboard; on success it becomes the held object (the previous one is
// released).
HRESULT PlaceOnClipboard(IDataObject* object);

// At exit: when the held object is still the clipboard's content, renders it so the data survives
// the process; then releases it.
void FlushClipboard();

// True while the program holds a clipboard object.
bool HoldsClipboardObject();

} // namespace App::Shell
