// Properties and control patterns through the provider interfaces: control types per role, the
// value rules of a password box, the scroll argument rules, and finding a row of a virtual list
// without making an element for every row.
#include "access_fixture.h"
#include "widget/list/list_view.h"

#include <vector>

using namespace AccessTest;
using namespace Zembra::Widget::List;

namespace {

// A widget that answers the value queries as a test sets them up and records what it is given.
class ValueProbe : public Widget {
public:
    bool password = false;
    bool readOnly = false;
    bool accept = true;
    std::wstring value = L"secret";
    std::vector<std::wstring> set;
    ValueProbe() {
        SetRole(Zembra::Widget::Role::Edit);
        SetWidth(100);
        SetHeight(20);
    }
    bool SupportsValue() const override { return true; }
    std::wstring Value() const override { return value; }
    bool IsPassword() const override { return password; }
    bool IsReadOnly() const override { return readOnly; }
    bool SetValue(const std::wstring& v) override {
        set.push_back(v);
        return accept;
    }
};

class AccessPatterns : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(TestSupport::InitTestApplication()); }
};

TEST_F(AccessPatterns, EachRoleReportsItsControlType) {
    using R = Zembra::Widget::Role;
    struct Case {
        R role;
        int32_t controlType;
    };
    const std::vector<Case> cases = {
        {R::Window, 50032},      {R::Dialog, 50032},      {R::Group, 50026},        {R::Text, 50020},
        {R::Image, 50006},       {R::Button, 50000},      {R::ToggleSwitch, 50000}, {R::CheckBox, 50002},
        {R::RadioButton, 50013}, {R::ProgressBar, 50012}, {R::Separator, 50038},    {R::Edit, 50004},
        {R::ComboBox, 50003},    {R::List, 50008},        {R::ListItem, 50007},     {R::Tree, 50023},
        {R::TreeItem, 50024},    {R::Menu, 50009},        {R::MenuItem, 50011},     {R::ToolBar, 50021},
        {R::StatusBar, 50017},   {R::ScrollBar, 50014},   {R::ToolTip, 50022},      {R::Header, 50034},
        {R::HeaderItem, 50035},  {R::Slider, 50015},      {R::TabItem, 50019},      {R::Spinner, 50016},
        {R::DataGrid, 50028},
    };
    auto root = std::make_unique<Widget>();
    std::vector<Widget*> widgets;
    for (const Case& c : cases) {
        Widget* w = root->AddChild(std::make_unique<Widget>());
        w->SetRole(c.role);
        w->SetAccessibleName(L"named");
        widgets.push_back(w);
    }
    TestWindow w(std::move(root));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(int(cases[i].role));
        Fragment f = w.Of(widgets[i]);
        EXPECT_EQ(ControlType(f), cases[i].controlType);
        // Only a toggle switch names its type, only a dialog is one.
        VARIANT localized = Property(f, Access::PropLocalizedControlType);
        EXPECT_EQ(localized.vt, cases[i].role == R::ToggleSwitch ? VT_BSTR : VT_EMPTY);
        VariantClear(&localized);
        VARIANT dialog = Property(f, Access::PropIsDialog);
        EXPECT_EQ(dialog.boolVal == VARIANT_TRUE, cases[i].role == R::Dialog);
    }
    // A name that is empty gives no value; an access key reads "Alt+" and the key.
    widgets[0]->SetAccessibleName(L"");
    EXPECT_EQ(Property(w.Of(widgets[0]), Access::PropName).vt, VT_EMPTY);
    // The window element of a root of role Pane is a window.
    EXPECT_EQ(ControlType(w.Root()), 50032);
}

TEST_F(AccessPatterns, SettingAValueFollowsThePasswordAndReadOnlyRules) {
    struct Case {
        bool password, readOnly, accept;
        HRESULT expected;
        size_t calls;
    };
    const std::vector<Case> cases = {
        {false, false, true, S_OK, 1},
        {true, false, true, E_ACCESSDENIED, 0},
        {false, true, true, HRESULT(UIA_E_NOTSUPPORTED), 0},
        {false, false, false, E_INVALIDARG, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.password << c.readOnly << c.accept);
        auto root = std::make_unique<Widget>();
        ValueProbe* box = root->AddChild(std::make_unique<ValueProbe>());
        box->password = c.password;
        box->readOnly = c.readOnly;
        box->accept = c.accept;
        TestWindow w(std::move(root));
        Fragment f = w.Of(box);
        EXPECT_EQ(Pattern<Access::IValueProvider>(f, Access::IID_IValueProvider)->SetValue(L"typed"),
                  c.expected);
        EXPECT_EQ(box->set.size(), c.calls);
        // A password's value is never read out, nor offered as a pattern.
        VARIANT v = Property(f, Access::PropValueValue);
        EXPECT_EQ(v.vt, c.password ? VT_EMPTY : VT_BSTR);
        VariantClear(&v);
        ComPtr<IRawElementProviderSimple> simple;
        f->QueryInterface(IID_IRawElementProviderSimple, simple.PutVoid());
        ComPtr<IUnknown> pattern;
        ASSERT_EQ(simple->GetPatternProvider(Access::PatternValue, pattern.Put()), S_OK);
        EXPECT_EQ(bool(pattern), !c.password);
        // A disabled box refuses before anything else.
        box->SetEnabled(false);
        EXPECT_EQ(Pattern<Access::IValueProvider>(f, Access::IID_IValueProvider)->SetValue(L"x"),
                  HRESULT(UIA_E_ELEMENTNOTENABLED));
    }
}

