/*
 * Exercises Host, which routes pointer, key and character input into a widget tree and keeps its
 * focus, hover, capture, pressed, access-key and layout state. Tree gives each test a host whose
 * root is laid out at 100 x 100. Most tests then stack Probe widgets from TestWidgets and set
 * their handlers as lambdas. The tests follow a press bubbling from the hit widget up through
 * enabled ancestors until one handles it, including handlers that remove widgets or destroy the
 * host mid-dispatch. They check that focus moves by Tab, arrows, access keys and presses while
 * skipping unavailable widgets. Host subclasses override ButtonStillDown, SetPointerCapture and
 * RequestRender to observe or steer what the host asks of its window.
 */
#include "test_widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace TestWidgets;

namespace {

constexpr uint32_t VkTab = 0x09, VkLeft = 0x25, VkRight = 0x27, VkDown = 0x28;

KeyEvent Key(uint32_t key, uint8_t modifiers = 0) {
    return KeyEvent{key, 0, modifiers};
}

PointerEvent Press(float x, float y) {
    return PointerEvent{{x, y}, 1, 0, 1};
}

// A host whose root fills 100 x 100 after layout.
struct Tree {
    // host is declared before root, so it is built first and root's initializer can call SetRoot
    // on it. Swapping the two members would call SetRoot through an empty pointer.
    std::unique_ptr<Host> host = std::make_unique<Host>();
    Widget* root = host->SetRoot(std::make_unique<Widget>());

    void Layout() {
        host->Resize({100, 100});
        host->UpdateLayout();
    }
};

// Counts focused widgets in the subtree. Tests use it to show that exactly one is focused.
int FocusedFlags(Widget& w) {
    int n = w.IsFocused() ? 1 : 0;
    for (auto& child : w.Children())
        n += FocusedFlags(*child);
    return n;
}

} // namespace

