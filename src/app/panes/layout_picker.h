// The pop-up that shows the fifteen layouts as small diagrams and reports the one chosen, by mouse
// or by the arrow keys.
#pragma once

#include "platform/liveness.h"
#include "widget/core/key_route.h"
#include "widget/core/popup.h"
#include "widget/core/widget.h"
#include "widget/graphics/geometry.h"

#include <functional>
#include <memory>

namespace App {

class LayoutPicker {
public:
    class Panel : public Zembra::Widget::Widget {
    public:
        static constexpr float CellWidth = 76;
        static constexpr float CellHeight = 60;
        static constexpr float Margin = 8;
        static constexpr float Caption = 32;
        static constexpr int PerRow = 5;

        Panel();
        int current = -1;
        int hover = -1;
        bool hoverFromPointer = false;
        std::function<void(int)> onPick;

        // The cell under a point, -1 for none.
        int CellAt(Zembra::Widget::Point p) const;
        // A key while the picker is open; false when the picker should close.
        enum class KeyResult { Consumed, Close, Pass };
        KeyResult Key(const Zembra::Widget::KeyEvent& e);

        Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override;
        void OnPaint(Zembra::Widget::Canvas& canvas) override;
        bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
        bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
        bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
        void OnVisualStateChanged() override;
        const char* TypeName() const override { return "LayoutPicker"; }

        // Each layout is a list item (layout i is item i + 1); selecting one picks it as a click does.
        size_t ItemCount(Zembra::Widget::ItemId parent) const override;
        Zembra::Widget::ItemId ItemAt(Zembra::Widget::ItemId parent, size_t index) const override;
        int32_t ItemIndex(Zembra::Widget::ItemId item) const override;
        bool GetItemInfo(Zembra::Widget::ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
        Zembra::Widget::ItemId ItemAtPoint(Zembra::Widget::Point p) const override;
        bool SelectItem(Zembra::Widget::ItemId item, int32_t action) override;

    private:
        void Highlight(int index);
    };

    LayoutPicker();
    ~LayoutPicker();

    // anchor: in the owner's client DIPs.
    void Show(Zembra::Widget::Window& owner, const Zembra::Widget::Rect& anchor, int current,
              bool fromKeyboard);
    // Closes, then reports the choice on a later turn of the loop.
    void Pick(int index);
    void Close();
    bool IsOpen() const;
    Panel* GetPanel() const { return panel; }
    Zembra::Widget::Popup* GetPopup() const { return popup.get(); }

    std::function<void(int)> onPick;
    std::function<void()> onClosed;

private:
    std::unique_ptr<Zembra::Widget::Popup> popup;
    Panel* panel = nullptr; // the popup's root
    std::unique_ptr<Zembra::Widget::KeyRoute> route;
    Zembra::Liveness alive;
};

} // namespace App
