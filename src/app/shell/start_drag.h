// Dragging files out of a pane: the shell's own drag loop, so any drop target can take them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace App::Shell {

// Runs the drag to its end; the effect the target performed, or 0 when nothing was dropped or a
// path cannot be parsed.
uint32_t StartDrag(HWND owner, std::vector<std::wstring> paths);

} // namespace App::Shell
