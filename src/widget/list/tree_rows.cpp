/*
 * Keeps a tree's visible rows as a list of runs in display order, with starts holding the row
 * after each run so that a row number is found by bisection. Each change (Reset, Expand,
 * ExpandSubtree, Refresh, Collapse) builds replacement runs for one span of runs and hands them to
 * Splice. Splice merges neighbouring collapsed runs at the seams and recounts starts. Expansion
 * goes through Reopen, which asks AppendExpanded to walk the source depth first and emit the new
 * runs. The selected row and its node are kept beside the runs, and after each change they are
 * shifted or found again by node path.
 */
#include "widget/list/tree_rows.h"

#include <algorithm>

namespace Zembra::Widget::List {

TreeRows::TreeRows(Models::ITreeSource* source) : source(source) {
    // Reset runs here as well, so a new object starts on the collapsed top level of source, or
    // with no rows when there is no source.
    Reset();
}

void TreeRows::Reset() {
    selection = -1;
    selectedNode = 0;
    std::vector<Run> top;
    const size_t count = source ? source->ChildCount(0) : 0;
    // All top-level children share one collapsed run at depth 0 under parent 0. With none there
    // are no runs, and Count() is 0.
    if (count > 0) top.push_back({0, 0, 0, int64_t(count), 0});
    runs.clear();
    starts.clear();
    Splice(0, 0, std::move(top));
}

bool TreeRows::Select(int64_t row) {
    if (row < -1 || row >= Count() || row == selection) return false;
    selection = row;
    // The node is read now, so SelectedNode keeps answering even after the source's children
    // change; -1 reads 0.
    selectedNode = NodeAt(row);
    return true;
}

size_t TreeRows::RunOf(int64_t row) const {
    // Example: with starts [1, 5, 8], row 0 is in run 0, rows 1 to 4 are in run 1 and rows 5 to 7
    // are in run 2; a row at or past Count() gives runs.size().
    return size_t(std::upper_bound(starts.begin(), starts.end(), row) - starts.begin());
}

NodeId TreeRows::NodeAt(int64_t row) const {
    if (row < 0 || row >= Count() || !source) return 0;
    const Run& run = runs[RunOf(row)];
    if (run.Expanded()) return run.node;
    // A collapsed run's row is asked of the source by its index under the parent, run.first plus
    // its distance from the run's start. The answer is 0 once the children have shrunk below that
    // index.
    return source->ChildAt(run.parent, size_t(run.first + row - RunStart(RunOf(row))));
}

int32_t TreeRows::DepthAt(int64_t row) const {
    return row < 0 || row >= Count() ? 0 : runs[RunOf(row)].depth;
}

bool TreeRows::IsExpanded(int64_t row) const {
    return row >= 0 && row < Count() && runs[RunOf(row)].Expanded();
}

TreeRowInfo TreeRows::Info(int64_t row) const {
    TreeRowInfo info;
    info.node = NodeAt(row);
    if (info.node == 0) return info;
    info.depth = DepthAt(row);
    info.expanded = IsExpanded(row);
    // An expanded row counts as having children without asking the source.
    info.hasChildren = info.expanded || source->HasChildren(info.node);
    return info;
}

int64_t TreeRows::ParentRow(int64_t row) const {
    if (row < 0 || row >= Count()) return -1;
    const size_t r = RunOf(row);
    const int32_t depth = runs[r].depth;
    // In display order, the nearest earlier run that is shallower is the parent's expanded run,
    // which holds one row, so its start is the parent's row. The scan is linear in the number of
    // runs.
    for (size_t i = r; i-- > 0;)
        if (runs[i].depth < depth) return RunStart(i);
    return -1;
}

size_t TreeRows::SubtreeEnd(size_t run) const {
    size_t end = run + 1;
    // Descendants directly follow the run and are all deeper; the first run at the same depth or
    // shallower ends the subtree.
    while (end < runs.size() && runs[end].depth > runs[run].depth)
        ++end;
    return end;
}

bool TreeRows::AppendExpanded(NodeId node, NodeId parent, int64_t index, int32_t depth, const Opening& opening,
                              std::vector<Run>& out, int64_t& produced) const {
    const size_t count = source->ChildCount(node);
    if (count == 0) return false;
    // Example: a node with three children, where child 1 opens with two children, gives
    // expanded(node), collapsed(0..0), expanded(child 1), collapsed(its 0..1), collapsed(2..2),
    // and produced grows by 5. Produced counts only the rows below node, not node's own row.
    out.push_back({parent, node, index, 1, depth});
    produced += int64_t(count);
    Run pending{node, 0, 0, 0, depth + 1};
    // Grandchildren would stand at depth + 2, so children are opened only while that stays under
    // MaxDepth and the opening names something.
    const bool childrenMayOpen = depth + 2 < MaxDepth && (opening.all || !opening.nodes.empty());
    for (size_t i = 0; i < count; ++i) {
        bool opened = false;
        // Once produced reaches rowLimit, the remaining children go into collapsed runs without
        // being asked about. A child that is already being expanded finishes whole, so the limit
        // can be passed.
        if (childrenMayOpen && produced < opening.rowLimit) {
            const NodeId child = source->ChildAt(node, i);
            const bool wanted = child != 0 && (opening.all ? source->HasChildren(child)
                                                           : std::binary_search(opening.nodes.begin(),
                                                                                opening.nodes.end(), child));
            // Counted first so that a child with nothing to show does not split the collapsed run.
            if (wanted && source->ChildCount(child) > 0) {
                // The pending collapsed siblings go out before the child's runs so that display
                // order holds; pending.first is set again at the next collapsed child.
                if (pending.count > 0) out.push_back(pending);
                pending.count = 0;
                opened = AppendExpanded(child, node, int64_t(i), depth + 1, opening, out, produced);
            }
        }
        if (opened) continue;
        if (pending.count == 0) pending.first = int64_t(i);
        ++pending.count;
    }
    if (pending.count > 0) out.push_back(pending);
    return true;
}

void TreeRows::Splice(size_t begin, size_t end, std::vector<Run> replacement) {
    const size_t inserted = replacement.size();
    runs.erase(runs.begin() + std::ptrdiff_t(begin), runs.begin() + std::ptrdiff_t(end));
    runs.insert(runs.begin() + std::ptrdiff_t(begin), replacement.begin(), replacement.end());
    // Two runs join only when both are collapsed, lie under the same parent at one depth, and
    // cover consecutive index ranges. Runs inside replacement are not compared here.
    const auto mergeable = [](const Run& a, const Run& b) {
        return !a.Expanded() && !b.Expanded() && a.parent == b.parent && a.depth == b.depth &&
               a.first + a.count == b.first;
    };
    // The seams are after the inserted runs and before them; the later one first keeps indices valid.
    size_t after = begin + inserted;
    // Example: collapsing child 3 of ten leaves collapsed(0..2), (3), (4..9). This seam joins (3)
    // with (4..9), and the seam below joins (0..2) with the result, giving one run again.
    if (after > 0 && after < runs.size() && mergeable(runs[after - 1], runs[after])) {
        runs[after - 1].count += runs[after].count;
        runs.erase(runs.begin() + std::ptrdiff_t(after));
    }
    if (begin > 0 && begin < runs.size() && mergeable(runs[begin - 1], runs[begin])) {
        runs[begin - 1].count += runs[begin].count;
        runs.erase(runs.begin() + std::ptrdiff_t(begin));
    }
    starts.resize(runs.size());
    int64_t total = 0;
    // starts is rebuilt from scratch, so a splice costs time linear in the number of runs, not in
    // the number of rows.
    for (size_t i = 0; i < runs.size(); ++i)
        starts[i] = total += runs[i].count;
    ++splices;
}

TreeRowsChange TreeRows::Expand(int64_t row) {
    if (row < 0 || row >= Count() || IsExpanded(row)) return {};
    // An empty Opening opens only the row's own node; its children stay in collapsed runs.
    return Reopen(row, Opening{});
}

TreeRowsChange TreeRows::ExpandSubtree(int64_t row, int64_t rowLimit) {
    // The row's children would stand at DepthAt(row) + 1, which must stay under MaxDepth. An
    // already expanded row is opened again and its children are read anew.
    if (row < 0 || row >= Count() || DepthAt(row) + 1 >= MaxDepth) return {};
    Opening opening;
    opening.all = true;
    opening.rowLimit = rowLimit;
    return Reopen(row, opening);
}

TreeRowsChange TreeRows::Refresh(int64_t row) {
    if (!IsExpanded(row)) return {};
    const size_t r = RunOf(row);
    Opening opening;
    for (size_t i = r + 1, end = SubtreeEnd(r); i < end; ++i)
        if (runs[i].Expanded()) opening.nodes.push_back(runs[i].node);
    // The nodes that are open under the row now are opened again by Reopen. They are sorted
    // because AppendExpanded looks them up with binary_search.
    std::sort(opening.nodes.begin(), opening.nodes.end());
    return Reopen(row, opening);
}

TreeRowsChange TreeRows::Reopen(int64_t row, const Opening& opening) {
    const size_t r = RunOf(row);
    const Run run = runs[r];
    const int64_t offset = row - RunStart(r);
    const int64_t index = run.first + offset;
    // An expanded run holds its node; a collapsed one is asked of the source at the row's index.
    const NodeId node = run.Expanded() ? run.node : source->ChildAt(run.parent, size_t(index));
    if (node == 0) return {};
    const size_t end = run.Expanded() ? SubtreeEnd(r) : r + 1;
    // For an expanded row this is the rows below it, found from the starts of its own run and of
    // its subtree's last run; for a collapsed row it is 0.
    const int64_t oldRows = run.Expanded() ? starts[end - 1] - starts[r] : 0;
    // Only rows strictly below row and within its old subtree count; a selection on row itself
    // stays.
    const bool selectionInside = selection > row && selection <= row + oldRows;
    std::vector<NodeId> selectedPath;
    if (selectionInside && selectedNode != 0) {
        // The ancestors are expanded runs, which hold their nodes; the selected row's own node may
        // no longer be at its old index.
        selectedPath = NodePath(ParentRow(selection));
        if (!selectedPath.empty()) selectedPath.push_back(selectedNode);
    }

    std::vector<Run> replacement;
    // A collapsed run is split: the siblings before the row keep a collapsed run, the row becomes
    // the expanded subtree, and the siblings after it get another collapsed run. Splice joins them
    // back where it can.
    if (!run.Expanded() && offset > 0) replacement.push_back({run.parent, 0, run.first, offset, run.depth});
    int64_t produced = 0;
    if (!AppendExpanded(node, run.parent, index, run.depth, opening, replacement, produced)) {
        // A collapsed row without children changes nothing. An expanded row that now has no
        // children becomes a collapsed single row, and delta is then minus its old rows.
        if (!run.Expanded()) return {};
        replacement.push_back({run.parent, 0, index, 1, run.depth}); // it has no children left
    }
    if (!run.Expanded() && offset + 1 < run.count)
        replacement.push_back({run.parent, 0, index + 1, run.count - offset - 1, run.depth});
    Splice(r, end, std::move(replacement));

    // Example: row 10 had 4 rows below and now has 6, so delta is 2. A selection at 17 moves to
    // 19, and one at 12 is looked up by its path.
    const int64_t delta = produced - oldRows;
    if (selection > row + oldRows) {
        selection += delta;
    } else if (selectionInside) {
        // The lookup expands nothing, so a selected node that is gone, or whose ancestor is no
        // longer open, falls back to row.
        const int64_t again = selectedPath.empty() ? -1 : RowOfPath(selectedPath, false);
        selection = again >= 0 ? again : row;
        selectedNode = NodeAt(selection);
    }
    return {row, delta};
}

TreeRowsChange TreeRows::Collapse(int64_t row) {
    if (!IsExpanded(row)) return {};
    const size_t r = RunOf(row);
    const Run run = runs[r];
    const size_t end = SubtreeEnd(r);
    const int64_t removed = starts[end - 1] - starts[r];
    // An expanded run's first is the node's index under its parent, so the new single collapsed
    // row can merge with its collapsed siblings.
    Splice(r, end, {Run{run.parent, 0, run.first, 1, run.depth}});
    // Rows after the subtree move up by removed; a selection inside the subtree moves to row and
    // its node.
    if (selection > row + removed) {
        selection -= removed;
    } else if (selection > row) {
        selection = row;
        selectedNode = run.node;
    }
    return {row, -removed};
}

int64_t TreeRows::ChildRow(int64_t parentRow, NodeId parent, int32_t depth, int64_t index) const {
    // The scan starts after the parent's run and stops at the first run shallower than depth,
    // which ends the parent's subtree. At the top level it may pass all runs.
    for (size_t i = parentRow < 0 ? 0 : RunOf(parentRow) + 1; i < runs.size() && runs[i].depth >= depth; ++i) {
        const Run& run = runs[i];
        if (run.depth != depth || run.parent != parent) continue;
        // Expanded runs hold one row whose first is their index, so the same range test finds both
        // kinds of run.
        if (index >= run.first && index < run.first + run.count) return RunStart(i) + index - run.first;
    }
    return -1;
}

std::vector<NodeId> TreeRows::NodePath(int64_t row) const {
    std::vector<NodeId> path;
    // Each step climbs with ParentRow until the top level gives -1; any node that reads 0 empties
    // the whole path.
    for (; row >= 0; row = ParentRow(row)) {
        const NodeId node = NodeAt(row);
        if (node == 0) return {};
        path.push_back(node);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

int64_t TreeRows::RowOfPath(const std::vector<NodeId>& pathFromTop, bool expandAncestors) {
    if (!source || pathFromTop.empty()) return -1;
    std::vector<int64_t> indices;
    NodeId parent = 0;
    for (NodeId node : pathFromTop) {
        // Indices come from the source first, so a node that moved within its parent is found at
        // its current position. A node that is not under the previous node gives -1.
        const int64_t index = source->IndexOfChild(parent, node);
        if (index < 0) return -1;
        indices.push_back(index);
        parent = node;
    }
    int64_t parentRow = -1;
    parent = 0;
    for (size_t depth = 0; depth < indices.size(); ++depth) {
        const int64_t row = ChildRow(parentRow, parent, int32_t(depth), indices[depth]);
        if (row < 0) return -1;
        if (depth + 1 == indices.size()) return row;
        // An intermediate row must be open for its children to have rows. Expand may add rows and
        // shift the selection, and an ancestor with no children makes the answer -1.
        if (!IsExpanded(row) && (!expandAncestors || !Expand(row).Changed())) return -1;
        parent = pathFromTop[depth];
        parentRow = row;
    }
    return -1;
}

} // namespace Zembra::Widget::List
