// The main window as a screen reader reads it, from the widgets' accessibility answers: every
// visible control and row is an element with a role, a name in the user's language and the
// actions a user needs.
#include "app/commands/command_ids.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_view.h"
#include "app/window/main_window.h"
#include "app/window/main_window_fixture.h"
#include "explorer/session_file.h"
#include "app/shell/fake_backend.h"
#include "app/shell/fake_shell_actions.h"
#include "app/shell/running_operations.h"
#include "app/shell/scratch_bin_backend.h"
#include "app/views/file_list_source.h"
#include "app/views/file_list_view.h"
#include "strings/app_strings.h"
#include "startup/startup.h"
#include "support/access_walk.h"
#include "widget/access/access_fixture.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/kit.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <map>
#include <optional>

using namespace App;
using Zembra::Widget::Role;

namespace {

class MainWindowAccessTest : public TestSupport::MainWindowFixture {
protected:
    MainWindow& OpenTwoPanesOn(const std::wstring& left, const std::wstring& right) {
        Zembra::Explorer::SessionRecord r;
        r.layout = L"2h";
        r.cols = {0.5f, 0.5f};
        r.rows = {1};
        for (int i = 0; i < 2; ++i) {
            Zembra::Explorer::PaneRecord p;
            p.tabs.push_back(
                {i == 0 ? left : right, Zembra::Explorer::SortKey::Name, true,
                 i == 0 ? Zembra::Explorer::ViewMode::Details : Zembra::Explorer::ViewMode::Medium});
            p.activeTab = 0;
            r.panes.push_back(p);
        }
        r.activePane = 0;
        EXPECT_TRUE(Zembra::Explorer::SaveSession(sessionPath, r));
        Open();
        // A client walks what the window shows: the panes' rows are laid out with its first frame.
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return Loaded() && window->FramesPresented() > 0; }));
        return *window;
    }
};

// A copy: the walks are often temporaries, gone by the time the node is used.
std::optional<TestSupport::AccessNode> Find(const std::vector<TestSupport::AccessNode>& nodes, Role role,
                                            const std::wstring& name, const Zembra::Widget::Widget* below = nullptr) {
    for (const auto& node : nodes)
        if (node.role == role && node.name == name && (!below || below->Contains(node.widget))) return node;
    return std::nullopt;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Zembra::Widget::KeyEvent Key(uint32_t key) {
    Zembra::Widget::KeyEvent e;
    e.key = key;
    return e;
}

// Every visible control and row is an element with a role other than a plain pane and a name; the
// panes are groups named after their folders, and what each pane holds is found inside it.
TEST_F(MainWindowAccessTest, EveryVisibleControlAndRowIsANamedElement) {
    TestSupport::TempDir files;
    files.MakeFile(L"left\\alpha.txt", "a");
    files.MakeFile(L"right\\beta.txt", "b");
    MainWindow& w = OpenTwoPanesOn(files.PathOf(L"left"), files.PathOf(L"right"));
    // The tree's switch is the user's and may have been left on.
    if (!Find(TestSupport::WalkAccessible(*w.Root()), Role::Tree, App::Text(Str::FolderTreeName)))
        w.ExecuteCommand(Cmd::FolderTree);
    // The tree lists the rows it has laid out.
    ASSERT_TRUE(TestSupport::PumpUntil([&] {
        w.Paint();
        return Find(TestSupport::WalkAccessible(*w.Root()), Role::TreeItem, App::Text(Str::ThisPc)).has_value();
    }));
    const auto nodes = TestSupport::WalkAccessible(*w.Root());
    const std::string tree = TestSupport::DescribeAccessible(nodes);
    SCOPED_TRACE(tree);

    for (const auto& node : nodes) {
        EXPECT_NE(node.role, Role::Pane);
        // A separator is only a line between groups of buttons.
        EXPECT_TRUE(node.role == Role::Separator || !node.name.empty()) << "role " << int(node.role);
    }
    EXPECT_TRUE(Find(nodes, Role::ToolBar, App::Text(Str::MenuBarName)));
    EXPECT_TRUE(Find(nodes, Role::ToolBar, App::Text(Str::ToolbarName)));
    EXPECT_TRUE(Find(nodes, Role::ToolBar, App::Text(Str::Favorites)));
    EXPECT_TRUE(Find(nodes, Role::Button, App::Text(Str::NewFolder)));
    EXPECT_TRUE(Find(nodes, Role::Tree, App::Text(Str::FolderTreeName)));
    EXPECT_TRUE(Find(nodes, Role::TreeItem, App::Text(Str::ThisPc)));

    const struct {
        int pane;
        const wchar_t* folder;
        const wchar_t* row;
    } panes[] = {{0, L"left", L"alpha.txt"}, {1, L"right", L"beta.txt"}};
    for (const auto& c : panes) {
        SCOPED_TRACE(c.pane);
        const PaneView* pane = w.PaneAt(c.pane);
        const auto group = Find(nodes, Role::Group, c.folder);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->widget, pane);
        const auto tab = Find(nodes, Role::TabItem, c.folder, pane);
        ASSERT_TRUE(tab);
        Zembra::Widget::AccessItemInfo info;
        ASSERT_TRUE(tab->widget->GetItemInfo(tab->item, info));
        EXPECT_TRUE(info.isSelected);
        EXPECT_TRUE(Find(nodes, Role::List, App::Text(Str::TabsName), pane));
        const auto address = Find(nodes, Role::ToolBar, App::Text(Str::AddressName), pane);
        ASSERT_TRUE(address);
        EXPECT_EQ(address->widget->Value(), files.PathOf(c.folder));
        EXPECT_TRUE(Find(nodes, Role::Button, c.folder, address->widget));
        EXPECT_TRUE(Find(nodes, Role::Edit, App::Text(Str::FilterPlaceholder), pane));
        const auto files = Find(nodes, Role::List, App::Text(Str::FilesName), pane);
        ASSERT_TRUE(files);
        bool row = false;
        for (const auto& node : nodes)
            row |= node.widget == files->widget && node.role == Role::ListItem && node.name.find(c.row) == 0;
        EXPECT_TRUE(row);
        bool status = false;
        for (const auto& node : nodes)
            status |= node.widget == pane && node.role == Role::StatusBar;
        EXPECT_TRUE(status);
    }
    EXPECT_TRUE(Find(nodes, Role::HeaderItem, App::Text(Str::Name), w.PaneAt(0)));
}

