/*
 * Tests WindowDropTarget, which is registered on the fixture's owner window, asks a DropHost which
 * folder is under the pointer, and passes each drag call on to that folder's IDropTarget, taken
 * from a source function the test replaces. The fake host, folder targets and data object count
 * what they are told and hold reference counts the tests check, while the test itself owns each
 * object. SetUp registers the target before any test calls it, and TearDown revokes it. The last
 * test covers OwnDragDropTarget, which decides whether a drag started here may drop on a given
 * folder.
 */
#include "app/shell/window_drop_target.h"

#include "drop_blocks.h"
#include "shell_test_support.h"

#include <map>

using App::Shell::DropHost;
using App::Shell::WindowDropTarget;
using Zembra::ComPtr;

namespace {

// Folders by the pointer's x coordinate; every other point is over no folder.
class FakeHost : public DropHost {
public:
    // Only the x coordinate picks the folder, so every call with POINTL{x, 5} is routed by x
    // alone. An empty string means the point is over no folder. asked lets a test see whether the
    // window target consulted the host at all.
    std::wstring DropTargetAt(Zembra::Widget::Point screen) override {
        ++asked;
        auto found = folders.find(LONG(screen.x));
        return found == folders.end() ? std::wstring() : found->second;
    }
    // The tests expect exactly one call per drag, whether the drag ends in DragLeave or in Drop.
    void DropLeave() override { ++leaves; }

    std::map<LONG, std::wstring> folders;
    int asked = 0;
    int leaves = 0;
};

// A folder's drop target that accepts or refuses and records what it is told.
class FakeFolderTarget : public IDropTarget {
public:
    // With accept false, DragEnter fails. hoverEffect masks the offered effects during enter and
    // over, and dropEffect masks them at the drop. For example, a_ {true, COPY, MOVE} offered
    // COPY|MOVE|LINK answers COPY while hovering and MOVE on the drop.
    FakeFolderTarget(bool accept, DWORD hoverEffect, DWORD dropEffect)
        : accept_(accept), hoverEffect_(hoverEffect), dropEffect_(dropEffect) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDropTarget) {
            *out = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // Release never frees the object, so a count back at 1 after a test shows that the window
    // target balanced every AddRef with a Release.
    ULONG STDMETHODCALLTYPE Release() override { return --refs; } // owned by the test
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        ++enters;
        // Refusal is signalled by failing DragEnter. The window target is expected to turn this
        // into DROPEFFECT_NONE.
        if (!accept_) return E_FAIL;
        *effect &= hoverEffect_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
        ++overs;
        *effect &= hoverEffect_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        ++leaves;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
        // The effect is recorded before masking, so a test can check that the folder was offered
        // the source's full allowed set and not the effect it hovered with.
        droppedWith = *effect;
        *effect &= dropEffect_;
        return S_OK;
    }

    ULONG refs = 1;
    int enters = 0, overs = 0, leaves = 0;
    DWORD droppedWith = 0;

private:
    bool accept_;
    DWORD hoverEffect_, dropEffect_;
};

// Data of a drag that offers one file list, made as the test says.
class FileListData : public IDataObject {
public:
    // list is the raw CF_HDROP block. list_ stays public so a test can swap it between DragEnter
    // and Drop.
    explicit FileListData(std::string list) : list_(std::move(list)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *out = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; } // owned by the test
    // Every call builds a fresh HGLOBAL from the current list_, so a change made after DragEnter
    // is what the drop reads. The zeroed medium has no pUnkForRelease, so the caller owns the
    // block.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
        *medium = {};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = ShellTest::GlobalBlock(list_);
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Only CF_HDROP in an HGLOBAL is offered. A null format or any other format is refused, and
    // GetData refuses in the same way.
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) ? S_OK
                                                                                         : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        if (out) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    ULONG refs = 1;
    std::string list_;
};

class DropTargetTest : public ShellTest::ShellFixture {
protected:
    void SetUp() override {
        ShellTest::ShellFixture::SetUp();
        // x values 10, 20 and 30 are folders. Any other x, such as 0, is over no folder unless a
        // test adds one.
        host_.folders = {{10, L"C:\\a"}, {20, L"C:\\b"}, {30, L"C:\\refusing"}};
        ASSERT_TRUE(target_.Register(Owner(), host_));
        // Each request is counted per folder in asked_. Any folder other than C:\a or C:\b gets
        // refusing_, which also serves C:\refusing.
        target_.SetFolderTargetSourceForTesting([this](const std::wstring& folder) {
            ++asked_[folder];
            return ComPtr<IDropTarget>(folder == L"C:\\a" ? &a_ : folder == L"C:\\b" ? &b_ : &refusing_);
        });
    }
    void TearDown() override {
        target_.Revoke();
        ShellTest::ShellFixture::TearDown();
    }
    IDropTarget* Target() { return target_.TargetForTesting(); }
    // Drives the target's IDropTarget directly, without a real OLE drag loop, and returns the
    // effect the target leaves. By default the source allows all three effects.
    DWORD Enter(LONG x, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                IDataObject* data = nullptr) {
        DWORD effect = allowed;
        EXPECT_EQ(Target()->DragEnter(data, MK_LBUTTON, POINTL{x, 5}, &effect), S_OK);
        return effect;
    }
    DWORD Over(LONG x, DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK) {
        DWORD effect = allowed;
        EXPECT_EQ(Target()->DragOver(MK_LBUTTON, POINTL{x, 5}, &effect), S_OK);
        return effect;
    }

