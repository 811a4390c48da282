// COM ownership and per-thread initialisation shared by every layer of the program.
#pragma once

#include <objbase.h>
#include <unknwn.h>

#include <memory>
#include <utility>

namespace Zembra {

// Owns one reference to a COM interface and releases it when it goes away. Pointers are released
// on the thread that owns this object, which is the thread that obtained them.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p) : p_(p) { AddRef(); }
    ComPtr(const ComPtr& other) : p_(other.p_) { AddRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { Release(); }

    ComPtr& operator=(const ComPtr& other) {
        if (p_ != other.p_) {
            T* old = p_;
            p_ = other.p_;
            AddRef();
            if (old) old->Release();
        }
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        if (this != &other) {
            Release();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // For out-parameters: drops the current reference first.
    T** Put() {
        Release();
        return &p_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    void Reset() { Release(); }
    // Takes over a reference the caller already owns.
    void Attach(T* p) {
        Release();
        p_ = p;
    }
    [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }

    template <class U>
    HRESULT As(ComPtr<U>& out) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(__uuidof(U), out.PutVoid());
    }

private:
    void AddRef() {
        if (p_) p_->AddRef();
    }
    void Release() {
        if (T* p = std::exchange(p_, nullptr)) p->Release();
    }

    T* p_ = nullptr;
};

struct CoTaskMemDeleter {
    void operator()(void* p) const { CoTaskMemFree(p); }
};

// Memory the shell hands out with CoTaskMemAlloc (ID lists, known-folder paths).
template <class T>
using CoTaskMemPtr = std::unique_ptr<T, CoTaskMemDeleter>;

// Initialises COM (apartment-threaded) once for the calling thread and keeps it for the thread's
// life. Returns false only when COM cannot be used on this thread at all.
bool EnsureThreadCom();

// True once EnsureThreadCom has initialised COM on the calling thread.
bool ThreadComInitialized();

// COM for the lifetime of a scope, for worker threads that end.
class ComScope {
public:
    ComScope();
    ~ComScope();
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
    bool uninitialize_ = false;
};

// OLE (COM plus clipboard and drag and drop) for the lifetime of a scope: shell operations need it.
class OleScope {
public:
    OleScope();
    ~OleScope();
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

} // namespace Zembra
