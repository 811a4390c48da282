/*
 * Tests a COM reference-counting smart pointer and per-thread COM start-up helpers. CountedObject
 * adjusts a caller's int on construction and on its final Release, so each test can see exactly
 * when the object dies. The tests trace reference counts through copy, move, self-assignment, As,
 * Put and Detach, then check that COM set-up reports success on repeated calls within one thread.
 */
#include "platform/com.h"

#include <gtest/gtest.h>

#include <thread>

using Zembra::ComPtr;

namespace {

// Counts its references; destroyed state is observable through the counter it points at.
class CountedObject : public IUnknown {
public:
    explicit CountedObject(int* live) : live_(live) { ++*live_; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Only IID_IUnknown succeeds, adding a reference as QueryInterface must; any other IID
        // nulls the out pointer.
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    // Kept out of line: inlined, the compiler cannot tell that only the last release deletes.
    __attribute__((noinline)) ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --refs_;
        if (left == 0) {
            --*live_;
            delete this;
        }
        return left;
    }
    ULONG Refs() const { return refs_; }

private:
    // Private, so the object can only die through Release.
    virtual ~CountedObject() = default;
    // Starts at 1 for the creation reference, which Attach takes over without an AddRef.
    ULONG refs_ = 1;
    int* live_;
};

} // namespace

TEST(ComPtr, CopiesMovesAndReleasesExactlyOnce) {
    int live = 0;
    auto* raw = new CountedObject(&live);
    {
        ComPtr<IUnknown> a;
        a.Attach(raw); // takes over the creation reference
        EXPECT_EQ(raw->Refs(), 1u);
        ComPtr<IUnknown> b = a;
        EXPECT_EQ(raw->Refs(), 2u);
        ComPtr<IUnknown> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(raw->Refs(), 2u);
        c = c; // self-assignment keeps the reference
        EXPECT_EQ(raw->Refs(), 2u);
        ComPtr<IUnknown> d;
        EXPECT_EQ(a.As(d), S_OK);
        // As queries through QueryInterface, which adds one: 2 held plus 1 makes 3.
        EXPECT_EQ(raw->Refs(), 3u);
        d = nullptr;
        c.Reset();
        // With d and c emptied, only a's reference is left, so the object is still alive.
        EXPECT_EQ(raw->Refs(), 1u);
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);
}

TEST(ComPtr, PutReleasesTheOldReferenceAndDetachHandsItOver) {
    int live = 0;
    ComPtr<IUnknown> p;
    p.Attach(new CountedObject(&live));
    // Put releases the held object first, so live is 0 before anything is written to the slot.
    IUnknown** slot = p.Put();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(*slot, nullptr);
    *slot = new CountedObject(&live);
    // Detach hands over the reference without releasing it; live stays 1 until the explicit
    // Release.
    IUnknown* detached = p.Detach();
    EXPECT_FALSE(p);
    EXPECT_EQ(live, 1);
    detached->Release();
    EXPECT_EQ(live, 0);

    ComPtr<IUnknown> empty;
    ComPtr<IUnknown> out;
    EXPECT_EQ(empty.As(out), E_POINTER);
}

TEST(ThreadCom, EachThreadInitialisesItsOwnApartmentOnce) {
    bool first = false, second = false, flagBefore = true, flagAfter = false;
    bool comScope = false, oleScope = false;
    std::thread worker([&] {
        flagBefore = Zembra::ThreadComInitialized();
        first = Zembra::EnsureThreadCom();
        // The second call is expected to report success too, on a thread already set up.
        second = Zembra::EnsureThreadCom();
        flagAfter = Zembra::ThreadComInitialized();
        CoUninitialize();
    });
    worker.join();
    std::thread scoped([&] {
        {
            // The OLE scope ends before the COM scope opens, so each sets up the thread on its
            // own.
            Zembra::OleScope ole;
            oleScope = ole.Ok();
        }
        Zembra::ComScope com;
        comScope = com.Ok();
    });
    scoped.join();
    EXPECT_FALSE(flagBefore);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(flagAfter);
    EXPECT_TRUE(oleScope);
    EXPECT_TRUE(comScope);
}
