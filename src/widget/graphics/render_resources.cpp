/*
 * Builds and drives one window's paint set, plus an offscreen render path, on the graphics hub's
 * shared devices. Ensure makes a swap chain, through composition when asked and otherwise directly
 * on the window, then a device context. ResizeTarget binds the swap chain's back buffer as that
 * context's target. Paint ensures the set, draws through a canvas, can read the pixels back, and
 * presents. A loss reported by EndDraw or Present releases the set and asks the hub for new
 * devices once per lost generation; the set records the hub generation it was built for, so a
 * newer generation forces a rebuild at the next Ensure.
 */
#include "widget/graphics/render_resources.h"

#include "widget/graphics/d2d_canvas.h"
#include "widget/graphics/graphics_hub.h"

#include <dwmapi.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Zembra::Widget::Detail {

namespace {

// The window attribute that picks the system backdrop; 1 = none.
constexpr DWORD SystemBackdropTypeAttribute = 38;

using CreateCompositionDevice = HRESULT(WINAPI*)(IDXGIDevice*, REFIID, void**);

// Composition is loaded at run time because it is missing on some systems.
CreateCompositionDevice CompositionEntry() {
    // The lambda runs once, as a function-local static, so the library is loaded at most once and
    // a missing entry point is remembered as null; the module handle is kept loaded so the
    // returned pointer stays valid.
    static CreateCompositionDevice entry = [] {
        // Restricting the search to System32 keeps the loader from picking up a same-named library
        // from the application or current directory.
        HMODULE dcomp = LoadLibraryExW(L"dcomp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!dcomp) return CreateCompositionDevice(nullptr);
        return reinterpret_cast<CreateCompositionDevice>(
            reinterpret_cast<void*>(GetProcAddress(dcomp, "DCompositionCreateDevice")));
    }();
    return entry;
}

// Both times are FILETIME counts of 100-nanosecond intervals, so dividing the difference by 10000
// gives milliseconds: 25,000,000 ticks become 2500 ms. Returns 0 when the process times cannot be
// read.
double MillisecondsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](FILETIME t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(now) - ticks(created)) / 10000.0;
}

// Copies a drawn bitmap into a CPU-readable one and returns its pixels.
bool ReadBack(ID2D1DeviceContext* context, ID2D1Bitmap1* source, float dpi, BitmapData& out) {
    D2D1_SIZE_U size = source->GetPixelSize();
    D2D1_PIXEL_FORMAT format = source->GetPixelFormat();
    // The copy keeps the source's pixel format so CopyFromBitmap converts nothing; CPU_READ must
    // be paired with CANNOT_DRAW for the bitmap to be mappable.
    D2D1_BITMAP_PROPERTIES1 p = {format, dpi, dpi,
                                 D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW, nullptr};
    ComPtr<ID2D1Bitmap1> readable;
    D2D1_MAPPED_RECT mapped = {};
    // Any failure returns false with out still untouched, since out is written only after Map
    // succeeds.
    if (FAILED(context->CreateBitmap(size, nullptr, 0, &p, readable.Put())) ||
        FAILED(readable->CopyFromBitmap(nullptr, source, nullptr)) ||
        FAILED(readable->Map(D2D1_MAP_OPTIONS_READ, &mapped)))
        return false;
    out.width = size.width;
    out.height = size.height;
    out.dpi = dpi;
    // Rows are copied one at a time because the mapped pitch can be larger than width*4; a
    // 10-pixel row fills 40 bytes of out, whatever padding the source row carries.
    out.pixels.resize(size_t(size.width) * size.height * 4);
    for (UINT32 y = 0; y < size.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size.width * 4, mapped.bits + size_t(y) * mapped.pitch,
                    size_t(size.width) * 4);
    // An opaque target's alpha bytes mean nothing; report them as opaque.
    if (format.alphaMode == D2D1_ALPHA_MODE_IGNORE)
        for (size_t i = 3; i < out.pixels.size(); i += 4)
            out.pixels[i] = 255;
    // The pixels are already in out even when Unmap fails; the result only reports Unmap.
    return SUCCEEDED(readable->Unmap());
}

} // namespace

