// The tree view over fake hierarchies: "*" expanding a balanced tree of 100,000 folders, finding a
// row twenty levels down, and frames while paging through the expanded tree in a real window
// against a naive tree that lays out every visible label on every frame.
#include "frame_timing.h"
#include "widget/core/application.h"
#include "widget/core/host.h"
#include "widget/core/window.h"
#include "widget/graphics/canvas.h"
#include "widget/graphics/text_layout.h"
#include "widget/list/tree_rows.h"
#include "widget/list/tree_view.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zembra::Widget;
using namespace Zembra::Widget::List;

using Bench::Frames;
using Bench::MakeWindow;
using Bench::Median;
using Bench::NowMs;

namespace {

// A complete tree of count folders under one top folder, ten children to a folder: folder n's
// children are (n - 1) * 10 + 2 onwards, so the whole shape is arithmetic and only the names are kept.
class BalancedFolders : public ITreeViewSource {
public:
    // Each folder has at most ten children. Node 0 is an invisible root whose only child is folder
    // 1.
    static constexpr NodeId Fanout = 10;
    explicit BalancedFolders(NodeId count) : count(count) {
        // Slot 0 stays empty so that names[n] is folder n's label, and NodeText(0) yields an empty
        // view.
        names.reserve(size_t(count) + 1);
        names.emplace_back();
        for (NodeId n = 1; n <= count; ++n)
            names.push_back(L"Folder " + std::to_wstring(n * 2654435761u % 1000000) + L" archive");
    }
    NodeId count;
    std::vector<std::wstring> names;

    // Folder n's children start at (n - 1) * 10 + 2. For example, folder 1 owns 2..11 and folder 2
    // owns 12..21.
    NodeId FirstChild(NodeId parent) const { return parent == 0 ? 1 : (parent - 1) * Fanout + 2; }
    // This returns 1 for the root. Otherwise it returns ten, or fewer for the last partly filled
    // folder. With count 100000, folder 10000 starts at 99992 and gets 9 children, while folder
    // 10001 would start at 100002 and gets none.
    size_t ChildCount(NodeId parent) override {
        const NodeId first = FirstChild(parent);
        if (parent == 0) return 1;
        if (first > count) return 0;
        return size_t(std::min(Fanout, count - first + 1));
    }
    NodeId ChildAt(NodeId parent, size_t index) override {
        // An index past the last child yields node 0 rather than an id beyond count.
        return index < ChildCount(parent) ? FirstChild(parent) + NodeId(index) : 0;
    }
    bool HasChildren(NodeId node) override { return ChildCount(node) > 0; }
    int64_t IndexOfChild(NodeId parent, NodeId child) override {
        const NodeId first = FirstChild(parent);
        // This returns -1 when child is not one of parent's children. Under the root, only folder
        // 1 maps to index 0.
        return child >= first && child < first + ChildCount(parent) ? int64_t(child - first) : -1;
    }
    // Ids above count get an empty label instead of reading past names.
    std::wstring_view NodeText(NodeId node) override { return node <= count ? names[size_t(node)] : L""; }
    Bitmap NodeIcon(NodeId, int32_t) override { return {}; }
};

// Eight children under every folder, as deep as one asks; ids are worked out from the path.
class DeepFolders : public ITreeViewSource {
public:
    static constexpr NodeId Fanout = 8;
    std::wstring text = L"Folder";
    size_t ChildCount(NodeId) override { return Fanout; }
    // Children of parent are parent * 8 + 1 through parent * 8 + 8, so the root owns 1..8 and node
    // 1 owns 9..16. The tree has no bottom, because HasChildren always answers true.
    NodeId ChildAt(NodeId parent, size_t index) override {
        return index < Fanout ? parent * Fanout + NodeId(index) + 1 : 0;
    }
    bool HasChildren(NodeId) override { return true; }
    // This is the inverse of ChildAt. Child 10 of parent 1 gives index 1, and a node outside 9..16
    // gives -1.
    int64_t IndexOfChild(NodeId parent, NodeId child) override {
        return child > parent * Fanout && child <= parent * Fanout + Fanout ? int64_t(child - parent * Fanout - 1)
                                                                            : -1;
    }
    // Every node shares one label, so label length plays no part in the path lookup.
    std::wstring_view NodeText(NodeId) override { return text; }
    Bitmap NodeIcon(NodeId, int32_t) override { return {}; }
};

// What a tree without caching does: the visible rows from the same row runs, every label laid out
// anew on every frame.
class NaiveTree : public Widget {
public:
    explicit NaiveTree(BalancedFolders& source) : source(source), rows(&source) {
        // The whole tree is expanded once up front, so OnPaint only reads rows.
        rows.ExpandSubtree(0, TreeView::SubtreeRowLimit);
    }
    BalancedFolders& source;
    TreeRows rows;
    double offset = 0;
    void OnPaint(Canvas& canvas) override {
        const float rowHeight = GetTheme().controlHeight;
        FontSpec font;
        // The visible range runs from first up to, but not including, last. With a 24-pixel row,
        // an 800-pixel height and offset 0, that is rows 0..33. Last is capped at Count(), so an
        // offset past the end draws nothing.
        const int64_t first = int64_t(offset / rowHeight);
        const int64_t last = std::min<int64_t>(rows.Count(), int64_t((offset + Bounds().height) / rowHeight) + 1);
        canvas.PushClip({0, 0, Bounds().width, Bounds().height});
        for (int64_t row = first; row < last; ++row) {
            const TreeRowInfo info = rows.Info(row);
            const float y = float(double(row) * rowHeight - offset);
            const float x = TreeView::IndentOf(info.depth) + TreeView::ChevronBox + 4;
            TextOptions options;
            options.verticalAlignment = 1;
            // A fresh TextLayout is built per row on every paint, which is the cost this class
            // stands in for.
            TextLayout text = TextLayout::Create(std::wstring(source.NodeText(info.node)), font,
                                                 {1e6f, rowHeight}, options);
            canvas.DrawTextLayout(text, {x, y}, GetTheme().textPrimary);
        }
        canvas.PopClip();
    }
};

// Both benches use this tree with icons turned off, for either source.
std::unique_ptr<TreeView> MakeTree(ITreeViewSource& source) {
    auto tree = std::make_unique<TreeView>();
    tree->SetShowIcons(false);
    tree->SetSource(&source);
    return tree;
}

} // namespace

