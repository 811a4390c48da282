// The provider served by a real window: WM_GETOBJECT through the window procedure and a client of
// this process reading it, and the events raised while a recording stand-in for the platform says
// a client listens.
#include "access_fixture.h"
#include "widget/access/runtime.h"
#include "widget/core/application.h"
#include "widget/core/popup.h"
#include "widget/input/dialog.h"
#include "widget/input/drop_down_button.h"
#include "widget/input/text_box.h"
#include "widget/input/toolbar.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace AccessTest;
using namespace Zembra::Widget::Input;

namespace {

// What the recording table was asked to raise.
struct Raised {
    // Property, Event and Structure come from the raise functions below; Returned comes from
    // FakeReturn, which records what a window procedure hands back through the return function.
    enum Kind { Property, Event, Structure, Returned } kind;
    int32_t id = 0;
    Widget* widget = nullptr; // null: the window's own element
    std::wstring value;
};

// Shared by every fake and read by the tests; WindowEvents::SetUp and Serve clear it. listening is
// what FakeListening reports, and tests flip it to silence the platform.
std::vector<Raised> raised;
bool listening = true;

// The widget comes from the provider's element only when FromUnknown recognises the provider and
// its element has a widget entry. Otherwise the widget stays null, which is how the window's own
// element is recorded.
Raised Describe(Raised::Kind kind, IRawElementProviderSimple* provider, int32_t id) {
    Raised r{kind, id, nullptr, {}};
    if (Access::Provider* p = Access::Provider::FromUnknown(provider))
        r.widget = p->GetElement().widget ? p->GetElement().widget->widget : nullptr;
    return r;
}

// The recorded id is lParam, the object id asked for. The value is "provider" or "none", with "?"
// added when wParam is nonzero. For example, the destroy case expects id 0 and exactly "none": no
// provider and wParam 0.
LRESULT WINAPI FakeReturn(HWND, WPARAM wParam, LPARAM lParam, IRawElementProviderSimple* provider) {
    Raised r = Describe(Raised::Returned, provider, int32_t(lParam));
    r.value = provider ? L"provider" : L"none";
    r.value += wParam == 0 ? L"" : L"?";
    raised.push_back(r);
    return 0;
}
// Always reports no host provider, so the window's providers get nothing from the platform side.
HRESULT WINAPI FakeHost(HWND, IRawElementProviderSimple** out) {
    *out = nullptr;
    return S_OK;
}
BOOL WINAPI FakeListening() {
    return listening;
}
HRESULT WINAPI FakeEvent(IRawElementProviderSimple* provider, EVENTID id) {
    raised.push_back(Describe(Raised::Event, provider, id));
    return S_OK;
}
// The old value is ignored. Only the new value is kept as text: a BSTR as is, an I4 in decimal, a
// BOOL as "true" or "false". Any other type leaves the value empty, so a toggle state of 1 is
// recorded as L"1".
HRESULT WINAPI FakeProperty(IRawElementProviderSimple* provider, PROPERTYID id, VARIANT, VARIANT now) {
    Raised r = Describe(Raised::Property, provider, id);
    if (now.vt == VT_BSTR) r.value = std::wstring(now.bstrVal, SysStringLen(now.bstrVal));
    if (now.vt == VT_I4) r.value = std::to_wstring(now.lVal);
    if (now.vt == VT_BOOL) r.value = now.boolVal ? L"true" : L"false";
    raised.push_back(r);
    return S_OK;
}
// The change kind and runtime id are dropped, and every structure change is filed under id 0. That
// is why the tests look them up with Only(Raised::Structure, 0).
HRESULT WINAPI FakeStructure(IRawElementProviderSimple* provider, int, int*, int) {
    raised.push_back(Describe(Raised::Structure, provider, 0));
    return S_OK;
}

// Aggregate initialisation follows the member order of Access::UiaFunctions. WindowEvents installs
// this table with ReplaceUia.
const Access::UiaFunctions recording = {FakeReturn, FakeHost,     FakeListening,
                                        FakeEvent,  FakeProperty, FakeStructure};

// Keeps the order in which the entries were raised, so index 0 is the earliest match.
std::vector<Raised> Only(Raised::Kind kind, int32_t id) {
    std::vector<Raised> out;
    for (const Raised& r : raised)
        if (r.kind == kind && r.id == id) out.push_back(r);
    return out;
}

// Every item gets the same two-command menu whatever its kind; the drop-down shows it when
// expanded.
ToolbarItem Item(ToolbarItemKind kind, int32_t id, std::wstring text) {
    ToolbarItem item;
    item.kind = kind;
    item.id = id;
    item.text = std::move(text);
    item.menuItems = {MenuItem::Command(51, L"Large"), MenuItem::Command(52, L"Small")};
    return item;
}

class WindowAccess : public ::testing::Test {
protected:
    // Runs once for the suite. WindowEvents inherits it, so the application is initialised before
    // any window is made.
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }
};

