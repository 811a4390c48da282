// The real program, started as a user starts it, driven by scripts: its reports, captures and the
// files it changed. Each run has a scratch data folder of its own.
#include "e2e/program_run.h"
#include "explorer/session_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <fstream>

namespace {

using E2E::Lines;
using E2E::ProgramPath;
using E2E::Report;
using E2E::RunProgram;
using E2E::Value;

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Captures are copied here for a look when ZV_E2E_KEEP names a folder.
void Keep(const std::wstring& path, const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    if (GetEnvironmentVariableW(L"ZV_E2E_KEEP", folder, MAX_PATH) == 0) return;
    CopyFileW(path.c_str(), (std::wstring(folder) + L"\\" + name).c_str(), FALSE);
}

// A PNG file's size in pixels, from its header; 0 by 0 when it is no PNG.
struct PngSize {
    uint32_t width = 0, height = 0;
};

PngSize PngSizeOf(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof(header)) || header[1] != 'P' || header[12] != 'I')
        return {};
    auto big = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]);
    };
    return {big(16), big(20)};
}

class ExplorerE2E : public testing::Test {
protected:
    void SetUp() override {
        data = dir.MakeFolder(L"data");
        work = dir.MakeFolder(L"work");
        other = dir.MakeFolder(L"other");
        dir.MakeFile(L"work\\alpha.txt", "a");
        dir.MakeFile(L"work\\beta.txt", "bb");
        dir.MakeFile(L"work\\sub\\deep\\gamma.txt", "ccc");
        // Two panes: the work folder and the other folder.
        Zembra::Explorer::SessionRecord r;
        r.layout = L"2h";
        r.panes = {{{{work}}, 0}, {{{other}}, 0}};
        ASSERT_TRUE(Zembra::Explorer::SaveSession(data + L"\\session.ini", r));
    }
    std::wstring Out(const wchar_t* name) const { return dir.PathOf(name); }
    TestSupport::TempDir dir;
    std::wstring data, work, other;
};

} // namespace

TEST_F(ExplorerE2E, AFolderFromTheCommandLineATypedAddressAndAFilterWithSubfolders) {
    const std::wstring script =
        L"wait;wait;wait;wait;state=" + Out(L"s1.txt") + L"&shot=" + Out(L"s1.png") + L"&hit=200,300," +
        Out(L"hit.txt") + L";key=l+ctrl&text=" + work + L"\\sub&key=enter;wait;wait;state=" + Out(L"s2.txt") +
        L";key=left+alt;wait;filter=gamma;wait;wait;wait;wait;state=" + Out(L"s3.txt") + L"&shot=" +
        Out(L"s3.png") + L";1052;menu=" + Out(L"menu.txt") + L";1052";
    ASSERT_EQ(RunProgram(data, script, work), 0);

    const std::wstring s1 = Report(Out(L"s1.txt"));
    EXPECT_EQ(Value(s1, L"location"), work) << "the command line's folder, in a new tab";
    EXPECT_EQ(Value(s1, L"tabs"), L"2");
    EXPECT_EQ(Lines(s1, L"row="),
              (std::vector<std::wstring>{work + L"\\sub", work + L"\\alpha.txt", work + L"\\beta.txt"}));
    EXPECT_EQ(Value(s1, L"title"), L"work - ZuviroVodazezu");
    EXPECT_TRUE(Exists(Out(L"s1.png")));
    Keep(Out(L"s1.png"), L"e2e-start.png");
    Keep(Out(L"s3.png"), L"e2e-filter.png");

    // The hit report gives the window's size in DIPs: the capture's pixels over the scale.
    const std::wstring hit = Report(Out(L"hit.txt"));
    float x = 0, y = 0, scale = 0, width = 0, height = 0;
    ASSERT_EQ(swscanf(hit.c_str(), L"at %f,%f scale %f size %fx%f", &x, &y, &scale, &width, &height), 5)
        << hit;
    EXPECT_EQ(x, 200);
    EXPECT_GT(scale, 0);
    const PngSize shot = PngSizeOf(Out(L"s1.png"));
    EXPECT_GT(shot.width, 0u);
    EXPECT_NEAR(width, float(shot.width) / scale, 1) << hit;
    EXPECT_NEAR(height, float(shot.height) / scale, 1) << hit;
    EXPECT_NE(Lines(hit, L"PaneGrid ").size(), 0u) << hit;

    EXPECT_EQ(Value(Report(Out(L"s2.txt")), L"location"), work + L"\\sub") << "the typed address";

    const std::wstring s3 = Report(Out(L"s3.txt"));
    EXPECT_EQ(Value(s3, L"location"), work);
    EXPECT_EQ(Value(s3, L"showsFound"), L"1");
    EXPECT_EQ(Value(s3, L"searching"), L"0");
    EXPECT_EQ(Lines(s3, L"row="), (std::vector<std::wstring>{work + L"\\sub\\deep\\gamma.txt"}));

    // The favorites drop-down under its toolbar button, as the menu report sees it.
    const std::wstring menu = Report(Out(L"menu.txt"));
    EXPECT_EQ(Lines(menu, L"[favorites menu]").size(), 1u) << menu;
    EXPECT_EQ(Value(menu, L"overflowed"), L"0");
    EXPECT_EQ(Lines(menu, L"button=").size(), 1u);
    EXPECT_EQ(Lines(menu, L"Add current folder to favorites  #1053").size(), 1u) << menu;
    EXPECT_EQ(Lines(menu, L"popup=").size(), 1u) << "the drop-down's own window";
}