// grandparent > parent > leaf, all filling the host; the leaf's press handler does the damage.
TEST(HostDispatch, HandlerThatRemovesWidgetsOrTheHostEndsTheBubblingSafely) {
    enum Damage { RemoveSelf, RemoveSelfUnhandled, RemoveParent, ClearRoot, DestroyHost, HideSelf };
    const struct {
        const char* name;
        Damage damage;
    } cases[] = {
        {"deletes itself and reports handled", RemoveSelf},
        {"deletes itself and reports unhandled", RemoveSelfUnhandled},
        {"deletes its parent", RemoveParent},
        {"replaces the whole tree", ClearRoot},
        {"destroys the host", DestroyHost},
        {"hides itself and reports handled", HideSelf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        Probe* grandparent = Add(*t.root);
        Probe* parent = Add(*grandparent);
        Probe* leaf = Add(*parent);
        bool grandparentCalled = false;
        grandparent->onPointerDown = [&] { return grandparentCalled = true; };
        parent->onPointerDown = [&] { return true; };
        // Each case damages the tree, or the host, from inside the press that the host is still
        // dispatching. The handler still returns afterward, including when leaf itself has just
        // been freed.
        leaf->onPointerDown = [&, damage = c.damage] {
            switch (damage) {
            case RemoveSelf:
                parent->RemoveChild(leaf);
                return true;
            case RemoveSelfUnhandled:
                parent->RemoveChild(leaf);
                return false;
            case RemoveParent:
                grandparent->RemoveChild(parent);
                return true;
            case ClearRoot:
                t.host->SetRoot(std::make_unique<Widget>());
                return true;
            case DestroyHost:
                t.host.reset();
                return true;
            case HideSelf:
                leaf->SetVisible(false);
                return true;
            }
            return false;
        };
        t.Layout();
        // Every case reports the press unhandled, even those whose handler returns true, and
        // grandparent's handler never runs. Damage during a handler ends the bubbling instead of
        // passing the press on.
        EXPECT_FALSE(t.host->PointerDown(Press(10, 10)));
        EXPECT_FALSE(grandparentCalled);
        // DestroyHost left t.host empty, so capture and pressed state are checked only when a host
        // remains.
        if (t.host) {
            EXPECT_EQ(t.host->Captured(), nullptr);
            EXPECT_EQ(t.host->Pressed(), nullptr);
        }
    }
}

TEST(HostDispatch, BubblesPastDisabledWidgetsToTheFirstThatHandles) {
    Tree t;
    Probe* outer = Add(*t.root);
    Probe* disabled = Add(*outer);
    Probe* leaf = Add(*disabled);
    int calls = 0;
    outer->onPointerDown = [&] {
        ++calls;
        return true;
    };
    disabled->onPointerDown = [&] {
        ++calls;
        return true;
    };
    leaf->onPointerDown = [&] {
        ++calls;
        return false;
    };
    disabled->SetEnabled(false);
    t.Layout();
    // leaf is enabled itself, but it sits under a disabled widget. Both are skipped, so the press
    // goes straight to outer and only outer's handler counts.
    EXPECT_EQ(t.host->BubblePointerDown(leaf, Press(5, 5)), outer);
    EXPECT_EQ(calls, 1); // neither the disabled widget nor its descendant was called

    // A handled press captures the handler and marks it pressed; the release clears both.
    EXPECT_TRUE(t.host->PointerDown(Press(5, 5)));
    EXPECT_EQ(t.host->Captured(), outer);
    EXPECT_TRUE(outer->IsPressed());
    // A release far outside the host still ends capture and the pressed state.
    t.host->PointerUp({{200, 200}});
    EXPECT_EQ(t.host->Captured(), nullptr);
    EXPECT_FALSE(outer->IsPressed());
}

TEST(HostHover, MovesAlongTheChainAndForgetsRemovedWidgets) {
    Tree t;
    Probe* row = Add(*t.root);
    Probe* a = Add(*row);
    Probe* b = Add(*row);
    t.Layout();
    // Arranging by hand splits the row into two halves after the host's layout pass.
    a->Arrange({0, 0, 50, 100});
    b->Arrange({50, 0, 50, 100});

    // Hover covers the whole ancestor chain, so row is hovered through a. Moving to b leaves a and
    // enters b, while row, shared by both, gets no extra enter or leave.
    t.host->PointerMove({{10, 10}});
    EXPECT_EQ(t.host->Hovered(), a);
    EXPECT_TRUE(row->IsHovered());
    t.host->PointerMove({{60, 10}});
    EXPECT_EQ(t.host->Hovered(), b);
    EXPECT_EQ(a->leaves, 1);
    EXPECT_EQ(b->enters, 1);
    EXPECT_EQ(row->enters, 1); // the shared ancestor stays hovered
    EXPECT_EQ(row->leaves, 0);
    t.host->PointerLeave();
    EXPECT_EQ(b->leaves, 1);
    EXPECT_FALSE(row->IsHovered());

    t.host->PointerMove({{10, 10}});
    // Removing the hovered widget clears Hovered and the hovered flag of its former ancestors.
    row->RemoveChild(a);
    EXPECT_EQ(t.host->Hovered(), nullptr);
    EXPECT_FALSE(row->IsHovered());
}

TEST(HostFocus, RefusesWidgetsThatCannotTakeFocus) {
    Tree t, other;
    Probe* plain = Add(*t.root);
    // The trailing true makes the probe focusable. plain lacks it and is refused for that reason
    // alone. The others are refused for being disabled, under a hidden parent, outside any host,
    // or in another host.
    Probe* disabled = Add(*t.root, 0.0f, 0.0f, true);
    Probe* insideHidden = Add(*Add(*t.root), 0.0f, 0.0f, true);
    Probe* foreign = Add(*other.root, 0.0f, 0.0f, true);
    disabled->SetEnabled(false);
    insideHidden->Parent()->SetVisible(false);
    Probe loose(0, 0, true);
    for (Widget* w : std::initializer_list<Widget*>{plain, disabled, insideHidden, &loose}) {
        EXPECT_FALSE(t.host->SetFocus(w, FocusReason::Programmatic)) << w->TypeName();
        EXPECT_FALSE(w->Focus(FocusReason::Programmatic)) << w->TypeName();
    }
    EXPECT_FALSE(t.host->SetFocus(foreign, FocusReason::Programmatic)); // belongs to another host
    EXPECT_EQ(t.host->Focused(), nullptr);
    EXPECT_EQ(other.host->Focused(), nullptr);
}

TEST(HostFocus, FocusVisualsFollowTheReason) {
    Tree t;
    Probe* a = Add(*t.root, 0.0f, 0.0f, true);
    Probe* b = Add(*t.root, 0.0f, 0.0f, true);
    // Keyboard focus and then programmatic focus both show visuals. Pointer focus hides them. A
    // second Keyboard focus on a, which already has focus, only shows them again and adds no
    // focusChanges entry.
    EXPECT_TRUE(a->Focus(FocusReason::Keyboard));
    EXPECT_TRUE(a->ShowsFocusVisual());
    EXPECT_TRUE(b->Focus(FocusReason::Programmatic));
    EXPECT_TRUE(b->ShowsFocusVisual());
    EXPECT_TRUE(a->Focus(FocusReason::Pointer));
    EXPECT_FALSE(a->ShowsFocusVisual());
    EXPECT_TRUE(a->Focus(FocusReason::Keyboard)); // already focused: only the visuals appear
    EXPECT_TRUE(a->ShowsFocusVisual());
    EXPECT_EQ(a->focusChanges, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(b->focusChanges, (std::vector<bool>{true, false}));
}

TEST(HostFocus, HooksThatMoveFocusLeaveExactlyOneWidgetFocused) {
    const struct {
        const char* name;
        bool fromOld; // the hook runs on the widget losing focus, else on the one gaining it
    } cases[] = {{"losing widget moves focus", true}, {"gaining widget moves focus", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        Probe* old = Add(*t.root, 0.0f, 0.0f, true);
        Probe* target = Add(*t.root, 0.0f, 0.0f, true);
        Probe* third = Add(*t.root, 0.0f, 0.0f, true);
        old->Focus(FocusReason::Programmatic);
        Probe* hooked = c.fromOld ? old : target;
        bool moved = false;
        // moved lets the hook move focus only once. Its own later notifications, raised by that
        // move, do nothing.
        hooked->onFocusChanged = [&](bool) {
            if (moved) return;
            moved = true;
            third->Focus(FocusReason::Programmatic);
        };
        target->Focus(FocusReason::Programmatic);
        // However the hook interleaves with target's Focus, the last request wins: only third ends
        // up focused.
        EXPECT_EQ(FocusedFlags(*t.root), 1);
        EXPECT_EQ(t.host->Focused(), third);
        EXPECT_TRUE(third->IsFocused());
    }
}

TEST(HostFocus, PressFocusesTheNearestFocusableAncestorWithoutVisuals) {
    Tree t;
    Probe* field = Add(*t.root, 0.0f, 0.0f, true);
    Probe* inner = Add(*field);
    t.Layout();
    // Clears focus first so the press alone decides the result.
    t.host->SetFocus(nullptr, FocusReason::Keyboard);
    t.host->PointerDown(Press(50, 50));
    // The press hits inner, which is not focusable, and focus goes to field, its nearest focusable
    // ancestor. Being a pointer focus, it shows no visual.
    EXPECT_EQ(t.host->Hovered(), inner);
    EXPECT_EQ(t.host->Focused(), field);
    EXPECT_FALSE(field->ShowsFocusVisual());
}

TEST(HostFocus, HidingOrDisablingASubtreeMovesFocusOutOfIt) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hide" : "disable");
        Tree t;
        Widget* pane = Add<Widget>(*t.root);
        Probe* field = Add(*pane, 0.0f, 0.0f, true);
        int keys = 0;
        // The handler counts each key and always reports it handled.
        field->onKeyDown = [&] { return ++keys > 0; };
        field->Focus(FocusReason::Keyboard);
        if (hide)
            pane->SetVisible(false);
        else
            pane->SetEnabled(false);
        // Hiding or disabling an ancestor pane takes focus from the field inside it. The field
        // sees the loss, and a later key no longer reaches it.
        EXPECT_EQ(t.host->Focused(), nullptr);
        EXPECT_FALSE(field->IsFocused());
        EXPECT_EQ(field->focusChanges, (std::vector<bool>{true, false}));
        t.host->KeyDown(Key(0x2E)); // Delete
        EXPECT_EQ(keys, 0);
    }
}

// Counts its capture losses; pressing it takes the capture.
class Grabber : public Probe {
public:
    // Handles every press, so it takes the capture. OnCaptureLost counts how often the host takes
    // the capture away.
    int captureLosses = 0;
    Grabber() {
        onPointerDown = [] { return true; };
    }
    void OnCaptureLost() override { ++captureLosses; }
};

TEST(HostActivation, DeactivationLetsGoOfTheCapturedAndPressedWidget) {
    Tree t;
    auto* grabber = Add<Grabber>(*t.root);
    // grabber covers x 0 to 50 and beside starts at x 60, so the press at 10 hits grabber and the
    // one at 80 hits beside.
    grabber->SetWidth(50);
    grabber->SetHorizontalAlignment(Alignment::Start);
    Probe* beside = Add(*t.root);
    beside->SetMargin({60, 0, 0, 0});
    t.Layout();
    t.host->PointerDown(Press(10, 10));
    ASSERT_EQ(t.host->Captured(), grabber);
    ASSERT_TRUE(grabber->IsPressed());
    // Deactivation drops capture and the pressed state, and calls OnCaptureLost once.
    t.host->SetActive(false);
    EXPECT_EQ(t.host->Captured(), nullptr);
    EXPECT_EQ(t.host->Pressed(), nullptr);
    EXPECT_FALSE(grabber->IsPressed());
    EXPECT_EQ(grabber->captureLosses, 1);
    // Back again, a press elsewhere goes to the widget under it, not to the old capture holder.
    t.host->SetActive(true);
    int besidePresses = 0;
    beside->onPointerDown = [&] { return ++besidePresses > 0; };
    t.host->PointerDown(Press(80, 10));
    EXPECT_EQ(besidePresses, 1);
    EXPECT_EQ(t.host->Captured(), beside);
}

// Says which button is still down, as a window reads it from the system, and counts captures.
class ButtonHost : public Host {
public:
    // buttonDown stands in for what the platform reports about the button. captures counts
    // requests to take capture and ignores releases.
    bool buttonDown = true;
    int captures = 0;
    bool ButtonStillDown(uint8_t) override { return buttonDown; }
    void SetPointerCapture(bool capture) override { captures += capture ? 1 : 0; }
};

TEST(HostPointer, APressThatEndedWhileItsHandlerRanTakesNoCapture) {
    // The handler runs a nested loop (a message box after a double click); meanwhile the button
    // is let go, over this host (which hears of it, whatever the platform says) or over the
    // message box (which only the platform knows).
    enum class Release { None, HereDuringTheHandler, Elsewhere };
    for (Release release : {Release::None, Release::HereDuringTheHandler, Release::Elsewhere}) {
        SCOPED_TRACE(int(release));
        ButtonHost host;
        Widget* root = host.SetRoot(std::make_unique<Widget>());
        auto* list = Add<Grabber>(*root);
        Probe* below = Add(*root);
        below->SetMargin({0, 50, 0, 0});
        list->SetHeight(50);
        list->SetVerticalAlignment(Alignment::Start);
        host.Resize({100, 100});
        host.UpdateLayout();
        // HereDuringTheHandler delivers the release to the host while the handler runs. Elsewhere
        // only sets buttonDown false, so the host can learn of the release only through
        // ButtonStillDown. In both cases the press ends with no capture, no pressed widget and no
        // capture request.
        list->onPointerDown = [&] {
            if (release == Release::HereDuringTheHandler) host.PointerUp(PointerEvent{{10, 10}, 1, 0, 0});
            host.buttonDown = release != Release::Elsewhere;
            return true;
        };
        EXPECT_TRUE(host.PointerDown(Press(10, 10)));
        // Only when the button is still down does the press keep list captured and pressed, with
        // one capture request. The release then ends it.
        const bool held = release == Release::None;
        EXPECT_EQ(host.Captured(), held ? list : nullptr);
        EXPECT_EQ(host.Pressed(), held ? list : nullptr);
        EXPECT_EQ(host.captures, held ? 1 : 0);
        if (held) host.PointerUp(PointerEvent{{10, 10}, 1, 0, 0});
        // The next click goes where it lands.
        int belowPresses = 0;
        below->onPointerDown = [&] { return ++belowPresses > 0; };
        // The button is down again for the next press at y 80, which lands on below because list
        // is 50 tall and aligned to the top.
        host.buttonDown = true;
        host.PointerDown(Press(10, 80));
        EXPECT_EQ(belowPresses, 1);
        EXPECT_EQ(host.Captured(), below);
    }
}

// Invalidates another widget's layout while it is arranged, once.
class Nudger : public Probe {
public:
    Widget* other = nullptr;
    bool nudged = false;
    // Invalidates other's layout once, from inside the arrange pass, so the pass ends with work
    // still pending.
    void OnArrange(Size s) override {
        Probe::OnArrange(s);
        if (!nudged && other) {
            nudged = true;
            other->InvalidateLayout();
        }
    }
};

class CountingHost : public Host {
public:
    int renderRequests = 0;
    void RequestRender() override { ++renderRequests; }
};

TEST(HostLayout, ALayoutInvalidatedDuringThePassGetsAFrameOfItsOwn) {
    CountingHost host;
    Widget* root = host.SetRoot(std::make_unique<Widget>());
    auto* nudger = Add<Nudger>(*root);
    nudger->other = Add(*root);
    host.Resize({100, 100});
    host.UpdateLayout();
    // The invalidation made during the pass leaves the layout dirty and a render requested.
    EXPECT_TRUE(host.LayoutDirty());
    EXPECT_TRUE(host.RenderRequested());
    const int requests = host.renderRequests;
    EXPECT_GE(requests, 1);
    // nudged is already true, so this pass invalidates nothing and asks for no frame.
    host.UpdateLayout(); // nothing changes during this pass: no frame follows
    EXPECT_FALSE(host.LayoutDirty());
    EXPECT_FALSE(host.RenderRequested());
    EXPECT_EQ(host.renderRequests, requests);
    // Many changes before the next paint ask for one frame.
    nudger->Invalidate();
    nudger->InvalidateLayout();
    host.Invalidate();
    host.RequestLayout();
    // Four changes before the next paint add exactly one RequestRender call, because the first
    // request is still pending when the rest arrive.
    EXPECT_EQ(host.renderRequests, requests + 1);
}

// A rename editor: it commits and removes itself when it loses focus. Its memory is spoiled when it
// is freed, so any use after that fails at once instead of reading what happened to remain.
class SelfRemovingEditor : public Probe {
public:
    // The true makes the editor focusable.
    SelfRemovingEditor() : Probe(0, 0, true) {}
    void OnFocusChanged(bool focused) override {
        // The owning pointer that RemoveChild returns is dropped at once, so the editor is freed
        // inside its own focus-loss hook.
        if (!focused) Parent()->RemoveChild(this);
    }
    static void operator delete(void* p, size_t size) {
        std::memset(p, 0xDD, size);
        ::operator delete(p);
    }
};

TEST(HostFocus, AFocusLossHookMayDestroyTheWidgetBeingHiddenOrDisabled) {
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hide" : "disable");
        Tree t;
        Probe* other = Add(*t.root, 0.0f, 0.0f, true);
        auto* editor = Add<SelfRemovingEditor>(*t.root);
        editor->Focus(FocusReason::Keyboard);
        if (hide)
            editor->SetVisible(false);
        else
            editor->SetEnabled(false);
        // Only other remains, so the editor was removed while it was being hidden or disabled.
        ASSERT_EQ(t.root->Children().size(), 1u);
        EXPECT_EQ(t.host->Focused(), nullptr);
        // The host still moves focus normally after the editor freed itself mid-change.
        EXPECT_TRUE(other->Focus(FocusReason::Keyboard));
    }
}