// Pre-increment makes the first id 1, so the 0 a RenderResources starts with never matches a
// created set.
uint64_t NextResourceSetId() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// Uses its own device context and target bitmap, so no window's set is touched; a zero size, a
// missing device or any failed step returns an empty BitmapData.
BitmapData RenderOffscreen(uint32_t width, uint32_t height, float dpi,
                           const std::function<void(Canvas&)>& draw) {
    BitmapData out;
    auto& hub = GraphicsHub::Instance();
    if (width == 0 || height == 0 || !hub.EnsureDevices()) return out;
    ComPtr<ID2D1Device> device = hub.D2DDevice();
    ComPtr<ID2D1DeviceContext> context;
    ComPtr<ID2D1Bitmap1> target;
    // At 96 DPI like a window's target: the canvas scales DIPs to pixels itself.
    D2D1_BITMAP_PROPERTIES1 p = {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
                                 96,
                                 96,
                                 D2D1_BITMAP_OPTIONS_TARGET,
                                 nullptr};
    if (!device || FAILED(device->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context.Put())) ||
        FAILED(context->CreateBitmap(D2D1_SIZE_U{width, height}, nullptr, 0, &p, target.Put())))
        return out;
    context->SetTarget(target.Get());
    context->BeginDraw();
    {
        // The scale dpi/96 maps DIPs onto the 96-DPI target, so at 144 DPI one DIP covers 1.5
        // pixels; the scope ends the canvas before EndDraw.
        D2DCanvas canvas(context.Get(), dpi / 96.0f, NextResourceSetId());
        canvas.Clear(Color{0, 0, 0, 0});
        if (draw) draw(canvas);
    }
    // Returning a fresh BitmapData discards anything ReadBack had already written before failing.
    if (FAILED(context->EndDraw()) || !ReadBack(context.Get(), target.Get(), dpi, out)) return BitmapData{};
    return out;
}

void RenderResources::Release() {
    // The target is detached from the context before the swap chain is dropped, so the context
    // keeps no back buffer alive.
    if (context_) context_->SetTarget(nullptr);
    target_ = nullptr;
    context_ = nullptr;
    compositionVisual_ = nullptr;
    compositionTarget_ = nullptr;
    compositionDevice_ = nullptr;
    swapChain_ = nullptr;
    // Both flags describe a live set only, so they are cleared with it.
    alphaCapable_ = false;
    backdropActive_ = false;
}

bool RenderResources::CreateComposition(HWND window, DXGI_SWAP_CHAIN_DESC1 desc) {
    auto& hub = GraphicsHub::Instance();
    ComPtr<IDXGIFactory2> factory = hub.DxgiFactory();
    ComPtr<ID3D11Device> device = hub.D3DDevice();
    ComPtr<IDXGIDevice> dxgiDevice;
    CreateCompositionDevice create = CompositionEntry();
    // These are set on this copy only, so a fallback to CreateSwapChain still sees the scaling and
    // alpha mode Ensure chose.
    desc.Scaling = DXGI_SCALING_STRETCH;
    desc.AlphaMode = DXGI_ALPHA_MODE_PREMULTIPLIED;
    // Steps stop at the first failure: swap chain, composition device, target, visual, content,
    // root, then Commit makes the tree visible. Release clears whatever was already built, so
    // CompositionActive is never true for a partial tree.
    if (!create || !factory || !device || FAILED(device.As(dxgiDevice)) ||
        FAILED(factory->CreateSwapChainForComposition(device.Get(), &desc, nullptr, swapChain_.Put())) ||
        FAILED(create(dxgiDevice.Get(), __uuidof(IDCompositionDevice), compositionDevice_.PutVoid())) ||
        FAILED(compositionDevice_->CreateTargetForHwnd(window, TRUE, compositionTarget_.Put())) ||
        FAILED(compositionDevice_->CreateVisual(compositionVisual_.Put())) ||
        FAILED(compositionVisual_->SetContent(swapChain_.Get())) ||
        FAILED(compositionTarget_->SetRoot(compositionVisual_.Get())) ||
        FAILED(compositionDevice_->Commit())) {
        Release();
        return false;
    }
    alphaCapable_ = true;
    return true;
}

