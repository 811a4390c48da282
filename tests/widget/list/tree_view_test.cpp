// The tree view's row runs and the view on a bare widget tree: expanding, collapsing, refreshing
// children that changed under it, finding rows by path, the whole-subtree limits, and the keys and
// presses that move through it, all over fake hierarchies.
#include "../core/test_widgets.h"
#include "widget/list/tree_view.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

using namespace TestWidgets;
using namespace Zembra::Widget::List;

namespace {

// A hierarchy of named nodes. A node that is not loaded answers no children yet but may have some;
// asking for a node that does not exist throws, so a view that asks for node 0 fails the test.
class FakeTree : public ITreeViewSource {
public:
    // One node of the fake hierarchy; an unloaded node reports no children through ChildCount and
    // ChildAt, yet HasChildren still answers true for it.
    struct Node {
        NodeId parent = 0;
        std::wstring text;
        std::vector<NodeId> children;
        bool loaded = true;
    };
    // Keyed by id; Remove only unlinks a child from its parent's list, so a removed node stays
    // here and NodeText or NodeIcon on it still answers.
    std::unordered_map<NodeId, Node> nodes;
    // The children of the invisible root, node 0.
    std::vector<NodeId> top;
    // Ids start at 1, leaving 0 to mean the root as a parent and "no node" as an answer.
    NodeId next = 1;

    // Ids follow call order, so Sample gets A = 1, a1 = 2, a1x = 3, a2 = 4, B = 5, b1 = 6, C = 7.
    // A parent id that was never added makes nodes.at throw.
    NodeId Add(NodeId parent, std::wstring text) {
        const NodeId id = next++;
        nodes[id] = Node{parent, std::move(text), {}, true};
        (parent == 0 ? top : nodes.at(parent).children).push_back(id);
        return id;
    }
    // Parent 0 reads the top level; any other id must exist or nodes.at throws.
    const std::vector<NodeId>& Children(NodeId parent) const { return parent == 0 ? top : nodes.at(parent).children; }
    // std::erase drops every copy of the child from the list but leaves its entry in nodes.
    void Remove(NodeId parent, NodeId child) { std::erase(parent == 0 ? top : nodes.at(parent).children, child); }

