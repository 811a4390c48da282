// The visible rows of a tree as runs: an expanded node is a run of one row, and siblings in a row
// none of which is expanded share one collapsed run. A million collapsed children cost one run, and
// a row is found from its number by bisecting the runs' starts.
#pragma once

#include "widget/list/tree_source.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Zembra::Widget::List {

struct TreeRowInfo {
    NodeId node = 0;
    int32_t depth = 0;
    bool hasChildren = false;
    bool expanded = false;
};

// What a change did to the rows: count rows inserted after row (positive) or removed (negative).
struct TreeRowsChange {
    int64_t row = -1;
    int64_t delta = 0;
    bool Changed() const { return row >= 0; }
};

class TreeRows {
public:
    // Nodes deeper than this are never expanded by a whole-subtree expansion.
    static constexpr int32_t MaxDepth = 512;

    explicit TreeRows(Models::ITreeSource* source = nullptr);

    // Back to the collapsed top level, nothing selected.
    void Reset();
    int64_t Count() const { return starts.empty() ? 0 : starts.back(); }
    int64_t Selection() const { return selection; }
    // The selected row's node as it was when the rows last matched the source: children that change
    // before a refresh leave the selected node as it was.
    NodeId SelectedNode() const { return selectedNode; }
    // -1 or a valid row; anything else is ignored. True when the selection changed.
    bool Select(int64_t row);

    // 0 for a row out of range, and for a row whose node the source no longer has.
    NodeId NodeAt(int64_t row) const;
    int32_t DepthAt(int64_t row) const;
    bool IsExpanded(int64_t row) const;
    TreeRowInfo Info(int64_t row) const;
    // The row of the node's parent; -1 at the top level.
    int64_t ParentRow(int64_t row) const;

    TreeRowsChange Expand(int64_t row);
    // A selection inside the removed rows moves to row.
    TreeRowsChange Collapse(int64_t row);
    // Expands row and, depth first, every descendant that has children, until rowLimit rows have
    // been produced or MaxDepth is reached; the selection stays on its node.
    TreeRowsChange ExpandSubtree(int64_t row, int64_t rowLimit);
    // Reads the children of an expanded row again. Descendants that are still there stay expanded
    // and a selected one stays selected; a selection that went away moves to row.
    TreeRowsChange Refresh(int64_t row);
    // The path's nodes are found by their positions under their parents; collapsed ancestors are
    // expanded when expandAncestors is set, otherwise they make the answer -1.
    int64_t RowOfPath(const std::vector<NodeId>& pathFromTop, bool expandAncestors);

    // How many times the runs were rebuilt: a change splices its runs once.
    int64_t SplicesForTesting() const { return splices; }
    size_t RunCountForTesting() const { return runs.size(); }

private:
    struct Run {
        NodeId parent = 0;
        NodeId node = 0; // set for an expanded node's run
        int64_t first = 0; // index under parent of the first row
        int64_t count = 1;
        int32_t depth = 0;
        bool Expanded() const { return node != 0; }
    };
    // Which nodes an expansion of a subtree opens as well.
    struct Opening {
        bool all = false;                 // every node with children, within the limits
        std::vector<NodeId> nodes;        // else only these (sorted)
        int64_t rowLimit = std::numeric_limits<int64_t>::max();
    };

    size_t RunOf(int64_t row) const;
    int64_t RunStart(size_t run) const { return run == 0 ? 0 : starts[run - 1]; }
    // One past the last run of the subtree under the expanded run.
    size_t SubtreeEnd(size_t run) const;
    // Appends node's expanded run and its children's runs; false (nothing appended) when it has none.
    bool AppendExpanded(NodeId node, NodeId parent, int64_t index, int32_t depth, const Opening& opening,
                        std::vector<Run>& out, int64_t& produced) const;
    // Replaces runs [begin, end) by replacement, merges at the seams and recounts the starts.
    void Splice(size_t begin, size_t end, std::vector<Run> replacement);
    // The row of a child by its index under the node of parentRow (-1: the top level).
    int64_t ChildRow(int64_t parentRow, NodeId parent, int32_t depth, int64_t index) const;
    // Expands row with the descendants opening names, in one splice, replacing what was below it.
    TreeRowsChange Reopen(int64_t row, const Opening& opening);
    // The node ids of row and its ancestors, from the top; empty when a node is gone.
    std::vector<NodeId> NodePath(int64_t row) const;

    Models::ITreeSource* source; // not owned
    std::vector<Run> runs;
    std::vector<int64_t> starts; // starts[i]: the row after run i
    int64_t selection = -1;
    NodeId selectedNode = 0;
    int64_t splices = 0;
};

} // namespace Zembra::Widget::List
