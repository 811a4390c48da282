/*
 * Tests cutting, copying and pasting files through the clipboard module. Files reach the clipboard
 * either through CopyToClipboard or, as another program would put them, as a raw CF_HDROP block
 * with an optional preferred drop effect. ReadClipboardFiles and ReadClipboardFileList parse them
 * back, and Paste runs the operation into a folder, with its outcome collected by Await. The cases
 * cover a cut that empties the clipboard once its files have moved, a copy that stays, file lists
 * that overrun their block and are refused before any file is touched, and a failed paste that
 * keeps the clipboard.
 */
#include "app/shell/clipboard.h"

#include "app/shell/file_operations.h"
#include "drop_blocks.h"
#include "fake_backend.h"
#include "shell_test_support.h"

#include <shlobj.h>

using namespace App::Shell;
using ShellTest::Await;
using ShellTest::Content;
using ShellTest::Exists;
using ShellTest::Failed;
using ShellTest::Succeeded;

namespace {

class ClipboardFilesTest : public ShellTest::ShellFixture {
protected:
    std::optional<bool> PasteInto(const std::wstring& folder) {
        // Runs Paste and waits for its completion callback. The result compares with Succeeded or
        // Failed.
        return Await([&](auto done) { Paste(Owner(), folder, done); });
    }
};

// Builds a zero-filled global block holding exactly the given bytes. The tests use it for drop
// effect values whose length they vary.
HGLOBAL Bytes(std::initializer_list<unsigned char> bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    memcpy(GlobalLock(memory), bytes.begin(), bytes.size());
    GlobalUnlock(memory);
    return memory;
}

// Another program's cut or copy: a file list and, maybe, a drop effect of its own making.
bool PutForeignFiles(const std::string& list, HGLOBAL effect) {
    if (!OpenClipboard(nullptr)) return false;
    // Emptying after opening makes the clipboard hold only the list and the effect placed here.
    // The effect is added only when there is one, and only after the list was accepted.
    EmptyClipboard();
    bool ok = SetClipboardData(CF_HDROP, ShellTest::GlobalBlock(list)) != nullptr;
    if (effect) ok = ok && SetClipboardData(PreferredDropEffectFormat(), effect) != nullptr;
    CloseClipboard();
    return ok;
}

} // namespace

TEST_F(ClipboardFilesTest, CutThenPasteMovesTheFilesAndEmptiesTheClipboard) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    std::wstring b = temp_.MakeFile(L"b.txt", "beta");
    std::wstring target = temp_.MakeFolder(L"dst");
    // The last argument asks for a cut, which ReadClipboardFiles reports back as move.
    ASSERT_TRUE(CopyToClipboard(Owner(), {a, b}, true));
    bool move = false;
    EXPECT_EQ(ReadClipboardFiles(move), (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(move);
    EXPECT_TRUE(CanPaste());

    EXPECT_EQ(PasteInto(target), Succeeded);
    EXPECT_EQ(Content(target + L"\\a.txt"), "alpha");
    EXPECT_EQ(Content(target + L"\\b.txt"), "beta");
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    // After a cut is pasted, the clipboard is emptied, so the moved names cannot be pasted a
    // second time.
    EXPECT_FALSE(CanPaste());
}

TEST_F(ClipboardFilesTest, CopyThenPasteTwiceCopiesTwiceAndKeepsTheClipboard) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    ASSERT_TRUE(CopyToClipboard(Owner(), {a}, false));
    bool move = true;
    EXPECT_EQ(ReadClipboardFiles(move), std::vector<std::wstring>{a});
    EXPECT_FALSE(move);
    for (const wchar_t* folder : {L"one", L"two"}) {
        std::wstring target = temp_.MakeFolder(folder);
        EXPECT_EQ(PasteInto(target), Succeeded);
        EXPECT_EQ(Content(target + L"\\a.txt"), "alpha");
    }
    EXPECT_EQ(Content(a), "alpha");
    EXPECT_EQ(ReadClipboardFiles(move), std::vector<std::wstring>{a});
}

TEST_F(ClipboardFilesTest, CutPastedIntoItsOwnFolderLeavesTheClipboard) {
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    ASSERT_TRUE(CopyToClipboard(Owner(), {a}, true));
    // The cut is pasted into the folder its file already lives in. The paste succeeds and the cut
    // stays on the clipboard.
    EXPECT_EQ(PasteInto(temp_.Path()), Succeeded);
    bool move = false;
    EXPECT_EQ(ReadClipboardFiles(move), std::vector<std::wstring>{a});
    EXPECT_TRUE(move);
}

TEST_F(ClipboardFilesTest, MovePasteKeepsWhatWasCopiedWhileItRan) {
    ShellTest::FakeBackend backend;
    // While the move runs, the fake backend puts new text on the clipboard. Emptying the clipboard
    // after the move must not remove content that is no longer ours.
    backend.onPerform = [] { ShellTest::PutTextOnClipboard(L"copied meanwhile"); };
    ShellTest::UseBackend use(backend);
    std::wstring a = temp_.MakeFile(L"a.txt", "alpha");
    ASSERT_TRUE(CopyToClipboard(Owner(), {a}, true));
    EXPECT_EQ(PasteInto(temp_.MakeFolder(L"dst")), Succeeded);
    ASSERT_EQ(backend.operations.size(), 1u);
    EXPECT_EQ(ShellTest::ClipboardText(), L"copied meanwhile");
}