    // Only a non-root parent can be unloaded; the root always counts its top list.
    size_t ChildCount(NodeId parent) override {
        return parent != 0 && !nodes.at(parent).loaded ? 0 : Children(parent).size();
    }
    // An index past the end answers node 0, which is what a view gets for rows left over after
    // children were removed behind its back.
    NodeId ChildAt(NodeId parent, size_t index) override {
        if (parent != 0 && !nodes.at(parent).loaded) return 0;
        const auto& children = Children(parent);
        return index < children.size() ? children[index] : 0;
    }
    // Throws for node 0, so a view must never ask whether the root or a vanished row has children.
    bool HasChildren(NodeId node) override {
        const Node& n = nodes.at(node);
        return !n.loaded || !n.children.empty();
    }
    // Does not look at the loaded flag; an absent child answers -1.
    int64_t IndexOfChild(NodeId parent, NodeId child) override {
        const auto& children = Children(parent);
        const auto it = std::find(children.begin(), children.end(), child);
        return it == children.end() ? -1 : int64_t(it - children.begin());
    }
    std::wstring_view NodeText(NodeId node) override { return nodes.at(node).text; }
    // The lookup result is discarded; the call only makes an unknown id throw.
    Bitmap NodeIcon(NodeId node, int32_t) override {
        nodes.at(node);
        return {};
    }
};

// Every node has fanout children, as deep as one cares to go; ids are never reused.
class WideTree : public ITreeViewSource {
public:
    // Every node reports fanout children and HasChildren is always true, so only the view's row
    // and depth limits end an expansion.
    explicit WideTree(size_t fanout) : fanout(fanout) {}
    size_t fanout;
    size_t ChildCount(NodeId) override { return fanout; }
    // Child ids are parent * fanout + index + 1: with fanout 1000 the root's children are 1 ..
    // 1000 and node 1's are 1001 .. 2000; with fanout 1 each node has the single child id + 1, a
    // chain.
    NodeId ChildAt(NodeId parent, size_t index) override {
        return index < fanout ? parent * fanout + NodeId(index) + 1 : 0;
    }
    bool HasChildren(NodeId) override { return true; }
    // The inverse of ChildAt: with fanout 1000, parent 1 and child 1005 give index 4; ids outside
    // that parent's block give -1.
    int64_t IndexOfChild(NodeId parent, NodeId child) override {
        return child > parent * fanout && child <= parent * fanout + fanout ? int64_t(child - parent * fanout - 1) : -1;
    }
    std::wstring_view NodeText(NodeId) override { return L"node"; }
    Bitmap NodeIcon(NodeId, int32_t) override { return {}; }
};

// The lines of a tree view's rows: the depth, '-' for an expanded row, then the text.
std::vector<std::wstring> Picture(const TreeRows& rows, FakeTree& tree) {
    std::vector<std::wstring> lines;
    // Row count comes from the view, not the source, so rows whose nodes are gone still get a
    // line.
    for (int64_t row = 0; row < rows.Count(); ++row) {
        const NodeId node = rows.NodeAt(row);
        // For example depth 1, expanded, text a1 gives "1-a1"; node 0 prints "?" instead of
        // calling NodeText, which would throw.
        lines.push_back(std::to_wstring(rows.DepthAt(row)) + (rows.IsExpanded(row) ? L"-" : L" ") +
                        (node ? std::wstring(tree.NodeText(node)) : L"?"));
    }
    return lines;
}

// A: a1 (a1x), a2; B: b1; C.
struct Sample {
    FakeTree tree;
    NodeId a, a1, a1x, a2, b, b1, c;
    // Only A, B and C are top-level, so a fresh view starts with three rows.
    Sample() {
        a = tree.Add(0, L"A");
        a1 = tree.Add(a, L"a1");
        a1x = tree.Add(a1, L"a1x");
        a2 = tree.Add(a, L"a2");
        b = tree.Add(0, L"B");
        b1 = tree.Add(b, L"b1");
        c = tree.Add(0, L"C");
    }
};

// A host on a clock the test moves, and a 300 x 320 tree of 32-DIP rows (ten rows show).
struct Fixture {
    // The host reads time through SetClock below, so timers advance only when the test changes
    // this value.
    double now = 100;
    std::unique_ptr<Host> host = std::make_unique<Host>();
    // Owned by the host once SetRoot takes the unique pointer.
    TreeView* view = nullptr;
    // Each onSelectionChanged call, in order, as (row, node).
    std::vector<std::pair<int64_t, NodeId>> selections;
    std::vector<std::pair<NodeId, bool>> expansions;
    int invokes = 0;

    // 320 tall at 32 DIPs a row gives the ten rows that fit; the size and layout are set before
    // the source is attached, and keyboard focus lets Key and Char reach the view.
    explicit Fixture(ITreeViewSource& source, float width = 300) {
        // Captures this, so the clock reads this fixture's now.
        host->SetClock([this] { return now; });
        auto tree = std::make_unique<TreeView>();
        tree->SetRowHeight(32);
        tree->SetShowIcons(false);
        view = host->SetRoot(std::move(tree));
        host->Resize({width, 320});
        host->UpdateLayout();
        view->SetSource(&source);
        view->onSelectionChanged = [this](int64_t row, NodeId node) { selections.push_back({row, node}); };
        view->onExpandedChanged = [this](int64_t, NodeId node, bool expanded) { expansions.push_back({node, expanded}); };
        view->onInvoke = [this](int64_t, NodeId) { ++invokes; };
        view->Focus(FocusReason::Keyboard);
    }
    void Run(double seconds) {
        const double end = now + seconds;
        while (now < end) {
            now = std::min(end, now + 0.016);
            host->RunTimers();
            host->UpdateLayout();
        }
    }
    // Returns whether the host reports the key as handled.
    bool Key(uint32_t key) { return host->KeyDown(KeyEvent{key, 0, 0}); }
    bool Char(uint32_t c) {
        CharEvent e;
        e.codePoint = c;
        return host->Char(e);
    }
    // The down event carries the click count (2 for the second press of a double click); the up
    // event carries 0.
    void Press(float x, float y, int clicks) {
        host->PointerDown(PointerEvent{{x, y}, 1, 0, clicks});
        host->PointerUp(PointerEvent{{x, y}, 1, 0, 0});
    }
    // The middle of a row: row 2 gives 32 * 2 + 16 = 80.
    static float RowY(int64_t row) { return 32 * float(row) + 16; }
};

} // namespace

// ---- The row runs ----