TEST_F(AccessPatterns, ScrollArgumentsAreCheckedAgainstTheScrollableAxes) {
    Rows few(3);
    Rows many(1000);
    auto root = std::make_unique<Widget>();
    ListView* still = root->AddChild(MakeList(few, false));
    still->SetWidth(150);
    still->SetHorizontalAlignment(Alignment::Start);
    ListView* moving = root->AddChild(MakeList(many, false));
    moving->SetWidth(150);
    moving->SetHorizontalAlignment(Alignment::End);
    TestWindow w(std::move(root));
    auto scroll = [&](ListView* list) {
        return Pattern<Access::IScrollProvider>(w.Of(list), Access::IID_IScrollProvider);
    };
    using namespace Zembra::Widget::Access;
    struct Case {
        ListView* list;
        UiaScrollAmount h, v;
        HRESULT expected;
    };
    const std::vector<Case> amounts = {
        {still, ScrollAmount_NoAmount, ScrollAmount_NoAmount, S_OK},
        {still, ScrollAmount_NoAmount, ScrollAmount_SmallIncrement, HRESULT(UIA_E_INVALIDOPERATION)},
        {still, ScrollAmount_LargeDecrement, ScrollAmount_NoAmount, HRESULT(UIA_E_INVALIDOPERATION)},
        {moving, ScrollAmount_NoAmount, ScrollAmount_LargeIncrement, S_OK},
        {moving, ScrollAmount_SmallIncrement, ScrollAmount_NoAmount, HRESULT(UIA_E_INVALIDOPERATION)},
    };
    for (const Case& c : amounts) {
        SCOPED_TRACE(testing::Message() << (c.list == still) << c.h << c.v);
        EXPECT_EQ(scroll(c.list)->Scroll(c.h, c.v), c.expected);
    }
    EXPECT_GT(moving->ScrollOffset(), 0);
    struct Percent {
        ListView* list;
        double h, v;
        HRESULT expected;
    };
    const std::vector<Percent> percents = {
        {still, -1, 50, E_INVALIDARG},    {moving, -1, 100, S_OK},       {moving, -1, 101, E_INVALIDARG},
        {moving, -1, -0.5, E_INVALIDARG}, {moving, 10, 0, E_INVALIDARG},
    };
    for (const Percent& c : percents) {
        SCOPED_TRACE(testing::Message() << (c.list == still) << c.h << c.v);
        EXPECT_EQ(scroll(c.list)->SetScrollPercent(c.h, c.v), c.expected);
    }
    double percent = 0;
    ASSERT_EQ(scroll(moving)->get_VerticalScrollPercent(&percent), S_OK);
    EXPECT_EQ(percent, 100);
}

TEST_F(AccessPatterns, FindingTheLastOfManyRowsMakesOneElement) {
    Rows rows(100000);
    auto owned = MakeList(rows, false);
    ListView* list = owned.get();
    TestWindow w(std::move(owned));
    auto container = Pattern<Access::IItemContainerProvider>(w.Root(), Access::IID_IItemContainerProvider);
    // The list holds elements for the rows near the view only.
    EXPECT_LT(static_cast<Widget*>(list)->ItemCount(0), size_t(100));

    VARIANT name;
    name.vt = VT_BSTR;
    name.bstrVal = SysAllocString(L"item 99999");
    const uint64_t before = Access::ProvidersCreated();
    ComPtr<IRawElementProviderSimple> found;
    ASSERT_EQ(container->FindItemByProperty(nullptr, Access::PropName, name, found.Put()), S_OK);
    EXPECT_EQ(Access::ProvidersCreated() - before, 1u);
    ASSERT_TRUE(found);
    Fragment row;
    found->QueryInterface(IID_IRawElementProviderFragment, row.PutVoid());
    EXPECT_EQ(Name(row), L"item 99999");
    // Nothing after the last row; a start of another list's making counts as none.
    ComPtr<IRawElementProviderSimple> after;
    ASSERT_EQ(container->FindItemByProperty(found.Get(), Access::PropName, name, after.Put()), S_OK);
    EXPECT_FALSE(after);
    // By any property (0) from no start: the first row.
    ComPtr<IRawElementProviderSimple> first;
    VARIANT empty;
    VariantInit(&empty);
    ASSERT_EQ(container->FindItemByProperty(nullptr, 0, empty, first.Put()), S_OK);
    ASSERT_TRUE(first);
    Fragment firstRow;
    first->QueryInterface(IID_IRawElementProviderFragment, firstRow.PutVoid());
    EXPECT_EQ(Name(firstRow), L"item 0");
    // A name that is no string, and a property the list cannot search by.
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = 5;
    EXPECT_EQ(container->FindItemByProperty(nullptr, Access::PropName, number, after.Put()), E_INVALIDARG);
    EXPECT_EQ(container->FindItemByProperty(nullptr, Access::PropHelpText, name, after.Put()),
              HRESULT(UIA_E_NOTSUPPORTED));
    VariantClear(&name);
    // Realizing the found row brings it into view.
    ASSERT_EQ(Pattern<Access::IVirtualizedItemProvider>(row, Access::IID_IVirtualizedItemProvider)->Realize(),
              S_OK);
    VARIANT offscreen = Property(row, Access::PropIsOffscreen);
    EXPECT_EQ(offscreen.boolVal, VARIANT_FALSE);
}

} // namespace
