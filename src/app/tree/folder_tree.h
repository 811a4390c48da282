// The folder tree beside the panes: This PC, its drives and the folders of every expanded node, read
// in the background. It follows the active pane (its folder is revealed and selected) and moves the
// pane when the user picks a folder, after a short pause so that arrowing through it loads nothing
// on the way.
#pragma once

#include "app/tree/folder_tree_reader.h"
#include "explorer/listing.h"
#include "platform/liveness.h"
#include "widget/core/widget.h"
#include "widget/list/tree_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace App {

using Zembra::Widget::List::NodeId;

// Moves one pane to a folder; does nothing once that pane is gone.
using FolderTreeNavigation = std::function<void(const std::wstring& path)>;

// What the tree asks of the window that holds it.
class FolderTreeHost {
public:
    virtual ~FolderTreeHost() = default;
    // Navigates the pane active now, whenever it is called: taken when the user moves the selection,
    // so that the pause before the navigation cannot send it to another pane. Empty without a pane.
    virtual FolderTreeNavigation FolderTreeNavigator() = 0;
    virtual void FolderTreeOpenInNewTab(const std::wstring& path) = 0;
    virtual void FolderTreeContextMenu(const std::wstring& path, Zembra::Widget::Point hostPoint) = 0;
    // Gives the keyboard focus back to the active pane's files.
    virtual bool FolderTreeLeave() = 0;
    virtual void FolderTreeFocused() = 0;
    // Whether the tree had the focus after the last pane did.
    virtual bool IsFolderTreeFocused() = 0;
    virtual bool ShowHiddenFiles() = 0;
};

class FolderTree : public Zembra::Widget::Widget, public Zembra::Widget::List::ITreeViewSource {
public:
    static constexpr double NavigationDelaySeconds = 0.3;
    static constexpr uint64_t RereadAfterMs = 2000;

    class View : public Zembra::Widget::List::TreeView {
    public:
        explicit View(FolderTree& tree) : tree(tree) {}
        const char* TypeName() const override { return "TreeView"; }
        bool OnKeyDown(const Zembra::Widget::KeyEvent& e) override;
        bool OnChar(const Zembra::Widget::CharEvent& e) override;
        bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
        bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
        void OnFocusChanged(bool focused) override;
        // Only a row takes a press: the space below the rows leaves the keys where they are.
        Zembra::Widget::Widget* HitTest(Zembra::Widget::Point local) override;
        // The reason a folder could not be read, over its row.
        std::wstring ToolTipText() const override;

        bool revealPending = false;

    private:
        // After a press that only opened a menu or toggled a node, the focus goes back to the files
        // when the press is what brought it here.
        void LeaveIfJustArrived();

        FolderTree& tree;
        int64_t pressedRow = -1;
        bool focusJustArrived = false;
    };

    // reader: where drives and folders come from; the disk when empty.
    explicit FolderTree(FolderTreeHost& host, std::unique_ptr<FolderTreeReader> reader = {});
    ~FolderTree() override;

    // Reveals and selects the active pane's location.
    void Follow(const std::wstring& location);
    void Reset();
    void RefreshExpanded();
    void RefreshRoot();
    void ApplyHiddenFilter();
    // A watched folder changed: the folder is read again when the tree holds its children, or its
    // parent when it holds only the folder's row.
    void FolderChanged(const std::wstring& folder);
    // Why the folder could not be read the last time; empty when it could, or is not in the tree.
    std::wstring ReadError(const std::wstring& path) const;
    // Navigates at once when a navigation waits for its pause; true when one did.
    bool FlushNavigation();
    // Forgets a navigation waiting for its pause: the tree lost the keys, or another pane became the
    // active one.
    void DropNavigation();
    void FocusView();
    std::wstring SelectedPath() const;
    // The rows around the selection, one line each: depth, " - " expanded, " + " collapsed with
    // children, then the text and " *" on the selected row.
    std::wstring DumpRows(int count) const;
    View* TreeViewWidget() const { return view; }
    // The clock reads are aged by (milliseconds); GetTickCount64 unless a test sets another.
    void SetTickSourceForTesting(std::function<uint64_t()> ticks) { tickMs = std::move(ticks); }
    // The icons of the nodes; the process's icon cache unless replaced.
    void SetIconSource(std::function<Zembra::Widget::Bitmap(const std::wstring& location,
                                                            const Zembra::Explorer::FileEntry& entry, int32_t size)>
                           icons) {
        iconFor = std::move(icons);
    }

