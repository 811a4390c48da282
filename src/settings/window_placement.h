// The main window's saved position, kept in the settings key as 20 little-endian bytes.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace App {

struct WindowPlacementRecord {
    int32_t x = 0; // the normal (restored) rectangle, screen pixels
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t maximized = 0;
};

inline constexpr size_t WindowPlacementBytes = 20;

std::array<uint8_t, WindowPlacementBytes> EncodeWindowPlacement(const WindowPlacementRecord& record);
WindowPlacementRecord DecodeWindowPlacement(const uint8_t* bytes);

// Only a value of exactly 20 bytes is a placement.
std::optional<WindowPlacementRecord> ReadWindowPlacement(HKEY root, const std::wstring& subKey);
bool WriteWindowPlacement(HKEY root, const std::wstring& subKey, const WindowPlacementRecord& record);

} // namespace App
