/*
 * Lazily creates the process-wide Direct2D, DirectWrite and WIC factories, a Direct3D 11 device
 * (hardware first, WARP as fallback) with its DXGI device and factory, and a Direct2D device on
 * top of it. Factories, the Direct3D device and the Direct2D device each have their own mutex and
 * state flag, where 1 means ready and -1 means failed. Factories are made once, while
 * RecreateDevices rebuilds both devices and bumps a generation counter. StartPrewarm builds
 * factories and the Direct3D device on detached threads so the UI thread finds them ready. Text
 * formats are cached under a key made from family, size, weight, slant and locale.
 */
#include "widget/graphics/graphics_hub.h"

#include "strings/ui_language.h"

#include <cmath>
#include <cstdio>
#include <thread>

namespace Zembra::Widget::Detail {

namespace {

// Milliseconds from the performance counter; only differences between two calls are used, for the
// timing fields.
double NowMs() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Counts a variable as set even when its value is empty or longer than the buffer; the last error
// is cleared first so a stale ERROR_ENVVAR_NOT_FOUND cannot make a set variable look unset.
bool EnvironmentVariableSet(const wchar_t* name) {
    SetLastError(0);
    wchar_t buffer[2];
    DWORD n = GetEnvironmentVariableW(name, buffer, 2);
    return n > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

// Thread names help a debugger; the function is looked up because older systems lack it.
void NameThisThread(const wchar_t* name) {
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    auto set = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
    if (set) set(GetCurrentThread(), name);
}

// False both when the lookup call fails and when the family is absent.
bool FamilyExists(IDWriteFontCollection* fonts, const wchar_t* family) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    return SUCCEEDED(fonts->FindFamilyName(family, &index, &exists)) && exists;
}

// For these four UI languages the DirectWrite locale follows the toolkit language instead of the
// user's locale, so locale-dependent font choices match the UI text.
std::wstring LocaleForToolkitLanguage(const std::wstring& userLocale) {
    switch (UiLanguage()) {
    case Korean:
        return L"ko-KR";
    case Japanese:
        return L"ja-JP";
    case ChineseSimplified:
        return L"zh-CN";
    case ChineseTraditional:
        return L"zh-TW";
    default:
        return userLocale;
    }
}

} // namespace

// Created on first call and never destroyed.
GraphicsHub& GraphicsHub::Instance() {
    static GraphicsHub* hub = new GraphicsHub;
    return *hub;
}

// Each call makes a separate hub with its own state and devices; nothing here frees it.
GraphicsHub& GraphicsHub::CreateForTesting() {
    return *new GraphicsHub;
}

bool GraphicsHub::EnsureFactories() {
    std::lock_guard lock(factoryMutex_);
    // Only the first call does the work; later calls return the stored outcome, so a failed setup
    // is never retried.
    if (factoryState_ != 0) return factoryState_ == 1;
    double start = NowMs();
    // Set to failed before any step, so every early return below leaves -1.
    factoryState_ = -1;
    D2D1_FACTORY_OPTIONS options = {};
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, __uuidof(ID2D1Factory1), &options,
                                 d2dFactory_.PutVoid())))
        return false;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(dwriteFactory_.Put()))))
        return false;
    wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
    // If no locale name comes back, localeName_ keeps its previous value.
    if (GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) > 0) localeName_ = locale;
    ComPtr<IDWriteFontCollection> fonts;
    if (FAILED(dwriteFactory_->GetSystemFontCollection(fonts.Put(), FALSE))) return false;
    // These families are used only when installed; otherwise textFamily_ and iconFamily_ keep
    // their earlier values.
    if (FamilyExists(fonts.Get(), L"Segoe UI Variable Text")) textFamily_ = L"Segoe UI Variable Text";
    if (FamilyExists(fonts.Get(), L"Segoe Fluent Icons")) iconFamily_ = L"Segoe Fluent Icons";
    factoryState_ = 1;
    factoryMs_ = NowMs() - start;
    return true;
}

// With no filter every driver is allowed; a test filter can refuse hardware or WARP to exercise
// the fallback.
bool GraphicsHub::DriverAllowed(bool warp) {
    std::lock_guard lock(filterMutex_);
    return !deviceFilter_ || deviceFilter_(warp);
}