TEST_F(WindowAccess, TheWindowProcedureServesItsProviderForThe32BitObjectId) {
    // Access::Uia() yields nothing when the real automation core is unavailable, and then this
    // test has nothing to talk to.
    if (!Access::Uia()) GTEST_SKIP() << "no UI Automation core on this system";
    auto root = std::make_unique<Widget>();
    root->SetRole(Role::Group);
    root->SetAccessibleName(L"Whole window");
    TestWindow w(std::move(root));
    HWND hwnd = w.window.Handle();
    // A client on x64 sends the object id zero-extended, as a 32-bit value.
    const LRESULT served = SendMessageW(hwnd, WM_GETOBJECT, 0, LPARAM(DWORD(UiaRootObjectId)));
    // A nonzero result is the reference the real core returns for the served provider. After it,
    // AutomationUsed reports that a client has asked.
    EXPECT_NE(served, 0);
    EXPECT_TRUE(Access::AutomationUsed());

    // A client on another thread of this process reads the root through the platform, while this
    // thread serves it.
    HMODULE core = GetModuleHandleW(L"uiautomationcore.dll");
    ASSERT_TRUE(core);
    // The three entry points are looked up by name in the core module already loaded into the
    // process. The test stops if any of them is missing.
    auto nodeFromHandle = reinterpret_cast<HRESULT(WINAPI*)(HWND, HUIANODE*)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromHandle")));
    auto getProperty = reinterpret_cast<HRESULT(WINAPI*)(HUIANODE, PROPERTYID, VARIANT*)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
    auto release = reinterpret_cast<BOOL(WINAPI*)(HUIANODE)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeRelease")));
    ASSERT_TRUE(nodeFromHandle && getProperty && release);
    std::atomic<bool> done{false};
    HRESULT nodeResult = E_FAIL, typeResult = E_FAIL, nameResult = E_FAIL;
    VARIANT type, name;
    VariantInit(&type);
    VariantInit(&name);
    // The client joins the multithreaded apartment. Its node request sends WM_GETOBJECT to a
    // window owned by this thread, and a cross-thread SendMessage is only handled while this
    // thread processes messages.
    std::thread client([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        HUIANODE node = nullptr;
        nodeResult = nodeFromHandle(hwnd, &node);
        if (SUCCEEDED(nodeResult)) {
            typeResult = getProperty(node, Access::PropControlType, &type);
            nameResult = getProperty(node, Access::PropName, &name);
            release(node);
        }
        CoUninitialize();
        done = true;
    });
    // Pumps this thread's messages until done is set or the limit passes. The join comes before
    // any assert so the thread never outlives the locals it captures by reference.
    const bool finished = TestSupport::PumpUntil([&] { return done.load(); }, 30);
    client.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(nodeResult, S_OK);
    ASSERT_EQ(typeResult, S_OK);
    EXPECT_EQ(type.vt, VT_I4);
    EXPECT_EQ(type.lVal, Access::ControlGroup);
    ASSERT_EQ(nameResult, S_OK);
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_STREQ(name.bstrVal, L"Whole window");
    // Only name needs clearing; type holds a plain I4.
    VariantClear(&name);
}

