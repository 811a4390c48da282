// Small value types a widget answers with: its role, cursor, alignment, and the records that
// accessibility asks for.
#pragma once

#include "widget/graphics/geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zembra::Widget {

// Mapped to UI Automation control types by the accessibility provider.
enum class Role : int32_t {
    Window = 1,
    Dialog,
    Pane,
    Group,
    Text,
    Image,
    Button,
    CheckBox,
    RadioButton,
    ToggleSwitch,
    ProgressBar,
    Separator,
    Edit,
    ComboBox,
    List,
    ListItem,
    Tree,
    TreeItem,
    Menu,
    MenuItem,
    ToolBar,
    StatusBar,
    ScrollBar,
    ToolTip,
    Header,
    HeaderItem,
    Slider,
    TabItem,
    Spinner,
    DataGrid
};

enum class FocusReason : int32_t {
    Programmatic = 0, // focus visuals keep their current state
    Keyboard = 1,     // focus visuals shown
    Pointer = 2,      // focus visuals hidden
};

enum class CursorKind : int32_t {
    Arrow = 0,
    Hand,
    IBeam,
    SizeWE,
    SizeNS,
    SizeAll,
    Wait,
    No,
    Cross,
    SizeNWSE,
    SizeNESW
};

enum class Alignment : int32_t { Stretch = 0, Start = 1, Center = 2, End = 3 };

// An opaque virtual item of a list-like widget; 0 is none, or the top level.
using ItemId = uint64_t;

// The int32 event of RaiseAccessibilityEvent.
enum class AccessibilityEvent : int32_t {
    FocusChanged = 0,
    NameChanged,
    HelpTextChanged,
    ValueChanged,
    ToggleChanged,
    ExpandChanged,
    EnabledChanged,
    RangeValueChanged,
    ItemStatusChanged,
    OffscreenChanged,
    ElementSelected,
    AddedToSelection,
    RemovedFromSelection,
    SelectionInvalidated,
    StructureChanged,
    ScrollChanged,
    MenuOpened,
    MenuClosed,
    ToolTipOpened,
    ToolTipClosed
};

struct RangeInfo {
    bool supported = false;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    bool readOnly = false;
    double smallChange = 0;
    double largeChange = 0;
};

struct ScrollInfo {
    bool supported = false;
    double horizontalPercent = -1; // -1: not scrollable
    double verticalPercent = -1;
    double horizontalViewSize = 100;
    double verticalViewSize = 100;
};

struct GridInfo {
    bool supported = false;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    bool isTable = false;
    std::vector<ItemId> columnHeaders;
};

// What a list-like widget tells accessibility about one of its virtual items.
struct AccessItemInfo {
    Role role = Role::ListItem;
    std::wstring name;
    std::wstring helpText;
    std::wstring value;
    bool hasValue = false;
    std::wstring itemStatus;
    std::wstring automationId;
    std::wstring acceleratorKey;
    int32_t toggleState = 0;
    int32_t expandState = 0; // 1 collapsed, 2 expanded
    bool isSelected = false;
    bool enabled = true;
    bool keyboardFocusable = true;
    bool hasKeyboardFocus = false;
    bool supportsInvoke = false;
    Rect bounds; // local DIPs
    int32_t row = -1;
    int32_t column = -1;
    int32_t rowSpan = 1;
    int32_t columnSpan = 1;
    int32_t level = 0;
    int32_t positionInSet = 0;
    int32_t sizeOfSet = 0;
};

} // namespace Zembra::Widget
