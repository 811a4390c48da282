// The accessible tree of real windows walked through the fragment interfaces: list headers before
// rows, containers of role Pane flattened away, elements that outlive their widget, hit tests,
// focus and runtime ids.
#include "access_fixture.h"
#include "support/test_window.h"
#include "widget/core/popup.h"
#include "widget/core/window.h"
#include "widget/input/button.h"
#include "widget/list/list_view.h"

#include <vector>

using namespace AccessTest;
using namespace Zembra::Widget::List;

namespace {

class AccessTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }
};

TEST_F(AccessTree, HeaderItemsComeBeforeTheRowsAndNextLeadsFromTheLastHeaderToTheFirstRow) {
    Rows rows(3);
    std::unique_ptr<ListView> made = MakeList(rows);
    ListView* listView = made.get();
    TestWindow w(std::move(made));
    Fragment list = w.Root();
    EXPECT_EQ(ControlType(list), Access::ControlList);

    // Forward from the first child: the header's two cells as the list's first items, then the
    // rows. The scroll bars have nothing to scroll and are no elements.
    std::vector<std::pair<int32_t, std::wstring>> seen;
    for (Fragment f = Nav(list, NavigateDirection_FirstChild); f; f = Nav(f, NavigateDirection_NextSibling))
        seen.push_back({ControlType(f), Name(f)});
    const std::vector<std::pair<int32_t, std::wstring>> expected = {
        {Access::ControlHeaderItem, L"Name"},
        {Access::ControlHeaderItem, L"Size"},
        {Access::ControlListItem, L"item 0, Size: size 0"},
        {Access::ControlListItem, L"item 1, Size: size 1"},
        {Access::ControlListItem, L"item 2, Size: size 2"},
    };
    EXPECT_EQ(seen, expected);

    // Backward from the last child reaches the first header cell again; every item's parent is the list.
    std::vector<int32_t> back;
    for (Fragment f = Nav(list, NavigateDirection_LastChild); f;
         f = Nav(f, NavigateDirection_PreviousSibling)) {
        back.push_back(ControlType(f));
        Fragment parent = Nav(f, NavigateDirection_Parent);
        ASSERT_TRUE(parent);
        EXPECT_EQ(Own(parent)->GetElement().widget->widget, w.window.Root());
        EXPECT_EQ(Own(parent)->GetElement().item, 0u);
    }
    // The list is the window's root: it answers no parent and no siblings.
    EXPECT_FALSE(Nav(list, NavigateDirection_Parent));
    EXPECT_FALSE(Nav(list, NavigateDirection_NextSibling));
    EXPECT_EQ(back.size(), expected.size());
    Fragment lastHeader = Nav(Nav(list, NavigateDirection_FirstChild), NavigateDirection_NextSibling);
    ASSERT_EQ(Name(lastHeader), L"Size");
    Fragment firstRow = Nav(lastHeader, NavigateDirection_NextSibling);
    EXPECT_EQ(Property(firstRow, Access::PropPositionInSet).lVal, 1);
    EXPECT_EQ(Name(Nav(firstRow, NavigateDirection_PreviousSibling)), L"Size");
    EXPECT_FALSE(Nav(Nav(lastHeader, NavigateDirection_PreviousSibling), NavigateDirection_PreviousSibling));

    // Rows enough to scroll: the vertical bar becomes the list's widget child, before the first
    // header cell; the horizontal one still has nothing to scroll.
    rows.count = 100;
    listView->Reload();
    w.window.Paint();
    Fragment first = Nav(list, NavigateDirection_FirstChild);
    ASSERT_EQ(ControlType(first), Access::ControlScrollBar);
    EXPECT_EQ(Name(Nav(first, NavigateDirection_NextSibling)), L"Name");
    EXPECT_EQ(ControlType(Nav(Nav(list, NavigateDirection_FirstChild), NavigateDirection_NextSibling)),
              Access::ControlHeaderItem);
}