TEST_F(WindowAccess, AMessageBoxIsADialogWithItsTitleMessageAndButtonsNamed) {
    Dialog dialog(300);
    dialog.AddMessage(L"Keep the changes?", 4);
    dialog.AddButton(L"&Keep", 1, true, false);
    dialog.AddButton(L"&Discard", 5, false, true);
    bool isDialog = false;
    int32_t type = -1;
    std::wstring title;
    std::vector<std::pair<int32_t, std::wstring>> children;
    // The posted callback runs inside dialog.Run's loop. It waits until the dialog window is
    // visible, reads the tree, then presses Escape to end the loop. A failed ASSERT here only
    // returns from the lambda.
    Zembra::Widget::Application::Post([&] {
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return dialog.Handle() && IsWindowVisible(dialog.Handle()); }));
        Fragment root;
        root.Attach(static_cast<IRawElementProviderFragment*>(Access::RootProvider(dialog)));
        VARIANT v = Property(root, Access::PropIsDialog);
        isDialog = v.vt == VT_BOOL && v.boolVal == VARIANT_TRUE;
        type = ControlType(root);
        title = Name(root);
        // Walks the children by first child and then next sibling. The "&" marks in the button
        // texts are expected to be gone from their names, as in "&Keep" read as "Keep".
        for (Fragment f = Nav(root, NavigateDirection_FirstChild); f; f = Nav(f, NavigateDirection_NextSibling))
            children.push_back({ControlType(f), Name(f)});
        TestSupport::PressKey(dialog.Handle(), VK_ESCAPE);
    });
    // Escape is expected to end the dialog with 5, the id given to Discard.
    EXPECT_EQ(dialog.Run(nullptr, L"Question"), 5);
    EXPECT_TRUE(isDialog);
    EXPECT_EQ(type, Access::ControlWindow);
    EXPECT_EQ(title, L"Question");
    const std::vector<std::pair<int32_t, std::wstring>> buttons = {{Access::ControlButton, L"Keep"},
                                                                   {Access::ControlButton, L"Discard"}};
    // Only the last three children are checked: the message, then the two buttons. Any children
    // before them are allowed.
    ASSERT_GE(children.size(), 3u);
    EXPECT_EQ(children[children.size() - 3].second, L"Keep the changes?");
    EXPECT_EQ(std::vector(children.end() - 2, children.end()), buttons);
}

class WindowEvents : public WindowAccess {
protected:
    void SetUp() override {
        // Keeps the table in use so TearDown can put it back. listening and raised are reset
        // because they outlive each test.
        previous = Access::ReplaceUia(&recording);
        listening = true;
        raised.clear();
    }
    void TearDown() override { Access::ReplaceUia(previous); }
    // A client asks the window for its provider: from then on events are raised.
    void Serve(Window& window) {
        SendMessageW(window.Handle(), WM_GETOBJECT, 0, LPARAM(DWORD(UiaRootObjectId)));
        // The last entry must be FakeReturn handing out a real provider. Clearing afterwards
        // leaves only what the test itself causes.
        ASSERT_FALSE(raised.empty());
        EXPECT_EQ(raised.back().kind, Raised::Returned);
        EXPECT_EQ(raised.back().value, L"provider");
        raised.clear();
    }
    const Access::UiaFunctions* previous = nullptr;
};

