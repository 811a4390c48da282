// The base of the views that show a folder's items (the details list and the icon grid): one
// selection, type-ahead, click-to-rename, the rubber band, snapshots, the middle click, Ctrl+wheel
// zoom and the requests to the owner, all in item indexes. A view answers where its items are and
// how keys move between them; everything else behaves the same in every view.
#pragma once

#include "widget/graphics/text_layout.h"
#include "widget/list/selection_model.h"
#include "widget/list/selection_snapshot.h"
#include "widget/list/type_ahead.h"
#include "widget/list/virtual_rows_view.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Widget::List {

using Models::SelectionChange;
using Models::SelectionModel;

struct ListRenameRequest {
    int64_t row = -1; // the item
    int32_t columnId = -1;
    Rect cell;
    Rect textRect;
    std::wstring text;
};

struct ListContextRequest {
    int64_t row = -1; // the item; -1: the background
    Point point;      // host coordinates
    bool fromKeyboard = false;
};

struct ListDragRequest {
    std::vector<RowRange> ranges;
    int64_t row = -1; // the pressed item
    Point point;      // the press, in host coordinates
};

// What an item view asks of its owner; every decision is the owner's. "item" is the item's index.
struct ItemViewEvents {
    std::function<void(int64_t item)> invoke;
    std::function<void(const ListContextRequest&)> contextRequest;
    std::function<void(const ListDragRequest&)> dragRequest;
    // Also when the selection only moved its focus.
    std::function<void(const SelectionChange&)> selectionChanged;
    std::function<void()> scrolled;
    // True when the owner opened an editor for the request.
    std::function<bool(const ListRenameRequest&)> renameRequest;
    std::function<void(int64_t item, int32_t columnId, std::wstring_view text)> renameCommitted;
    std::function<void()> renameCancelled;
    // A middle press and release on the same item.
    std::function<void(int64_t item)> middleClick;
    // Sees keys first; true when it handled the key.
    std::function<bool(const KeyEvent&)> keyPreview;
    // Whole Ctrl+wheel steps, positive away from the user; without it Ctrl+wheel scrolls.
    std::function<void(int steps)> zoom;
};

class ItemsView : public VirtualRowsView {
public:
    ItemsView();
    ~ItemsView() override;

    ItemViewEvents events;

    // ---- What each view answers ----
    virtual int64_t ItemCount() const = 0;
    // The item under a view point, -1 on empty space.
    virtual int64_t ItemAt(Point local) const = 0;
    // The item's box in the view.
    virtual Rect ItemRect(int64_t item) const = 0;
    // Items in one virtual row: each row of the base holds this many items, in order.
    virtual int64_t ItemsPerRow() const { return 1; }
    virtual bool HasSource() const = 0;
    // The text type-ahead matches; valid until the next call.
    virtual std::wstring_view ItemText(int64_t item) const = 0;
    // Where the editor of the open rename goes and what it starts with.
    virtual ListRenameRequest RenameRequestFor() const = 0;
    virtual void SetHoverItem(int64_t item);
    virtual int64_t HoverItem() const { return hoverItem; }
    virtual void SetDropTargetItem(int64_t item);
    virtual int64_t DropTargetItem() const { return dropTargetItem; }

    // ---- Items ----
    // Reads the source again: every press, band, rename and type-ahead in progress ends, because
    // their positions belong to the old items.
    void Reload();
    // The items stay where they are but some of their texts changed: they are laid out again at
    // the next paint. Nothing else ends.
    void TextsChanged();
    void SetEmptyText(std::wstring text);
    SelectionModel& Selection() { return selection; }
    const SelectionModel& Selection() const { return selection; }
    void SelectItem(int64_t item, ScrollAlign align);
    void EnsureItemVisible(int64_t item, ScrollAlign align, bool animate);
    void SetRenameEnabled(bool on) { renameEnabled = on; }
    void SetClickToRename(bool on) { clickToRename = on; }
    double RenameDelaySeconds() const { return renameDelay; }
    void SetRenameDelaySeconds(double seconds) { renameDelay = seconds; }
    float ZoomRemainder() const { return zoomRemainder; }

    // The items are remembered by keyOfItem and, when given, exactOfItem (see ListSelectionSnapshot).
    ListSelectionSnapshot CaptureSnapshot(const RowKeyOf& keyOfItem, const RowKeyOf& exactOfItem = {}) const;
    // Reloads, then selects the items whose keys remain and scrolls back to where the top item was.
    // A key still on its old item costs one lookup through keyOfItem; the keys that moved cost one
    // pass over the items together (see FindKeyRows).
    void RestoreSnapshot(const ListSelectionSnapshot& snapshot, const RowKeyOf& keyOfItem,
                         const RowKeyOf& exactOfItem = {});