TEST(TreeRows, ExpandAndCollapseMoveTheRowsBelowAndMergeRunsAgain) {
    Sample s;
    TreeRows rows(&s.tree);
    ASSERT_EQ(rows.Count(), 3);
    rows.Select(2); // C
    // A adds a1 and a2, so C moves from row 2 to row 4 and the selection follows it.
    EXPECT_EQ(rows.Expand(0).delta, 2);
    EXPECT_EQ(rows.Selection(), 4);
    // Expanding a1 at row 1 adds a1x and pushes C to row 5; B then sits at row 4 and adds b1,
    // leaving C at 6.
    EXPECT_EQ(rows.Expand(1).delta, 1); // a1
    EXPECT_EQ(rows.Expand(4).delta, 1); // B
    EXPECT_EQ(Picture(rows, s.tree),
              (std::vector<std::wstring>{L"0-A", L"1-a1", L"2 a1x", L"1 a2", L"0-B", L"1 b1", L"0 C"}));
    EXPECT_EQ(rows.Selection(), 6);
    EXPECT_EQ(rows.ParentRow(2), 1);
    EXPECT_EQ(rows.ParentRow(3), 0);
    EXPECT_EQ(rows.ParentRow(5), 4);
    EXPECT_EQ(rows.ParentRow(6), -1);
    EXPECT_FALSE(rows.Expand(2).Changed()) << "a leaf has nothing to show";
    EXPECT_FALSE(rows.Expand(0).Changed()) << "already expanded";

    // Collapsing an ancestor of the selection moves it there.
    rows.Select(2);
    // A's three visible descendants a1, a1x and a2 go, and the selected a1x gives way to row 0.
    EXPECT_EQ(rows.Collapse(0).delta, -3);
    EXPECT_EQ(rows.Selection(), 0);
    // With A collapsed, B is now row 1.
    EXPECT_EQ(rows.Collapse(1).delta, -1); // B
    EXPECT_EQ(Picture(rows, s.tree), (std::vector<std::wstring>{L"0 A", L"0 B", L"0 C"}));
    EXPECT_EQ(rows.RunCountForTesting(), 1u) << "the top level is one collapsed run again";
}

TEST(TreeRows, RowOfPathWithAndWithoutExpandingAncestors) {
    // Each case starts from a fresh Sample; row is the expected answer (-1 when not found) and
    // count the row total afterwards.
    struct Case {
        const char* name;
        std::vector<int> path; // indices into Sample's nodes: 0 A, 1 a1, 2 a1x, 3 a2, 4 B, 5 b1, 6 C
        bool expand;
        bool expandAFirst;
        int64_t row;
        int64_t count;
    } cases[] = {
        {"top level", {6}, false, false, 2, 3},
        {"collapsed parent, not expanding", {0, 3}, false, false, -1, 3},
        {"collapsed parent, expanding", {0, 3}, true, false, 2, 5},
        {"two collapsed ancestors", {0, 1, 2}, true, false, 2, 6},
        {"expanded parent", {0, 3}, false, true, 2, 5},
        {"grandparent collapsed", {0, 1, 2}, false, true, -1, 5},
        {"not a child of that parent", {4, 1}, true, false, -1, 3},
        {"below a later sibling's subtree", {4, 5}, true, true, 4, 6},
    };
    for (const Case& c : cases) {
        Sample s;
        const NodeId ids[] = {s.a, s.a1, s.a1x, s.a2, s.b, s.b1, s.c};
        TreeRows rows(&s.tree);
        // Opens A so a1 and a2 already show before the lookup.
        if (c.expandAFirst) rows.Expand(0);
        std::vector<NodeId> path;
        for (int i : c.path)
            path.push_back(ids[i]);
        // Case by case: {0, 3} with expanding opens A, giving A a1 a2 B C, so a2 is row 2 of 5;
        // {0, 1, 2} opens A and a1, giving A a1 a1x a2 B C; {4, 1} names a1 under B, fails, and
        // leaves the three rows.
        EXPECT_EQ(rows.RowOfPath(path, c.expand), c.row) << c.name;
        EXPECT_EQ(rows.Count(), c.count) << c.name;
        // Only a found row has a node to compare.
        if (c.row >= 0) {
            EXPECT_EQ(rows.NodeAt(c.row), path.back()) << c.name;
        }
    }
}