bool RenderResources::CreateSwapChain(HWND window, DXGI_SWAP_CHAIN_DESC1 desc) {
    auto& hub = GraphicsHub::Instance();
    ComPtr<IDXGIFactory2> factory = hub.DxgiFactory();
    ComPtr<ID3D11Device> device = hub.D3DDevice();
    if (!factory || !device) return false;
    if (SUCCEEDED(factory->CreateSwapChainForHwnd(device.Get(), window, &desc, nullptr, nullptr,
                                                  swapChain_.Put()))) {
        // Alpha is usable only when the premultiplied request succeeded.
        alphaCapable_ = desc.AlphaMode == DXGI_ALPHA_MODE_PREMULTIPLIED;
        return true;
    }
    // An opaque request that fails has no weaker mode to retry with.
    if (desc.AlphaMode != DXGI_ALPHA_MODE_PREMULTIPLIED) return false;
    // Window swap chains often refuse per-pixel alpha; an opaque one still paints.
    desc.AlphaMode = DXGI_ALPHA_MODE_IGNORE;
    alphaCapable_ = false;
    return SUCCEEDED(
        factory->CreateSwapChainForHwnd(device.Get(), window, &desc, nullptr, nullptr, swapChain_.Put()));
}

bool RenderResources::Ensure(HWND window) {
    auto& hub = GraphicsHub::Instance();
    if (!hub.EnsureDevices()) return false;
    // A set from an older hub generation holds objects of replaced devices, so it is dropped
    // before the Ready check.
    if (generation_ != hub.Generation()) Release();
    if (Ready()) return true;
    // Also clears a half-built set, such as a context left without a swap chain.
    Release();

    RECT client = {};
    if (!GetClientRect(window, &client)) return false;
    // A 0x0 client area, for example a minimized window, still gets a 1x1 buffer, so neither the
    // swap chain nor the target is ever zero-sized.
    UINT width = UINT(std::max<LONG>(1, client.right - client.left));
    UINT height = UINT(std::max<LONG>(1, client.bottom - client.top));
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    desc.Width = width;
    desc.Height = height;
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    // Flip-model swap chains need at least two buffers.
    desc.BufferCount = 2;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
    desc.Scaling = DXGI_SCALING_NONE;
    desc.AlphaMode = wantsTransparency ? DXGI_ALPHA_MODE_PREMULTIPLIED : DXGI_ALPHA_MODE_IGNORE;

    // Composition is tried only when asked; its failure falls through to the window's own swap
    // chain with the original desc.
    bool created = composition && CreateComposition(window, desc);
    if (!created) created = CreateSwapChain(window, desc);
    ComPtr<IDXGIFactory2> factory = hub.DxgiFactory();
    ComPtr<ID2D1Device> device = hub.D2DDevice();
    // NO_ALT_ENTER stops DXGI from switching the window to full screen on Alt+Enter.
    if (!created || !factory || !device ||
        FAILED(factory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER)) ||
        FAILED(device->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, context_.Put()))) {
        Release();
        return false;
    }
    // The generation and a new set id are recorded only after every step succeeded.
    generation_ = hub.Generation();
    resourceSetId_ = NextResourceSetId();

    // A backdrop needs per-pixel alpha on the window's own swap chain; a composition-presented set
    // never gets one.
    backdropActive_ = alphaCapable_ && !CompositionActive();
    if (wantsTransparency) {
        // The backdrop is decoration: a system without it still shows the window's own drawing.
        int extend = backdropActive_ ? -1 : 0;
        MARGINS margins = {extend, extend, extend, extend};
        if (FAILED(DwmExtendFrameIntoClientArea(window, &margins))) backdropActive_ = false;
        if (!backdropActive_) {
            int none = 1;
            if (FAILED(DwmSetWindowAttribute(window, SystemBackdropTypeAttribute, &none, sizeof(none))))
                backdropActive_ = false;
        }
    }
    return ResizeTarget(width, height);
}

