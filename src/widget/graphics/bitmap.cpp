/*
 * Converts between encoded image files and the premultiplied BGRA pixels a Bitmap holds, through
 * the imaging factory that GraphicsHub provides. FromPixels copies caller pixels into a shared
 * Impl that the canvas later uploads. Decode reads the first frame of any file the system can
 * decode and refuses oversized images before allocating. Encode goes the other way: it undoes the
 * premultiplication and writes PNG, JPEG, BMP or GIF into a memory stream, then copies out the
 * stream's bytes. Every failure yields an empty result, never an error code.
 */
#include "widget/graphics/bitmap.h"

#include "widget/graphics/bitmap_impl.h"
#include "widget/graphics/graphics_hub.h"

#include <objidl.h>
#include <ocidl.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Zembra::Widget {

namespace {

// Pixels() returns this for an empty handle, so the reference it gives always refers to a live
// vector.
const std::vector<uint8_t> noPixels;

// Reads the alpha byte of each BGRA pixel, starting at index 3 and stepping by 4, and stops at the
// first one below 255.
bool AnyTranslucentPixel(const std::vector<uint8_t>& pixels) {
    for (size_t i = 3; i < pixels.size(); i += 4)
        if (pixels[i] < 255) return true;
    return false;
}

// True when the encoder accepted the named option; Encode gives up on any option that is refused.
bool WriteProperty(IPropertyBag2* bag, const wchar_t* name, VARIANT& value) {
    PROPBAG2 option = {};
    option.pstrName = const_cast<LPOLESTR>(name);
    return SUCCEEDED(bag->Write(1, &option, &value));
}

// The frame's source in the pixel format the encoder settled on. GIF needs a palette, made from the
// image itself; pixels at least half transparent become the transparent entry.
ComPtr<IWICBitmapSource> ConvertForFrame(IWICImagingFactory* wic, IWICBitmapSource* source,
                                         const WICPixelFormatGUID& format) {
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(wic->CreateFormatConverter(converter.Put()))) return nullptr;
    ComPtr<IWICPalette> palette;
    WICBitmapPaletteType paletteType = WICBitmapPaletteTypeCustom;
    if (IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) {
        if (FAILED(wic->CreatePalette(palette.Put())) ||
            FAILED(palette->InitializeFromBitmap(source, 256, TRUE)))
            return nullptr;
    }
    if (FAILED(
            converter->Initialize(source, format, WICBitmapDitherTypeNone, palette.Get(), 50.0, paletteType)))
        return nullptr;
    ComPtr<IWICBitmapSource> result;
    if (FAILED(converter.As(result))) return nullptr;
    return result;
}

} // namespace

// Copies only the first width * height * 4 bytes, so 2 x 3 pixels take 24 and anything beyond them
// is ignored. The product is computed in size_t, so large dimensions cannot overflow int.
Bitmap Bitmap::FromPixels(int32_t width, int32_t height, const std::vector<uint8_t>& pixels, float dpi) {
    if (width <= 0 || height <= 0) return {};
    size_t bytes = size_t(width) * size_t(height) * 4;
    if (pixels.size() < bytes) return {};
    auto impl = std::make_shared<Impl>();
    impl->width = uint32_t(width);
    impl->height = uint32_t(height);
    impl->dpi = dpi;
    impl->pixels.assign(pixels.begin(), pixels.begin() + ptrdiff_t(bytes));
    Bitmap bitmap;
    bitmap.impl_ = std::move(impl);
    return bitmap;
}

// An empty handle reports 0 x 0 at 96 DPI, the same defaults BitmapData uses.
uint32_t Bitmap::Width() const {
    return impl_ ? impl_->width : 0;
}

uint32_t Bitmap::Height() const {
    return impl_ ? impl_->height : 0;
}

float Bitmap::Dpi() const {
    return impl_ ? impl_->dpi : 96;
}

const std::vector<uint8_t>& Bitmap::Pixels() const {
    return impl_ ? impl_->pixels : noPixels;
}

// Whatever the decoder produces is converted to 32bpp premultiplied BGRA, the layout the canvas
// uploads. Only the horizontal resolution becomes the DPI, and a missing or non-positive one
// becomes 96.
BitmapData Bitmap::Decode(const uint8_t* bytes, size_t size) {
    BitmapData data;
    ComPtr<IWICImagingFactory> wic = Detail::GraphicsHub::Instance().ImagingFactory();
    // The stream takes a DWORD length, so an input of 4 GiB or more is refused rather than
    // truncated.
    if (!wic || !bytes || size == 0 || size > 0xFFFFFFFFu) return data;
    // The stream reads from our buffer in place, so it must not outlive this call.
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapSource> converted;
    if (FAILED(wic->CreateStream(stream.Put())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), DWORD(size))) ||
        FAILED(wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                            decoder.Put())) ||
        FAILED(decoder->GetFrame(0, frame.Put())) ||
        FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), converted.Put())))
        return data;
    UINT width = 0, height = 0;
    double dpiX = 0, dpiY = 0;
    if (FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0) return data;
    if (FAILED(frame->GetResolution(&dpiX, &dpiY)) || !(dpiX > 0)) dpiX = 96;
    // The size comes from the file's header, before any pixel is read: a few bytes could otherwise
    // ask for gigabytes. Nothing this program shows needs more than the limit.
    if (uint64_t(width) * height > MaxDecodedPixels) return data;
    // A refused allocation becomes a failed decode instead of an exception leaving Decode.
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(width) * height * 4);
    } catch (const std::bad_alloc&) {
        return data;
    }
    // Rows are packed at width * 4 bytes. At most 2^27 pixels means at most 512 MiB, so the buffer
    // size fits the UINT that CopyPixels takes.
    if (FAILED(converted->CopyPixels(nullptr, width * 4, UINT(pixels.size()), pixels.data()))) return data;
    data.width = width;
    data.height = height;
    data.dpi = float(dpiX);
    data.pixels = std::move(pixels);
    return data;
}

