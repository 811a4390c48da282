// The process's graphics objects: Direct2D, DirectWrite, Direct3D, DXGI and imaging factories and
// devices, made on first use (or ahead of time on two background threads) and remade after a
// device loss. The hub is never destroyed, so background threads can finish after exit begins.
#pragma once

#include "platform/com.h"
#include "widget/graphics/font.h"

#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <dxgi1_2.h>
#include <wincodec.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace Zembra::Widget::Detail {

class GraphicsHub {
public:
    static GraphicsHub& Instance();
    // A separate hub that is never destroyed either, for tests that must not disturb the process's.
    static GraphicsHub& CreateForTesting();

    GraphicsHub(const GraphicsHub&) = delete;
    GraphicsHub& operator=(const GraphicsHub&) = delete;

    // Runs once; a failure sticks.
    bool EnsureFactories();
    // Creates the Direct3D and Direct2D devices that are missing; a device whose creation failed
    // is tried again on the next call, so a window painted later can still recover.
    bool EnsureDevices();
    // After a device loss: new devices and a new generation.
    bool RecreateDevices();
    // Starts the two pre-warming threads on the first call only.
    void StartPrewarm();

    ComPtr<IDWriteTextFormat> GetTextFormat(const FontSpec& font);
    ComPtr<IDWriteTextFormat> GetIconTextFormat(float size);
    ComPtr<IWICImagingFactory> ImagingFactory();

    ComPtr<ID2D1Factory1> D2DFactory();
    ComPtr<IDWriteFactory> DWriteFactory();
    ComPtr<ID3D11Device> D3DDevice();
    ComPtr<IDXGIFactory2> DxgiFactory();
    ComPtr<ID2D1Device> D2DDevice();

    int32_t Generation() const { return generation_.load(); }
    bool PrewarmStarted() const { return prewarmStarted_.load(); }
    bool UsingWarp() const { return usingWarp_.load(); }
    std::wstring TextFamily();
    std::wstring IconFamily();
    std::wstring LocaleName();

    // Tests refuse devices through this filter (warp = the software driver is being asked).
    void SetDeviceFilterForTesting(std::function<bool(bool warp)> allow);

private:
    GraphicsHub() = default;
    ~GraphicsHub() = default;

    bool CreateD3DLocked();
    bool CreateD2DLocked();
    bool DriverAllowed(bool warp);

    std::mutex factoryMutex_;
    std::mutex d3dMutex_;
    std::mutex d2dMutex_;
    std::mutex cacheMutex_;

    int32_t factoryState_ = 0; // 0 not tried, 1 ready, -1 failed
    int32_t d3dState_ = 0;
    int32_t d2dState_ = 0;
    std::atomic<int32_t> generation_{1};
    std::atomic<bool> prewarmStarted_{false};

    ComPtr<ID2D1Factory1> d2dFactory_;
    ComPtr<IDWriteFactory> dwriteFactory_;
    ComPtr<ID3D11Device> d3dDevice_;
    ComPtr<IDXGIDevice> dxgiDevice_;
    ComPtr<IDXGIFactory2> dxgiFactory_;
    ComPtr<ID2D1Device> d2dDevice_;
    ComPtr<IWICImagingFactory> wicFactory_;

    std::wstring textFamily_ = L"Segoe UI";
    std::wstring iconFamily_ = L"Segoe MDL2 Assets";
    std::map<std::wstring, ComPtr<IDWriteTextFormat>> textFormats_;
    std::wstring localeName_ = L"en-us";
    std::atomic<bool> usingWarp_{false};
    double factoryMs_ = 0, d3dMs_ = 0, d2dMs_ = 0; // creation timings, for diagnostics

    std::mutex filterMutex_;
    std::function<bool(bool)> deviceFilter_;
};

} // namespace Zembra::Widget::Detail