// A screen reader's user opens a folder through the address bar's value, filters it through the
// filter box's value, picks a row through its item, renames it with F2 and the rename box's value,
// copies it to the next pane with F7, and switches tabs through the tab items.
TEST_F(MainWindowAccessTest, AUserFiltersPicksRenamesAndCopiesThroughTheAccessibilityQueries) {
    TestSupport::TempDir files;
    files.MakeFile(L"left\\inner\\alpha.txt", "a");
    files.MakeFile(L"left\\inner\\beta.txt", "b");
    files.MakeFolder(L"right");
    TestSupport::TempDir bin;
    ShellTest::ScratchBinBackend backend(bin.Path());
    ShellTest::UseBackend use(backend);
    MainWindow& w = OpenTwoPanesOn(files.PathOf(L"left"), files.PathOf(L"right"));
    PaneView& pane = *w.PaneAt(0);

    auto address = [&] {
        return Find(TestSupport::WalkAccessible(pane), Role::ToolBar, App::Text(Str::AddressName));
    };
    ASSERT_TRUE(address());
    EXPECT_TRUE(address()->widget->SetValue(files.PathOf(L"left\\inner")));
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return pane.ActiveTab().loadedOnce && pane.Source().RowCount() == 2; }));
    EXPECT_EQ(pane.AccessibleName(), L"inner");

    const auto filter =
        Find(TestSupport::WalkAccessible(pane), Role::Edit, App::Text(Str::FilterPlaceholder));
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->widget->SetValue(L"al*"));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return pane.Source().RowCount() == 1; }));

    auto nodes = TestSupport::WalkAccessible(pane);
    const TestSupport::AccessNode* row = nullptr;
    for (const auto& node : nodes)
        if (node.role == Role::ListItem && node.name.find(L"alpha.txt") == 0) row = &node;
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->widget->SelectItem(row->item, 0));
    Zembra::Widget::AccessItemInfo info;
    ASSERT_TRUE(row->widget->GetItemInfo(row->item, info));
    EXPECT_TRUE(info.isSelected);
    EXPECT_TRUE(info.supportsInvoke);
    ASSERT_TRUE(row->widget->Focus(Zembra::Widget::FocusReason::Programmatic));
    EXPECT_TRUE(row->widget->ScrollItemIntoView(row->item));

    EXPECT_TRUE(w.KeyDown(Key(VK_F2)));
    const auto box = Find(TestSupport::WalkAccessible(pane), Role::Edit, App::Text(Str::Rename));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->widget->Value(), L"alpha.txt");
    EXPECT_TRUE(box->widget->SetValue(L"gamma.txt"));
    TestSupport::PressKey(w.Handle(), VK_RETURN);
    const std::wstring renamed = files.PathOf(L"left\\inner\\gamma.txt");
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return Exists(renamed) && Shell::RunningOperations() == 0; }, 30));

    EXPECT_TRUE(filter->widget->SetValue(L""));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return pane.Source().RowOfName(L"gamma.txt") >= 0; }, 30));
    pane.List()->Selection().SelectOnly(pane.Source().RowOfName(L"gamma.txt"));
    pane.FocusView();
    EXPECT_TRUE(w.KeyDown(Key(VK_F7)));
    const std::wstring copied = files.PathOf(L"right\\gamma.txt");
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return Exists(copied) && Shell::RunningOperations() == 0; }, 30));

    // A second tab through the strip's new-tab item, then back to the first through its tab item.
    nodes = TestSupport::WalkAccessible(pane);
    const auto strip = Find(nodes, Role::List, App::Text(Str::TabsName));
    ASSERT_TRUE(strip);
    const auto newTab = Find(nodes, Role::Button, App::Text(Str::NewTabTip), strip->widget);
    ASSERT_TRUE(newTab);
    EXPECT_TRUE(strip->widget->InvokeItem(newTab->item));
    ASSERT_EQ(pane.TabCount(), 2);
    EXPECT_EQ(pane.ActiveIndex(), 1);
    const auto first = Find(TestSupport::WalkAccessible(pane), Role::TabItem, L"inner");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->widget->SelectItem(first->item, 0));
    EXPECT_EQ(pane.ActiveIndex(), 0);
    EXPECT_EQ(pane.AccessibleName(), L"inner");
}

