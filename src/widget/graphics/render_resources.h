// What one window paints with: its swap chain (presented directly or through composition), the
// device context and the target bitmap. The set follows the graphics hub's device generation and
// is rebuilt at the next paint after a device loss.
#pragma once

#include "platform/com.h"
#include "widget/graphics/bitmap.h"
#include "widget/graphics/canvas.h"

#include <windows.h>
#include <d2d1_1.h>
#include <dcomp.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <functional>

namespace Zembra::Widget::Detail {

// Each created set takes the next value, so bitmaps know when their device copy is stale.
uint64_t NextResourceSetId();

// Draws into an offscreen bitmap of width x height device pixels at dpi and reads the pixels
// back; width 0 when there is no device. For window captures and tests.
BitmapData RenderOffscreen(uint32_t width, uint32_t height, float dpi,
                           const std::function<void(Canvas&)>& draw);

class RenderResources {
public:
    enum class Frame { Presented, Skipped, DeviceLost };

    RenderResources() = default;
    RenderResources(const RenderResources&) = delete;
    RenderResources& operator=(const RenderResources&) = delete;

    // Per-pixel transparency (backdrops); composition asks for composition presentation, which
    // falls back to the window's own swap chain where composition cannot be created.
    bool wantsTransparency = false;
    bool composition = false;

    // Builds the set when it is missing or belongs to an older device generation. False when no
    // device exists or a step failed; the partial set is released and the next paint tries again.
    bool Ensure(HWND window);
    // Follows the window's client size in device pixels. A failure releases the whole set.
    bool ResizeTarget(uint32_t width, uint32_t height);
    void Release();

    // One frame: clears with clear, lets draw paint, presents. capture, when given, receives the
    // frame's pixels before they are presented. Not re-entrant.
    Frame Paint(HWND window, float dpi, Color clear, const std::function<void(Canvas&)>& draw,
                BitmapData* capture = nullptr);

    bool Ready() const { return swapChain_ && context_; }
    uint64_t ResourceSetId() const { return resourceSetId_; }
    int32_t Generation() const { return generation_; }
    bool AlphaCapable() const { return alphaCapable_; }
    bool CompositionActive() const { return bool(compositionDevice_); }
    bool BackdropActive() const { return backdropActive_; }
    // Milliseconds from process start to the first presented frame; 0 until then.
    double FirstFrameMs() const { return firstFrameMs_; }

    // The next frame ends as if the device had been lost, to test the recovery.
    void SimulateDeviceLossForTesting() { simulateLoss_ = true; }

private:
    bool CreateSwapChain(HWND window, DXGI_SWAP_CHAIN_DESC1 desc);
    bool CreateComposition(HWND window, DXGI_SWAP_CHAIN_DESC1 desc);
    void OnDeviceLost(HWND window);
    bool CaptureTarget(float dpi, BitmapData& out);

    ComPtr<IDXGISwapChain1> swapChain_;
    ComPtr<IDCompositionDevice> compositionDevice_;
    ComPtr<IDCompositionTarget> compositionTarget_;
    ComPtr<IDCompositionVisual> compositionVisual_;
    ComPtr<ID2D1DeviceContext> context_;
    ComPtr<ID2D1Bitmap1> target_;
    uint64_t resourceSetId_ = 0;
    int32_t generation_ = 0;
    bool alphaCapable_ = false;
    bool backdropActive_ = false;
    bool painting_ = false;
    bool simulateLoss_ = false;
    double firstFrameMs_ = 0;
};

} // namespace Zembra::Widget::Detail