// root: a, hidden{h}, disabled{d}, notTabStop, b
TEST(HostFocus, TabWrapsAndSkipsHiddenDisabledAndNonTabStops) {
    Tree t;
    Probe* a = Add(*t.root, 0.0f, 0.0f, true);
    // Add returns the inner focusable probe, and its wrapper parent is then hidden, or disabled on
    // the next line. The probe on the line after it only loses its tab stop.
    Add(*Add(*t.root), 0.0f, 0.0f, true)->Parent()->SetVisible(false);
    Add(*Add(*t.root), 0.0f, 0.0f, true)->Parent()->SetEnabled(false);
    Add(*t.root, 0.0f, 0.0f, true)->SetTabStop(false);
    Probe* b = Add(*t.root, 0.0f, 0.0f, true);

    const struct {
        uint8_t modifiers;
        Widget* expected;
    } presses[] = {
        {0, a}, {0, b}, {0, a}, {Modifiers::Shift, b}, {Modifiers::Shift, a}, {Modifiers::Shift, b}};
    for (const auto& p : presses) {
        EXPECT_TRUE(t.host->KeyDown(Key(VkTab, p.modifiers)));
        EXPECT_EQ(t.host->Focused(), p.expected);
    }
    EXPECT_TRUE(t.host->FocusVisualsShown());

    Tree empty;
    // With no focusable widget in the tree, MoveFocus reports false.
    EXPECT_FALSE(empty.host->MoveFocus(true));
    t.host->SetFocus(nullptr, FocusReason::Programmatic);
    EXPECT_TRUE(t.host->MoveFocus(false));
    EXPECT_EQ(t.host->Focused(), b); // Shift+Tab from nothing takes the last
}