// ResizeBuffers fails while a back-buffer reference is held, so the target is detached and dropped
// before resizing.
bool RenderResources::ResizeTarget(uint32_t width, uint32_t height) {
    if (!Ready()) return false;
    context_->SetTarget(nullptr);
    target_ = nullptr;
    width = std::max<uint32_t>(1, width);
    height = std::max<uint32_t>(1, height);
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    ComPtr<IDXGISurface> surface;
    // The target's alpha mode follows the swap chain: premultiplied only when alphaCapable_.
    D2D1_BITMAP_PROPERTIES1 p = {
        {DXGI_FORMAT_B8G8R8A8_UNORM, alphaCapable_ ? D2D1_ALPHA_MODE_PREMULTIPLIED : D2D1_ALPHA_MODE_IGNORE},
        96,
        96,
        D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
        nullptr};
    // Buffers are resized only when the size changed; count 0 and DXGI_FORMAT_UNKNOWN keep the
    // existing count and format, and desc.Flags keeps the creation flags.
    if (FAILED(swapChain_->GetDesc1(&desc)) ||
        ((desc.Width != width || desc.Height != height) &&
         FAILED(swapChain_->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, desc.Flags))) ||
        FAILED(swapChain_->GetBuffer(0, __uuidof(IDXGISurface), surface.PutVoid())) ||
        FAILED(context_->CreateBitmapFromDxgiSurface(surface.Get(), &p, target_.Put()))) {
        Release();
        return false;
    }
    context_->SetTarget(target_.Get());
    return true;
}

bool RenderResources::CaptureTarget(float dpi, BitmapData& out) {
    return ReadBack(context_.Get(), target_.Get(), dpi, out);
}

void RenderResources::OnDeviceLost(HWND window) {
    // Compares the hub's generation with the one this set was built for, so the first window to
    // report the loss recreates the devices and later ones skip it.
    int32_t lostGeneration = generation_;
    Release();
    auto& hub = GraphicsHub::Instance();
    // Several windows losing the device together recreate it once. A failed recreation is retried
    // by Ensure at the next paint.
    if (hub.Generation() == lostGeneration) hub.RecreateDevices();
    // The repaint runs Ensure, which rebuilds the set on the new devices.
    InvalidateRect(window, nullptr, FALSE);
}

RenderResources::Frame RenderResources::Paint(HWND window, float dpi, Color clear,
                                              const std::function<void(Canvas&)>& draw, BitmapData* capture) {
    if (painting_) return Frame::Skipped;
    // The loss shows on the set the window still holds, as a failed EndDraw or Present would.
    if (simulateLoss_ && Ready()) {
        simulateLoss_ = false;
        OnDeviceLost(window);
        return Frame::DeviceLost;
    }
    painting_ = true;
    // Resets painting_ on every return path, including a failed Ensure.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{painting_};

    if (!Ensure(window)) return Frame::Skipped;
    context_->BeginDraw();
    {
        D2DCanvas canvas(context_.Get(), dpi / 96.0f, resourceSetId_);
        canvas.Clear(clear);
        if (draw) draw(canvas);
    }
    HRESULT drawn = context_->EndDraw();
    // Direct2D reports a lost device at EndDraw with this code.
    if (drawn == HRESULT(D2DERR_RECREATE_TARGET)) {
        OnDeviceLost(window);
        return Frame::DeviceLost;
    }
    // Read before Present because a flip-discard back buffer's contents are not kept after
    // presenting; a failed draw or read leaves capture empty.
    if (capture && (FAILED(drawn) || !CaptureTarget(dpi, *capture))) *capture = BitmapData{};
    HRESULT presented = swapChain_->Present(1, 0);
    // Other Present failures skip the frame but keep the set.
    if (presented == DXGI_ERROR_DEVICE_REMOVED || presented == DXGI_ERROR_DEVICE_RESET) {
        OnDeviceLost(window);
        return Frame::DeviceLost;
    }
    if (FAILED(drawn) || FAILED(presented)) return Frame::Skipped;
    // Recorded once, at the first frame that was both drawn and presented.
    if (firstFrameMs_ == 0) firstFrameMs_ = MillisecondsSinceProcessStart();
    return Frame::Presented;
}

} // namespace Zembra::Widget::Detail
