/*
 * Keeps a map of nodes, keyed by id, that serves a TreeView as its source: This PC at the root,
 * drives under it and folders under those. Each node is filled by an asynchronous reader call, and
 * ApplyRead applies the result only while its generation is still the node's latest. The view asks
 * for children through ChildCount, which starts a read for an unloaded node and answers 0 until
 * ApplyRead fills it and expands the row. Follow walks the active pane's location down the tree
 * with TryReveal, reading missing levels early through StartRevealReads, then opens and selects
 * the row, and closes nodes opened for earlier reveals that the new path does not pass. The user's
 * selection changes arm a timer that navigates the pane captured at that moment, and the quiet
 * counter keeps the tree's own selection and expansion changes from being taken for the user's.
 */
#include "app/tree/folder_tree.h"

#include "app/icons/file_icons.h"
#include "app/shell/error_text.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"
#include "widget/core/theme.h"
#include "widget/graphics/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::ThisPcLocation;
using Zembra::Widget::List::TreeView;

namespace {

// Folders whose attributes carry this bit are marked hidden, and ApplyChildren leaves them out of
// the shown children unless the host shows hidden files or a reveal passes through them.
constexpr uint32_t HiddenAttribute = FILE_ATTRIBUTE_HIDDEN;
// This PC's own parsing name, which its icon is asked for by.
constexpr wchar_t ComputerFolder[] = L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
// Size, in wide characters, of the stack buffer Follow expands short paths into; a result that
// does not fit leaves the location as given.
constexpr size_t LongPathBuffer = 1024;

// Linear membership test, used on reveal paths, autoExpanded and revealRereads.
bool Holds(const std::vector<NodeId>& ids, NodeId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// The view is added as a child before the root exists, and it gets this tree as its source only
// after CreateRoot, so its first query already finds This PC.
FolderTree::FolderTree(FolderTreeHost& host, std::unique_ptr<FolderTreeReader> reader)
    : host(host), reader(reader ? std::move(reader) : MakeDiskFolderTreeReader()) {
    view = AddChild(std::make_unique<View>(*this));
    view->SetAccessibleName(Text(Str::FolderTreeName));
    view->onSelectionChanged = [this](int64_t, NodeId node) { OnSelectionChanged(node); };
    view->onExpandedChanged = [this](int64_t, NodeId node, bool expanded) { OnExpandedChanged(node, expanded); };
    // A request for a row whose node is gone opens no menu.
    view->onContextRequest = [this](const Zembra::Widget::List::TreeContextRequest& request) {
        if (const Node* node = Find(request.node)) this->host.FolderTreeContextMenu(node->path, request.point);
    };
    tickMs = [] { return uint64_t(GetTickCount64()); };
    CreateRoot();
    view->SetSource(this);
}

// Ending the liveness makes every reader callback still in flight see a dead guard and drop its
// result instead of touching this tree.
FolderTree::~FolderTree() {
    liveness.End();
}

// ---- Nodes ----

FolderTree::Node* FolderTree::Find(NodeId id) {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

const FolderTree::Node* FolderTree::Find(NodeId id) const {
    auto it = nodes.find(id);
    return it == nodes.end() ? nullptr : &it->second;
}

// Ids start at 1 and only grow, even across Reset, so 0 never names a node and serves both as
// "none" and as the view's invisible top parent.
NodeId FolderTree::NewNode(Node node) {
    const NodeId id = nextId++;
    nodes.emplace(id, std::move(node));
    return id;
}

// The root is a drive-kind entry named by This PC's parsing name, so NodeIcon asks for This PC's
// icon; its path, ThisPcLocation, is what reveals compare against.
void FolderTree::CreateRoot() {
    Node root;
    root.text = Text(Str::ThisPc);
    root.path = std::wstring(ThisPcLocation);
    root.entry.name = ComputerFolder;
    root.entry.kind = EntryKind::Drive;
    rootId = NewNode(std::move(root));
}

// The child list is copied before the erase because the erase destroys the node it belongs to; ids
// already gone are skipped by the null check.
void FolderTree::RemoveSubtree(NodeId id) {
    Node* node = Find(id);
    if (!node) return;
    const std::vector<NodeId> children = node->all;
    nodes.erase(id);
    for (NodeId child : children)
        RemoveSubtree(child);
}

uint64_t FolderTree::NowMs() const {
    return tickMs();
}

// Old ids are never reused, so reads still in flight for the old nodes find no node and are
// ignored, and the cleared revealReads leave early reveal results nothing to match.
void FolderTree::Reset() {
    DropNavigation();
    revealTarget.clear();
    lastRevealFailed.clear();
    revealRereads.clear();
    revealReads.clear();
    autoExpanded.clear();
    nodes.clear();
    CreateRoot();
    view->SetSource(this);
}

// ---- Reads ----

void FolderTree::StartRead(NodeId id) {
    // Each read takes a new generation, and ApplyRead discards any result whose generation is no
    // longer the node's, so after a restart only the latest read counts. Clearing rereadRequested
    // here means a request made before this read is served by it.
    Node* node = Find(id);
    if (!node) return;
    node->reading = true;
    node->rereadRequested = false;
    node->readGeneration = nextReadGeneration++;
    const uint64_t generation = node->readGeneration;
    // The guard keeps a callback that arrives after destruction from touching the tree; a null
    // result is dropped.
    reader->Read(node->path, [this, guard = liveness.Guard(), id, generation](std::shared_ptr<FolderTreeRead> read) {
        if (guard.Alive() && read) ApplyRead(id, generation, *read);
    });
}

void FolderTree::ApplyRead(NodeId id, uint64_t generation, const FolderTreeRead& read) {
    Node* node = Find(id);
    // A node removed meanwhile, or a read superseded by a later StartRead or TakeRevealRead, is
    // ignored.
    if (!node || node->readGeneration != generation) return;
    if (read.error != 0) {
        ApplyFailedRead(id, read.error);
        return;
    }
    node->reading = false;
    node->readError.clear();
    // Taken before loaded is set below, so only the root's very first successful read counts.
    const bool firstRootRead = id == rootId && !node->loaded;

    // Children that are still there keep their ids, and so their rows' expansion.
    std::unordered_map<uint64_t, NodeId> existing;
    // keep hands back an old id only when the same path and the same text come back, and it takes
    // that id out of existing, so what is left there afterwards is exactly what vanished. For
    // example, with old children A and C and a read of A and B, A keeps its id, B is new and C is
    // removed with its subtree. A drive whose label changed gets a new node.
    for (NodeId child : node->all)
        if (const Node* c = Find(child)) existing.emplace(Zembra::Explorer::NameKey(c->path), child);
    std::vector<NodeId> fresh;
    const auto keep = [&](const std::wstring& text, const std::wstring& path) -> NodeId {
        auto it = existing.find(Zembra::Explorer::NameKey(path));
        if (it == existing.end()) return 0;
        const Node* c = Find(it->second);
        if (!c || c->text != text || !Zembra::Explorer::SameLocation(c->path, path)) return 0;
        const NodeId kept = it->second;
        existing.erase(it);
        return kept;
    };
    const std::wstring parentPath = node->path;
    // The root's children are drives: the label is shown when there is one, otherwise the drive
    // name, and each is assumed to have children until it is read.
    if (id == rootId) {
        for (const Zembra::Explorer::FileEntry& drive : read.drives) {
            const std::wstring text = drive.label.empty() ? drive.name : drive.label;
            NodeId child = keep(text, drive.name);
            if (!child) {
                Node made;
                made.parent = id;
                made.text = text;
                made.path = drive.name;
                made.entry = drive;
                made.entry.kind = EntryKind::Drive;
                child = NewNode(std::move(made));
            }
            Node& c = nodes.at(child);
            c.entry.attributes = drive.attributes;
            c.hasChildrenHint = true;
            fresh.push_back(child);
        }
        // Share roots added to reveal a location stay after the drives.
        for (NodeId child : nodes.at(id).all) {
            const Node* c = Find(child);
            if (c && c->addedForReveal && !Holds(fresh, child)) {
                existing.erase(Zembra::Explorer::NameKey(c->path));
                fresh.push_back(child);
            }
        }
    } else {
        // A folder's path is the parent's path joined with its name; the hidden flag and the
        // has-children hint are refreshed on every read, for kept and new nodes alike.
        for (const Zembra::Explorer::FolderChild& folder : read.children) {
            const std::wstring path = Zembra::Explorer::JoinPath(parentPath, folder.name);
            NodeId child = keep(folder.name, path);
            if (!child) {
                Node made;
                made.parent = id;
                made.text = folder.name;
                made.path = path;
                made.entry.name = folder.name;
                made.entry.kind = EntryKind::Folder;
                child = NewNode(std::move(made));
            }
            Node& c = nodes.at(child);
            c.entry.attributes = folder.attributes;
            c.hidden = (folder.attributes & HiddenAttribute) != 0;
            c.hasChildrenHint = folder.hasChildren;
            fresh.push_back(child);
        }
    }
    // Removing a vanished child's whole subtree also makes the pending reads of its descendants
    // find no node.
    for (const auto& [key, gone] : existing)
        RemoveSubtree(gone);

    node = Find(id);
    node->all = std::move(fresh);
    node->loaded = true;
    node->loadedAtMs = NowMs();
    // Filters the hidden children into the shown list and refreshes the row when it is expanded.
    ApplyChildren(id);

    // An expanded subtree stays current: its loaded, expanded folders are read again too.
    for (NodeId child : nodes.at(id).children) {
        Node* c = Find(child);
        if (!c || !c->loaded) continue;
        const int64_t row = RowOf(child);
        if (row < 0 || !view->RowInfo(row).expanded) continue;
        if (c->reading)
            c->rereadRequested = true;
        else
            StartRead(child);
    }
    node = Find(id);
    // A request that came in while this read ran is served now, with a new generation.
    if (node->rereadRequested) StartRead(id);
    node = Find(id);
    // Set by ChildCount when the view asked for the children of an unloaded node; the row opens
    // now that it has something to show.
    if (node->expandWhenLoaded) {
        node->expandWhenLoaded = false;
        const int64_t row = RowOf(id);
        if (row >= 0 && !view->RowInfo(row).expanded) {
            // The root opens by itself on its first read; any other node opens as the user asked.
            if (firstRootRead) ++quiet;
            // With quiet raised, OnExpandedChanged takes the root's automatic expansion as the
            // tree's own and starts no extra read.
            view->Expand(row);
            if (firstRootRead) --quiet;
        }
    }
    view->Invalidate();
    // A reveal waiting on this node, or on a level below it, goes on from here.
    TryReveal();
}

void FolderTree::ApplyFailedRead(NodeId id, int32_t error) {
    Node* node = Find(id);
    node->reading = false;
    node->expandWhenLoaded = false;
    // Without a system text for the code, a generic message is built, such as "Error 42" for code
    // 42.
    std::wstring reason = Shell::ErrorText(uint32_t(error));
    // A non-empty readError dims the row through NodeDimmed, is what ReadError reports, and makes
    // the next expand read the folder again.
    node->readError = reason.empty() ? L"Error " + std::to_wstring(error) : std::move(reason);
    // Nothing was learnt: the children shown, their expansion and the selection stay as they were.
    if (node->rereadRequested) {
        StartRead(id);
        return;
    }
    // A reveal that has to pass through this folder cannot go on.
    if (!node->loaded && !revealTarget.empty()) {
        bool onTheWay = id == rootId;
        for (const Zembra::Explorer::PathPart& part : Zembra::Explorer::SplitPath(revealTarget))
            onTheWay = onTheWay || Zembra::Explorer::SameLocation(part.path, node->path);
        if (onTheWay) {
            lastRevealFailed = revealTarget;
            revealTarget.clear();
            revealReads.clear();
        }
    }
    view->Invalidate();
    TryReveal();
}

void FolderTree::Reread(NodeId id) {
    Node* node = Find(id);
    if (!node) return;
    if (node->reading)
        node->rereadRequested = true;
    else
        StartRead(id);
}

// The root is skipped because its path is This PC, not a folder. An unloaded match has its parent
// read instead, which refreshes the match's attributes and has-children hint.
void FolderTree::FolderChanged(const std::wstring& folder) {
    NodeId changed = 0;
    for (const auto& [id, node] : nodes)
        if (id != rootId && Zembra::Explorer::SameLocation(node.path, folder)) changed = id;
    const Node* node = Find(changed);
    if (!node) return;
    if (node->loaded)
        Reread(changed);
    else if (const Node* parent = Find(node->parent); parent && parent->loaded)
        Reread(node->parent);
}

std::wstring FolderTree::ReadError(const std::wstring& path) const {
    // The first node in map order whose path matches answers.
    for (const auto& [id, node] : nodes)
        if (Zembra::Explorer::SameLocation(node.path, path)) return node.readError;
    return {};
}

void FolderTree::ApplyChildren(NodeId id) {
    Node* node = Find(id);
    if (!node) return;
    const bool showHidden = host.ShowHiddenFiles();
    std::vector<NodeId> shown;
    for (NodeId child : node->all) {
        const Node* c = Find(child);
        // A hidden folder stays shown while onRevealPath is set, so a reveal can walk into it even
        // with hidden files off.
        if (c && (!c->hidden || showHidden || c->onRevealPath)) shown.push_back(child);
    }
    // An unchanged list leaves the view alone, which matters because ApplyHiddenFilter calls this
    // for every loaded node.
    if (shown == node->children) return;
    node->children = std::move(shown);
    const int64_t row = RowOf(id);
    // Only an expanded row shows its children, so only it is refreshed; quiet keeps the view's own
    // selection and expansion changes from counting as the user's.
    if (row >= 0 && view->RowInfo(row).expanded) {
        ++quiet;
        view->RefreshRow(row);
        --quiet;
    }
}

void FolderTree::RefreshExpanded() {
    // The ids are collected first so that the map is not being iterated while reads are started;
    // collapsed or unloaded nodes wait for their next expand.
    std::vector<NodeId> expanded;
    for (const auto& [id, node] : nodes) {
        if (!node.loaded) continue;
        const int64_t row = RowOf(id);
        if (row >= 0 && view->RowInfo(row).expanded) expanded.push_back(id);
    }
    for (NodeId id : expanded)
        Reread(id);
}

void FolderTree::RefreshRoot() {
    Node* root = Find(rootId);
    // Before the root's first read there is nothing to refresh, and the view's first ChildCount
    // starts that read anyway.
    if (!root || !root->loaded) return;
    if (root->reading)
        root->rereadRequested = true;
    else
        StartRead(rootId);
}

void FolderTree::ApplyHiddenFilter() {
    std::vector<NodeId> loaded;
    for (const auto& [id, node] : nodes)
        if (node.loaded) loaded.push_back(id);
    // Parents first, so that a row refreshed below an unchanged one is still found.
    std::sort(loaded.begin(), loaded.end());
    // Ids grow as nodes are made, and a child is always made after its parent, so sorted ids put
    // every parent before its children.
    for (NodeId id : loaded)
        ApplyChildren(id);
}

// ---- The source ----

size_t FolderTree::ChildCount(NodeId parent) {
    // Parent 0 is the view's invisible top, and its one child is the root.
    if (parent == 0) return 1;
    Node* node = Find(parent);
    if (!node) return 0;
    if (node->loaded) return node->children.size();
    // Asking for an unloaded node's children is how the view opens it: the answer is 0 for now,
    // the read is started, and ApplyRead expands the row once the children exist.
    node->expandWhenLoaded = true;
    if (!node->reading) StartRead(parent);
    return 0;
}

NodeId FolderTree::ChildAt(NodeId parent, size_t index) {
    if (parent == 0) return index == 0 ? rootId : 0;
    const Node* node = Find(parent);
    // Unloaded nodes and out-of-range indexes answer 0, the id no node has.
    if (!node || !node->loaded || index >= node->children.size()) return 0;
    return node->children[index];
}

bool FolderTree::NodeDimmed(NodeId id) {
    const Node* node = Find(id);
    return node && !node->readError.empty();
}

bool FolderTree::HasChildren(NodeId id) {
    const Node* node = Find(id);
    if (!node) return false;
    // Before its read, a node trusts its hint: true for drives and new nodes, the reader's flag
    // for folders. Afterwards only shown children count, so a folder whose subfolders are all
    // hidden and filtered shows no expander.
    return node->loaded ? !node->children.empty() : node->hasChildrenHint;
}

int64_t FolderTree::IndexOfChild(NodeId parent, NodeId child) {
    if (parent == 0) return child == rootId ? 0 : -1;
    const Node* node = Find(parent);
    if (!node) return -1;
    const auto it = std::find(node->children.begin(), node->children.end(), child);
    return it == node->children.end() ? -1 : int64_t(it - node->children.begin());
}

std::wstring_view FolderTree::NodeText(NodeId id) {
    const Node* node = Find(id);
    return node ? std::wstring_view(node->text) : std::wstring_view{};
}

Zembra::Widget::Bitmap FolderTree::NodeIcon(NodeId id, int32_t sizePixels) {
    const Node* node = Find(id);
    if (!node) return {};
    // The icon is asked for by the parent's path and the node's entry, so the root, which has no
    // parent, passes an empty location with its This PC entry. A source set by SetIconSource takes
    // the place of the shared icon cache.
    const Node* parent = Find(node->parent);
    const std::wstring location = parent ? parent->path : std::wstring();
    if (iconFor) return iconFor(location, node->entry, sizePixels);
    return FileIcons::Instance().IconFor(location, node->entry, sizePixels);
}

// ---- Rows ----

std::vector<NodeId> FolderTree::PathTo(NodeId id) const {
    // Climbs the parent links until parent 0, which is no node, then reverses the list so that it
    // starts at the root; for example, a folder under a drive under This PC gives root, drive,
    // folder.
    std::vector<NodeId> path;
    for (const Node* node = Find(id); node; node = Find(node->parent)) {
        path.push_back(id);
        id = node->parent;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

int64_t FolderTree::RowOf(NodeId id) {
    if (!Find(id)) return -1;
    return view->RowOfPath(PathTo(id), false);
}

std::wstring FolderTree::SelectedPath() const {
    const Node* node = Find(view->SelectedNode());
    return node ? node->path : std::wstring();
}

std::wstring FolderTree::DumpRows(int count) const {
    const int64_t rows = view->RowCount();
    const int64_t selected = view->SelectedRow();
    if (count <= 0 || rows == 0) return {};
    // With fewer rows than asked for there is nothing to centre: every row shows.
    int64_t first = 0;
    // For example, with 20 rows, a count of 5 and row 18 selected, 18 - 2 = 16 is clamped to 15,
    // so rows 15 to 19 show and the selection is the fourth line.
    if (rows > count && selected >= 0) first = std::clamp<int64_t>(selected - count / 2, 0, rows - count);
    const int64_t end = std::min<int64_t>(rows, first + count);
    std::wstring text;
    for (int64_t row = first; row < end; ++row) {
        const Zembra::Widget::List::TreeRowInfo info = view->RowInfo(row);
        const Node* node = Find(info.node);
        text += std::to_wstring(info.depth);
        text += info.expanded ? L" - " : info.hasChildren ? L" + " : L"   ";
        if (node) text += node->text;
        if (row == selected) text += L" *";
        text += L"\n";
    }
    return text;
}

// ---- Selection and navigation ----

void FolderTree::OnSelectionChanged(NodeId id) {
    // Selections the tree makes itself start no navigation.
    if (quiet > 0) return;
    // A pick by the user ends any reveal under way, so a late read cannot move the selection away
    // from it.
    revealTarget.clear();
    revealReads.clear();
    const Node* node = Find(id);
    if (!node) return;
    pendingNavigation = node->path;
    pendingTarget = host.FolderTreeNavigator();
    // Each new selection restarts the pause, so arrowing through several rows navigates only to
    // the last one, NavigationDelaySeconds after the last move.
    if (navigationTimer) KillTimer(navigationTimer);
    navigationTimer = SetTimer(
        NavigationDelaySeconds,
        [this] {
            navigationTimer = 0;
            FlushNavigation();
        },
        false);
}

bool FolderTree::FlushNavigation() {
    if (navigationTimer) KillTimer(navigationTimer);
    navigationTimer = 0;
    if (pendingNavigation.empty()) return false;
    // The navigation is moved out and cleared before the call, so a Follow that the navigation
    // leads back to finds nothing pending and is not skipped.
    const std::wstring path = std::move(pendingNavigation);
    const FolderTreeNavigation target = std::move(pendingTarget);
    pendingNavigation.clear();
    pendingTarget = nullptr;
    if (target) target(path);
    return true;
}

void FolderTree::DropNavigation() {
    if (navigationTimer) KillTimer(navigationTimer);
    navigationTimer = 0;
    pendingNavigation.clear();
    pendingTarget = nullptr;
}

void FolderTree::OnExpandedChanged(NodeId id, bool expanded) {
    if (quiet > 0 || !expanded) return;
    Node* node = Find(id);
    // Unloaded nodes are read through ChildCount already, and a read under way is not doubled. A
    // loaded node is also read again when its last read is older than RereadAfterMs: one opened
    // 2.5 s after its read is read again, one opened after 1 s is not.
    if (!node || !node->loaded || node->reading) return;
    // A folder that could not be read is tried again whenever it is opened.
    if (!node->readError.empty() || NowMs() - node->loadedAtMs > RereadAfterMs) StartRead(id);
}

void FolderTree::FocusView() {
    view->Focus(Zembra::Widget::FocusReason::Keyboard);
}

// ---- Following the active pane ----

void FolderTree::Follow(const std::wstring& wanted) {
    // While a picked folder waits for its pause, following the pane would move the selection off
    // the row the user just chose.
    if (wanted.empty() || !pendingNavigation.empty()) return;
    std::wstring location = wanted;
    // A drive path with a '~' may be in short form; it is expanded so that it compares equal to
    // the node paths built from folder names.
    if (location.size() >= 2 && location[1] == L':' && location.find(L'~') != std::wstring::npos) {
        wchar_t buffer[LongPathBuffer];
        const DWORD length = GetLongPathNameW(location.c_str(), buffer, DWORD(LongPathBuffer));
        if (length > 0 && length < LongPathBuffer) location.assign(buffer, length);
    }
    const Node* selected = Find(view->SelectedNode());
    // Already selected: only the reveal state is dropped, and nodes opened for earlier reveals
    // that lie off this path close.
    if (selected && Zembra::Explorer::SameLocation(selected->path, location)) {
        revealTarget.clear();
        revealReads.clear();
        CollapseAutoExpandedOffPath(PathTo(view->SelectedNode()));
        return;
    }
    // A call for the target under way, or for the one that just failed, does nothing, so a
    // location the tree cannot reach is not retried on every call.
    if (location == revealTarget || location == lastRevealFailed) return;
    revealTarget = location;
    lastRevealFailed.clear();
    revealRereads.clear();
    // The new count makes the callbacks of earlier StartRevealReads drop their results.
    ++revealCount;
    StartRevealReads();
    TryReveal();
}

void FolderTree::StartRevealReads() {
    revealReads.clear();
    if (revealTarget == ThisPcLocation) return;
    // This PC first, then the path of each part of the target, in order.
    std::vector<std::wstring> folders{std::wstring(ThisPcLocation)};
    for (const Zembra::Explorer::PathPart& part : Zembra::Explorer::SplitPath(revealTarget))
        folders.push_back(part.path);
    folders.pop_back(); // the location itself need not be read to be shown
    // Folders the tree holds already (read, or being read) are left to the walk.
    NodeId current = rootId;
    // Follows the tree as far as it is loaded or being read; from the first level it does not hold
    // (current 0), every remaining folder gets its own read at once rather than after its
    // parent's.
    for (size_t i = 0; i < folders.size(); ++i) {
        const Node* node = current ? Find(current) : nullptr;
        if (node && (node->loaded || node->reading)) {
            NodeId next = 0;
            if (node->loaded && i + 1 < folders.size())
                for (NodeId child : node->all)
                    if (const Node* c = Find(child); c && Zembra::Explorer::SameLocation(c->path, folders[i + 1]))
                        next = child;
            current = next;
            continue;
        }
        current = 0;
        revealReads.push_back({folders[i], nullptr});
        // A result is matched to its entry by path, and each arrival retries the walk, which
        // consumes the result through TakeRevealRead once it reaches that node.
        reader->Read(folders[i], [this, guard = liveness.Guard(), count = revealCount,
                                  path = folders[i]](std::shared_ptr<FolderTreeRead> read) {
            if (!guard.Alive() || !read || count != revealCount) return;
            for (RevealRead& r : revealReads)
                if (!r.read && r.path == path) {
                    r.read = std::move(read);
                    TryReveal();
                    return;
                }
        });
    }
}

bool FolderTree::TakeRevealRead(NodeId id) {
    Node* node = Find(id);
    if (!node) return false;
    for (auto it = revealReads.begin(); it != revealReads.end(); ++it) {
        if (!Zembra::Explorer::SameLocation(it->path, node->path)) continue;
        // Still on its way: the caller waits instead of starting a second read of the same folder.
        if (!it->read) return true;
        const std::shared_ptr<FolderTreeRead> read = std::move(it->read);
        revealReads.erase(it);
        // A fresh generation lets ApplyRead accept this result and makes any ordinary read already
        // started for the node stale.
        node->readGeneration = nextReadGeneration++;
        ApplyRead(id, node->readGeneration, *read);
        return true;
    }
    return false;
}

void FolderTree::TryReveal() {
    if (revealTarget.empty()) return;
    std::vector<NodeId> path{rootId};
    if (revealTarget != ThisPcLocation) {
        const std::vector<Zembra::Explorer::PathPart> parts = Zembra::Explorer::SplitPath(revealTarget);
        NodeId current = rootId;
        // At the first level not loaded, the walk makes sure a read is under way (the node's own,
        // the early reveal read, or a new one) and returns; it runs again when that read lands.
        for (size_t i = 0; i < parts.size(); ++i) {
            Node* node = Find(current);
            if (!node) return;
            if (!node->loaded) {
                if (!node->reading && !TakeRevealRead(current)) StartRead(current);
                return;
            }
            NodeId found = 0;
            for (NodeId child : node->all) {
                const Node* c = Find(child);
                if (c && Zembra::Explorer::SameLocation(c->path, parts[i].path)) found = child;
            }
            // A UNC share is not among the root's drives, so a node is made for it under the root,
            // and addedForReveal keeps it through later root reads.
            if (!found && i == 0 && parts[i].path.starts_with(L"\\\\")) {
                Node share;
                share.parent = current;
                share.text = parts[i].label.empty() ? parts[i].path : parts[i].label;
                share.path = parts[i].path;
                share.entry.name = parts[i].path;
                share.entry.kind = EntryKind::Drive;
                share.addedForReveal = true;
                found = NewNode(std::move(share));
                nodes.at(current).all.push_back(found);
                ApplyChildren(current);
                node = Find(current);
            }
            if (!found) {
                // A folder made after its parent was read: read the parent once more before giving up.
                if (node->reading) return;
                // A parent read more than RereadAfterMs ago is read once more per reveal before
                // the reveal gives up: read 3 s ago, it is read again; read 1 s ago, the reveal
                // fails at once.
                if (!Holds(revealRereads, current) && NowMs() - node->loadedAtMs > RereadAfterMs) {
                    revealRereads.push_back(current);
                    StartRead(current);
                    return;
                }
                lastRevealFailed = revealTarget;
                revealTarget.clear();
                revealReads.clear();
                return;
            }
            Node& f = nodes.at(found);
            // A hidden folder on the way is shown for now and recorded in autoExpanded, so that a
            // later reveal elsewhere hides it again.
            if (f.hidden && !f.onRevealPath) {
                f.onRevealPath = true;
                if (!Holds(autoExpanded, found)) autoExpanded.push_back(found);
                ApplyChildren(current);
            }
            path.push_back(found);
            current = found;
        }
    }
    revealTarget.clear();
    revealRereads.clear();
    revealReads.clear();
    CollapseAutoExpandedOffPath(path);
    // Ancestors the reveal opens close again once a later reveal no longer passes through them.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const int64_t row = RowOf(path[i]);
        if ((row < 0 || !view->RowInfo(row).expanded) && !Holds(autoExpanded, path[i]))
            autoExpanded.push_back(path[i]);
    }
    ++quiet;
    // Passing true opens the collapsed ancestors on the way, and quiet keeps those expansions from
    // starting reads in OnExpandedChanged.
    const int64_t row = view->RowOfPath(path, true);
    --quiet;
    // When the row cannot be found, the selection stays as it was.
    if (row >= 0) SelectRevealed(row);
}

void FolderTree::CollapseAutoExpandedOffPath(const std::vector<NodeId>& path) {
    std::vector<NodeId> kept;
    std::vector<NodeId> parents;
    ++quiet;
    // Deepest first, so that collapsing a parent does not hide a row still to be found.
    for (auto it = autoExpanded.rbegin(); it != autoExpanded.rend(); ++it) {
        const NodeId id = *it;
        if (Holds(path, id)) {
            // Inserting kept ids at the front keeps their original order.
            kept.insert(kept.begin(), id);
            continue;
        }
        Node* node = Find(id);
        if (!node) continue;
        const int64_t row = RowOf(id);
        if (row >= 0 && view->RowInfo(row).expanded) view->Collapse(row);
        // Hidden folders shown only for a reveal are hidden again; their parents' shown lists are
        // rebuilt after quiet drops, once every collapse is done.
        if (node->onRevealPath) {
            node->onRevealPath = false;
            parents.push_back(node->parent);
        }
    }
    --quiet;
    autoExpanded = std::move(kept);
    for (NodeId parent : parents)
        ApplyChildren(parent);
}

void FolderTree::SelectRevealed(int64_t row) {
    ++quiet;
    view->SelectRow(row, false);
    --quiet;
    // Before the first layout the view has no height to scroll in, so revealPending has OnArrange
    // centre the row later.
    if (view->Bounds().height <= 0) {
        view->revealPending = true;
        return;
    }
    const Zembra::Widget::Rect r = view->RowRect(row);
    const Zembra::Widget::Rect area = view->RowsArea();
    // Only a row that reaches outside the rows area is scrolled, to the centre; a row in full view
    // stays put.
    if (r.y < area.y || r.y + r.height > area.y + area.height)
        view->EnsureRowVisible(row, Zembra::Widget::List::ScrollAlign::Center, false);
    view->RevealRowHorizontally(row, false);
}

// ---- As a widget ----

Zembra::Widget::Size FolderTree::OnMeasure(Zembra::Widget::Size available) {
    // Unbounded sizes fall back to 240 by 320. The view gets 2 less in width and 12 less in
    // height, matching the 1-pixel sides and 6-pixel top and bottom that OnArrange places it at.
    const Zembra::Widget::Size size = {std::isfinite(available.width) ? available.width : 240,
                                       std::isfinite(available.height) ? available.height : 320};
    view->Measure({std::max(0.0f, size.width - 2), std::max(0.0f, size.height - 12)});
    return size;
}

void FolderTree::OnArrange(Zembra::Widget::Size finalSize) {
    view->Arrange({1, 6, std::max(0.0f, finalSize.width - 2), std::max(0.0f, finalSize.height - 12)});
    if (view->revealPending && view->Bounds().height > 0) {
        view->revealPending = false;
        const int64_t row = view->SelectedRow();
        if (row >= 0) {
            view->EnsureRowVisible(row, Zembra::Widget::List::ScrollAlign::Center, false);
            view->RevealRowHorizontally(row, false);
        }
    } else if (finalSize.width != arrangedWidth && view->SelectedRow() >= 0) {
        view->RevealRowHorizontally(view->SelectedRow(), true);
    }
    arrangedWidth = finalSize.width;
}

void FolderTree::OnPaint(Zembra::Widget::Canvas& canvas) {
    const Zembra::Widget::Theme& theme = GetTheme();
    const Zembra::Widget::Rect box = {0, 0, Bounds().width, Bounds().height};
    // Only the rounded panel behind the view is painted here; the rows are drawn by the view.
    canvas.FillRoundedRect(box, 8, theme.layerBackground);
    canvas.StrokeRoundedRect(box, 8, theme.controlStroke, 1);
}

void FolderTree::OnDescendantFocused(Zembra::Widget::Widget* widget) {
    // Only focus reaching the inner view is reported to the host.
    if (widget == view) host.FolderTreeFocused();
}

} // namespace App