TEST_F(AccessTree, ContainersOfRolePaneAreFlattenedAway) {
    auto root = std::make_unique<Widget>(); // Pane: the window's own element stands for it
    Widget* group = root->AddChild(std::make_unique<Widget>());
    group->SetRole(Role::Group);
    group->SetAccessibleName(L"Tools");
    Widget* pane = group->AddChild(std::make_unique<Widget>());
    pane->AddChild(std::make_unique<Button>(L"One"));
    Widget* hidden = pane->AddChild(std::make_unique<Button>(L"Hidden"));
    hidden->SetVisible(false);
    Widget* inner = pane->AddChild(std::make_unique<Widget>());
    inner->AddChild(std::make_unique<Button>(L"Two"));
    TestWindow w(std::move(root));

    Fragment top = w.Root();
    EXPECT_TRUE(Own(top)->GetElement().isWindow);
    EXPECT_EQ(ControlType(top), Access::ControlWindow);
    Fragment tools = Nav(top, NavigateDirection_FirstChild);
    ASSERT_TRUE(tools);
    EXPECT_EQ(Name(tools), L"Tools");
    EXPECT_FALSE(Nav(tools, NavigateDirection_NextSibling));
    Fragment one = Nav(tools, NavigateDirection_FirstChild);
    Fragment two = Nav(one, NavigateDirection_NextSibling);
    EXPECT_EQ(Name(one), L"One");
    EXPECT_EQ(Name(two), L"Two");
    EXPECT_FALSE(Nav(two, NavigateDirection_NextSibling));
    EXPECT_EQ(Name(Nav(two, NavigateDirection_PreviousSibling)), L"One");
    EXPECT_EQ(Name(Nav(tools, NavigateDirection_LastChild)), L"Two");
    EXPECT_EQ(Name(Nav(two, NavigateDirection_Parent)), L"Tools");
    EXPECT_TRUE(Own(Nav(tools, NavigateDirection_Parent))->GetElement().isWindow);
}