void GraphicsHub::SetDeviceFilterForTesting(std::function<bool(bool warp)> allow) {
    std::lock_guard lock(filterMutex_);
    deviceFilter_ = std::move(allow);
}

// Caller holds d3dMutex_. Old objects are dropped first, so a failure leaves no device behind.
bool GraphicsHub::CreateD3DLocked() {
    double start = NowMs();
    d3dDevice_ = nullptr;
    dxgiDevice_ = nullptr;
    dxgiFactory_ = nullptr;
    static const D3D_FEATURE_LEVEL levels[] = {
        D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
        D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1};
    auto create = [&](D3D_DRIVER_TYPE driver) {
        if (!DriverAllowed(driver == D3D_DRIVER_TYPE_WARP)) return false;
        return SUCCEEDED(D3D11CreateDevice(nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                                           UINT(std::size(levels)), D3D11_SDK_VERSION, d3dDevice_.Put(),
                                           nullptr, nullptr));
    };
    bool warp = false;
    // The environment variable skips hardware; otherwise WARP is tried only when hardware creation
    // fails or the filter refuses it.
    if (EnvironmentVariableSet(L"ZEMBRA_WIDGET_FORCE_WARP") || !create(D3D_DRIVER_TYPE_HARDWARE)) {
        if (!create(D3D_DRIVER_TYPE_WARP)) return false;
        warp = true;
    }
    ComPtr<IDXGIAdapter> adapter;
    // The DXGI factory is taken from the device's own adapter, so swap chains it makes match the
    // device.
    if (FAILED(d3dDevice_.As(dxgiDevice_)) || FAILED(dxgiDevice_->GetAdapter(adapter.Put())) ||
        FAILED(adapter->GetParent(__uuidof(IDXGIFactory2), dxgiFactory_.PutVoid()))) {
        d3dDevice_ = nullptr;
        dxgiDevice_ = nullptr;
        return false;
    }
    usingWarp_ = warp;
    d3dMs_ = NowMs() - start;
    return true;
}

// Caller holds d2dMutex_; this needs the dxgiDevice_ left by a successful CreateD3DLocked.
bool GraphicsHub::CreateD2DLocked() {
    double start = NowMs();
    d2dDevice_ = nullptr;
    if (!dxgiDevice_ || FAILED(d2dFactory_->CreateDevice(dxgiDevice_.Get(), d2dDevice_.Put()))) return false;
    d2dMs_ = NowMs() - start;
    return true;
}

bool GraphicsHub::EnsureDevices() {
    if (!EnsureFactories()) return false;
    std::lock_guard d3dLock(d3dMutex_);
    // A state of 0 (prewarm not run) or -1 (earlier failure) both lead to a fresh attempt.
    if (d3dState_ != 1) {
        d3dState_ = CreateD3DLocked() ? 1 : -1;
        // A new Direct3D device needs a Direct2D device of its own.
        if (d3dState_ == 1) {
            // Locks are taken in the order d3dMutex_ then d2dMutex_, the same order as
            // RecreateDevices.
            std::lock_guard d2dLock(d2dMutex_);
            d2dDevice_ = nullptr;
            d2dState_ = 0;
        }
    }
    std::lock_guard d2dLock(d2dMutex_);
    // When Direct3D failed, the Direct2D state is left unchanged and the result is false.
    if (d2dState_ != 1 && d3dState_ == 1) d2dState_ = CreateD2DLocked() ? 1 : -1;
    return d3dState_ == 1 && d2dState_ == 1;
}

// Unlike EnsureDevices this rebuilds both devices even when they are ready, and generation_ rises
// even on failure, so resources tied to the old devices can be told apart.
bool GraphicsHub::RecreateDevices() {
    if (!EnsureFactories()) return false;
    std::lock_guard d3dLock(d3dMutex_);
    std::lock_guard d2dLock(d2dMutex_);
    d2dDevice_ = nullptr;
    d3dState_ = CreateD3DLocked() ? 1 : -1;
    // The && is evaluated before ?:, so Direct2D is attempted only after Direct3D succeeded.
    d2dState_ = d3dState_ == 1 && CreateD2DLocked() ? 1 : -1;
    ++generation_;
    return d3dState_ == 1 && d2dState_ == 1;
}

