/*
 * Checks how the user's display language maps to a text column, and the string tables built on
 * that mapping. Every Korean app text must carry the same placeholders and shortcut as its English
 * text. FormatTemplate must fill {0} to {2} in a single pass, and the toolkit table must have text
 * for each id in all five languages. Two local helpers reduce a text to the parts that must match
 * between languages, and out-of-range ids must yield an empty string.
 */
#include "strings/app_strings.h"
#include "strings/toolkit_strings.h"
#include "strings/ui_language.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

using App::Str;
using namespace Zembra;

TEST(UiLanguage, DisplayLanguagesMapToTheirColumns) {
    struct Case {
        LANGID id;
        int language;
    };
    const Case cases[] = {
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), Korean},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), Japanese},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), ChineseTraditional}, // Taiwan
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), ChineseTraditional},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU), ChineseTraditional},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), ChineseSimplified},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), ChineseSimplified},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), English},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), English},
        {0, English},
    };
    // Traditional Chinese covers Taiwan, Hong Kong and Macau; any language without its own column,
    // and 0, falls back to English. The id is printed in hex on failure.
    for (const Case& c : cases) EXPECT_EQ(UiLanguageFor(c.id), c.language) << std::hex << c.id;
    EXPECT_EQ(UiLanguage(), UiLanguageFor(GetUserDefaultUILanguage()));
}

namespace {

// Collects every three-character {x} group and sorts them, so a translation may reorder them:
// "{1}개 중 {0}개 항목" and "{0} of {1}" both give {0}, {1}.
std::vector<std::wstring> Placeholders(std::wstring_view text) {
    std::vector<std::wstring> found;
    // i + 2 < size keeps text[i + 2] in range and yields nothing for texts shorter than three
    // characters.
    for (size_t i = 0; i + 2 < text.size(); ++i)
        if (text[i] == L'{' && text[i + 2] == L'}') found.emplace_back(text.substr(i, 3));
    std::sort(found.begin(), found.end());
    return found;
}

// The shortcut after the tab; the Korean menus write the arrow keys as arrows.
std::wstring AfterTab(std::wstring_view text) {
    size_t tab = text.find(L'\t');
    if (tab == std::wstring_view::npos) return L"";
    std::wstring shortcut;
    // The tab itself is kept, so an English "Alt+Left" and a Korean "Alt+←" both become a tab
    // followed by Alt+Left.
    for (wchar_t c : text.substr(tab)) {
        if (c == L'←') shortcut += L"Left";
        else if (c == L'→') shortcut += L"Right";
        else if (c == L'↑') shortcut += L"Up";
        else shortcut += c;
    }
    return shortcut;
}

} // namespace

TEST(AppStrings, EveryKoreanTextKeepsTheEnglishPlaceholdersAndShortcut) {
    for (int i = 0; i < App::StrCount; ++i) {
        // Column 0 is English and column 1 Korean, as the later choice of column by UiLanguage
        // shows.
        std::wstring_view english = App::TextIn(Str(i), 0), korean = App::TextIn(Str(i), 1);
        EXPECT_FALSE(english.empty()) << i;
        EXPECT_FALSE(korean.empty()) << i;
        EXPECT_EQ(Placeholders(english), Placeholders(korean)) << i;
        EXPECT_EQ(AfterTab(english), AfterTab(korean)) << i;
    }
    // StrCount is one past the last id and yields an empty string.
    EXPECT_STREQ(App::TextIn(Str(App::StrCount), 0), L"");
}