TEST_F(ExplorerE2E, RenameInPlaceCopyToTheNextPaneAndTwelvePanesComeBackAfterARestart) {
    // The rename as a user does it: F2 opens the editor on the name with its stem selected, the
    // typed text replaces the stem, Enter commits.
    const std::wstring script = L"wait;wait;select=alpha.txt;wait;key=f2;text=renamed&state=" +
                                Out(L"editing.txt") + L";key=enter;wait;wait;state=" + Out(L"renamed.txt") +
                                L";select=beta.txt;wait;key=f7;wait;wait;wait;state=" + Out(L"s1.txt") +
                                L";2014;wait;state=" + Out(L"s2.txt") + L"&shot=" + Out(L"twelve.png");
    ASSERT_EQ(RunProgram(data, script), 0);
    EXPECT_EQ(Value(Report(Out(L"editing.txt")), L"focus"), L"TextBox") << "the rename editor has the keys";
    // Enter itself committed: the editor is gone, the list has the keys and the new name selected.
    const std::wstring renamed = Report(Out(L"renamed.txt"));
    EXPECT_EQ(Value(renamed, L"listHasFocus"), L"1");
    EXPECT_EQ(Lines(renamed, L"selected="), (std::vector<std::wstring>{work + L"\\renamed.txt"}));
    EXPECT_TRUE(Exists(work + L"\\renamed.txt"));
    EXPECT_FALSE(Exists(work + L"\\alpha.txt"));
    EXPECT_TRUE(Exists(other + L"\\beta.txt")) << "copied into the next pane's folder";
    EXPECT_TRUE(Exists(work + L"\\beta.txt"));
    const std::wstring s1 = Report(Out(L"s1.txt"));
    EXPECT_EQ(Lines(s1, L"selected="), (std::vector<std::wstring>{work + L"\\beta.txt"}));
    const std::wstring s2 = Report(Out(L"s2.txt"));
    EXPECT_EQ(Value(s2, L"layout"), L"12");
    EXPECT_EQ(Value(s2, L"visiblePanes"), L"12");
    Keep(Out(L"twelve.png"), L"e2e-twelve.png");

    // The next start finds the twelve panes; a layout of two hides ten and keeps them.
    ASSERT_EQ(RunProgram(data, L"wait;state=" + Out(L"r1.txt") + L";2001;wait;state=" + Out(L"r2.txt")), 0);
    const std::wstring r1 = Report(Out(L"r1.txt"));
    EXPECT_EQ(Value(r1, L"layout"), L"12");
    EXPECT_EQ(Value(r1, L"location"), work);
    EXPECT_EQ(Value(Report(Out(L"r2.txt")), L"visiblePanes"), L"2");
    const Zembra::Explorer::SessionParse saved = Zembra::Explorer::LoadSession(data + L"\\session.ini");
    ASSERT_TRUE(saved.ok);
    EXPECT_EQ(saved.record.layout, L"2h");
    EXPECT_EQ(saved.record.panes.size(), 12u);
}