    FakeHost host_;
    WindowDropTarget target_;
    FakeFolderTarget a_{true, DROPEFFECT_COPY, DROPEFFECT_MOVE};
    FakeFolderTarget b_{true, DROPEFFECT_MOVE, DROPEFFECT_MOVE};
    FakeFolderTarget refusing_{false, 0, 0};
    std::map<std::wstring, int> asked_;
};

} // namespace

// The pointer goes 10, then 20, then 0. a_ answers COPY, then a_ is left and b_ entered for MOVE,
// then b_ is left and nothing is under the pointer, giving NONE. The host hears DropLeave only at
// the final DragLeave.
TEST_F(DropTargetTest, EachFolderUnderThePointerAnswersWithItsOwnEffect) {
    EXPECT_EQ(Enter(10), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(Over(10), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(a_.enters, 1);
    EXPECT_EQ(a_.overs, 1);
    EXPECT_EQ(Over(20), DWORD(DROPEFFECT_MOVE));
    EXPECT_EQ(a_.leaves, 1);
    EXPECT_EQ(Over(0), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(b_.leaves, 1);
    EXPECT_EQ(Target()->DragLeave(), S_OK);
    EXPECT_EQ(host_.leaves, 1);
    EXPECT_EQ(a_.refs, 1u);
    EXPECT_EQ(b_.refs, 1u);
}

// The refusal is remembered for the folder under the pointer, so three calls at 30 ask once. After
// passing over 10 and coming back, the folder is asked again, and the count becomes 2.
TEST_F(DropTargetTest, ARefusingFolderIsNotAskedAgainWhileThePointerStaysOnIt) {
    EXPECT_EQ(Enter(30), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(Over(30), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(Over(30), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(asked_[L"C:\\refusing"], 1);
    EXPECT_EQ(Over(10), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(Over(30), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(asked_[L"C:\\refusing"], 2);
    EXPECT_EQ(a_.leaves, 1);
    Target()->DragLeave();
}

// a_ hovered with COPY but receives the full COPY|MOVE|LINK at the drop. Its dropEffect then
// narrows the answer to MOVE.
TEST_F(DropTargetTest, DropLetsTheFolderChooseAmongTheSourcesAllowedEffects) {
    const DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    EXPECT_EQ(Enter(10, allowed), DWORD(DROPEFFECT_COPY));
    DWORD effect = allowed;
    EXPECT_EQ(Target()->Drop(nullptr, MK_RBUTTON, POINTL{10, 5}, &effect), S_OK);
    EXPECT_EQ(a_.droppedWith, allowed);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_MOVE));
    EXPECT_EQ(host_.leaves, 1);
    EXPECT_EQ(a_.refs, 1u);
}

// Moving from C:\a to C:\A must count as a change of folder, so a_ is left, upper is entered, and
// the drop goes to upper alone.
TEST_F(DropTargetTest, FoldersWhoseNamesDifferOnlyInCaseAreTwoTargets) {
    // A case-sensitive folder can hold both a and A.
    FakeFolderTarget upper{true, DROPEFFECT_LINK, DROPEFFECT_LINK};
    host_.folders[40] = L"C:\\A";
    target_.SetFolderTargetSourceForTesting([this, &upper](const std::wstring& folder) {
        ++asked_[folder];
        return ComPtr<IDropTarget>(folder == L"C:\\a" ? &a_ : folder == L"C:\\A" ? &upper : &refusing_);
    });
    const DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    EXPECT_EQ(Enter(10, allowed), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(Over(40, allowed), DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(a_.leaves, 1);
    EXPECT_EQ(upper.enters, 1);
    DWORD effect = allowed;
    EXPECT_EQ(Target()->Drop(nullptr, MK_LBUTTON, POINTL{40, 5}, &effect), S_OK);
    EXPECT_EQ(upper.droppedWith, allowed);
    EXPECT_EQ(a_.droppedWith, 0u) << "dropped into the folder the pointer left";
    EXPECT_EQ(effect, DWORD(DROPEFFECT_LINK));
    EXPECT_EQ(upper.refs, 1u);
}

// An empty asked_ shows the folder source was never called for a point over no folder.
TEST_F(DropTargetTest, DropOutsideAnyFolderDoesNothing) {
    Enter(0);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(Target()->Drop(nullptr, 0, POINTL{0, 5}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(host_.leaves, 1);
}

// held keeps the object alive after Revoke. The second RegisterDragDrop succeeding shows the
// window was freed. Late calls must then answer NONE without reaching the host.
TEST_F(DropTargetTest, RevokeEndsTheRegistrationAndLateCallsFindNoHost) {
    ComPtr<IDropTarget> held(Target());
    EXPECT_EQ(RegisterDragDrop(Owner(), held.Get()), DRAGDROP_E_ALREADYREGISTERED);
    target_.Revoke();
    EXPECT_EQ(target_.TargetForTesting(), nullptr);
    EXPECT_EQ(RegisterDragDrop(Owner(), held.Get()), S_OK);
    EXPECT_EQ(RevokeDragDrop(Owner()), S_OK);

    int askedBefore = host_.asked;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(held->DragOver(0, POINTL{10, 5}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    held->DragLeave();
    EXPECT_EQ(host_.asked, askedBefore);
    EXPECT_EQ(host_.leaves, 0);
}

// The second Register routes later calls to other instead of host_. Registering on a null window
// fails.
TEST_F(DropTargetTest, RegisterTwiceReplacesTheFirstRegistration) {
    FakeHost other;
    ASSERT_TRUE(target_.Register(Owner(), other));
    DWORD effect = DROPEFFECT_COPY;
    Target()->DragOver(0, POINTL{10, 5}, &effect);
    EXPECT_EQ(other.asked, 1);
    EXPECT_EQ(host_.asked, 0);
    EXPECT_FALSE(WindowDropTarget().Register(nullptr, other));
}

// Each broken block must give NONE at both enter and drop and must never reach the folder source.
// The well-formed one hovers as COPY and drops as a_'s MOVE.
TEST_F(DropTargetTest, AFileListThatLeavesItsBlockReachesNoFolder) {
    using ShellTest::DropBlock;
    const DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    std::string good = DropBlock({L"C:\\x\\one.txt"}, true);
    struct Case {
        const char* name;
        std::string list;
        DWORD effect;
    };
    const Case cases[] = {
        {"well formed", good, DROPEFFECT_COPY},
        {"offset past the end", ShellTest::WithOffset(good, 0x7FFFFFF0), DROPEFFECT_NONE},
        {"smaller than its header", good.substr(0, 8), DROPEFFECT_NONE},
        {"names without the double null", good.substr(0, good.size() - 2), DROPEFFECT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileListData data(c.list);
        // a_ and asked_ are shared by every case, so they are reset before each one.
        a_.droppedWith = 0;
        asked_.clear();
        EXPECT_EQ(Enter(10, allowed, &data), c.effect);
        DWORD effect = allowed;
        EXPECT_EQ(Target()->Drop(&data, 0, POINTL{10, 5}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect == DROPEFFECT_NONE ? DWORD(DROPEFFECT_NONE) : DWORD(DROPEFFECT_MOVE));
        EXPECT_EQ(a_.droppedWith, c.effect == DROPEFFECT_NONE ? 0 : allowed);
        EXPECT_EQ(asked_.empty(), c.effect == DROPEFFECT_NONE);
        EXPECT_EQ(data.refs, 1u);
    }
}

// The list is valid at DragEnter but is replaced before the drop, so the target has to check it
// again at the drop. a_ is told DragLeave, not Drop.
TEST_F(DropTargetTest, DataThatTurnsHostileAtTheDropIsNotDropped) {
    std::string good = ShellTest::DropBlock({L"C:\\x\\one.txt"}, true);
    FileListData data(good);
    EXPECT_EQ(Enter(10, DROPEFFECT_COPY, &data), DWORD(DROPEFFECT_COPY));
    data.list_ = ShellTest::WithOffset(good, 0x7FFFFFF0);
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(Target()->Drop(&data, 0, POINTL{10, 5}, &effect), S_OK);
    EXPECT_EQ(effect, DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(a_.droppedWith, 0u);
    EXPECT_EQ(a_.leaves, 1);
    EXPECT_EQ(data.refs, 1u);
}

// The result is the folder to drop into, or empty when the drop is refused. The cases show
// comparisons ignore case and a trailing backslash, match whole path parts only (photos2 is
// allowed), and let a folder row named like the source folder through.
TEST(OwnDragDropTarget, RefusesTheSourceTheItemsAndTheirInsides) {
    const std::vector<std::wstring> dragged = {L"C:\\work\\photos", L"C:\\work\\notes.txt"};
    struct Case {
        const wchar_t* target;
        bool overFolderRow;
        const wchar_t* result;
    } cases[] = {
        {L"C:\\work", false, L""},                          // back where they came from
        {L"c:\\WORK\\", false, L""},                        // the same folder, written otherwise
        {L"C:\\work", true, L"C:\\work"},                   // a folder row named like it (a tab, say)
        {L"C:\\work\\photos", true, L""},                   // onto itself
        {L"C:\\Work\\Photos\\2024\\may", true, L""},        // into its own inside
        {L"C:\\work\\photos2", true, L"C:\\work\\photos2"}, // a sibling with a longer name
        {L"D:\\backup", true, L"D:\\backup"},
        {L"", true, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(App::Shell::OwnDragDropTarget(c.target, c.overFolderRow, L"C:\\work", dragged), c.result)
            << c.target;
    // With no dragged items, the drag is not one of ours, so the source folder itself is a valid
    // target.
    EXPECT_EQ(App::Shell::OwnDragDropTarget(L"C:\\work", false, L"C:\\work", {}), L"C:\\work")
        << "another program's drag";
}
