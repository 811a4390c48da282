// The peer of the first-frame benchmark: the least a Win32 program does to put a Direct2D frame on
// screen (a window, a Direct3D 11 device, a flip swap chain, a Direct2D context, one cleared frame),
// timed the same way from process start.
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdio>

namespace {

// FILETIME values count 100 ns ticks, so the gap from process creation to now divided by 10,000 is
// milliseconds: 1,234,000 ticks give 123.4 ms. If GetProcessTimes fails, 0 is printed instead.
double MillisecondsSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    GetSystemTimeAsFileTime(&now);
    auto ticks = [](FILETIME t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(now) - ticks(created)) / 10000.0;
}

// Takes the pointer by reference so it is both released and nulled; a null pointer is skipped, so
// it can be called on any interface left unset.
template <class T> void Release(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    // Set before any window exists, so the window is created under per-monitor awareness.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // The default procedure is enough: the program handles no message itself and only needs a
    // surface to present to.
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"BareFirstFrame";
    RegisterClassExW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 640,
                                400, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return 1;
    ID3D11Device* device = nullptr;
    UINT flags = D3D11_CREATE_DEVICE_BGRA_SUPPORT;
    // Tries the hardware driver first and falls back to the WARP software device; BGRA support is
    // required for Direct2D to draw on the device's surfaces.
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, nullptr, 0,
                                 D3D11_SDK_VERSION, &device, nullptr, nullptr)) &&
        FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, flags, nullptr, 0, D3D11_SDK_VERSION,
                                 &device, nullptr, nullptr)))
        return 2;
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory2* factory = nullptr;
    // The swap chain must come from the factory that owns the device's adapter, so the factory is
    // reached from the device through its adapter.
    device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice));
    dxgiDevice->GetAdapter(&adapter);
    adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(&factory));
    // Width and height stay zero, so the swap chain takes the window's client size; the flip model
    // needs at least two buffers and a single sample.
    DXGI_SWAP_CHAIN_DESC1 desc = {};
    desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 2;
    desc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
    IDXGISwapChain1* swapChain = nullptr;
    if (FAILED(factory->CreateSwapChainForHwnd(device, hwnd, &desc, nullptr, nullptr, &swapChain))) return 3;
    ID2D1Factory1* d2d = nullptr;
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), nullptr,
                      reinterpret_cast<void**>(&d2d));
    ID2D1Device* d2dDevice = nullptr;
    ID2D1DeviceContext* context = nullptr;
    d2d->CreateDevice(dxgiDevice, &d2dDevice);
    d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context);
    IDXGISurface* surface = nullptr;
    swapChain->GetBuffer(0, __uuidof(IDXGISurface), reinterpret_cast<void**>(&surface));
    // A back buffer can only be a target, never a source, hence TARGET together with CANNOT_DRAW;
    // 96 DPI makes one device-independent pixel one pixel.
    D2D1_BITMAP_PROPERTIES1 props = {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE},
                                     96,
                                     96,
                                     D2D1_BITMAP_OPTIONS_TARGET | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
                                     nullptr};
    ID2D1Bitmap1* target = nullptr;
    if (FAILED(context->CreateBitmapFromDxgiSurface(surface, &props, &target))) return 4;
    context->SetTarget(target);
    context->BeginDraw();
    context->Clear(D2D1::ColorF(0.95f, 0.95f, 0.95f));
    context->EndDraw();
    // The time is taken only after Present returns, so it covers handing the one cleared frame to
    // the compositor.
    swapChain->Present(1, 0);
    std::printf("%.1f\n", MillisecondsSinceProcessStart());
    // Released in reverse order of creation, dependents before the objects they were made from.
    Release(target);
    Release(surface);
    Release(context);
    Release(d2dDevice);
    Release(d2d);
    Release(swapChain);
    Release(factory);
    Release(adapter);
    Release(dxgiDevice);
    Release(device);
    DestroyWindow(hwnd);
    return 0;
}