namespace {

// The names in a folder, in order.
std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names = TestSupport::NamesIn(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// The menu bar report's line of the item with the shortcut, without its indent; empty when none.
std::wstring MenuLine(const std::wstring& report, const std::wstring& shortcut) {
    for (const std::wstring& line : Lines(report, L""))
        if (line.find(L"  <" + shortcut + L">") != std::wstring::npos)
            return line.substr(line.find_first_not_of(L' '));
    return std::wstring();
}

// Points the program's recycle bin at a folder of the test's while alive: under Wine the bin lives
// in the desktop's trash folder of the data folder the host names, so the user's trash is never
// touched. Elsewhere there is no such switch and the bin stays the user's.
class ScratchTrash {
public:
    explicit ScratchTrash(const std::wstring& folder) {
        using UnixName = char*(CDECL*)(LPCWSTR);
        auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        if (!unixName) return;
        char* name = unixName(folder.c_str());
        if (!name) return;
        wchar_t previous[1024] = {};
        hadPrevious_ = GetEnvironmentVariableW(L"XDG_DATA_HOME", previous, 1024) != 0;
        previous_ = previous;
        SetEnvironmentVariableA("XDG_DATA_HOME", name);
        HeapFree(GetProcessHeap(), 0, name);
        active_ = true;
    }
    ~ScratchTrash() {
        if (active_) SetEnvironmentVariableW(L"XDG_DATA_HOME", hadPrevious_ ? previous_.c_str() : nullptr);
    }
    bool Active() const { return active_; }

private:
    bool active_ = false;
    bool hadPrevious_ = false;
    std::wstring previous_;
};

} // namespace

TEST_F(ExplorerE2E, CtrlZTakesBackACopyToTheNextPaneAndARename) {
    const std::wstring trash = dir.MakeFolder(L"trash");
    ScratchTrash scratch(trash);
    if (!scratch.Active())
        GTEST_SKIP() << "undo of a copy recycles it, and only Wine's bin can be pointed elsewhere";
    const std::vector<std::wstring> otherBefore = Names(other);
    const std::vector<std::wstring> workBefore = Names(work);
    const std::wstring script =
        L"wait;wait;select=beta.txt;wait;key=f7;wait;wait;wait;menubar=" + Out(L"copied.txt") +
        L";key=z+ctrl;wait;wait;wait;menubar=" + Out(L"uncopied.txt") +
        L";select=alpha.txt;wait;key=f2;text=renamed;key=enter;wait;wait;menubar=" + Out(L"renamed.txt") +
        L";key=z+ctrl;wait;wait;wait;state=" + Out(L"s.txt") + L"&menubar=" + Out(L"unrenamed.txt");
    ASSERT_EQ(RunProgram(data, script), 0);

    EXPECT_EQ(MenuLine(Report(Out(L"copied.txt")), L"Ctrl+Z"), L"Undo copy of 1 item  <Ctrl+Z>")
        << Report(Out(L"copied.txt"));
    // F7 copied beta.txt into the other pane's folder; Ctrl+Z left that folder as it was.
    EXPECT_EQ(Names(other), otherBefore);
    EXPECT_TRUE(Exists(trash + L"\\Trash\\files\\beta.txt")) << "the copy went to the test's own bin";
    const std::wstring uncopied = Report(Out(L"uncopied.txt"));
    EXPECT_EQ(MenuLine(uncopied, L"Ctrl+Y"), L"Redo copy of 1 item  <Ctrl+Y>") << uncopied;

    EXPECT_EQ(MenuLine(Report(Out(L"renamed.txt")), L"Ctrl+Z"), L"Undo rename  <Ctrl+Z>");
    // The rename happened and Ctrl+Z gave the old name back.
    EXPECT_EQ(Names(work), workBefore);
    EXPECT_TRUE(Exists(work + L"\\alpha.txt"));
    EXPECT_FALSE(Exists(work + L"\\renamed.txt"));
    const std::wstring unrenamed = Report(Out(L"unrenamed.txt"));
    // The rename was a new operation after the undone copy: the copy can no longer be redone.
    EXPECT_EQ(MenuLine(unrenamed, L"Ctrl+Z"), L"Undo  <Ctrl+Z>  (off)");
    EXPECT_EQ(MenuLine(unrenamed, L"Ctrl+Y"), L"Redo rename  <Ctrl+Y>");
}

namespace {

// A point of the state report: the centre of a favorites bar item ("x,y WxH").
struct Spot {
    long x = 0, y = 0, width = 0;
};

Spot SpotOf(const std::wstring& box) {
    Spot s;
    long height = 0;
    swscanf(box.c_str(), L"%ld,%ld %ldx%ld", &s.x, &s.y, &s.width, &height);
    return s;
}

std::wstring At(long x, long y) {
    return std::to_wstring(x) + L"," + std::to_wstring(y);
}

} // namespace

TEST_F(ExplorerE2E, FavoritesWrittenByAnotherWindowShowOnTheBarAndItsItemsOpenMoveAndOverflow) {
    // A folder that is gone first, then more long-named folders than the bar holds.
    const std::wstring gone = work + L"\\gone";
    std::wstring favorites = gone;
    std::vector<std::wstring> folders;
    for (int i = 0; i < 10; ++i) {
        folders.push_back(dir.MakeFolder(L"work\\a favorite folder with a long name " + std::to_wstring(i)));
        favorites += L"|" + folders.back();
    }
    // The file is written as another window would; this one reads it when it is activated.
    ASSERT_EQ(RunProgram(data, L"wait;state=" + Out(L"before.txt") + L"&favfile=" + favorites +
                                   L";activate;wait;state=" + Out(L"s1.txt") + L"&theme=light&shot=" +
                                   Out(L"light.png") + L";theme=dark&shot=" + Out(L"dark.png")),
              0);
    EXPECT_EQ(Value(Report(Out(L"before.txt")), L"favBarShown"), L"0/0");
    const std::wstring s1 = Report(Out(L"s1.txt"));
    EXPECT_EQ(Value(s1, L"favBar"), L"1");
    const std::vector<std::wstring> items = Lines(s1, L"favBarItem=");
    ASSERT_GE(items.size(), 3u) << s1;
    ASSERT_LT(items.size(), 11u) << "the bar overflows: " << s1;
    EXPECT_EQ(Value(s1, L"favBarShown"), std::to_wstring(items.size()) + L"/11");
    ASSERT_EQ(Lines(s1, L"favBarMore=").size(), 1u);
    Keep(Out(L"light.png"), L"e2e-favorites-light.png");
    Keep(Out(L"dark.png"), L"e2e-favorites-dark.png");

    auto spot = [&](size_t i) { return SpotOf(items[i].substr(items[i].find(L':') + 1)); };
    const Spot missing = spot(0), first = spot(1), second = spot(2);
    const Spot more = SpotOf(Value(s1, L"favBarMore"));
    // Ctrl+click: a new background tab; a drag of the third item onto the second's left half swaps
    // them; "More" lists the favorites from the first hidden one on; the folder that is gone opens
    // and the window goes on.
    const std::wstring script =
        L"wait;cclick=" + At(first.x, first.y) + L";wait;state=" + Out(L"s2.txt") + L";drag=" +
        At(second.x, second.y) + L"," + At(first.x - first.width / 2 + 4, first.y) + L";wait;state=" +
        Out(L"s3.txt") + L";click=" + At(more.x, more.y) + L";menu=" + Out(L"menu.txt") + L";1052;click=" +
        At(missing.x, missing.y) + L";wait;wait;state=" + Out(L"s4.txt") + L"&shot=" + Out(L"gone.png") +
        L"&hit=" + At(first.x, first.y) + L"," + Out(L"hit.txt");
    ASSERT_EQ(RunProgram(data, script), 0);

    const std::wstring s2 = Report(Out(L"s2.txt"));
    EXPECT_EQ(Value(s2, L"tabs"), L"2") << s2;
    EXPECT_EQ(Value(s2, L"location"), work) << "the new tab stays in the background";

    std::vector<std::wstring> moved = {gone};
    moved.insert(moved.end(), folders.begin(), folders.end());
    std::swap(moved[1], moved[2]);
    EXPECT_EQ(Lines(Report(Out(L"s3.txt")), L"favorite="), moved) << "dragged left one place";

    const std::wstring menu = Report(Out(L"menu.txt"));
    EXPECT_EQ(Value(menu, L"first"), std::to_wstring(items.size())) << menu;
    EXPECT_EQ(Lines(menu, L"button=").size(), 0u) << menu;
    EXPECT_EQ(Lines(menu, L"a favorite folder with a long name " + std::to_wstring(items.size() - 1) + L"  #")
                  .size(),
              1u)
        << "the first hidden favorite leads the drop-down: " << menu;
    EXPECT_EQ(Lines(menu, L"a favorite folder with a long name 0  #").size(), 0u) << menu;

    const std::wstring s4 = Report(Out(L"s4.txt"));
    EXPECT_EQ(Value(s4, L"location"), gone) << s4;
    EXPECT_EQ(Value(s4, L"favBarCurrent"), L"0") << "the favorite the pane shows is highlighted";
    Keep(Out(L"gone.png"), L"e2e-favorites-gone.png");
    // Each item has its own tooltip: its full path (the first and second swapped places above).
    const std::wstring hit = Report(Out(L"hit.txt"));
    EXPECT_EQ(Value(hit, L"tooltip"), folders[1]) << hit;
    EXPECT_EQ(Lines(hit, L"FavoritesBarZone ").size(), 1u) << hit;
}

TEST_F(ExplorerE2E, F8ShowsTheFolderTreeOnTheFolderItsKeysMoveThePaneAndItFollowsAPaneSwitch) {
    const std::wstring script =
        L"wait;key=f8;wait;wait;wait;wait;state=" + Out(L"t1.txt") + L";key=0+ctrl;wait;state=" +
        Out(L"t2.txt") + L";key=right;key=down;wait;wait;state=" + Out(L"t3.txt") + L";key=esc;wait;state=" +
        Out(L"t4.txt") + L";key=f6;wait;wait;wait;state=" + Out(L"t5.txt") + L"&shot=" + Out(L"tree.png");
    ASSERT_EQ(RunProgram(data, script), 0);

    // F8: the tree beside the panes, read down to the active pane's folder, which it selects (the
    // rows around it: depth, open or closed, name, and a star on the selected one).
    const std::wstring t1 = Report(Out(L"t1.txt"));
    EXPECT_EQ(Value(t1, L"tree"), L"1");
    EXPECT_EQ(Value(t1, L"treeWidth"), L"240");
    EXPECT_EQ(Value(t1, L"treeSelected"), work) << t1;
    const std::vector<std::wstring> rows = Lines(t1, L"treeRow=");
    ASSERT_FALSE(rows.empty()) << t1;
    size_t selectedRows = 0;
    for (const std::wstring& row : rows)
        if (row.ends_with(L" work *")) ++selectedRows;
    EXPECT_EQ(selectedRows, 1u) << t1;
    EXPECT_EQ(Value(t1, L"treeFocus"), L"0") << "showing the tree leaves the keys where they were";

    // Ctrl+0 gives the tree the keys; Right opens the folder and Down moves to its subfolder,
    // which the pane shows after the pause.
    const std::wstring t2 = Report(Out(L"t2.txt"));
    EXPECT_EQ(Value(t2, L"treeFocus"), L"1") << t2;
    EXPECT_EQ(Value(t2, L"focus"), L"TreeView");
    const std::wstring t3 = Report(Out(L"t3.txt"));
    EXPECT_EQ(Value(t3, L"treeSelected"), work + L"\\sub") << t3;
    EXPECT_EQ(Value(t3, L"location"), work + L"\\sub") << t3;

    // Esc hands the keys back to the files.
    const std::wstring t4 = Report(Out(L"t4.txt"));
    EXPECT_EQ(Value(t4, L"treeFocus"), L"0");
    EXPECT_EQ(Value(t4, L"listHasFocus"), L"1");

    // The next pane becomes active: the tree reveals its folder.
    const std::wstring t5 = Report(Out(L"t5.txt"));
    EXPECT_EQ(Value(t5, L"activePane"), L"1");
    EXPECT_EQ(Value(t5, L"treeSelected"), other) << t5;
    Keep(Out(L"tree.png"), L"e2e-tree.png");
}

namespace {

// The client side of the platform's automation core, declared from its public documentation (the
// compiler's headers carry none of it), loaded at run time as a screen reader's process has it.
namespace Client {
using Node = void*;
using NodeFromHandle = HRESULT(WINAPI*)(HWND, Node*);
using GetPropertyValue = HRESULT(WINAPI*)(Node, int, VARIANT*);
using NodeRelease = BOOL(WINAPI*)(Node);
constexpr int ControlType = 30003, Name = 30005;
constexpr int32_t WindowType = 50032;
} // namespace Client

struct FoundWindow {
    DWORD process = 0;
    HWND hwnd = nullptr;
};

BOOL CALLBACK FindProcessWindow(HWND hwnd, LPARAM param) {
    auto* found = reinterpret_cast<FoundWindow*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != found->process || !IsWindowVisible(hwnd) || GetWindow(hwnd, GW_OWNER)) return TRUE;
    found->hwnd = hwnd;
    return FALSE;
}

std::wstring Text(const VARIANT& v) {
    return v.vt == VT_BSTR && v.bstrVal ? std::wstring(v.bstrVal, SysStringLen(v.bstrVal)) : L"";
}

} // namespace

