// Loading icons and thumbnails from the shell, on the loader threads. Only pixels leave here: the
// UI thread makes the bitmaps.
#include "app/icons/file_icons.h"

#include "platform/com.h"
#include "platform/path_forms.h"
#include "platform/shell_items.h"
#include "widget/core/application.h"

#include <commoncontrols.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace App {

using Zembra::ComPtr;
using Zembra::Widget::BitmapData;

namespace {

constexpr UINT MaxIconSide = 1024;

// One imaging factory per loader thread, made on its first icon and kept for the thread's life
// (a plain pointer: thread-locals with destructors are unsafe here).
thread_local IWICImagingFactory* threadImaging = nullptr;

IWICImagingFactory* Imaging() {
    if (!threadImaging) {
        IWICImagingFactory* factory = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                                       __uuidof(IWICImagingFactory), reinterpret_cast<void**>(&factory))) ||
            SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       __uuidof(IWICImagingFactory), reinterpret_cast<void**>(&factory))))
            threadImaging = factory;
    }
    return threadImaging;
}

int ImageListFor(int32_t sizePixels) {
    return sizePixels <= 16   ? SHIL_SMALL
           : sizePixels <= 32 ? SHIL_LARGE
           : sizePixels <= 48 ? SHIL_EXTRALARGE
                              : SHIL_JUMBO;
}

bool SystemIconIndex(const std::wstring& path, int& index) {
    SHFILEINFOW info = {};
    // By path the shell would take a name ending in a dot or a space for its look-alike: such a
    // name goes by its identifier, as a virtual item does.
    if (path.rfind(L"::{", 0) == 0 || Zembra::HasTrimmedComponent(path)) {
        Zembra::ItemIdList items = Zembra::ParseDisplayName(path);
        if (!items || !SHGetFileInfoW(reinterpret_cast<LPCWSTR>(items.get()), 0, &info, sizeof(info),
                                      SHGFI_SYSICONINDEX | SHGFI_PIDL))
            return false;
    } else if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX)) {
        return false;
    }
    index = info.iIcon;
    return true;
}

BitmapData PixelsOfIcon(HICON icon) {
    BitmapData out;
    IWICImagingFactory* wic = Imaging();
    ComPtr<IWICBitmap> bitmap;
    ComPtr<IWICFormatConverter> converter;
    UINT width = 0, height = 0;
    if (!wic || FAILED(wic->CreateBitmapFromHICON(icon, bitmap.Put())) ||
        FAILED(wic->CreateFormatConverter(converter.Put())) ||
        FAILED(converter->Initialize(bitmap.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > MaxIconSide ||
        height > MaxIconSide)
        return out;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(pixels.size()), pixels.data()))) return out;
    out.width = width;
    out.height = height;
    out.pixels = std::move(pixels);
    return out;
}

BitmapData LoadFileIcon(const std::wstring& path, int32_t sizePixels) {
    int index = 0;
    if (sizePixels <= 0 || !SystemIconIndex(path, index)) return {};
    ComPtr<IImageList> images;
    if (FAILED(SHGetImageList(ImageListFor(sizePixels), __uuidof(IImageList), images.PutVoid()))) return {};
    HICON icon = nullptr;
    if (FAILED(images->GetIcon(index, ILD_TRANSPARENT, &icon)) || !icon) return {};
    BitmapData out = PixelsOfIcon(icon);
    DestroyIcon(icon);
    return out;
}