struct Element {
    AccessTest::Fragment fragment;
    int32_t controlType = 0;
    std::wstring name;
};

// Every element below the root as a client reaches it: first child, then next sibling, depth first.
std::vector<Element> WalkProviders(const AccessTest::Fragment& root) {
    std::vector<Element> out;
    std::vector<AccessTest::Fragment> stack;
    AccessTest::Fragment child;
    root->Navigate(NavigateDirection_FirstChild, child.Put());
    if (child) stack.push_back(child);
    while (!stack.empty() && out.size() < 5000) {
        AccessTest::Fragment at = stack.back();
        stack.pop_back();
        out.push_back({at, AccessTest::ControlType(at), AccessTest::Name(at)});
        AccessTest::Fragment next, first;
        at->Navigate(NavigateDirection_NextSibling, next.Put());
        if (next) stack.push_back(next);
        at->Navigate(NavigateDirection_FirstChild, first.Put());
        if (first) stack.push_back(first);
    }
    return out;
}

// A client walking the window through the provider from its root finds every visible control and
// row with a name and the control type it is, then presses a toolbar button through Invoke and
// picks a row through SelectionItem.
TEST_F(MainWindowAccessTest, AClientWalksTheWindowInvokesAToolbarButtonAndSelectsARow) {
    namespace A = Zembra::Widget::Access;
    TestSupport::TempDir files;
    files.MakeFile(L"left\\alpha.txt", "a");
    files.MakeFile(L"left\\beta.txt", "b");
    files.MakeFile(L"right\\gamma.txt", "c");
    MainWindow& w = OpenTwoPanesOn(files.PathOf(L"left"), files.PathOf(L"right"));
    AccessTest::Fragment root;
    root.Attach(static_cast<IRawElementProviderFragment*>(A::RootProvider(w)));
    ASSERT_TRUE(root);
    const std::vector<Element> elements = WalkProviders(root);

    std::map<int32_t, int> counts;
    std::wstring unnamed;
    for (const Element& e : elements) {
        ++counts[e.controlType];
        EXPECT_NE(e.controlType, A::ControlPane) << "a plain pane is flattened away";
        if (e.name.empty() && e.controlType != A::ControlSeparator)
            unnamed += std::to_wstring(e.controlType) + L" ";
    }
    EXPECT_EQ(unnamed, L"") << "control types of unnamed elements";
    // The walk reaches what the widgets' own answers list, no more and no less.
    EXPECT_EQ(elements.size(), TestSupport::WalkAccessible(*w.Root(), SIZE_MAX).size());
    const std::pair<int32_t, int> atLeast[] = {
        {A::ControlToolBar, 4},  // menu bar, toolbar and the two address bars
        {A::ControlButton, 20},  // toolbar, navigation, crumbs and new-tab buttons
        {A::ControlEdit, 2},     // the filter boxes
        {A::ControlGroup, 2},    // the panes
        {A::ControlTabItem, 2},  // one tab each
        {A::ControlList, 4},     // the tab strips and the file views
        {A::ControlListItem, 3}, // the rows
        {A::ControlHeaderItem, 4}, {A::ControlStatusBar, 2},
    };
    for (const auto& [type, count] : atLeast)
        EXPECT_GE(counts[type], count) << "control type " << type;

    auto find = [&](int32_t type, const std::wstring& prefix) -> AccessTest::Fragment {
        for (const Element& e : elements)
            if (e.controlType == type && e.name.rfind(prefix, 0) == 0) return e.fragment;
        return {};
    };
    const AccessTest::Fragment hidden = find(A::ControlButton, App::Text(Str::HiddenFiles));
    ASSERT_TRUE(hidden);
    const bool shown = w.ShowHidden();
    auto invoke = AccessTest::Pattern<A::IInvokeProvider>(hidden, A::IID_IInvokeProvider);
    ASSERT_TRUE(invoke);
    EXPECT_EQ(invoke->Invoke(), S_OK);
    EXPECT_NE(w.ShowHidden(), shown);

    const AccessTest::Fragment row = find(A::ControlListItem, L"beta.txt");
    ASSERT_TRUE(row);
    auto select = AccessTest::Pattern<A::ISelectionItemProvider>(row, A::IID_ISelectionItemProvider);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->Select(), S_OK);
    PaneView& pane = *w.PaneAt(0);
    EXPECT_EQ(pane.List()->Selection().SelectedCount(), 1);
    EXPECT_TRUE(pane.List()->Selection().IsSelected(pane.Source().RowOfName(L"beta.txt")));
    BOOL selected = FALSE;
    EXPECT_EQ(select->get_IsSelected(&selected), S_OK);
    EXPECT_TRUE(selected);
}

} // namespace