// A screen reader in another process asks the platform for the explorer's window and reads its
// control type and name, served by the program's provider.
TEST_F(ExplorerE2E, AnotherProcessReadsTheWindowThroughThePlatformsAutomationClient) {
    HMODULE core = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_TRUE(core);
    auto proc = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(core, name)); };
    const auto nodeFromHandle = reinterpret_cast<Client::NodeFromHandle>(proc("UiaNodeFromHandle"));
    const auto getProperty = reinterpret_cast<Client::GetPropertyValue>(proc("UiaGetPropertyValue"));
    const auto release = reinterpret_cast<Client::NodeRelease>(proc("UiaNodeRelease"));
    ASSERT_TRUE(nodeFromHandle && getProperty && release);

    // The program without a script stays open until it is closed.
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", data.c_str());
    std::wstring commandLine = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    SetEnvironmentVariableW(L"ZEMBRA_EXPLORER_DATA_DIR", nullptr);
    CloseHandle(info.hThread);
    WaitForInputIdle(info.hProcess, 30000);
    FoundWindow found{info.dwProcessId, nullptr};
    // Guards against a hung start only.
    for (int i = 0; i < 300 && !found.hwnd; ++i) {
        EnumWindows(FindProcessWindow, LPARAM(&found));
        if (!found.hwnd) Sleep(100);
    }

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Client::Node window = nullptr;
    HRESULT nodeResult = found.hwnd ? nodeFromHandle(found.hwnd, &window) : E_FAIL;
    VARIANT type, title;
    VariantInit(&type);
    VariantInit(&title);
    if (SUCCEEDED(nodeResult)) {
        getProperty(window, Client::ControlType, &type);
        getProperty(window, Client::Name, &title);
        release(window);
    }
    CoUninitialize();
    if (found.hwnd) PostMessageW(found.hwnd, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);

    ASSERT_TRUE(found.hwnd);
    ASSERT_EQ(nodeResult, S_OK);
    EXPECT_EQ(type.vt == VT_I4 ? type.lVal : 0, Client::WindowType);
    EXPECT_EQ(Text(title), L"work - ZuviroVodazezu");
    VariantClear(&title);
}