TEST(HostFocus, ArrowKeysMoveWithinTheNearestGroupOnly) {
    Tree t;
    Widget* group = Add<Widget>(*t.root);
    group->SetArrowGroup(true);
    Probe* one = Add(*group, 0.0f, 0.0f, true);
    Probe* two = Add(*Add<Widget>(*group), 0.0f, 0.0f, true);
    Probe* three = Add(*group, 0.0f, 0.0f, true);
    Probe* outside = Add(*t.root, 0.0f, 0.0f, true);

    // two sits inside a plain widget within the group and still takes its place in the group's
    // order.
    one->Focus(FocusReason::Pointer);
    EXPECT_TRUE(t.host->KeyDown(Key(VkRight)));
    EXPECT_EQ(t.host->Focused(), two);
    EXPECT_TRUE(t.host->KeyDown(Key(VkDown)));
    EXPECT_TRUE(t.host->KeyDown(Key(VkDown)));
    // Right goes from one to two, then Down twice goes to three and wraps to one. Left from one
    // wraps back to three.
    EXPECT_EQ(t.host->Focused(), one); // wrapped
    EXPECT_TRUE(t.host->KeyDown(Key(VkLeft)));
    EXPECT_EQ(t.host->Focused(), three);
    // Focus began by pointer, but moving by arrow shows the focus visual.
    EXPECT_TRUE(three->ShowsFocusVisual());
    // An arrow with Shift is not handled.
    EXPECT_FALSE(t.host->KeyDown(Key(VkRight, Modifiers::Shift)));

    outside->Focus(FocusReason::Programmatic);
    // outside is in no arrow group, so the arrow is unhandled and focus stays.
    EXPECT_FALSE(t.host->KeyDown(Key(VkRight)));
    EXPECT_EQ(t.host->Focused(), outside);
}

