// The toolkit's own texts (dialog buttons, the text box's menu, accessible names) in five languages.
#pragma once

namespace Zembra::Widget {

enum class ToolkitStr : int {
    Ok = 0,
    Cancel = 1,
    Yes = 2,
    No = 3,
    Close = 4,
    Undo = 5,
    Cut = 6,
    Copy = 7,
    Paste = 8,
    Delete = 9,
    SelectAll = 10,
    ToggleSwitch = 11,
    List = 12,
    Tree = 13,
    VerticalScrollBar = 14,
    HorizontalScrollBar = 15,
    Ascending = 16,
    Descending = 17,
    MoreOptions = 18,
    Color = 19,
    RecentColors = 20,
    Hex = 21,
    Red = 22,
    Green = 23,
    Blue = 24,
    Opacity = 25,
    Hue = 26,
    SaturationAndBrightness = 27,
    Palette = 28,
    None = 29,
    PressAShortcut = 30,
    ClearShortcut = 31,
};

inline constexpr int ToolkitStrCount = 32;

// The text in the user's language; an unknown id gives the empty string.
const wchar_t* ToolkitText(int id);
inline const wchar_t* ToolkitText(ToolkitStr id) { return ToolkitText(static_cast<int>(id)); }

// The text in a given language (UiLanguageId).
const wchar_t* ToolkitTextIn(int id, int language);

} // namespace Zembra::Widget