std::vector<uint8_t> Bitmap::Encode(const BitmapData& data, const EncodeOptions& options) {
    // Only a buffer of exactly width * height * 4 bytes is accepted. The format indexes the
    // containers table below, so it is range-checked before that table is used.
    if (data.width == 0 || data.height == 0 || data.pixels.size() != size_t(data.width) * data.height * 4)
        return {};
    static const GUID* containers[] = {&GUID_ContainerFormatPng, &GUID_ContainerFormatJpeg,
                                       &GUID_ContainerFormatBmp, &GUID_ContainerFormatGif};
    if (options.format < 0 || options.format > 3) return {};
    ComPtr<IWICImagingFactory> wic = Detail::GraphicsHub::Instance().ImagingFactory();
    if (!wic) return {};

    // Our pixels are premultiplied; files store straight alpha, so the source says which it is and
    // the imaging component undoes the premultiplication.
    ComPtr<IWICBitmap> source;
    // The source reads the caller's pixels in place. Its DPI is set so that the conversion and the
    // written frame carry it.
    if (FAILED(wic->CreateBitmapFromMemory(data.width, data.height, GUID_WICPixelFormat32bppPBGRA,
                                           data.width * 4, UINT(data.pixels.size()),
                                           const_cast<BYTE*>(data.pixels.data()), source.Put())) ||
        FAILED(source->SetResolution(data.dpi, data.dpi)))
        return {};
    ComPtr<IWICBitmapSource> straight;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, source.Get(), straight.Put()))) return {};

    // The stream owns a growing global memory block that is freed with the stream; the encoder
    // writes the whole file into it.
    ComPtr<IStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> properties;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())) ||
        FAILED(wic->CreateEncoder(*containers[options.format], nullptr, encoder.Put())) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(frame.Put(), properties.Put())))
        return {};
    if (options.format == 1 && properties) {
        VARIANT quality;
        VariantInit(&quality);
        quality.vt = VT_R4;
        // Quality maps linearly onto the 0..1 property: 90 gives 0.9, and 0 or below is raised to
        // 1, which gives 0.01.
        quality.fltVal = float(std::clamp(options.quality, 1, 100)) / 100.0f;
        if (!WriteProperty(properties.Get(), L"ImageQuality", quality)) return {};
    }
    // BMP keeps alpha only with the version-5 header. It is requested only when some pixel is not
    // fully opaque, so opaque images get the plain header.
    if (options.format == 2 && properties && AnyTranslucentPixel(data.pixels)) {
        VARIANT v5;
        VariantInit(&v5);
        v5.vt = VT_BOOL;
        v5.boolVal = VARIANT_TRUE;
        if (!WriteProperty(properties.Get(), L"EnableV5Header32bppBGRA", v5)) return {};
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->Initialize(properties.Get())) || FAILED(frame->SetSize(data.width, data.height)) ||
        FAILED(frame->SetResolution(data.dpi, data.dpi)))
        return {};
    // GIF asks for 8bpp indexed. SetPixelFormat may replace format with the nearest one the
    // encoder supports, and that value decides below whether a conversion is needed.
    if (options.format == 3) format = GUID_WICPixelFormat8bppIndexed;
    if (FAILED(frame->SetPixelFormat(&format))) return {};
    // A 32bpp BGRA frame takes the straight-alpha source as it is. Any other format, including the
    // indexed one, goes through ConvertForFrame.
    ComPtr<IWICBitmapSource> written = IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)
                                           ? straight
                                           : ConvertForFrame(wic.Get(), straight.Get(), format);
    if (!written || FAILED(frame->WriteSource(written.Get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return {};

    HGLOBAL memory = nullptr;
    STATSTG stat = {};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)) || FAILED(GetHGlobalFromStream(stream.Get(), &memory)))
        return {};
    // The stream's size is used as the file's length because the global block may be larger than
    // what was written.
    size_t size = size_t(stat.cbSize.QuadPart);
    const void* bytes = GlobalLock(memory);
    if (!bytes) return {};
    // The bytes are copied out before the lock is released and before the stream, which owns the
    // block, is released at return.
    std::vector<uint8_t> out(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    GlobalUnlock(memory);
    return out;
}

} // namespace Zembra::Widget
