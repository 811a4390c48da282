// Images in memory: premultiplied B, G, R, A bytes, rows top-down, uploaded to a device on first
// draw. Decoding and encoding go through the imaging component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zembra::Widget {

struct BitmapData {
    uint32_t width = 0; // 0 = decoding failed
    uint32_t height = 0;
    float dpi = 96;
    std::vector<uint8_t> pixels; // width * height * 4 bytes, premultiplied BGRA
};

struct EncodeOptions {
    int32_t format = 0;   // 0 PNG, 1 JPEG, 2 BMP, 3 GIF
    int32_t quality = 90; // JPEG only, 1 .. 100
};

// A shared handle; an empty one means there is no image.
class Bitmap {
public:
    struct Impl;

    // Empty for a width or height below 1 or fewer than width * height * 4 bytes.
    static Bitmap FromPixels(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                             float dpi = 96);
    // Decoding refuses larger images (512 MiB of pixels) before it allocates anything.
    static constexpr uint64_t MaxDecodedPixels = uint64_t(1) << 27;
    // The first frame of any image the system can decode; width 0 on failure.
    static BitmapData Decode(const uint8_t* bytes, size_t size);
    // The encoded file's bytes; empty on failure. The caller writes them where they belong.
    static std::vector<uint8_t> Encode(const BitmapData& data, const EncodeOptions& options);

    explicit operator bool() const { return impl_ != nullptr; }
    uint32_t Width() const;
    uint32_t Height() const;
    float Dpi() const;
    const std::vector<uint8_t>& Pixels() const;
    Impl* GetImpl() const { return impl_.get(); }

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace Zembra::Widget
