// What the shell tests share: OLE and the application on the test thread, a hidden owner window,
// scratch folders, and waiting for an operation's completion.
#pragma once

#include "platform/com.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ShellTest {

// A plain hidden top-level window, standing in for the explorer window that owns the shell's
// dialogs and menus.
class HiddenWindow {
public:
    HiddenWindow();
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    HWND Handle() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// Starts an asynchronous operation with a completion of the test's and pumps until it has come back
// and no operation is running any more. Empty when done never came, or came more than once. With
// answer set (IDYES, IDNO or IDOK), every dialog shown meanwhile gets that answer, and the texts
// of those dialogs go to answeredTexts.
std::optional<bool> Await(const std::function<void(std::function<void(bool)>)>& start, int answer = 0,
                          std::vector<std::wstring>* answeredTexts = nullptr);

inline const std::optional<bool> Succeeded(true);
inline const std::optional<bool> Failed(false);

bool Exists(const std::wstring& path);
// A name no earlier run can have used, for items that leave the scratch folder (the recycle bin).
std::wstring UniqueName(const std::wstring& prefix);
// Whether the shell's recycle bin lists an item of that name deleted from folder.
bool InRecycleBin(const std::wstring& folder, const std::wstring& name);
// Removes those items from the recycle bin for good; true when none is left. Only for items a test
// recycled itself under a unique name.
bool RemoveFromRecycleBin(const std::wstring& folder, const std::wstring& name);
std::string Content(const std::wstring& path);
// Every file (relative path to content) and folder (relative path ending in a backslash) under a
// folder: what an operation that touches nothing must leave as it was.
std::map<std::wstring, std::string> Snapshot(const std::wstring& folder);
// Puts only text on the clipboard, as another program's copy would.
bool PutTextOnClipboard(const std::wstring& text);
std::wstring ClipboardText();

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Zembra::OleScope ole_;
    TestSupport::TempDir temp_;
    std::optional<HiddenWindow> window_;
    HWND Owner() const { return window_ ? window_->Handle() : nullptr; }
};

} // namespace ShellTest