TEST(TreeRows, RefreshKeepsWhatIsExpandedAndSelectedBelowTheRow) {
    Sample s;
    TreeRows rows(&s.tree);
    rows.Expand(0);
    rows.Expand(1); // a1
    rows.Select(3); // a2
    // Add appends, so A's children become a1, a2, a0.
    const NodeId a0 = s.tree.Add(s.a, L"a0");
    // Rotating the last child to the front gives a0, a1, a2, a new first child the rows have not
    // seen.
    std::rotate(s.tree.nodes.at(s.a).children.begin(), s.tree.nodes.at(s.a).children.end() - 1,
                s.tree.nodes.at(s.a).children.end()); // a0 first
    // a0 is spliced in above a1; a1 stays expanded and the selection follows a2 from row 3 to row
    // 4.
    rows.Refresh(0);
    EXPECT_EQ(Picture(rows, s.tree),
              (std::vector<std::wstring>{L"0-A", L"1 a0", L"1-a1", L"2 a1x", L"1 a2", L"0 B", L"0 C"}));
    EXPECT_EQ(rows.NodeAt(rows.Selection()), s.a2);

    // The selected child goes away: the selection moves to the refreshed row.
    s.tree.Remove(s.a, s.a2);
    s.tree.Remove(s.a, a0);
    // With a2 and a0 gone, the selection that was on a2 lands on A, the refreshed row.
    rows.Refresh(0);
    EXPECT_EQ(Picture(rows, s.tree), (std::vector<std::wstring>{L"0-A", L"1-a1", L"2 a1x", L"0 B", L"0 C"}));
    EXPECT_EQ(rows.Selection(), 0);

    // Every child goes: the row is collapsed, and C below it stays selected.
    rows.Select(4);
    // Cleared straight on the map, so A still reports loaded but has no children.
    s.tree.nodes.at(s.a).children.clear();
    // A collapses; C, selected at row 4 of A a1 a1x B C, moves to row 2 with it.
    rows.Refresh(0);
    EXPECT_EQ(Picture(rows, s.tree), (std::vector<std::wstring>{L"0 A", L"0 B", L"0 C"}));
    EXPECT_EQ(rows.Selection(), 2);
}

TEST(TreeRows, WholeSubtreeStopsAtTheRowLimitAndTheDepthLimitInOneSplice) {
    // A million rows: the expansion stops opening nodes once that many rows exist.
    WideTree wide(1000);
    TreeRows rows(&wide);
    // The splice count before the call, so the check below sees exactly one more.
    const int64_t splices = rows.SplicesForTesting();
    ASSERT_TRUE(rows.ExpandSubtree(0, TreeView::SubtreeRowLimit).Changed());
    EXPECT_EQ(rows.SplicesForTesting(), splices + 1) << "the subtree is spliced in once";
    EXPECT_GE(rows.Count(), TreeView::SubtreeRowLimit);
    // Leaves room for up to two fanouts of 1000 rows beyond the limit.
    EXPECT_LE(rows.Count(), TreeView::SubtreeRowLimit + 1000 + 1000);
    // ChildAt(0, 999) is 0 * 1000 + 999 + 1 = 1000, the last top-level node; only row 0's subtree
    // was opened, so its siblings follow it.
    EXPECT_EQ(rows.NodeAt(rows.Count() - 1), wide.ChildAt(0, 999)) << "the top level's last row";

    // A chain: 512 levels, depths 0 .. 511, and nothing below.
    WideTree chain(1);
    TreeRows deep(&chain);
    // With fanout 1 each level adds one row, so only the depth limit ends the chain.
    ASSERT_TRUE(deep.ExpandSubtree(0, TreeView::SubtreeRowLimit).Changed());
    EXPECT_EQ(deep.Count(), TreeRows::MaxDepth);
    EXPECT_EQ(deep.DepthAt(deep.Count() - 1), TreeRows::MaxDepth - 1);
    // The deepest row shown is left unopened while its parent row is open.
    EXPECT_FALSE(deep.IsExpanded(deep.Count() - 1));
    EXPECT_TRUE(deep.IsExpanded(deep.Count() - 2));
}

TEST(TreeRows, ChildrenThatShrankAnswerNodeZeroUntilRefreshed) {
    Sample s;
    TreeRows rows(&s.tree);
    rows.Expand(0);
    // Removed on the map directly, with no refresh: the view still counts A a1 a2 B C.
    s.tree.nodes.at(s.a).children.pop_back(); // a2 goes, its row is still counted
    EXPECT_EQ(rows.Count(), 5);
    // Row 2 asks ChildAt(A, 1), which is now past the end and answers 0.
    EXPECT_EQ(rows.NodeAt(2), 0u);
    EXPECT_FALSE(rows.Expand(2).Changed());
    EXPECT_EQ(rows.Info(2).node, 0u);
}

