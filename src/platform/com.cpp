#include "platform/com.h"

#include <ole2.h>

namespace Zembra {

namespace {
thread_local bool comInitialized = false;
}

bool EnsureThreadCom() {
    if (comInitialized) return true;
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // A thread already in the multithreaded apartment can still use COM; it keeps that apartment.
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return false;
    comInitialized = true;
    return true;
}

bool ThreadComInitialized() { return comInitialized; }

ComScope::ComScope() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    uninitialize_ = SUCCEEDED(hr);
    ok_ = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
}

ComScope::~ComScope() {
    if (uninitialize_) CoUninitialize();
}

OleScope::OleScope() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}

OleScope::~OleScope() {
    if (ok_) OleUninitialize();
}

} // namespace Zembra
