// The address bar on a bare tree: where crumbs go in bars of several widths, the crumbs of a
// location, clicks on crumbs and the empty area, and editing with Enter and Escape.
#include "app/panes/address_bar.h"
#include "widget/core/host.h"
#include "widget/input/text_box.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

using namespace App;
using namespace Zembra::Widget;

namespace {

struct Bar {
    Host host;
    AddressBar* bar = nullptr;
    std::vector<std::wstring> calls;

    explicit Bar(float width, const std::wstring& location) {
        bar = host.SetRoot(std::make_unique<AddressBar>());
        bar->onNavigate = [this](const std::wstring& text, bool typed) {
            calls.push_back((typed ? L"typed " : L"picked ") + text);
        };
        bar->onCancel = [this] { calls.push_back(L"cancel"); };
        bar->SetLocation(location);
        host.Resize({width, 30});
        host.UpdateLayout();
    }
    void Down(Point p) { host.PointerDown(PointerEvent{p, 1, 0, 1}); }
    void Up(Point p) { host.PointerUp(PointerEvent{p, 1, 0, 0}); }
    void Click(Point p) {
        Down(p);
        Up(p);
    }
    Point Centre(int segment) {
        const Rect r = bar->Segments()[size_t(segment)].rect;
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    Point EmptyArea() { return {bar->Bounds().width - 6, 15}; }
    void Key(uint32_t key) { host.KeyDown(KeyEvent{key}); }
};

std::vector<std::wstring> Labels(const AddressBar& bar) {
    std::vector<std::wstring> labels;
    for (const auto& crumb : bar.Segments())
        labels.push_back(crumb.label);
    return labels;
}

} // namespace

TEST(AddressBar, CrumbsFoldToTheLeftWhenTheyDoNotFit) {
    const std::vector<float> deep = {60, 30, 70, 70, 70, 90};
    const struct {
        const char* name;
        std::vector<float> widths;
        float bar;
        int firstVisible;
        std::vector<float> xs; // of the visible crumbs
        float lastWidth;
        bool cut;
    } cases[] = {
        // Everything fits from x = 3, 12 apart.
        {"wide", deep, 1000, 0, {3, 75, 117, 199, 281, 363}, 90, false},
        // The last folder alone behind the button; it still fits whole.
        {"narrow", deep, 150, 5, {41}, 90, false},
        // Narrower: the last folder is cut to what remains.
        {"narrower", deep, 120, 5, {41}, 76, true},
        // Never narrower than 24.
        {"tiny", deep, 50, 5, {41}, 24, true},
        // Two more fit once the button is counted: 90 + 82 + 82 + 38 <= 323 - 3 - 28.
        {"middle", deep, 323, 3, {41, 123, 205}, 90, false},
        {"middle less one", deep, 322, 4, {41, 123}, 90, false},
        // Taking the first crumb leaves nothing hidden, so no room for the button is kept.
        {"two fit", {50, 50}, 143, 0, {3, 65}, 50, false},
        {"two do not", {50, 50}, 142, 1, {41}, 50, false},
        {"one", {60}, 100, 0, {3}, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CrumbPlacement p = PlaceCrumbs(c.widths, c.bar);
        EXPECT_EQ(p.firstVisible, c.firstVisible);
        EXPECT_EQ(p.moreRect, c.firstVisible > 0 ? (Rect{3, 3, 26, 24}) : Rect{});
        ASSERT_EQ(p.rects.size(), c.widths.size());
        for (int i = 0; i < c.firstVisible; ++i)
            EXPECT_EQ(p.rects[size_t(i)], Rect{});
        ASSERT_EQ(c.xs.size(), c.widths.size() - size_t(c.firstVisible));
        for (size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_EQ(p.rects[size_t(c.firstVisible) + i].x, c.xs[i]);
            EXPECT_EQ(p.rects[size_t(c.firstVisible) + i].y, 3);
            EXPECT_EQ(p.rects[size_t(c.firstVisible) + i].height, 24);
        }
        EXPECT_EQ(p.rects.back().width, c.lastWidth);
        EXPECT_EQ(p.lastCut, c.cut);
    }
}

TEST(AddressBar, EveryLocationStartsAtThisPc) {
    const struct {
        const wchar_t* location;
        std::vector<std::wstring> labels;
        std::vector<std::wstring> paths;
    } cases[] = {
        {L"::pc", {L"This PC"}, {L"::pc"}},
        {L"C:\\", {L"This PC", L"C:"}, {L"::pc", L"C:\\"}},
        {L"C:\\Users\\Ann",
         {L"This PC", L"C:", L"Users", L"Ann"},
         {L"::pc", L"C:\\", L"C:\\Users", L"C:\\Users\\Ann"}},
        {L"\\\\server\\share\\docs",
         {L"This PC", L"\\\\server\\share", L"docs"},
         {L"::pc", L"\\\\server\\share", L"\\\\server\\share\\docs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        Bar b(1000, c.location);
        EXPECT_EQ(Labels(*b.bar), c.labels);
        std::vector<std::wstring> paths;
        for (const auto& crumb : b.bar->Segments())
            paths.push_back(crumb.path);
        EXPECT_EQ(paths, c.paths);
        EXPECT_EQ(b.bar->FirstVisible(), 0);
    }
}

TEST(AddressBar, ADeepPathInANarrowBarShowsItsLastFolderAndTheRestNearestFirstInTheMenu) {
    Bar b(140, L"C:\\Users\\Ann\\Documents\\Projects\\A rather long folder name that cannot fit");
    const auto& crumbs = b.bar->Segments();
    ASSERT_EQ(crumbs.size(), 7u);
    EXPECT_EQ(b.bar->FirstVisible(), 6);
    EXPECT_EQ(b.bar->MoreRect(), (Rect{3, 3, 26, 24}));
    const Rect last = crumbs.back().rect;
    EXPECT_EQ(last.x, 41);
    EXPECT_EQ(last.width, 140 - 3 - 41); // cut to the bar
    EXPECT_EQ(b.bar->FoldersAboveLabels(),
              (std::vector<std::wstring>{L"Projects", L"Documents", L"Ann", L"Users", L"C:", L"This PC"}));
    EXPECT_EQ(b.bar->HitTestAt({10, 10}), AddressBar::FoldersAbove);
    b.host.PointerMove(PointerEvent{{10, 10}, 0, 0, 0});
    EXPECT_EQ(b.bar->ToolTipText(), L"Folders above");
    b.host.PointerMove(PointerEvent{{60, 10}, 0, 0, 0});
    EXPECT_EQ(b.bar->ToolTipText(), crumbs.back().path);
}

TEST(AddressBar, ACrumbNavigatesOnlyWhenReleasedWhereItWasPressed) {
    Bar b(1000, L"C:\\Users\\Ann");
    b.Click(b.Centre(2));
    EXPECT_EQ(b.calls, std::vector<std::wstring>{L"picked C:\\Users"});
    b.calls.clear();
    b.Down(b.Centre(2));
    b.Up(b.Centre(3)); // another crumb
    b.Down(b.Centre(2));
    b.Up(b.EmptyArea());
    b.Down(b.EmptyArea());
    b.Up(b.Centre(1));
    b.Down(b.Centre(0));
    b.Up({b.Centre(0).x, 40}); // outside the bar
    EXPECT_TRUE(b.calls.empty());
    EXPECT_FALSE(b.bar->Editing());
    // This PC's crumb navigates to This PC and has no tooltip.
    b.Click(b.Centre(0));
    EXPECT_EQ(b.calls, std::vector<std::wstring>{L"picked ::pc"});
    b.host.PointerMove(PointerEvent{b.Centre(0), 0, 0, 0});
    EXPECT_EQ(b.bar->ToolTipText(), L"");
}

TEST(AddressBar, ALocationSetDuringAPressCancelsThePress) {
    // A folder load finishing while a crumb is held down must not turn the release into a click on
    // the empty area.
    Bar b(1000, L"C:\\Users\\Ann");
    b.Down(b.Centre(1));
    b.bar->SetLocation(L"C:\\Users");
    b.Up(b.EmptyArea());
    EXPECT_FALSE(b.bar->Editing());
    b.Down(b.EmptyArea());
    b.bar->SetLocation(L"C:\\");
    b.Up(b.EmptyArea());
    EXPECT_FALSE(b.bar->Editing());
    EXPECT_TRUE(b.calls.empty());
}

TEST(AddressBar, EnterNavigatesOnceWithoutCancelling) {
    Bar b(400, L"C:\\Users");
    b.Click(b.EmptyArea());
    ASSERT_TRUE(b.bar->Editing());
    auto* box = b.bar->EditBox();
    EXPECT_TRUE(box->IsFocused());
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->Text(), L"C:\\Users");
    EXPECT_EQ(box->Model().SelectedText().value_or(L""), L"C:\\Users");
    box->SetText(L"D:\\work");
    b.Key(VK_RETURN);
    EXPECT_EQ(b.calls, std::vector<std::wstring>{L"typed D:\\work"});
    EXPECT_FALSE(b.bar->Editing());
    EXPECT_FALSE(box->VisibleFlag());
}

TEST(AddressBar, EscapeOrLeavingTheBoxReturnsToTheCrumbsWithoutNavigating) {
    Bar b(400, L"::pc");
    b.bar->BeginEdit();
    EXPECT_EQ(b.bar->EditBox()->Text(), L"This PC"); // the name, not the location
    b.Key(VK_ESCAPE);
    EXPECT_FALSE(b.bar->Editing());
    EXPECT_FALSE(b.bar->EditBox()->VisibleFlag());
    EXPECT_EQ(b.calls, std::vector<std::wstring>{L"cancel"}); // the pane focuses its files

    // Focus moving elsewhere ends editing too; nobody is asked to move focus again.
    b.calls.clear();
    b.bar->BeginEdit();
    b.host.SetFocus(nullptr, FocusReason::Programmatic);
    EXPECT_FALSE(b.bar->Editing());
    EXPECT_TRUE(b.calls.empty());

    // Enter on This PC's name hands that name over.
    b.bar->BeginEdit();
    b.Key(VK_RETURN);
    EXPECT_EQ(b.calls, std::vector<std::wstring>{L"typed This PC"});

    // A new location abandons an edit.
    b.calls.clear();
    b.bar->BeginEdit();
    b.bar->SetLocation(L"C:\\");
    EXPECT_FALSE(b.bar->Editing());
    EXPECT_EQ(b.calls, std::vector<std::wstring>{L"cancel"});
}

// A screen reader meets the bar by name with the shown folder as its value; setting the value goes
// there as typing it does, and each folder of the path is a button that goes there, folded ones
// included (they have no place on screen).
TEST(AddressBar, AccessibleValueAndCrumbItemsNavigate) {
    Bar b(150, L"C:\\Users\\Ann\\Documents\\Letters");
    EXPECT_TRUE(b.bar->IsAccessibleElement());
    EXPECT_FALSE(b.bar->AccessibleName().empty());
    EXPECT_TRUE(b.bar->SupportsValue());
    EXPECT_EQ(b.bar->Value(), L"C:\\Users\\Ann\\Documents\\Letters");
    ASSERT_GT(b.bar->FirstVisible(), 0);
    const auto labels = Labels(*b.bar);
    ASSERT_EQ(b.bar->ItemCount(0), labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        const ItemId item = b.bar->ItemAt(0, i);
        EXPECT_EQ(b.bar->ItemIndex(item), int32_t(i));
        AccessItemInfo info;
        ASSERT_TRUE(b.bar->GetItemInfo(item, info));
        EXPECT_EQ(info.role, Role::Button);
        EXPECT_EQ(info.name, labels[i]);
        EXPECT_TRUE(info.supportsInvoke);
        const bool shown = int(i) >= b.bar->FirstVisible();
        EXPECT_EQ(info.bounds.width > 0, shown);
        if (shown) {
            EXPECT_EQ(b.bar->ItemAtPoint(b.Centre(int(i))), item);
        }
    }
    EXPECT_TRUE(b.bar->InvokeItem(b.bar->ItemAt(0, 0)));
    EXPECT_TRUE(b.bar->InvokeItem(b.bar->ItemAt(0, 2)));
    EXPECT_TRUE(b.bar->SetValue(L"D:\\Music"));
    EXPECT_EQ(b.calls, (std::vector<std::wstring>{L"picked ::pc", L"picked C:\\Users", L"typed D:\\Music"}));

    b.bar->SetLocation(L"::pc");
    EXPECT_EQ(b.bar->ItemCount(0), 1u);
    EXPECT_EQ(b.bar->Value(), Labels(*b.bar)[0]); // This PC by its name, not its location string
}