// ---- The view ----

TEST(TreeView, AnUnloadedNodeExpandsOnceItsChildrenCome) {
    Sample s;
    // B reports that it has children but gives none yet.
    s.tree.nodes.at(s.b).loaded = false;
    Fixture f(s.tree);
    EXPECT_TRUE(f.view->RowInfo(1).hasChildren);
    // Fails while ChildCount is 0, and sends no expansion event.
    EXPECT_FALSE(f.view->Expand(1));
    EXPECT_EQ(f.view->RowCount(), 3);
    EXPECT_TRUE(f.expansions.empty());

    s.tree.nodes.at(s.b).loaded = true;
    // Now b1 appears below B, and exactly one event names B.
    EXPECT_TRUE(f.view->Expand(1));
    EXPECT_EQ(f.view->RowCount(), 4);
    EXPECT_EQ(f.expansions, (std::vector<std::pair<NodeId, bool>>{{s.b, true}}));

    // More children arrive while it is expanded: a refresh shows them.
    s.tree.Add(s.b, L"b2");
    // B was already expanded, so only a refresh picks up b2; rows become A B b1 b2 C and b2 is row
    // 3.
    f.view->RefreshRow(1);
    EXPECT_EQ(f.view->RowCount(), 5);
    EXPECT_EQ(f.view->NodeAt(3), s.tree.Children(s.b)[1]);
}

TEST(TreeView, CollapsingAnAncestorReportsTheSelectionMovingThere) {
    Sample s;
    Fixture f(s.tree);
    // Rows become A a1 a1x a2 B C, so row 2 is a1x.
    f.view->Expand(0);
    f.view->Expand(1);
    f.view->SelectRow(2, true); // a1x
    // Only the change caused by the collapse is checked.
    f.selections.clear();
    EXPECT_TRUE(f.view->Collapse(0));
    EXPECT_EQ(f.view->SelectedRow(), 0);
    // The moved selection is reported once, as row 0 with node A.
    EXPECT_EQ(f.selections, (std::vector<std::pair<int64_t, NodeId>>{{0, s.a}}));
}

TEST(TreeView, LeftAndRightOpenCloseAndMoveBetweenParentAndChild) {
    struct Case {
        const char* name;
        int64_t selected;
        bool expandA;
        uint32_t key;
        int64_t selectedAfter;
        bool aExpandedAfter;
    } cases[] = {
        {"Left on a collapsed top-level row does nothing", 0, false, VK_LEFT, 0, false},
        {"Left on an expanded row collapses it", 0, true, VK_LEFT, 0, false},
        {"Left on a child selects its parent", 2, true, VK_LEFT, 0, true},
        {"Right on a collapsed row with children expands it", 0, false, VK_RIGHT, 0, true},
        {"Right on an expanded row selects its first child", 0, true, VK_RIGHT, 1, true},
        {"Right on a leaf does nothing", 2, true, VK_RIGHT, 2, true},
        {"Right on a leaf at the top does nothing", 2, false, VK_RIGHT, 2, false},
    };
    // With A expanded the rows are A a1 a2 B C, so row 2 is the leaf a2; with A collapsed row 2 is
    // C.
    for (const Case& c : cases) {
        Sample s;
        Fixture f(s.tree);
        if (c.expandA) f.view->Expand(0);
        f.view->SelectRow(c.selected, true);
        // The key counts as handled even in the cases where nothing changes.
        EXPECT_TRUE(f.Key(c.key)) << c.name;
        EXPECT_EQ(f.view->SelectedRow(), c.selectedAfter) << c.name;
        // Row 0 is A in every case.
        EXPECT_EQ(f.view->RowInfo(0).expanded, c.aExpandedAfter) << c.name;
    }
}