TEST(HostAccessKeys, UniqueKeyActivatesDuplicatesCycleFocusWithoutActivating) {
    Tree t;
    Probe* save = Add(*t.root, 0.0f, 0.0f, true);
    Probe* search = Add(*t.root, 0.0f, 0.0f, true);
    Probe* hiddenS = Add(*t.root, 0.0f, 0.0f, true);
    Probe* open = Add(*t.root, 0.0f, 0.0f, true);
    save->accessKey = search->accessKey = hiddenS->accessKey = L'S';
    open->accessKey = L'O';
    hiddenS->SetVisible(false);

    // Lowercase o matches the key set as uppercase O. Its owner is unique, so it is activated.
    EXPECT_TRUE(t.host->Char({L'o', 0, true}));
    EXPECT_EQ(open->accessKeyPresses, 1);

    const Widget* expected[] = {save, search, save};
    // Three widgets share S, but the hidden one is skipped. Each press only moves focus between
    // save and search, wrapping, and activates none of them.
    for (const Widget* w : expected) {
        EXPECT_TRUE(t.host->Char({L's', 0, true}));
        EXPECT_EQ(t.host->Focused(), w);
    }
    EXPECT_EQ(save->accessKeyPresses + search->accessKeyPresses + hiddenS->accessKeyPresses, 0);
    EXPECT_FALSE(t.host->Char({L'z', 0, true}));
    // z has no owner, and a code point above 0xFFFF matches no key. Both are refused.
    EXPECT_FALSE(t.host->Char({0x1F600, 0, true}));
}

