// The row of favorite folders under the toolbar: one button per favorite with the folder's icon and
// name, and a "More" button for those that do not fit. It only shows and reports: the list, its file
// and every change belong to the window, which hands the bar the list again after each change.
#pragma once

#include "app/window/favorites_bar_layout.h"
#include "widget/core/widget.h"
#include "widget/graphics/bitmap.h"
#include "widget/graphics/geometry.h"
#include "widget/graphics/text_layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace App {

// What the bar asks of the window.
class FavoritesBarHost {
public:
    virtual ~FavoritesBarHost() = default;
    virtual void FavoriteOpen(int index, bool inNewTab) = 0;
    // index -1: the empty part of the bar. The point is in window coordinates.
    virtual void FavoriteContextMenu(int index, Zembra::Widget::Point windowPoint) = 0;
    // The favorite at index is dragged to newIndex, the place of a neighbour.
    virtual void FavoriteMove(int index, int newIndex) = 0;
    // The "More" button: the favorites from firstHidden on, under the anchor (window coordinates).
    virtual void FavoritesOverflow(int firstHidden, const Zembra::Widget::Rect& anchor) = 0;
};

class FavoritesBar : public Zembra::Widget::Widget {
public:
    static constexpr int MoreButton = -2;
    static constexpr float DragThreshold = 6;
    static constexpr float BarHeight = 32;
    // Accessible items: favorite i is item i + 1; the "More" button has an id of its own.
    static constexpr Zembra::Widget::ItemId MoreItem = 0x7FFFFFFF;

    // Gives a favorite's icon (by its full path) at a size in pixels; empty draws the folder icon.
    using IconSource = std::function<Zembra::Widget::Bitmap(const std::wstring& path, int32_t pixels)>;

    // Each item and the "More" button have a zone of their own over them, so that the toolkit's
    // tooltips show each one's own text.
    class Zone : public Zembra::Widget::Widget {
    public:
        void SetText(std::wstring value) { text = std::move(value); }
        std::wstring ToolTipText() const override { return text; }
        const char* TypeName() const override { return "FavoritesBarZone"; }

    private:
        std::wstring text;
    };

    explicit FavoritesBar(FavoritesBarHost& host);

    void SetItems(std::vector<std::wstring> paths, std::vector<std::wstring> names);
    // The favorite equal to the active pane's folder; -1 for none.
    void SetCurrent(int index);
    // The item whose menu is open, drawn pressed; -1 when the menu has closed.
    void SetContextItem(int index);
    // Null uses the program's icon cache.
    void SetIconSource(IconSource source) { iconSource = std::move(source); }

    const std::vector<std::wstring>& Paths() const { return paths; }
    int Current() const { return current; }
    int Hover() const { return hover; }
    int ContextItem() const { return contextItem; }
    int Pressed() const { return pressed; }
    bool Dragging() const { return dragging; }
    // The layout for the bar's present width (made now when it is stale).
    const FavoritesBarLayout& Layout();
    // The hint an empty bar shows, as last painted.
    const Zembra::Widget::TextLayout& HintForTesting() const { return hintLayout; }
    // The item under a local point; MoreButton for "More", -1 for none.
    int HitTestAt(Zembra::Widget::Point p);

    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override;
    void OnArrange(Zembra::Widget::Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    void OnThemeChanged() override { DropTextAndLayout(); }
    void OnDpiChanged() override { DropTextAndLayout(); }
    const char* TypeName() const override { return "FavoritesBar"; }

    // A screen reader sees the bar as a toolbar of buttons, one per favorite (those behind "More"
    // too, without bounds), then the "More" button while it is shown.
    std::wstring AccessibleName() const override;
    size_t ItemCount(Zembra::Widget::ItemId parent) const override;
    Zembra::Widget::ItemId ItemAt(Zembra::Widget::ItemId parent, size_t index) const override;
    int32_t ItemIndex(Zembra::Widget::ItemId item) const override;
    bool GetItemInfo(Zembra::Widget::ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
    Zembra::Widget::ItemId ItemAtPoint(Zembra::Widget::Point p) const override;
    bool InvokeItem(Zembra::Widget::ItemId item) override;

private:
    // The layout when it matches the bar's width and items, else null (not laid out yet).
    const FavoritesBarLayout* FreshLayout() const;
    bool MoreShown() const;
    void OpenOverflow();
    void DropLayout();
    void DropTextAndLayout();
    void EnsureLayout(float width);
    void SetHover(int index);
    void DragTo(float x);
    void PaintItem(Zembra::Widget::Canvas& canvas, int index);
    void PaintMore(Zembra::Widget::Canvas& canvas);
    Zembra::Widget::Bitmap IconOf(int index, int32_t pixels);

    FavoritesBarHost& host;
    std::vector<std::wstring> paths;
    std::vector<std::wstring> names;
    std::vector<Zembra::Widget::TextLayout> nameLayouts;
    FavoritesBarLayout layout;
    float layoutWidth = -1; // -1: made again before use
    Zembra::Widget::TextLayout hintLayout;
    float hintWidth = -1; // the width hintLayout was made for
    int current = -1;
    int hover = -1;
    int contextItem = -1;
    int pressed = -1;
    uint8_t pressedButton = 0; // 1 primary, 2 secondary, 3 middle
    bool pressedWithCtrl = false;
    Zembra::Widget::Point pressPoint;
    bool dragging = false;
    std::vector<Zone*> zones; // children, owned by the tree; one per favorite
    Zone* moreZone = nullptr; // child
    IconSource iconSource;
};

} // namespace App