TEST(TreeView, ArrowsWithoutASelectionAndAtTheEnds) {
    struct Case {
        uint32_t key;
        int64_t from;
        int64_t to;
    } cases[] = {
        {VK_DOWN, -1, 0}, {VK_UP, -1, 2}, {VK_END, -1, 2}, {VK_HOME, -1, 0}, {VK_DOWN, 2, 2},
        {VK_UP, 0, 0},    {VK_END, 0, 2}, {VK_HOME, 2, 0}, {VK_NEXT, 0, 2},  {VK_PRIOR, 2, 0},
    };
    // A from of -1 starts with no selection: Down then picks the first row and Up the last; all
    // three rows fit, so Page Down from 0 reaches row 2.
    for (const Case& c : cases) {
        Sample s;
        Fixture f(s.tree);
        f.view->SelectRow(c.from, false);
        f.Key(c.key);
        EXPECT_EQ(f.view->SelectedRow(), c.to) << "key " << c.key << " from " << c.from;
    }
}

TEST(TreeView, ADoubleClickOnAChevronTogglesOnce) {
    Sample s;
    Fixture f(s.tree);
    // The chevron of a top-level row, 8 DIPs past its indent.
    const float chevronX = TreeView::IndentOf(0) + 8;
    f.Press(chevronX, Fixture::RowY(0), 1);
    // The second press of the double click leaves A expanded and reports nothing more.
    f.Press(chevronX, Fixture::RowY(0), 2);
    EXPECT_TRUE(f.view->RowInfo(0).expanded);
    EXPECT_EQ(f.expansions, (std::vector<std::pair<NodeId, bool>>{{s.a, true}}));
    EXPECT_EQ(f.invokes, 0);

    // A double click on the label toggles and invokes.
    f.Press(200, Fixture::RowY(0), 1);
    // Ends with A collapsed again and one invoke.
    f.Press(200, Fixture::RowY(0), 2);
    EXPECT_FALSE(f.view->RowInfo(0).expanded);
    EXPECT_EQ(f.invokes, 1);
}

TEST(TreeView, StarExpandsTheSelectedSubtreeAndReportsIt) {
    Sample s;
    Fixture f(s.tree);
    f.view->SelectRow(0, false);
    // Opens a1 under A too, but B stays closed, and only A's expansion is reported.
    EXPECT_TRUE(f.Char(U'*'));
    EXPECT_EQ(f.view->RowCount(), 6); // A a1 a1x a2 B C
    EXPECT_EQ(f.view->SelectedNode(), s.a);
    EXPECT_EQ(f.expansions, (std::vector<std::pair<NodeId, bool>>{{s.a, true}}));
}

TEST(TreeView, ContentWidthGrowsWithRowsScrolledIn) {
    FakeTree tree;
    for (int i = 0; i < 200; ++i)
        tree.Add(0, i == 199 ? std::wstring(120, L'W') : L"short");
    Fixture f(tree);
    // Measured while the long last row is still out of view.
    const float before = f.view->ContentWidth();
    EXPECT_LT(before, 300);
    // Scrolls far past the end so the last row comes into view.
    f.view->ScrollTo(1e9, false);
    // The layout pass after scrolling is what updates ContentWidth.
    f.host->UpdateLayout();
    EXPECT_GT(f.view->ContentWidth(), before + 400) << "the long last row must be reachable";
    EXPECT_TRUE(f.view->HorizontalBar()->Scrollable());
}

TEST(TreeView, RowsWhoseNodesWentAwayPaintNavigateAndTypeSafely) {
    Sample s;
    Fixture f(s.tree);
    f.view->Expand(0); // A a1 a2 B C
    f.view->SelectRow(1, false);
    // A keeps its expanded rows a1 and a2, which now answer node 0.
    s.tree.nodes.at(s.a).children.clear(); // a1 and a2 still shown until a refresh
    RecordingCanvas canvas;
    f.host->Render(canvas);
    // The two rows without a node draw no text.
    EXPECT_EQ(std::count(canvas.calls.begin(), canvas.calls.end(), "DrawTextLayout"), 3) << "A, B and C";
    f.Key(VK_DOWN);
    EXPECT_EQ(f.view->SelectedRow(), 2);
    EXPECT_EQ(f.view->SelectedNode(), 0u);
    // Right does nothing on a row without a node; Left still moves to row 0, its parent row.
    f.Key(VK_RIGHT);
    f.Key(VK_LEFT);
    EXPECT_EQ(f.view->SelectedRow(), 0);
    // Typing c finds C by its text.
    EXPECT_TRUE(f.Char(U'c'));
    EXPECT_EQ(f.view->SelectedNode(), s.c);
    f.Key(VK_RETURN);
    // A has no children left, so the refresh collapses it and three rows remain.
    f.view->RefreshRow(0);
    EXPECT_EQ(f.view->RowCount(), 3);
}