TEST_F(WindowEvents, TogglesDropDownsAndClearedValuesRaiseTheirPropertyChanges) {
    auto root = std::make_unique<Widget>();
    Toolbar* toolbar = root->AddChild(std::make_unique<Toolbar>());
    toolbar->SetVerticalAlignment(Alignment::Start);
    toolbar->SetItems(
        {Item(ToolbarItemKind::Toggle, 1, L"Wrap"), Item(ToolbarItemKind::DropDown, 2, L"View")});
    TextBox* box = root->AddChild(std::make_unique<TextBox>(L"name.txt"));
    box->SetVerticalAlignment(Alignment::End);
    TestWindow w(std::move(root));
    Serve(w.window);

    // Two toggles give two property changes on the item's widget, on and then off.
    Widget* toggle = toolbar->ItemWidget(0);
    ASSERT_EQ(Pattern<Access::IToggleProvider>(w.Of(toggle), Access::IID_IToggleProvider)->Toggle(), S_OK);
    ASSERT_EQ(Pattern<Access::IToggleProvider>(w.Of(toggle), Access::IID_IToggleProvider)->Toggle(), S_OK);
    std::vector<Raised> toggles = Only(Raised::Property, Access::PropToggleState);
    ASSERT_EQ(toggles.size(), 2u);
    EXPECT_EQ(toggles[0].widget, toggle);
    EXPECT_EQ(toggles[0].value, L"1"); // on
    EXPECT_EQ(toggles[1].value, L"0"); // off

    Widget* drop = toolbar->ItemWidget(1);
    // Expanding and collapsing raise the state change on the drop-down. Its menu popup also raises
    // one open event and one close event.
    auto expand = Pattern<Access::IExpandCollapseProvider>(w.Of(drop), Access::IID_IExpandCollapseProvider);
    ASSERT_EQ(expand->Expand(), S_OK);
    ASSERT_EQ(expand->Collapse(), S_OK);
    std::vector<Raised> expands = Only(Raised::Property, Access::PropExpandCollapseState);
    ASSERT_EQ(expands.size(), 2u);
    EXPECT_EQ(expands[0].widget, drop);
    EXPECT_EQ(expands[0].value, L"1"); // expanded
    EXPECT_EQ(expands[1].value, L"0"); // collapsed
    // The drop-down's menu is a popup of role Menu: it reports opening and closing.
    EXPECT_EQ(Only(Raised::Event, Access::EventMenuOpened).size(), 1u);
    EXPECT_EQ(Only(Raised::Event, Access::EventMenuClosed).size(), 1u);

    // Clearing the box is heard as well as typing into it.
    raised.clear();
    auto value = Pattern<Access::IValueProvider>(w.Of(box), Access::IID_IValueProvider);
    ASSERT_EQ(value->SetValue(L"new.txt"), S_OK);
    ASSERT_EQ(value->SetValue(L""), S_OK);
    std::vector<Raised> values = Only(Raised::Property, Access::PropValueValue);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].value, L"new.txt");
    EXPECT_EQ(values[1].widget, box);
    EXPECT_EQ(values[1].value, L"");
    // Other empty values stay unannounced.
    EXPECT_TRUE(Only(Raised::Property, Access::PropRangeValueValue).empty());
}

TEST_F(WindowEvents, NothingIsMadeWhileNoClientListens) {
    auto root = std::make_unique<Widget>();
    Toolbar* toolbar = root->AddChild(std::make_unique<Toolbar>());
    toolbar->SetItems({Item(ToolbarItemKind::Toggle, 1, L"Wrap")});
    TestWindow w(std::move(root));
    // A request for another kind of object makes no provider.
    const uint64_t made = Access::ProvidersCreated();
    SendMessageW(w.window.Handle(), WM_GETOBJECT, 0, LPARAM(DWORD(OBJID_CLIENT)));
    EXPECT_EQ(Access::ProvidersCreated(), made);
    EXPECT_TRUE(raised.empty());
    Serve(w.window);
    // After a client has been served but stops listening, invoking, focusing and disabling must
    // create no provider and raise nothing.
    listening = false;
    auto* toggle = static_cast<ToggleButton*>(toolbar->ItemWidget(0));
    const uint64_t before = Access::ProvidersCreated();
    toggle->Invoke();
    toggle->Invoke();
    toggle->Focus(FocusReason::Keyboard);
    toggle->SetEnabled(false);
    EXPECT_EQ(Access::ProvidersCreated(), before);
    EXPECT_TRUE(raised.empty());
    listening = true;
    // Once listening resumes, enabling creates providers and raises exactly one IsEnabled change.
    // The earlier disable is not replayed.
    toggle->SetEnabled(true);
    EXPECT_GT(Access::ProvidersCreated(), before);
    EXPECT_EQ(Only(Raised::Property, Access::PropIsEnabled).size(), 1u);
}