TEST(HostAccessKeys, AltShowsUnderlinesUntilEscapeOrAClick) {
    Tree t;
    t.Layout();
    EXPECT_FALSE(t.host->KeyDown(Key(0x12)));
    EXPECT_TRUE(t.host->AccessKeysShown());
    EXPECT_FALSE(t.host->KeyDown(Key(0x12)));
    // The key returns false each time, so it is not consumed. It shows the underlines, and
    // pressing it twice keeps them shown.
    EXPECT_TRUE(t.host->AccessKeysShown()); // a second Alt does not toggle them off
    t.host->KeyDown(Key(0x1B));
    EXPECT_FALSE(t.host->AccessKeysShown());
    t.host->KeyDown(Key(0x12));
    t.host->PointerDown(Press(1, 1));
    EXPECT_FALSE(t.host->AccessKeysShown());
    // AltGr comes as Ctrl+Alt to type a character: it is no Alt press.
    EXPECT_FALSE(t.host->KeyDown(Key(0x11, Modifiers::Ctrl)));
    EXPECT_FALSE(t.host->KeyDown(Key(0x12, Modifiers::Ctrl | Modifiers::Alt)));
    EXPECT_FALSE(t.host->AccessKeysShown());
}

namespace {

// Tells, as it is destroyed, whether the host it watches still counted as alive.
class HostWatcher : public Widget {
public:
    // Keeps its own copy of the guard. It also writes into an optional owned by the test, which
    // outlives this widget.
    HostWatcher(Zembra::AliveGuard host, std::optional<bool>& aliveAtDestruction)
        : host_(std::move(host)), aliveAtDestruction_(aliveAtDestruction) {}
    ~HostWatcher() override { aliveAtDestruction_ = host_.Alive(); }

private:
    Zembra::AliveGuard host_;
    std::optional<bool>& aliveAtDestruction_;
};

} // namespace