TEST(AppStrings, TextsAreTheProductsOwnWords) {
    EXPECT_STREQ(App::TextIn(Str::NewTabMenu, 0), L"New tab\tCtrl+T");
    EXPECT_STREQ(App::TextIn(Str::BackMenu, 1), L"뒤로\tAlt+←");
    EXPECT_STREQ(App::TextIn(Str::InvalidNameCharacters, 0),
                 L"A file name cannot contain any of these characters: \\ / : * ? \" < > |");
    EXPECT_STREQ(App::TextIn(Str::CannotFindAddress, 1), L"\"{0}\"을(를) 찾을 수 없습니다. 주소를 확인한 뒤 다시 입력하세요.");
    EXPECT_STREQ(App::TextIn(Str::BytesUnit, 0), L" bytes");
    EXPECT_STREQ(App::TextIn(Str::AboutText, 0),
                 L"ZuviroVodazezu {0}\nA file explorer that shows up to 12 folders in one window.");
    std::wstring_view shortcuts = App::TextIn(Str::KeyboardShortcutsText, 0);
    EXPECT_TRUE(shortcuts.starts_with(L"Tabs\nCtrl+T: New tab\n"));
    EXPECT_TRUE(shortcuts.ends_with(L"\nCtrl+H: Show hidden files"));
    // 48 line breaks mean 49 lines.
    EXPECT_EQ(std::count(shortcuts.begin(), shortcuts.end(), L'\n'), 48);

    // The expected text depends on the machine's display language, so the column is chosen the
    // same way Text chooses it.
    int column = UiLanguage() == Korean ? 1 : 0;
    EXPECT_STREQ(App::Text(Str::ThisPc), App::TextIn(Str::ThisPc, column));
    EXPECT_EQ(App::TextBeforeTab(Str::NewTabMenu), column ? L"새 탭" : L"New tab");
    EXPECT_EQ(App::TextBeforeTab(Str::Layout), App::Text(Str::Layout));
}

TEST(AppStrings, FormatFillsPlaceholdersInOnePass) {
    struct Case {
        std::wstring text, first, second, third, expected;
    };
    const Case cases[] = {
        {L"{0} items", L"5", L"", L"", L"5 items"},
        {L"{1}개 중 {0}개 항목", L"3", L"10", L"", L"10개 중 3개 항목"},
        {L"{0} - ZuviroVodazezu", L"a{1}b", L"X", L"", L"a{1}b - ZuviroVodazezu"},
        {L"{0}/{1}/{2}", L"{2}", L"{0}", L"{1}", L"{2}/{0}/{1}"},
        {L"{0}{0} and {2}", L"ab", L"", L"c", L"abab and c"},
        {L"missing {1} here", L"x", L"", L"", L"missing  here"},
        {L"{3} {x} {0", L"a", L"b", L"c", L"{3} {x} {0"},
        {L"{", L"a", L"", L"", L"{"},
        {L"", L"a", L"", L"", L""},
    };
    // Substituted values are not scanned again, so "a{1}b" given for {0} stays as written.
    // Placeholders past {2} and malformed ones stay literal, and an empty argument simply removes
    // its placeholder.
    for (const Case& c : cases) EXPECT_EQ(App::FormatTemplate(c.text, c.first, c.second, c.third), c.expected) << c.text;

    std::wstring folder = L"a{1}b";
    // WindowTitle uses only {0}, so the second argument never shows.
    std::wstring title = App::FormatText(Str::WindowTitle, folder, L"SHOULD NOT APPEAR");
    EXPECT_EQ(title, L"a{1}b - ZuviroVodazezu");
    EXPECT_EQ(App::FormatText(Str::ItemCount, L"5"), UiLanguage() == Korean ? L"5개 항목" : L"5 items");
}

TEST(ToolkitStrings, FiveLanguagesAndNothingBeyondTheTable) {
    EXPECT_STREQ(Widget::ToolkitTextIn(5, Japanese), L"元に戻す(&U)");
    EXPECT_STREQ(Widget::ToolkitTextIn(0, ChineseTraditional), L"確定");
    EXPECT_STREQ(Widget::ToolkitTextIn(0, ChineseSimplified), L"确定");
    EXPECT_STREQ(Widget::ToolkitTextIn(3, Korean), L"아니요");
    EXPECT_STREQ(Widget::ToolkitTextIn(31, English), L"Clear shortcut");
    // Id 31 is the last with text; 32 and -1 lie past the table's ends and give an empty string.
    EXPECT_STREQ(Widget::ToolkitText(32), L"");
    EXPECT_STREQ(Widget::ToolkitText(-1), L"");
    EXPECT_STREQ(Widget::ToolkitText(Widget::ToolkitStr::Ok), Widget::ToolkitTextIn(0, UiLanguage()));
    for (int id = 0; id < Widget::ToolkitStrCount; ++id)
        for (int language = 0; language < 5; ++language) EXPECT_STRNE(Widget::ToolkitTextIn(id, language), L"");
}
