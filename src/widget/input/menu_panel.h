// The list of items one level of a menu shows: it lays out and paints its rows, tracks the hot
// item, and reports pointer moves and clicks to its session. A list taller than the panel may be
// scrolled with the arrow areas at its ends, the wheel, or keys that move the hot item.
#pragma once

#include "widget/core/widget.h"
#include "widget/graphics/text_layout.h"
#include "widget/input/menu_item.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zembra::Widget::Input {

class MenuSession;

class MenuPanel : public Widget {
public:
    static constexpr float TextX = 40;
    static constexpr float ScrollAreaHeight = 16;

    // items: observed, owned by the menu's owner; session: may be empty (the panel then only tracks
    // its hot item).
    MenuPanel(std::vector<MenuItem>* items, std::weak_ptr<MenuSession> session, int32_t level,
              bool showAccessKeys);

    std::vector<MenuItem>* Items() const { return items_; }
    int32_t Level() const { return level_; }
    int32_t Hot() const { return hot_; }
    // Repaints on change; reveal scrolls the item into view.
    void SetHot(int32_t index, bool reveal);
    bool ShowsAccessKeys() const { return showAccessKeys_; }
    // A retired panel forgets its items and session: both may be gone before it is destroyed.
    void Detach();

    // The row of a selectable item under a point's y; -1 for none (separators and disabled items
    // count as none, as do the scroll areas).
    int32_t RowAt(float y);
    // An item's row in panel coordinates, after scrolling.
    Rect RowRect(int32_t index);
    float ContentHeight();
    bool Scrolls() const;
    float ScrollOffset() const { return scroll_; }
    void ScrollBy(float delta);

    // Widget.
    Zembra::Widget::Role Role() const override { return Zembra::Widget::Role::Menu; }
    const char* TypeName() const override { return "MenuPanel"; }
    // Each item is an accessible item of its own (id = index + 1): its text without the access-key
    // mark, its shortcut, its check mark and its submenu; invoking it chooses it as a click does.
    size_t ItemCount(ItemId parent) const override;
    ItemId ItemAt(ItemId parent, size_t index) const override;
    int32_t ItemIndex(ItemId item) const override;
    bool GetItemInfo(ItemId item, AccessItemInfo& info) const override;
    ItemId FocusedItem() const override { return hot_ >= 0 ? ItemId(hot_ + 1) : 0; }
    ItemId ItemAtPoint(Point p) const override;
    bool InvokeItem(ItemId item) override;
    bool ToggleItem(ItemId item) override { return InvokeItem(item); }
    bool ExpandItem(ItemId item, bool expand) override;
    bool IsTabStop() const override { return false; }
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnPaint(Canvas& canvas) override;
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerMove(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnPointerWheel(const WheelEvent& e) override;
    void OnPointerLeave() override;
    void OnThemeChanged() override { InvalidateRows(); }
    void OnDpiChanged() override { InvalidateRows(); }

private:
    struct Row {
        float y = 0;
        float height = 0;
        TextLayout text;
        TextLayout shortcut;
        float textWidth = 0;
        float shortcutWidth = 0;
        wchar_t accessKey = 0;
        int32_t underline = -1;
    };

    void EnsureLayout();
    void InvalidateRows();
    // Rows in view: where the rows area starts and ends, and the view y of a content y.
    float RowsTop() const;
    float RowsBottom() const;
    float ViewY(float contentY) const;
    float MaxScroll() const;
    void SetScroll(float offset);
    void Reveal(int32_t index);
    void StartAutoScroll(int32_t direction);
    void StopAutoScroll();
    void PaintRow(Canvas& canvas, size_t index, float top);

    std::vector<MenuItem>* items_; // observed
    std::weak_ptr<MenuSession> session_;
    int32_t level_;
    bool showAccessKeys_;
    int32_t hot_ = -1;
    bool layoutValid_ = false;
    std::vector<Row> rows_;
    float desiredWidth_ = 160;
    float desiredHeight_ = 8;
    float scroll_ = 0;
    bool revealPending_ = false;
    int32_t autoScrollDirection_ = 0;
    uint64_t autoScrollTimer_ = 0;
};

} // namespace Zembra::Widget::Input
