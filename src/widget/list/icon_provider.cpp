/*
 * Supplies file and folder icons from the system image lists, cached per extension and pixel size.
 * IconExtension reduces a name to a short, lower-cased key. IconCache looks the key up under its
 * mutex and otherwise calls the loader without holding the lock. It stores whatever the loader
 * returned, empty results included. SystemProvider's loader asks the shell for an icon index by a
 * made-up name, takes the icon from the image list sized for the request, and copies it through
 * WIC into premultiplied BGRA pixels.
 */
#include "widget/list/icon_provider.h"

#include "platform/com.h"
#include "widget/graphics/graphics_hub.h"

#include <commoncontrols.h>
#include <shellapi.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace Zembra::Widget::List {

namespace {

std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    // Ordinal lower-casing as the file system compares names; towlower knows only part of Unicode.
    if (!out.empty()) CharLowerBuffW(out.data(), DWORD(out.size()));
    return out;
}

} // namespace

std::wstring IconExtension(std::wstring_view text) {
    // Only a dot after the last slash or backslash counts, so a dot in a directory name is
    // ignored.
    const size_t separator = text.find_last_of(L"\\/");
    const size_t dot = text.rfind(L'.');
    if (dot != std::wstring_view::npos && (separator == std::wstring_view::npos || dot > separator))
        return Lower(text.substr(dot, 39));
    if (dot == std::wstring_view::npos && separator == std::wstring_view::npos && !text.empty())
        return L"." + Lower(text.substr(0, 37));
    return {};
}

Bitmap IconCache::Get(std::unordered_map<std::wstring, Bitmap>& map, std::wstring key,
                      std::wstring_view extension, int32_t sizePixels, bool folder) {
    {
        std::lock_guard lock(mutex_);
        auto found = map.find(key);
        // Returns a copy of the cached bitmap while the lock is held.
        if (found != map.end()) return found->second;
    }
    // Loading asks the shell and may take a while: other threads keep reading the cache meanwhile.
    Bitmap icon = loader_ ? loader_(extension, sizePixels, folder) : Bitmap();
    std::lock_guard lock(mutex_);
    // When two threads load the same key, emplace keeps the first entry stored, and both callers
    // get that one.
    return map.emplace(std::move(key), icon).first->second;
}

Bitmap IconCache::IconForName(std::wstring_view fileName, int32_t sizePixels) {
    std::wstring extension = IconExtension(fileName);
    // All names without an extension share the "." entry.
    if (extension.empty()) extension = L".";
    // The size is part of the key, so the same extension at 16 and at 32 pixels are separate
    // entries.
    std::wstring key = extension + L"|" + std::to_wstring(sizePixels);
    return Get(byExtension_, std::move(key), extension, sizePixels, false);
}

Bitmap IconCache::FolderIcon(int32_t sizePixels) {
    return Get(folders_, L"<folder>|" + std::to_wstring(sizePixels), {}, sizePixels, true);
}

size_t IconCache::CachedCount() const {
    std::lock_guard lock(mutex_);
    return byExtension_.size() + folders_.size();
}

IIconProvider& SystemProvider::Instance() {
    // Never destroyed: icons may be asked for by threads still running at exit.
    static IconCache* cache = new IconCache(&SystemProvider::LoadSystemIcon);
    return *cache;
}

Bitmap SystemProvider::LoadSystemIcon(std::wstring_view extension, int32_t sizePixels, bool folder) {
    // A non-positive size, or a thread where COM cannot be set up, fails before the shell is
    // asked.
    if (sizePixels <= 0 || !EnsureThreadCom()) return {};
    std::wstring fakePath = folder ? L"folder" : L"file" + std::wstring(extension == L"." ? L"" : extension);
    SHFILEINFOW info = {};
    const DWORD attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // With SHGFI_USEFILEATTRIBUTES the shell decides by name and attributes alone, so the made-up
    // path need not exist.
    if (!SHGetFileInfoW(fakePath.c_str(), attributes, &info, sizeof(info),
                        SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES))
        return {};
    // The smallest list that reaches the requested size: 24 pixels picks SHIL_LARGE. The icon is
    // not scaled here, so it may be larger than asked.
    const int list = sizePixels <= 16   ? SHIL_SMALL
                     : sizePixels <= 32 ? SHIL_LARGE
                     : sizePixels <= 48 ? SHIL_EXTRALARGE
                                        : SHIL_JUMBO;
    ComPtr<IImageList> images;
    if (FAILED(SHGetImageList(list, __uuidof(IImageList), images.PutVoid()))) return {};
    HICON icon = nullptr;
    if (FAILED(images->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon)) || !icon) return {};

    Bitmap result;
    ComPtr<IWICImagingFactory> wic = Detail::GraphicsHub::Instance().ImagingFactory();
    ComPtr<IWICBitmap> bitmap;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (wic && SUCCEEDED(wic->CreateBitmapFromHICON(icon, bitmap.Put())) &&
        SUCCEEDED(wic->CreateFormatConverter(converter.Put())) &&
        SUCCEEDED(converter->Initialize(bitmap.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                        nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0 && width <= 1024 &&
        height <= 1024) {
        std::vector<uint8_t> pixels(size_t(width) * height * 4);
        // Rows are packed at 4 bytes per pixel, with no padding.
        if (SUCCEEDED(converter->CopyPixels(nullptr, width * 4, UINT(pixels.size()), pixels.data())))
            result = Bitmap::FromPixels(int32_t(width), int32_t(height), pixels);
    }
    // Reached after every successful GetIcon, so the icon handle is released whether or not the
    // conversion worked.
    DestroyIcon(icon);
    return result;
}

} // namespace Zembra::Widget::List
