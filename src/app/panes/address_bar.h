// A pane's location field: the location as a row of clickable crumbs ("This PC" and the path's
// folders), the leading ones folded behind a "Folders above" menu when they do not fit, and a text
// box for typing an address. It reports picked paths and typed text; loading is the pane's job.
#pragma once

#include "platform/liveness.h"
#include "widget/core/widget.h"
#include "widget/graphics/geometry.h"
#include "widget/graphics/text_layout.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget::Input {
class ContextMenu;
class TextBox;
} // namespace Zembra::Widget::Input

namespace App {

// Where the crumbs go in a bar of a given width, from the widths of their labels plus padding.
struct CrumbPlacement {
    int firstVisible = 0;
    Zembra::Widget::Rect moreRect; // zero width when nothing is folded
    // One per crumb; hidden crumbs keep an empty rectangle.
    std::vector<Zembra::Widget::Rect> rects;
    // The last crumb was narrowed to fit, so its label must be cut.
    bool lastCut = false;
};
CrumbPlacement PlaceCrumbs(const std::vector<float>& widths, float barWidth);

class AddressBar : public Zembra::Widget::Widget {
public:
    // What the pointer is over or pressed: a crumb index, or one of these.
    static constexpr int EmptyArea = -1;
    static constexpr int FoldersAbove = -2;
    // Nothing: the pointer is elsewhere, or no press is going on.
    static constexpr int NoItem = -3;

    struct Crumb {
        std::wstring label;
        std::wstring path;
        Zembra::Widget::TextLayout layout;
        float width = 0; // the label's width rounded up, plus 12
        Zembra::Widget::Rect rect;
    };

    AddressBar();
    ~AddressBar() override;

    void SetLocation(const std::wstring& location);
    const std::wstring& Location() const { return location; }
    void BeginEdit();
    void EndEdit();
    bool Editing() const { return editing; }

    const std::vector<Crumb>& Segments() const;
    int FirstVisible() const;
    Zembra::Widget::Rect MoreRect() const;
    // A crumb index, FoldersAbove or EmptyArea; NoItem outside the bar.
    int HitTestAt(Zembra::Widget::Point p) const;
    int Hover() const { return hover; }
    int PressedItem() const { return pressed; }
    Zembra::Widget::Input::TextBox* EditBox() const { return editBox; }
    // The items of the "Folders above" menu as it would open now.
    std::vector<std::wstring> FoldersAboveLabels() const;
    Zembra::Widget::Input::ContextMenu* FoldersMenu() const { return foldersMenu.get(); }

    std::function<void(const std::wstring& text, bool typed)> onNavigate;
    std::function<void()> onCancel;

    Zembra::Widget::CursorKind Cursor() const override;
    std::wstring ToolTipText() const override;
    bool OnPointerDown(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerUp(const Zembra::Widget::PointerEvent& e) override;
    bool OnPointerMove(const Zembra::Widget::PointerEvent& e) override;
    void OnPointerLeave() override;
    bool OnKeyDown(const Zembra::Widget::KeyEvent& e) override;
    Zembra::Widget::Size OnMeasure(Zembra::Widget::Size available) override;
    void OnArrange(Zembra::Widget::Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    void OnThemeChanged() override;
    void OnDpiChanged() override;
    const char* TypeName() const override { return "AddressBar"; }
    // A screen reader meets the bar as a toolbar named "Address" whose value is the shown folder
    // (setting it goes there, as typing it does) and whose items are the folders of the path, each
    // one a button that goes there.
    std::wstring AccessibleName() const override;
    bool SupportsValue() const override { return true; }
    std::wstring Value() const override;
    bool SetValue(const std::wstring& value) override;
    size_t ItemCount(Zembra::Widget::ItemId parent) const override;
    Zembra::Widget::ItemId ItemAt(Zembra::Widget::ItemId parent, size_t index) const override;
    int32_t ItemIndex(Zembra::Widget::ItemId item) const override;
    bool GetItemInfo(Zembra::Widget::ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
    Zembra::Widget::ItemId ItemAtPoint(Zembra::Widget::Point p) const override;
    bool InvokeItem(Zembra::Widget::ItemId item) override;

private:
    // Leaves editing; onCancel only when asked and the box had focus.
    void FinishEdit(bool cancel);
    void Submit();
    void EnsureLayout() const;
    void OpenFoldersMenu();
    void SetHover(int item);

    std::wstring location;
    mutable std::vector<Crumb> segments;
    mutable int firstVisible = 0;
    mutable Zembra::Widget::Rect moreRect;
    mutable float laidOutWidth = -1;
    int hover = NoItem;
    int pressed = NoItem;
    bool editing = false;
    bool endingEdit = false;
    Zembra::Widget::Input::TextBox* editBox = nullptr; // a child
    std::unique_ptr<Zembra::Widget::Input::ContextMenu> foldersMenu;
    Zembra::Liveness alive;
};

} // namespace App