TEST_F(WindowEvents, AListWhoseScrollBarComesOrGoesTellsItsChildrenChanged) {
    // Three rows leave nothing for the vertical bar. The structure change is only seen after a
    // reload and a paint, and only when the bar comes or goes: 3 to 100 rows gives one, 100 to 100
    // gives none, 100 to 2 gives one.
    Rows rows(3);
    std::unique_ptr<List::ListView> made = MakeList(rows);
    List::ListView* list = made.get();
    TestWindow w(std::move(made));
    Serve(w.window);
    rows.count = 100; // the vertical bar has something to scroll
    list->Reload();
    w.window.Paint();
    std::vector<Raised> changes = Only(Raised::Structure, 0);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].widget, list);
    raised.clear();
    list->Reload(); // the same range: nothing changed
    w.window.Paint();
    EXPECT_TRUE(Only(Raised::Structure, 0).empty());
    rows.count = 2;
    list->Reload();
    w.window.Paint();
    EXPECT_EQ(Only(Raised::Structure, 0).size(), 1u);
}

TEST_F(WindowEvents, PopupsReportTheirRoleOnTheirRootAndWindowsDisconnectWhenDestroyed) {
    TestWindow owner(std::make_unique<Widget>());
    Serve(owner.window);
    struct Case {
        int32_t role;
        EVENTID opened, closed;
    };
    // Menu and ToolTip popups raise their own opened and closed events. Group raises none, and the
    // loop moves to the next case without checking the control type.
    for (const Case& c :
         {Case{int32_t(Role::Menu), Access::EventMenuOpened, Access::EventMenuClosed},
          Case{int32_t(Role::ToolTip), Access::EventToolTipOpened, Access::EventToolTipClosed},
          Case{int32_t(Role::Group), 0, 0}}) {
        SCOPED_TRACE(c.role);
        raised.clear();
        Popup popup;
        popup.capturing = false;
        popup.role = c.role;
        popup.SetRoot(std::make_unique<Widget>());
        popup.ShowAt(owner.window.Handle(), 100, 100, 200);
        ASSERT_TRUE(popup.Handle());
        // Opening and dismissing run back to back, so the open and close events are the only Event
        // entries for this case.
        popup.Dismiss();
        std::vector<Raised> events;
        for (const Raised& r : raised)
            if (r.kind == Raised::Event) events.push_back(r);
        if (!c.opened) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].id, c.opened);
        EXPECT_EQ(events[1].id, c.closed);
        EXPECT_EQ(events[0].widget, nullptr); // the popup window's own element
        // Its element reports the popup's role.
        Fragment top;
        top.Attach(static_cast<IRawElementProviderFragment*>(Access::RootProvider(popup)));
        EXPECT_EQ(ControlType(top),
                  c.role == int32_t(Role::Menu) ? Access::ControlMenu : Access::ControlToolTip);
    }
    // Destroying a window tells the platform to drop what clients hold of it.
    raised.clear();
    // On destruction the window procedure calls the return function with no provider and object id
    // 0. That is recorded as one Returned entry with value "none" and no "?".
    DestroyWindow(owner.window.Handle());
    std::vector<Raised> returned = Only(Raised::Returned, 0);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0].value, L"none");
}

} // namespace