BitmapData PixelsOfBitmap(HBITMAP handle) {
    BitmapData out;
    BITMAP info = {};
    if (!GetObjectW(handle, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight == 0) return out;
    const LONG width = info.bmWidth, height = std::abs(info.bmHeight);
    if (width > 4096 || height > 4096) return out;
    BITMAPINFO header = {};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = -height; // top-down
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    HDC screen = GetDC(nullptr);
    const int lines =
        screen ? GetDIBits(screen, handle, 0, UINT(height), pixels.data(), &header, DIB_RGB_COLORS) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    if (lines != height) return out;
    bool anyAlpha = false;
    for (size_t i = 3; i < pixels.size() && !anyAlpha; i += 4)
        anyAlpha = pixels[i] != 0;
    if (!anyAlpha)
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 255;
    out.width = uint32_t(width);
    out.height = uint32_t(height);
    out.pixels = std::move(pixels);
    return out;
}

BitmapData LoadPicture(const std::wstring& path, int32_t sizePixels, bool thumbnail) {
    if (sizePixels <= 0) return {};
    ComPtr<IShellItemImageFactory> factory;
    ComPtr<IShellItem> item = Zembra::ShellItemFromPath(path);
    if (!item || FAILED(item.As(factory))) return {};
    HBITMAP handle = nullptr;
    if (FAILED(factory->GetImage({sizePixels, sizePixels}, thumbnail ? SIIGBF_THUMBNAILONLY : SIIGBF_ICONONLY,
                                 &handle)) ||
        !handle)
        return {};
    BitmapData out = PixelsOfBitmap(handle);
    DeleteObject(handle);
    // A single pixel is no picture (some shells answer so when they have none): the type icon
    // stays rather than a dot.
    if (out.width <= 1 && out.height <= 1) return {};
    return out;
}

// Work waiting for its thread timer, by the timer's id; on the UI thread only. Never destroyed: a
// timer may still come while the process ends.
std::unordered_map<UINT_PTR, std::function<void()>>& TimedWork() {
    static auto* waiting = new std::unordered_map<UINT_PTR, std::function<void()>>;
    return *waiting;
}

void CALLBACK RunTimedWork(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto found = TimedWork().find(id);
    if (found == TimedWork().end()) return;
    std::function<void()> work = std::move(found->second);
    TimedWork().erase(found);
    if (work) work();
}

// A timer of the calling thread: its message comes through the UI thread's loop, and any modal
// loop's, like the window's own timers.
void PostAfterOnUiThread(uint32_t ms, std::function<void()> work) {
    const UINT_PTR id = SetTimer(nullptr, 0, std::max<UINT>(ms, USER_TIMER_MINIMUM), &RunTimedWork);
    if (!id) {
        // Without a timer the work comes at the loop's next turn, early rather than never.
        Zembra::Widget::Application::Post(std::move(work));
        return;
    }
    TimedWork()[id] = std::move(work);
}

} // namespace

bool IsRemotePath(const std::wstring& path) {
    std::wstring_view p = path;
    if (p.rfind(L"\\\\?\\UNC\\", 0) == 0) return true;
    if (p.rfind(L"\\\\?\\", 0) == 0) p.remove_prefix(4);
    if (p.size() >= 2 && (p[0] == L'\\' || p[0] == L'/') && (p[1] == L'\\' || p[1] == L'/')) return true;
    if (p.size() >= 2 && p[1] == L':' && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z'))) {
        // Asking the system takes a trip to the volume for every path; a drive letter's kind is
        // kept for a few seconds, so painting a screen of tiles asks once.
        struct Known {
            std::atomic<uint64_t> until{0};
            std::atomic<bool> remote{false};
        };
        static Known* known = new Known[26];
        Known& drive = known[(p[0] | 0x20) - L'a'];
        const uint64_t now = GetTickCount64();
        if (drive.until.load() > now) return drive.remote.load();
        const wchar_t root[] = {p[0], L':', L'\\', 0};
        const bool remote = GetDriveTypeW(root) == DRIVE_REMOTE;
        drive.remote.store(remote);
        drive.until.store(now + 5000);
        return remote;
    }
    return false;
}

IconLoading IconLoading::System() {
    IconLoading loading;
    loading.loadIcon = &LoadFileIcon;
    loading.loadPicture = &LoadPicture;
    loading.post = [](std::function<void()> work) { Zembra::Widget::Application::Post(std::move(work)); };
    loading.postAfter = &PostAfterOnUiThread;
    loading.isRemote = &IsRemotePath;
    loading.defaults = &Zembra::Widget::List::SystemProvider::Instance();
    return loading;
}

} // namespace App
