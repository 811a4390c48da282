// The reference counting and interface lookup every COM object of ours that offers one interface
// shares.
#pragma once

#include <unknwn.h>

#include <atomic>

namespace App::Shell {

// Starts with one reference, owned by whoever made it; the last Release deletes it. The count is
// atomic because OLE may take and drop references from its own code.
template <class Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == __uuidof(Interface)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = --refs_;
        if (left == 0) delete this;
        return ULONG(left);
    }

protected:
    ComObject() = default;
    virtual ~ComObject() = default;

private:
    std::atomic<LONG> refs_{1};
};

} // namespace App::Shell