TEST_F(ClipboardFilesTest, PasteWithoutFilesOnTheClipboardFails) {
    ASSERT_TRUE(ShellTest::PutTextOnClipboard(L"just text"));
    EXPECT_FALSE(CanPaste());
    EXPECT_EQ(PasteInto(temp_.Path()), Failed);
    EXPECT_EQ(ShellTest::ClipboardText(), L"just text");
}

TEST_F(ClipboardFilesTest, CopyWithAnUnparseablePathLeavesTheClipboard) {
    std::wstring a = temp_.MakeFile(L"a.txt");
    ASSERT_TRUE(ShellTest::PutTextOnClipboard(L"before"));
    // One of the paths does not exist, so the whole copy is refused. An empty list is refused too,
    // and both leave the earlier text in place.
    EXPECT_FALSE(CopyToClipboard(Owner(), {a, temp_.PathOf(L"missing.txt")}, false));
    EXPECT_FALSE(CopyToClipboard(Owner(), {}, false));
    EXPECT_EQ(ShellTest::ClipboardText(), L"before");
}

TEST_F(ClipboardFilesTest, AnotherProgramsFilesAndDropEffectAreReadSafely) {
    std::vector<std::wstring> paths = {L"C:\\one.txt", L"C:\\folder\\two"};
    struct Case {
        const char* name;
        std::function<HGLOBAL()> effect;
        bool move;
    };
    // The effect is a little-endian 32-bit value: 1 is copy, 2 is move, and 3 allows both and is
    // read as move. A 2-byte block is too short to hold the value and, like a missing effect, is
    // read as copy.
    Case cases[] = {
        {"cut", [] { return Bytes({2, 0, 0, 0}); }, true},
        {"copy", [] { return Bytes({1, 0, 0, 0}); }, false},
        {"copy or move", [] { return Bytes({3, 0, 0, 0}); }, true},
        {"too short to be an effect", [] { return Bytes({2, 0}); }, false},
        {"no effect", [] { return HGLOBAL(nullptr); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PutForeignFiles(ShellTest::DropBlock(paths, true), c.effect()));
        // The flag starts opposite to the expected answer, which proves that ReadClipboardFiles
        // wrote it.
        bool move = !c.move;
        EXPECT_EQ(ReadClipboardFiles(move), paths);
        EXPECT_EQ(move, c.move);
        EXPECT_TRUE(CanPaste());
    }
}

TEST_F(ClipboardFilesTest, AnotherProgramsNarrowNamesAreRead) {
    std::vector<std::wstring> paths = {L"C:\\one.txt", L"C:\\folder\\two"};
    // The false flag builds the list with narrow names, and the reader still returns them as wide
    // paths.
    ASSERT_TRUE(PutForeignFiles(ShellTest::DropBlock(paths, false), nullptr));
    ClipboardFiles files = ReadClipboardFileList();
    EXPECT_EQ(files.paths, paths);
    EXPECT_FALSE(files.unreadable);
}

TEST_F(ClipboardFilesTest, AFileListThatLeavesItsBlockIsPastedAsNothing) {
    using ShellTest::DropBlock;
    std::vector<std::wstring> paths = {temp_.MakeFile(L"src\\a.txt", "alpha")};
    std::string wide = DropBlock(paths, true), narrow = DropBlock(paths, false);
    struct Case {
        const char* name;
        std::string list;
    };
    // Each list overruns its block. The offset to the names lands far past or just past the end,
    // the block is cut to 12 bytes, shorter than its header, or the closing double null is cut
    // off, which takes 2 bytes for wide names and 1 for narrow ones.
    const Case cases[] = {
        {"offset past the end", ShellTest::WithOffset(wide, 0x7FFFFFF0)},
        {"offset just past the end", ShellTest::WithOffset(wide, uint32_t(wide.size() + 2))},
        {"smaller than its header", wide.substr(0, 12)},
        {"wide names without the double null", wide.substr(0, wide.size() - 2)},
        {"narrow names without the double null", narrow.substr(0, narrow.size() - 1)},
    };
    std::wstring target = temp_.MakeFolder(L"dst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The effect offered is a move. A paste that accepted the bad list would therefore change
        // files, and the snapshots show that nothing changed.
        ASSERT_TRUE(PutForeignFiles(c.list, ShellTest::GlobalBlock(std::string("\2\0\0\0", 4))));
        ClipboardFiles files = ReadClipboardFileList();
        EXPECT_TRUE(files.paths.empty());
        EXPECT_TRUE(files.unreadable);
        auto before = ShellTest::Snapshot(temp_.Path());
        EXPECT_EQ(PasteInto(target), Failed);
        EXPECT_EQ(ShellTest::Snapshot(temp_.Path()), before);
    }
}

TEST_F(ClipboardFilesTest, CutPastedOntoATakenNameFailsAndKeepsTheClipboard) {
    std::wstring a = temp_.MakeFile(L"src\\a.txt", "new");
    std::wstring b = temp_.MakeFile(L"src\\b.txt", "free");
    std::wstring target = temp_.MakeFolder(L"dst");
    temp_.MakeFile(L"dst\\a.txt", "old");
    auto before = ShellTest::Snapshot(temp_.Path());
    ASSERT_TRUE(CopyToClipboard(Owner(), {a, b}, true));
    // The dialog is answered with OK, yet the paste fails as a whole. b.txt, whose name is free,
    // stays put as well, and the cut stays on the clipboard.
    EXPECT_EQ(Await([&](auto done) { Paste(Owner(), target, done); }, IDOK), Failed);
    EXPECT_EQ(ShellTest::Snapshot(temp_.Path()), before);
    bool move = false;
    EXPECT_EQ(ReadClipboardFiles(move), (std::vector<std::wstring>{a, b}));
    EXPECT_TRUE(move);
}