TEST_F(AccessTree, AnElementWhoseWidgetOrWindowIsGoneAnswersNotAvailable) {
    Rows rows(3);
    auto root = std::make_unique<Widget>();
    Widget* button = root->AddChild(std::make_unique<Button>(L"Gone"));
    ListView* list = root->AddChild(MakeList(rows));
    list->SetMargin({0, 40, 0, 0});
    auto w = std::make_unique<TestWindow>(std::move(root));
    Fragment kept = w->Of(button);
    Fragment row = w->Of(list, static_cast<Widget*>(list)->ItemAt(0, 2));
    Fragment top = w->Root();
    ASSERT_EQ(Name(kept), L"Gone");
    ASSERT_EQ(Name(row).substr(0, 6), L"item 0");

    // The button leaves the tree, the row leaves the list, then the whole window goes.
    w->window.Root()->RemoveChild(button);
    rows.count = 0;
    list->SetSource(&rows);
    for (Fragment* f : {&kept, &row}) {
        VARIANT v;
        UiaRect box;
        Fragment next;
        SAFEARRAY* ids = nullptr;
        ComPtr<IRawElementProviderSimple> simple;
        (*f)->QueryInterface(IID_IRawElementProviderSimple, simple.PutVoid());
        EXPECT_EQ(simple->GetPropertyValue(Access::PropName, &v), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
        EXPECT_EQ((*f)->Navigate(NavigateDirection_Parent, next.Put()), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
        EXPECT_EQ((*f)->get_BoundingRectangle(&box), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
        EXPECT_EQ((*f)->GetRuntimeId(&ids), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
        EXPECT_EQ((*f)->SetFocus(), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
        EXPECT_EQ(Pattern<Access::IInvokeProvider>(*f, Access::IID_IInvokeProvider)->Invoke(),
                  HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
    }
    EXPECT_EQ(Nav(top, NavigateDirection_FirstChild) ? S_OK : E_FAIL, S_OK);
    w.reset();
    Fragment child;
    EXPECT_EQ(top->Navigate(NavigateDirection_FirstChild, child.Put()), HRESULT(UIA_E_ELEMENTNOTAVAILABLE));
}

TEST_F(AccessTree, ElementFromPointFindsWidgetsAndRowsAndElseTheRoot) {
    Rows rows(3);
    auto root = std::make_unique<Widget>();
    Button* button = root->AddChild(std::make_unique<Button>(L"Corner"));
    button->SetHorizontalAlignment(Alignment::Start);
    button->SetVerticalAlignment(Alignment::Start);
    ListView* list = root->AddChild(MakeList(rows));
    list->SetMargin({0, 100, 0, 0});
    list->SetHeight(120);
    list->SetVerticalAlignment(Alignment::Start);
    TestWindow w(std::move(root));
    ComPtr<IRawElementProviderFragmentRoot> top;
    w.Root()->QueryInterface(IID_IRawElementProviderFragmentRoot, top.PutVoid());
    const auto at = [&](int x, int y) {
        POINT p = {x, y};
        ClientToScreen(w.window.Handle(), &p);
        Fragment f;
        EXPECT_EQ(top->ElementProviderFromPoint(p.x, p.y, f.Put()), S_OK);
        return f;
    };
    EXPECT_EQ(Name(at(5, 5)), L"Corner");
    // The middle of the second row's box leads back to that row.
    UiaRect box;
    ASSERT_EQ(w.Of(list, static_cast<Widget*>(list)->ItemAt(0, 3))->get_BoundingRectangle(&box), S_OK);
    POINT middle = {LONG(box.left + box.width / 2), LONG(box.top + box.height / 2)};
    ScreenToClient(w.window.Handle(), &middle);
    Fragment second = at(middle.x, middle.y);
    ASSERT_TRUE(second);
    EXPECT_EQ(Name(second), L"item 1, Size: size 1");
    // Nothing accessible under the point: the window's own element, not null.
    Fragment none = at(390, 290);
    ASSERT_TRUE(none);
    EXPECT_TRUE(Own(none)->GetElement().isWindow);

    // The row's box in screen pixels: a row's height below the first row's, and its runtime id.
    UiaRect first;
    ASSERT_EQ(w.Of(list, static_cast<Widget*>(list)->ItemAt(0, 2))->get_BoundingRectangle(&first), S_OK);
    POINT origin = {0, 0};
    ClientToScreen(w.window.Handle(), &origin);
    EXPECT_GT(first.top - origin.y, 100);
    EXPECT_EQ(box.top - first.top, 24);
    EXPECT_EQ(box.height, 24);
    SAFEARRAY* ids = nullptr;
    ASSERT_EQ(second->GetRuntimeId(&ids), S_OK);
    ASSERT_TRUE(ids);
    int32_t* data = nullptr;
    SafeArrayAccessData(ids, reinterpret_cast<void**>(&data));
    EXPECT_EQ(data[0], UiaAppendRuntimeId);
    EXPECT_EQ(data[1], list->Link()->serial);
    EXPECT_EQ(uint32_t(data[2]), uint32_t(Own(second)->GetElement().item));
    SafeArrayUnaccessData(ids);
    SafeArrayDestroy(ids);
    // The root has none: the window's own id stands for it.
    EXPECT_EQ(w.Root()->GetRuntimeId(&ids), S_OK);
    EXPECT_EQ(ids, nullptr);
}

TEST_F(AccessTree, FocusFollowsTheFocusedWidgetAndItsItem) {
    Rows rows(3);
    auto root = std::make_unique<Widget>();
    ListView* list = root->AddChild(MakeList(rows));
    TestWindow w(std::move(root));
    ComPtr<IRawElementProviderFragmentRoot> top;
    w.Root()->QueryInterface(IID_IRawElementProviderFragmentRoot, top.PutVoid());
    Fragment focus;
    ASSERT_EQ(top->GetFocus(focus.Put()), S_OK);
    EXPECT_FALSE(focus);

    // Focusing a row through its element focuses the list; the row is then the focus.
    Fragment row = w.Of(list, static_cast<Widget*>(list)->ItemAt(0, 3));
    ASSERT_EQ(row->SetFocus(), S_OK);
    EXPECT_TRUE(list->IsFocused());
    ASSERT_EQ(top->GetFocus(focus.Put()), S_OK);
    ASSERT_TRUE(focus);
    EXPECT_EQ(Own(focus)->GetElement().widget->widget, list);
    // The window element cannot take focus.
    EXPECT_EQ(w.Root()->SetFocus(), HRESULT(UIA_E_NOTSUPPORTED));
}

} // namespace

namespace {

// Owns windows of its own, as a widget with a drop-down panel does.
class Owner : public Widget {
public:
    std::vector<HWND> windows;
    Owner() { SetRole(Role::Button); }
    std::vector<HWND> EmbeddedWindows() const override { return windows; }
};

TEST_F(AccessTree, EmbeddedRootsAreTheToolkitWindowsAWidgetOwns) {
    auto root = std::make_unique<Widget>();
    Owner* owner = root->AddChild(std::make_unique<Owner>());
    TestWindow w(std::move(root));
    Popup popup;
    popup.capturing = false;
    popup.role = int32_t(Role::Menu);
    popup.SetRoot(std::make_unique<Widget>());
    popup.ShowAt(w.window.Handle(), 100, 100, 200);
    TestSupport::TestWindow foreign;
    owner->windows = {foreign.hwnd, popup.Handle(), nullptr};

    SAFEARRAY* roots = nullptr;
    ASSERT_EQ(w.Of(owner)->GetEmbeddedFragmentRoots(&roots), S_OK);
    ASSERT_TRUE(roots);
    EXPECT_EQ(roots->rgsabound[0].cElements, 1u); // the foreign window is left out
    LONG index = 0;
    IUnknown* first = nullptr;
    ASSERT_EQ(SafeArrayGetElement(roots, &index, &first), S_OK);
    Fragment menu;
    first->QueryInterface(IID_IRawElementProviderFragment, menu.PutVoid());
    first->Release();
    SafeArrayDestroy(roots);
    EXPECT_EQ(ControlType(menu), Access::ControlMenu);
    EXPECT_TRUE(Own(menu)->IsRoot());
    popup.Dismiss();
}

} // namespace