TEST(HostLifetime, DestroyingTheHostEndsItsGuardBeforeItsTreeGoesAndClearsTheWidgetLinks) {
    Tree t;
    Probe* field = Add(*t.root, 0.0f, 0.0f, true);
    field->Focus(FocusReason::Keyboard);
    // Focus and a repeating timer leave host state that points at the field when the host is
    // destroyed.
    field->SetTimer(
        1, [] {}, true);
    const Zembra::AliveGuard hostAlive = t.host->Guard();
    std::optional<bool> aliveAtDestruction;
    t.root->AddChild(std::make_unique<HostWatcher>(hostAlive, aliveAtDestruction));
    // The link outlives the field. Its widget pointer reads null once the host and its tree are
    // gone.
    auto widgetLink = field->Link();
    EXPECT_TRUE(hostAlive.Alive());
    t.host.reset();
    EXPECT_FALSE(hostAlive.Alive());
    // Menus and tips that watch the window must not reach it while its widgets are being destroyed.
    ASSERT_TRUE(aliveAtDestruction.has_value());
    // The watcher's destructor already saw the guard dead, so the guard ends before the tree is
    // torn down.
    EXPECT_FALSE(*aliveAtDestruction);
    EXPECT_EQ(widgetLink->widget, nullptr);
}