void GraphicsHub::StartPrewarm() {
    // exchange lets only the first call start the threads.
    if (prewarmStarted_.exchange(true)) return;
    // A thread that cannot start only costs the head start: the UI thread creates what is missing.
    try {
        std::thread([this] {
            NameThisThread(L"ZembraWidget.PrewarmFactories");
            bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
            EnsureFactories();
            // COM is uninitialized only when this thread's initialization succeeded.
            if (com) CoUninitialize();
        }).detach();
        std::thread([this] {
            NameThisThread(L"ZembraWidget.PrewarmD3D");
            std::lock_guard lock(d3dMutex_);
            // Creates only if nobody has tried yet; if the UI thread got there first, this does
            // nothing.
            if (d3dState_ == 0) d3dState_ = CreateD3DLocked() ? 1 : -1;
        }).detach();
    } catch (const std::system_error&) {
    }
}

ComPtr<IDWriteTextFormat> GraphicsHub::GetTextFormat(const FontSpec& font) {
    if (!EnsureFactories()) return nullptr;
    std::wstring family = font.family.empty() ? textFamily_ : font.family;
    std::wstring locale = LocaleForToolkitLanguage(localeName_);
    wchar_t numbers[64];
    // Size is written with two decimals, so 14.001 and 14.004 both give "|14.00|400|0|" and share
    // the format made for whichever came first.
    swprintf(numbers, std::size(numbers), L"|%.2f|%d|%d|", double(font.size), int(font.weight),
             font.italic ? 1 : 0);
    std::wstring key = family + numbers + locale;

    std::lock_guard lock(cacheMutex_);
    auto found = textFormats_.find(key);
    // Hits hand back the same format object to every caller.
    if (found != textFormats_.end()) return found->second;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(dwriteFactory_->CreateTextFormat(
            family.c_str(), nullptr, DWRITE_FONT_WEIGHT(font.weight),
            font.italic ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
            font.size, locale.c_str(), format.Put())))
        return nullptr;
    // Only successes are cached, so a failed creation is retried on the next call.
    textFormats_.emplace(key, format);
    return format;
}

ComPtr<IDWriteTextFormat> GraphicsHub::GetIconTextFormat(float size) {
    if (!EnsureFactories()) return nullptr;
    // Icons use weight 400, upright, and share the text-format cache.
    return GetTextFormat(FontSpec{iconFamily_, size, 400, false});
}

ComPtr<IWICImagingFactory> GraphicsHub::ImagingFactory() {
    std::lock_guard lock(cacheMutex_);
    if (!wicFactory_) {
        // CoCreateInstance needs COM initialized on the calling thread.
        EnsureThreadCom();
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    __uuidof(IWICImagingFactory), wicFactory_.PutVoid())))
            return nullptr;
    }
    return wicFactory_;
}

ComPtr<ID2D1Factory1> GraphicsHub::D2DFactory() {
    if (!EnsureFactories()) return nullptr;
    return d2dFactory_;
}

ComPtr<IDWriteFactory> GraphicsHub::DWriteFactory() {
    if (!EnsureFactories()) return nullptr;
    return dwriteFactory_;
}

// Null until device creation succeeds; the copy is made under the lock so it cannot be torn by a
// concurrent rebuild.
ComPtr<ID3D11Device> GraphicsHub::D3DDevice() {
    std::lock_guard lock(d3dMutex_);
    return d3dDevice_;
}

ComPtr<IDXGIFactory2> GraphicsHub::DxgiFactory() {
    std::lock_guard lock(d3dMutex_);
    return dxgiFactory_;
}

ComPtr<ID2D1Device> GraphicsHub::D2DDevice() {
    std::lock_guard lock(d2dMutex_);
    return d2dDevice_;
}

// Runs factory setup first so the installed-family check has happened, even if setup failed.
std::wstring GraphicsHub::TextFamily() {
    EnsureFactories();
    return textFamily_;
}

std::wstring GraphicsHub::IconFamily() {
    EnsureFactories();
    return iconFamily_;
}

std::wstring GraphicsHub::LocaleName() {
    EnsureFactories();
    return localeName_;
}

} // namespace Zembra::Widget::Detail
