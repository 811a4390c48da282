/*
 * Turns a WindowPlacementRecord into 20 little-endian bytes and back, and stores them as a binary
 * value named WindowPlacement under a given key. Put and Get move one 32-bit word; the fields sit
 * at offsets 0, 4, 8, 12 and 16 in declaration order.
 */
#include "settings/window_placement.h"

namespace App {

namespace {

void Put(uint8_t* out, uint32_t v) {
    // Low byte first: 258 (0x102) is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get(const uint8_t* in) {
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

} // namespace

std::array<uint8_t, WindowPlacementBytes> EncodeWindowPlacement(const WindowPlacementRecord& r) {
    std::array<uint8_t, WindowPlacementBytes> bytes{};
    // Signed fields pass through uint32_t, so -1 is stored as FF FF FF FF and
    // DecodeWindowPlacement casts it back to -1.
    Put(&bytes[0], static_cast<uint32_t>(r.x));
    Put(&bytes[4], static_cast<uint32_t>(r.y));
    Put(&bytes[8], static_cast<uint32_t>(r.width));
    Put(&bytes[12], static_cast<uint32_t>(r.height));
    Put(&bytes[16], r.maximized);
    return bytes;
}

WindowPlacementRecord DecodeWindowPlacement(const uint8_t* bytes) {
    WindowPlacementRecord r;
    r.x = static_cast<int32_t>(Get(bytes));
    r.y = static_cast<int32_t>(Get(bytes + 4));
    r.width = static_cast<int32_t>(Get(bytes + 8));
    r.height = static_cast<int32_t>(Get(bytes + 12));
    r.maximized = Get(bytes + 16);
    return r;
}

std::optional<WindowPlacementRecord> ReadWindowPlacement(HKEY root, const std::wstring& subKey) {
    // The four spare bytes let a value of 21 to 24 bytes read successfully and then fail the size
    // test. A longer value, or one of another type, fails the read itself. In every one of these
    // cases the result is nullopt.
    uint8_t bytes[WindowPlacementBytes + 4] = {};
    DWORD size = sizeof(bytes);
    if (RegGetValueW(root, subKey.c_str(), L"WindowPlacement", RRF_RT_REG_BINARY, nullptr, bytes, &size) !=
            ERROR_SUCCESS ||
        size != WindowPlacementBytes)
        return std::nullopt;
    return DecodeWindowPlacement(bytes);
}

bool WriteWindowPlacement(HKEY root, const std::wstring& subKey, const WindowPlacementRecord& record) {
    auto bytes = EncodeWindowPlacement(record);
    return RegSetKeyValueW(root, subKey.c_str(), L"WindowPlacement", REG_BINARY, bytes.data(),
                           static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

} // namespace App
