// Writes a capture to a PNG file, for a person to look at after a test ran.
#pragma once

#include "widget/graphics/bitmap.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace TestSupport {

inline void SavePng(const Zembra::Widget::BitmapData& image, const std::wstring& path) {
    const std::vector<uint8_t> png = Zembra::Widget::Bitmap::Encode(image, {});
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
        fwrite(png.data(), 1, png.size(), f);
        fclose(f);
    }
}

} // namespace TestSupport
