// Files a script writes: PNG captures, with the folders on their way.
#pragma once

#include "widget/graphics/bitmap.h"

#include <string>

namespace App {

// Creates the folder that will hold path, and its missing ancestors; true when it exists. Trailing
// separators of path are ignored; a path without a folder part needs none.
bool CreateParentFolders(const std::wstring& path);

// Writes the bitmap as a PNG file. Nothing is written for an empty bitmap or path; a file that
// could not be written whole is deleted again. True when the file was written.
bool SaveBitmapFile(const Zembra::Widget::BitmapData& bitmap, const std::wstring& path);

} // namespace App