    // Asks the owner for an editor over the item (a view with columns picks its first visible one
    // when columnId is -1).
    bool BeginRename(int64_t item, int32_t columnId = -1);
    bool RenameOpen() const { return renameItem >= 0; }
    void CommitRename(std::wstring_view text);
    void CancelRename();

    // VirtualRowsView
    int64_t FocusedRow() const override;
    void OnViewportChanged() override;

    // Widget
    using VirtualRowsView::ItemAt;
    using VirtualRowsView::ItemCount;
    using VirtualRowsView::SelectItem;
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::List; }
    std::wstring AccessibleName() const override;
    bool CanSelectMultiple() const override { return true; }
    std::vector<ItemId> GetSelection() const override;
    bool InvokeItem(ItemId item) override;
    bool SelectItem(ItemId item, int32_t action) override;
    bool ScrollItemIntoView(ItemId item) override;
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    bool OnPointerWheel(const WheelEvent& e) override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    bool OnKeyDown(const KeyEvent& e) override;
    bool OnChar(const CharEvent& e) override;
    void OnFocusChanged(bool focused) override;
    void OnPaintOver(Canvas& canvas) override;
    // Text is laid out again in the theme's size.
    void OnThemeChanged() override;
    void OnDpiChanged() override;
    void OnDetached() override;

protected:
    // ---- Hooks of the shared behaviour ----
    // Reads the item count and drops what was made of the old items (layouts, row count).
    virtual void ReloadItems() = 0;
    // Moves the focus for a navigation key (arrows, Home, End, Page Up and Down).
    virtual void NavigateKey(uint32_t key, uint8_t modifiers) = 0;
    // The items a band over these content coordinates (x scrolled as the view is) covers.
    virtual std::vector<RowRange> BandSelection(double left, double top, double right,
                                                double bottom) const = 0;
    // The column a rename of columnId (-1: the view's choice) edits; -1 when there is none.
    virtual int32_t RenameColumn(int32_t columnId) const = 0;
    // A press here toggles the item as Ctrl does (a check box).
    virtual bool IsToggleHit(Point /*local*/) const { return false; }
    // The horizontal scroll of the content, for the band's coordinates.
    virtual double ContentOffsetX() const { return 0; }
    // The accessibility id's item, -1 for none or for an item that is no item of the view.
    virtual int64_t AccessItemIndex(ItemId item) const;
    // After the selection changed and the view was invalidated.
    virtual void OnSelectionShown() {}
    // Drops the text layouts of the items (the theme, the scale or the items changed).
    virtual void ForgetLayouts() = 0;
    // After the theme set fontSize: row heights and the geometry that follows the text.
    virtual void OnFontChanged() {}

    // ---- For the views ----
    void RaiseScrolled();
    void CancelClickRename();
    void RequestContext(int64_t item, Point hostPoint, bool fromKeyboard);
    double NowMs() const;
    // The empty text, in the theme's body size, centred across the view near the top of the rows.
    void PaintEmptyText(Canvas& canvas);
    // An item's selection, hover, drop-target and focus marks under its contents; accentBar marks a
    // selected item with a short bar at its left.
    void PaintItemMarks(Canvas& canvas, Rect box, int64_t item, bool accentBar) const;
    bool Pressing() const { return pressedItem >= 0 || bandActive; }
    // The items' text: the theme's body size, regular weight.
    FontSpec ItemFont() const;

    SelectionModel selection{Models::SelectionMode::Multiple};
    TypeAhead typeAhead;
    int64_t renameItem = -1;
    int32_t renameColumnId = -1;
    float fontSize = 14;

private:
    void SelectionChanged(const SelectionChange& change);
    void EndInteraction();
    void Invoke(int64_t item);
    void ArmClickRename(int64_t item);
    void PressItem(int64_t item, const PointerEvent& e);
    void StartBand(const PointerEvent& e);
    void StartDrag();
    Point ContentPoint(Point local) const;
    void UpdateBand();
    void BandTick();
    void EndBand();
    bool MiddleRelease(Point at);

    std::wstring emptyText;
    TextLayout emptyLayout;
    int64_t hoverItem = -1;
    int64_t dropTargetItem = -1;
    bool renameEnabled = true;
    bool clickToRename = true;
    float zoomRemainder = 0;

    // Pointer state.
    int64_t pressedItem = -1;
    int64_t middlePressItem = -1;
    int64_t lastClickedItem = -1;
    Point pressPoint;
    Point lastPointer;
    bool rightPressPending = false;
    bool selectOnRelease = false;
    bool dragArmed = false;
    bool renamePending = false;
    int64_t renameArmedItem = -1;
    uint64_t renameTimer = 0;
    double renameDelay = 0.5;

    // Rubber band.
    bool bandActive = false;
    bool bandAdditive = false;
    Point bandStart; // content coordinates
    std::vector<RowRange> bandBaseline;
    uint64_t bandTimer = 0;
};

} // namespace Zembra::Widget::List