int wmain() {
    ApplicationOptions options;
    options.className = L"TreeViewBench";
    if (!Application::Instance().Init(options)) return 1;
    BalancedFolders folders(100000);

    // "*" on the one top folder, from collapsed each time, on a bare host.
    std::vector<double> expandMs;
    {
        Host host;
        TreeView* tree = host.SetRoot(MakeTree(folders));
        host.Resize({400, 800});
        host.UpdateLayout();
        tree->Focus(FocusReason::Keyboard);
        // Each of the seven runs starts collapsed with row 0 selected, so "*" always expands from
        // the top folder.
        for (int i = 0; i < 7; ++i) {
            tree->ResetRows();
            tree->SelectRow(0, false);
            CharEvent star;
            star.codePoint = U'*';
            const double start = NowMs();
            host.Char(star);
            // The timing includes the layout pass that follows the keystroke, not just the key
            // handling.
            host.UpdateLayout();
            expandMs.push_back(NowMs() - start);
            // Folders 1..100000 must all be visible rows afterwards, or the run exits with 3.
            if (tree->RowCount() != int64_t(folders.count)) return 3;
        }
    }

    // A folder twenty levels down, its ancestors collapsed each time.
    std::vector<double> pathUs;
    {
        DeepFolders deep;
        Host host;
        TreeView* tree = host.SetRoot(MakeTree(deep));
        host.Resize({400, 800});
        host.UpdateLayout();
        std::vector<NodeId> path;
        NodeId parent = 0;
        for (int level = 0; level < 20; ++level) {
            // The child index cycles 0..7 at each level. The path therefore starts 1, then 1 * 8 +
            // 2 = 10, then 10 * 8 + 3 = 83.
            parent = deep.ChildAt(parent, size_t(level % 8));
            path.push_back(parent);
        }
        for (int i = 0; i < 21; ++i) {
            // Collapsing before each lookup makes RowOfPath expand all twenty ancestors every
            // time.
            tree->ResetRows();
            const double start = NowMs();
            const int64_t row = tree->RowOfPath(path, true);
            // Milliseconds are scaled by 1000 so the result is reported in microseconds.
            pathUs.push_back((NowMs() - start) * 1000);
            // The run exits with 4 if the path is not found or the row holds a different node.
            if (row < 0 || tree->NodeAt(row) != path.back()) return 4;
        }
    }

    double treePaging = 0, naivePaging = 0;
    // This is the cost of an empty 800 by 800 frame, which the two paging figures are compared
    // against.
    const double blank = Bench::BlankFrameMs(800, 800);
    {
        Window window;
        TreeView* tree = window.SetRoot(MakeTree(folders));
        if (!MakeWindow(window, L"tree view", 800, 800)) return 2;
        tree->ExpandSubtree(0, TreeView::SubtreeRowLimit);
        // Five warm-up frames are drawn before the timed paging.
        Frames(window, 5, [&](int) { tree->Invalidate(); });
        treePaging = Frames(
            window, 60, [&](int) { tree->ScrollTo(tree->ScrollOffset() + tree->Rows().Viewport(), false); });
    }
    {
        Window window;
        Bench::PlatformTextDrawing platform;
        NaiveTree* naive = window.SetRoot(std::make_unique<NaiveTree>(folders));
        if (!MakeWindow(window, L"tree view", 800, 800)) return 2;
        Frames(window, 5, [&](int) { naive->Invalidate(); });
        naivePaging = Frames(window, 60, [&](int) {
            // The naive tree moves by its own height per frame, matching one viewport page of the
            // tree view.
            naive->offset += naive->Bounds().height;
            naive->Invalidate();
        });
    }

    std::printf("tree_expand_subtree_100k_ms: %.2f ms\n", Median(expandMs));
    std::printf("tree_row_of_path_depth_20_us: %.2f us\n", Median(pathUs));
    std::printf("tree_frame_ms: %.2f ms\n", treePaging);
    std::printf("naive_tree_frame_ms: %.2f ms\n", naivePaging);
    std::printf("blank_frame_800_ms: %.2f ms\n", blank);
    Bench::PrintAboveBlank("tree_frame", treePaging, blank);
    Bench::PrintAboveBlank("naive_tree_frame", naivePaging, blank);
    // The ratio is reported as 0 when the tree's frame time is not positive, which avoids dividing
    // by zero.
    std::printf("ratio_naive_over_tree_frame: %.2f\n", treePaging > 0 ? naivePaging / treePaging : 0);
    return 0;
}