    // ITreeViewSource
    size_t ChildCount(NodeId parent) override;
    NodeId ChildAt(NodeId parent, size_t index) override;
    bool HasChildren(NodeId node) override;
    int64_t IndexOfChild(NodeId parent, NodeId child) override;
    std::wstring_view NodeText(NodeId node) override;
    Zembra::Widget::Bitmap NodeIcon(NodeId node, int32_t sizePixels) override;
    bool NodeDimmed(NodeId node) override;

    // Widget
    const char* TypeName() const override { return "FolderTree"; }
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override;
    void OnArrange(Zembra::Widget::Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    void OnDescendantFocused(Zembra::Widget::Widget* widget) override;

private:
    struct Node {
        NodeId parent = 0;
        std::wstring text;
        std::wstring path;
        Zembra::Explorer::FileEntry entry;
        bool hidden = false;
        std::vector<NodeId> all;      // every child of the last read, in its order
        std::vector<NodeId> children; // those shown
        bool loaded = false;
        uint64_t loadedAtMs = 0;
        bool reading = false;
        bool rereadRequested = false;
        bool expandWhenLoaded = false;
        uint64_t readGeneration = 0;
        bool hasChildrenHint = true;
        bool onRevealPath = false;
        bool addedForReveal = false;
        std::wstring readError; // the last read's failure; empty when it succeeded
    };

    Node* Find(NodeId id);
    const Node* Find(NodeId id) const;
    void CreateRoot();
    NodeId NewNode(Node node);
    void RemoveSubtree(NodeId id);
    void StartRead(NodeId id);
    void ApplyRead(NodeId id, uint64_t generation, const FolderTreeRead& read);
    // A failed read keeps what the node showed and marks it; the next expand reads it again.
    void ApplyFailedRead(NodeId id, int32_t error);
    // Reads a node again, or once more after the read under way.
    void Reread(NodeId id);
    // Sets the shown children from all of them and refreshes the node's row when they changed.
    void ApplyChildren(NodeId id);
    // The node's row, or -1 when it is not shown.
    int64_t RowOf(NodeId id);
    std::vector<NodeId> PathTo(NodeId id) const;
    void TryReveal();
    // Reads every folder on the way to the location being revealed at once, so that a deep folder
    // costs about one read instead of one read after the other for each level.
    void StartRevealReads();
    // Applies the early read of the node's folder (the reveal goes on from there) and answers true,
    // or true when that read is still on its way; false when there is none.
    bool TakeRevealRead(NodeId id);
    // Nodes opened to reveal a location that the new path does not pass through close again.
    void CollapseAutoExpandedOffPath(const std::vector<NodeId>& path);
    void SelectRevealed(int64_t row);
    void OnSelectionChanged(NodeId node);
    void OnExpandedChanged(NodeId node, bool expanded);
    uint64_t NowMs() const;

    FolderTreeHost& host;
    std::unique_ptr<FolderTreeReader> reader;
    View* view = nullptr; // a child
    std::unordered_map<NodeId, Node> nodes;
    NodeId nextId = 1;
    NodeId rootId = 0;
    uint64_t nextReadGeneration = 1;
    std::wstring revealTarget;
    std::wstring lastRevealFailed;
    uint64_t revealCount = 0;
    std::vector<NodeId> autoExpanded;
    std::wstring pendingNavigation;
    FolderTreeNavigation pendingTarget; // the pane that was active when the selection moved
    uint64_t navigationTimer = 0;
    // Nodes read again during the current reveal because they were old when it missed in them.
    std::vector<NodeId> revealRereads;
    struct RevealRead {
        std::wstring path;
        std::shared_ptr<FolderTreeRead> read; // empty while on its way
    };
    std::vector<RevealRead> revealReads;
    // While above 0, the view's selection and expansion changes are the tree's own, not the user's.
    int quiet = 0;
    float arrangedWidth = -1;
    std::function<uint64_t()> tickMs;
    std::function<Zembra::Widget::Bitmap(const std::wstring&, const Zembra::Explorer::FileEntry&, int32_t)> iconFor;
    Zembra::Liveness liveness;
};

} // namespace App
