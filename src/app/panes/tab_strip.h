// The row of tabs at the top of a pane: one tab per pane tab with its icon, title and close button,
// then the new-tab button. It turns pointer input into requests the pane carries out and keeps no
// tab state beyond what the pane last handed to it.
#pragma once

#include "widget/core/widget.h"
#include "widget/graphics/geometry.h"
#include "widget/graphics/text_layout.h"

#include <functional>
#include <string>
#include <vector>

namespace Zembra::Widget::List {
class IIconProvider;
}

namespace App {

struct TabItem {
    std::wstring title;   // shown on the tab
    std::wstring toolTip; // the full path, or This PC
    bool isPc = false;
};

class TabStrip : public Zembra::Widget::Widget {
public:
    enum class HitKind : int { None = 0, Tab = 1, Close = 2, NewTab = 3 };
    struct Hit {
        HitKind kind = HitKind::None;
        int index = -1;
        friend bool operator==(const Hit&, const Hit&) = default;
    };

    static constexpr float Left = 6;
    static constexpr float Gap = 2;
    static constexpr float Top = 5;
    static constexpr float TabHeight = 26;
    static constexpr float NewTabWidth = 28;
    static constexpr float CloseSize = 18;
    static constexpr float MinTabWidth = 34;
    static constexpr float MaxTabWidth = 190;
    // Narrower tabs have no close button (middle click still closes them).
    static constexpr float MinWidthForClose = 76;
    static constexpr float DragThreshold = 6;

    // The width of every tab in a strip that wide holding count tabs.
    static float TabWidthFor(float stripWidth, int count);

    TabStrip();

    // activeIndex is clamped into the items; with no items there is no active tab (-1).
    void SetTabs(std::vector<TabItem> items, int activeIndex);
    void SetActive(bool paneActive);
    const std::vector<TabItem>& Items() const { return items; }
    int ActiveIndex() const { return activeIndex; }
    bool PaneActive() const { return paneActive; }

    // The tab under a point (its close button included), -1 for none.
    int TabAt(Zembra::Widget::Point p) const;
    Hit HitTestAt(Zembra::Widget::Point p) const;
    float TabWidth() const;
    Zembra::Widget::Rect TabRect(int index) const;
    bool HasCloseButton(int index) const;
    Zembra::Widget::Rect CloseRect(int index) const;
    Zembra::Widget::Rect NewTabRect() const;
    // The slot a dragged tab moves to with the pointer at x.
    int DragTarget(float x) const;

    Hit Hover() const { return hover; }
    Hit Pressed() const { return pressed; }
    bool Dragging() const { return dragging; }

    // Observed, not owned; null (the default) means the system's icons.
    void SetIconProvider(Zembra::Widget::List::IIconProvider* provider) { iconProvider = provider; }

    std::function<void(int)> onSelect;
    std::function<void(int)> onClose;
    std::function<void()> onNewTab;
    std::function<void(int from, int to)> onMove;
    // The tab (or its close button) under the point, -1 elsewhere; the point in window coordinates.
    std::function<void(int, Zembra::Widget::Point)> onContext;

    // A screen reader sees the strip as a list named "Tabs": one selectable item per tab, then the
    // new-tab button as an item that can be invoked.
    static constexpr Zembra::Widget::ItemId NewTabItem = 0x7FFFFFFF;
    std::wstring AccessibleName() const override;
    size_t ItemCount(Zembra::Widget::ItemId parent) const override;
    Zembra::Widget::ItemId ItemAt(Zembra::Widget::ItemId parent, size_t index) const override;
    int32_t ItemIndex(Zembra::Widget::ItemId item) const override;
    bool GetItemInfo(Zembra::Widget::ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
    Zembra::Widget::ItemId ItemAtPoint(Zembra::Widget::Point p) const override;
    bool SelectItem(Zembra::Widget::ItemId item, int32_t action) override;
    bool InvokeItem(Zembra::Widget::ItemId item) override;

    std::wstring ToolTipText() const override;
    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
    void OnPointerLeave() override;
    void OnCaptureLost() override;
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    void OnThemeChanged() override { DropTitleLayouts(); }
    void OnDpiChanged() override { DropTitleLayouts(); }
    const char* TypeName() const override { return "TabStrip"; }

private:
    struct CachedTitle {
        Zembra::Widget::TextLayout layout;
        float width = -1;
        bool bold = false;
    };

    void DropTitleLayouts();
    void SetHover(Hit hit);
    void ClearPress();
    const Zembra::Widget::TextLayout& TitleLayout(int index, float width, bool bold);
    void PaintTab(Zembra::Widget::Canvas& canvas, int index);

    std::vector<TabItem> items;
    int activeIndex = -1;
    bool paneActive = false;
    Hit hover;
    Hit pressed;
    // The button that made the press; only the primary one drags.
    uint8_t pressedButton = 0;
    float pressX = 0;
    bool dragging = false;
    std::vector<CachedTitle> layoutCache;
    Zembra::Widget::List::IIconProvider* iconProvider = nullptr; // observed
};

} // namespace App
