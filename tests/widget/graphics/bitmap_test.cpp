/*
 * Exercises Bitmap::FromPixels, Encode and Decode: size checks on raw pixel buffers, round trips
 * through several container formats, and empty results for malformed input. The last test builds a
 * bitmap header by hand whose claimed size would need a gigabyte, and measures peak memory to show
 * the file is refused early.
 */
#include "widget/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <cstring>

using namespace Zembra::Widget;

namespace {

// Premultiplied pixels: opaque red, half-transparent green, transparent, opaque white.
BitmapData Sample() {
    BitmapData d;
    d.width = 2;
    d.height = 2;
    d.dpi = 144;
    // Each pixel is four bytes, blue, green, red, alpha, row by row. The green pixel's 100 is
    // already scaled by its alpha of 128.
    d.pixels = {0, 0, 255, 255, 0, 100, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255};
    return d;
}

TEST(Bitmap, FromPixelsRejectsImpossibleSizes) {
    struct Case {
        int32_t width, height;
        size_t bytes;
        bool made;
    };
    // A buffer longer than width times height times four is accepted, as 20 bytes for 2 x 2 shows.
    // A shorter buffer is refused, as is a zero or negative side, and so is 65536 x 65536, which
    // would need 16 GiB from 16 bytes.
    const Case cases[] = {
        {2, 2, 16, true},  {2, 2, 20, true},    {2, 2, 15, false}, {0, 2, 16, false},
        {2, 0, 16, false}, {-2, -2, 16, false}, {-1, 1, 0, false}, {65536, 65536, 16, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << ", " << k.bytes << " bytes");
        Bitmap b = Bitmap::FromPixels(k.width, k.height, std::vector<uint8_t>(k.bytes, 7));
        EXPECT_EQ(bool(b), k.made);
        if (k.made) {
            // A made bitmap stores exactly width times height times four bytes, so the 20-byte
            // buffer is cut to 16.
            EXPECT_EQ(b.Pixels().size(), size_t(k.width) * size_t(k.height) * 4);
            EXPECT_EQ(b.Width(), uint32_t(k.width));
        }
    }
}

TEST(Bitmap, PngRoundTripKeepsPixelsAlphaAndDpi) {
    BitmapData original = Sample();
    std::vector<uint8_t> png = Bitmap::Encode(original, {0, 90});
    ASSERT_GT(png.size(), 8u);
    // A PNG signature has 'P' as its second byte, so this checks that format 0 gives PNG.
    EXPECT_EQ(png[1], 'P');
    BitmapData back = Bitmap::Decode(png.data(), png.size());
    ASSERT_EQ(back.width, 2u);
    ASSERT_EQ(back.height, 2u);
    EXPECT_NEAR(back.dpi, 144, 0.5);
    ASSERT_EQ(back.pixels.size(), original.pixels.size());
    for (size_t i = 0; i < back.pixels.size(); ++i)
        EXPECT_NEAR(back.pixels[i], original.pixels[i], 1) << "byte " << i;
}

TEST(Bitmap, OtherContainersDecodeBackToTheImage) {
    BitmapData opaque;
    opaque.width = opaque.height = 8;
    for (int i = 0; i < 64; ++i)
        opaque.pixels.insert(opaque.pixels.end(), {200, 40, 10, 255});
    // Formats 1 and 2 are held only to within 8 per colour channel, while alpha must stay exactly
    // 255.
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        std::vector<uint8_t> bytes = Bitmap::Encode(opaque, {format, 100});
        ASSERT_FALSE(bytes.empty());
        BitmapData back = Bitmap::Decode(bytes.data(), bytes.size());
        ASSERT_EQ(back.width, 8u);
        EXPECT_NEAR(back.pixels[0], 200, 8);
        EXPECT_NEAR(back.pixels[2], 10, 8);
        EXPECT_EQ(back.pixels[3], 255);
    }
}

TEST(Bitmap, BadInputGivesEmptyResults) {
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Bitmap::Decode(junk, sizeof(junk)).width, 0u);
    EXPECT_EQ(Bitmap::Decode(nullptr, 0).width, 0u);
    BitmapData shortPixels = Sample();
    shortPixels.pixels.pop_back();
    // Encoding gives an empty result when the pixels are one byte short, when no size is set, and
    // for format 7.
    EXPECT_TRUE(Bitmap::Encode(shortPixels, {}).empty());
    BitmapData noSize;
    EXPECT_TRUE(Bitmap::Encode(noSize, {}).empty());
    EXPECT_TRUE(Bitmap::Encode(Sample(), {7, 0}).empty());
}

} // namespace

TEST(Bitmap, AHugeSizeInAHeaderIsRefusedBeforeAnyAllocation) {
    // A bitmap file of 70 bytes whose header claims 16384 x 16384 pixels of 32 bits: a gigabyte.
    std::vector<uint8_t> bytes(70, 0);
    // put32 copies in host byte order, which is little-endian on Windows as BMP requires. The
    // 14-byte file header and the 40-byte info header end at offset 54.
    auto put32 = [&bytes](size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, uint32_t(bytes.size()));
    put32(10, 54);    // pixels start after the two headers
    put32(14, 40);    // info header size
    put32(18, 16384); // width
    put32(22, 16384); // height
    bytes[26] = 1;    // planes
    bytes[28] = 32;   // bits per pixel
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before)));
    EXPECT_EQ(Bitmap::Decode(bytes.data(), bytes.size()).width, 0u);
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after)));
    // The peak working set may grow by less than 64 MiB, far below the claimed gigabyte, so a
    // decoder that allocated before rejecting the file fails here even though it returns width 0.
    EXPECT_LT(after.PeakWorkingSetSize, before.PeakWorkingSetSize + (64u << 20));
}
