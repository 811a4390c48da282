// Icon-font code points of the main window's menus and toolbar.
#pragma once

#include <cstdint>

namespace App::Glyph {

// Code points of the icon font the menus and toolbar draw with. Each name gives the command or
// control whose glyph it is, and the values are used as they stand.
inline constexpr uint32_t Add = 0xE710;
inline constexpr uint32_t NewFolder = 0xE8F4;
inline constexpr uint32_t Cut = 0xE8C6;
inline constexpr uint32_t Copy = 0xE8C8;
inline constexpr uint32_t Paste = 0xE77F;
inline constexpr uint32_t Rename = 0xE8AC;
inline constexpr uint32_t Delete = 0xE74D;
inline constexpr uint32_t Layout = 0xF0E2;
inline constexpr uint32_t Refresh = 0xE72C;
inline constexpr uint32_t Filter = 0xE71C;
inline constexpr uint32_t Back = 0xE72B;
inline constexpr uint32_t Forward = 0xE72A;
inline constexpr uint32_t Up = 0xE74A;
inline constexpr uint32_t ThisPc = 0xE7F8;
// StarOutline and StarFilled are the two values CommandStates::favoritesGlyph takes for the
// favorites button.
inline constexpr uint32_t StarOutline = 0xE734;
inline constexpr uint32_t StarFilled = 0xE735;
inline constexpr uint32_t Favorite = 0xE8B7;
inline constexpr uint32_t FolderTree = 0xE90C;
inline constexpr uint32_t HiddenFiles = 0xE7B3;
inline constexpr uint32_t DropDownArrow = 0xE70D;

} // namespace App::Glyph
