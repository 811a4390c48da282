// The script's command table over a recording window: each name reaches the part of the window it
// names with its whole argument, a number runs the window's command, and commands that lack their
// numbers or are unknown reach nothing.
#include "automation/script_commands.h"
#include "explorer/favorites.h"
#include "explorer/text_file.h"
#include "support/temp_dir.h"
#include "widget/core/window.h"

#include <gtest/gtest.h>

using namespace App;

namespace {

// Each action override appends a line naming the action and its argument to calls, so a test can
// compare the exact sequence a command reached; the widget getters return nullptr, and HostWindow
// hands out a window that is never created.
class RecordingTarget : public ScriptTarget {
public:
    Zembra::Widget::Window& HostWindow() override { return window; }
    void Navigate(const std::wstring& location) override { calls.push_back(L"navigate " + location); }
    void SelectName(const std::wstring& name) override { calls.push_back(L"select " + name); }
    void OpenTab(const std::wstring& location) override { calls.push_back(L"tab " + location); }
    void SetFilter(const std::wstring& text) override { calls.push_back(L"filter " + text); }
    void RenameSelected(const std::wstring& newName) override { calls.push_back(L"rename " + newName); }
    // Answers true whatever the point, so every drag here starts on a pane; the question itself is
    // recorded.
    bool IsOnPane(Zembra::Widget::Point) override {
        calls.push_back(L"on pane?");
        return true;
    }
    Zembra::Widget::Widget* FavoritesBar() override { return nullptr; }
    Zembra::Widget::Input::MenuBar* MenuBar() override { return nullptr; }
    Zembra::Widget::Input::Toolbar* Toolbar() override { return nullptr; }
    Zembra::Widget::Widget* FavoritesMenuButton() override { return nullptr; }
    const Zembra::Widget::Input::ContextMenu* OpenFavoritesMenu() override { return nullptr; }
    Zembra::Widget::Popup* PickerPopup() override { return nullptr; }
    // Returns whatever path a test sets; the favfile command writes there.
    std::wstring FavoritesFile() override { return favoritesFile; }
    // Recorded as well, so a state command shows up in calls.
    ScriptStateReport StateReport() override {
        calls.push_back(L"state");
        return report;
    }
    // std::to_wstring writes the number in decimal, so "1026" records as "command 1026".
    void RunCommand(int32_t command) override { calls.push_back(L"command " + std::to_wstring(command)); }

    Zembra::Widget::Window window; // never created: the commands here need no real window
    std::vector<std::wstring> calls;
    std::wstring favoritesFile;
    ScriptStateReport report;
};

} // namespace

// The cases show that only the first '=' splits ("C:\\a=b" stays whole), that anything after a
// number is dropped, that "wait" and the unknown "navigate" record nothing, that 0 runs no
// command, and that a drag with three numbers is refused before the pane is even asked.
TEST(ScriptCommands, EachCommandReachesWhatItNamesWithItsWholeArgument) {
    struct Case {
        const wchar_t* command;
        std::vector<std::wstring> calls;
    };
    const Case cases[] = {
        {L"nav=C:\\a=b", {L"navigate C:\\a=b"}},
        {L"select=x.txt", {L"select x.txt"}},
        {L"tab=C:\\t", {L"tab C:\\t"}},
        {L"filter=rep ort", {L"filter rep ort"}},
        {L"rename=new name", {L"rename new name"}},
        {L"1026", {L"command 1026"}},
        {L"2400=ignored", {L"command 2400"}},
        {L"wait", {}},
        {L"navigate=C:\\a", {}},
        {L"0=1", {}},
        {L"drag=1,2,3", {}},
        // A drag that starts on a pane belongs to the file views: asked, and nothing is sent.
        {L"drag=1,2,3,4", {L"on pane?"}},
    };
    for (const Case& c : cases) {
        // A fresh target per case keeps one case's calls out of the next.
        RecordingTarget target;
        RunScriptCommand(target, c.command);
        EXPECT_EQ(target.calls, c.calls) << c.command;
    }
}

// state= writes FormatStateReport of the target's report to the path in its argument, while
// favfile= splits its argument at "||" and writes the list to the target's FavoritesFile path
// rather than to the argument.
TEST(ScriptCommands, TheStateAndFavoritesFilesAreWrittenWhereTheScriptSays) {
    TestSupport::TempDir dir;
    RecordingTarget target;
    target.report.location = L"C:\\work";
    target.report.tabs = 3;
    target.favoritesFile = dir.PathOf(L"favorites.ini");

    const std::wstring state = dir.PathOf(L"state.txt");
    RunScriptCommand(target, L"state=" + state);
    const Zembra::Explorer::TextFileRead written = Zembra::Explorer::ReadTextFile(state);
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.text, FormatStateReport(target.report));

    // "||" separates the two paths, giving a list of two in the given order.
    RunScriptCommand(target, L"favfile=C:\\a||C:\\b");
    Zembra::Explorer::FavoriteList expected;
    expected.Add(L"C:\\a");
    expected.Add(L"C:\\b");
    const Zembra::Explorer::TextFileRead favorites = Zembra::Explorer::ReadTextFile(target.favoritesFile);
    ASSERT_TRUE(favorites.ok);
    // Compared with Serialize of a list built by Add in the same order, so the file holds exactly
    // those entries.
    EXPECT_EQ(favorites.text, expected.Serialize());
}
