// The system clipboard behind the text box: reading a block another program wrote, and copying from
// one box and pasting into another through the real clipboard.
#include "text_box_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace TextBoxTesting;

namespace {

TEST(ClipboardBlock, ReadsUpToTheZeroAndNeverPastTheBlock) {
    // What lies after the block in memory is not zero here, as it need not be anywhere.
    const wchar_t memory[] = L"abcdefgh";
    const struct {
        const char* name;
        const wchar_t* data;
        size_t bytes;
        std::wstring text;
    } cases[] = {
        {"no terminator", memory, 3 * sizeof(wchar_t), L"abc"},
        {"an odd byte at the end", memory, 3 * sizeof(wchar_t) + 1, L"abc"},
        {"a terminator inside", L"ab\0cd", 5 * sizeof(wchar_t), L"ab"},
        {"terminated", memory, sizeof(memory), L"abcdefgh"},
        {"empty block", memory, 0, L""},
        {"one byte", memory, 1, L""},
        {"no data", nullptr, 8, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextFromClipboardBlock(c.data, c.bytes), c.text);
    }
}

// Puts a CF_UNICODETEXT block of exactly these units, without a terminator, on the clipboard.
bool PutUnterminated(const std::wstring& units) {
    if (!OpenClipboard(nullptr)) return false;
    bool ok = false;
    if (EmptyClipboard()) {
        const size_t bytes = units.size() * sizeof(wchar_t);
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
            if (void* p = GlobalLock(block)) {
                std::memcpy(p, units.data(), bytes);
                GlobalUnlock(block);
                ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
            }
            if (!ok) GlobalFree(block);
        }
    }
    CloseClipboard();
    return ok;
}

void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

TEST(SystemClipboard, WritesAndReadsTextAndTakesForeignBlocksWithoutATerminator) {
    SystemClipboard& clipboard = SystemClipboard::Instance();
    ASSERT_TRUE(clipboard.SetText(nullptr, L"caf\u00E9 \uD55C\uAE00"));
    std::wstring text;
    ASSERT_TRUE(clipboard.GetText(nullptr, text));
    EXPECT_EQ(text, L"caf\u00E9 \uD55C\uAE00");

    // The system may give up the last unit for a zero of its own; nothing past the block is read.
    ASSERT_TRUE(PutUnterminated(L"xxxxxxxx"));
    ASSERT_TRUE(clipboard.GetText(nullptr, text));
    EXPECT_GE(text.size(), 7u);
    EXPECT_LE(text.size(), 8u);
    EXPECT_EQ(text.find_first_not_of(L'x'), std::wstring::npos);

    EmptyTheClipboard();
    text = L"unchanged";
    EXPECT_FALSE(clipboard.GetText(nullptr, text));
    EXPECT_EQ(text, L"unchanged");
}

TEST(SystemClipboard, CopyInOneBoxAndPasteInAnother) {
    RecordingHost host;
    Widget* root = host.SetRoot(std::make_unique<Widget>());
    auto* from = root->AddChild(std::make_unique<TextBox>(L"copy me, please"));
    auto* to = root->AddChild(std::make_unique<TextBox>(L"[]"));
    host.Resize({300, 40});
    host.UpdateLayout();

    ASSERT_TRUE(host.SetFocus(from, FocusReason::Programmatic));
    from->Model().MoveCaret(0, false);
    from->Model().MoveCaret(7, true);
    EXPECT_TRUE(host.KeyDown(KeyEvent{'C', 0, Modifiers::Ctrl}));

    ASSERT_TRUE(host.SetFocus(to, FocusReason::Programmatic));
    to->Model().MoveCaret(1, false);
    EXPECT_TRUE(host.KeyDown(KeyEvent{'V', 0, Modifiers::Ctrl}));
    EXPECT_EQ(to->Text(), L"[copy me]");

    // A cut goes the same way and takes the text out of its box.
    ASSERT_TRUE(host.SetFocus(from, FocusReason::Programmatic));
    from->Model().MoveCaret(7, false);
    from->Model().MoveCaret(15, true);
    EXPECT_TRUE(host.KeyDown(KeyEvent{'X', 0, Modifiers::Ctrl}));
    EXPECT_EQ(from->Text(), L"copy me");
    ASSERT_TRUE(host.SetFocus(to, FocusReason::Programmatic));
    EXPECT_TRUE(host.KeyDown(KeyEvent{VK_END, 0, 0}));
    EXPECT_TRUE(host.KeyDown(KeyEvent{VK_INSERT, 0, Modifiers::Shift}));
    EXPECT_EQ(to->Text(), L"[copy me], please");
    EmptyTheClipboard();
}

} // namespace
