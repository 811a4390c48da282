// Random sequences of copies, moves, renames, deletes to a bin of the test's own and new folders,
// with undos and redos among them and another program changing files between the steps, in a
// scratch tree that holds items of the same name, case twins and names ending in a dot or a space.
// After every step:
// - no file content that was in the tree before the step is gone, unless the step sent items to the
//   bin and the bin holds it;
// - an undo (or redo) turns back every item of its operation or names it as left;
// - an undo (or redo) made while the tree is exactly as the step it turns back left it restores the
//   tree exactly as it was before that step, and, where no case twins are involved (this file system
//   finds either twin by the other's name, so one cannot be put back beside the other), leaves
//   nothing.
// A sequence that breaks a rule prints its seed. ZV_UNDO_SEED=<seed> runs that sequence alone;
// ZV_UNDO_SEQUENCES=<n> runs n sequences instead of the fixed ones.
#include "app/shell/file_operations.h"
#include "app/shell/new_folder.h"
#include "app/shell/operation_undo.h"
#include "explorer/paths.h"
#include "fake_backend.h"
#include "scratch_bin_backend.h"
#include "shell_test_support.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <set>
#include <sstream>

using namespace App::Shell;
namespace Ex = Zembra::Explorer;

namespace {

using Tree = std::map<std::wstring, std::string>;

// The names items are made, renamed and copied to: plain ones, case twins, names ending in a dot or
// a space, and the names copies get on a clash.
const wchar_t* const Names[] = {L"a.txt",   L"A.txt",  L"b.txt",        L"report", L"report.",
                                L"notes ",  L"Photos", L"photos",       L"inner",  L"a - Copy.txt",
                                L"x (2).txt", L"New folder"};

struct Entry {
    RecordedOperation operation;
    Tree before; // the tree before the step that recorded it
    Tree after;  // and as that step left it
};

bool IsFolderKey(const std::wstring& key) { return !key.empty() && key.back() == L'\\'; }

std::wstring ParentKey(std::wstring key) {
    if (IsFolderKey(key)) key.pop_back();
    const size_t slash = key.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : key.substr(0, slash + 1);
}

// Two entries of one folder whose names differ only in case.
bool HasTwins(const Tree& tree) {
    std::set<std::wstring> seen;
    for (const auto& [key, content] : tree) {
        std::wstring folded = key;
        if (IsFolderKey(folded)) folded.pop_back();
        CharLowerBuffW(folded.data(), DWORD(folded.size()));
        if (!seen.insert(folded).second) return true;
    }
    return false;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

std::string Describe(const Tree& tree) {
    std::string out;
    for (const auto& [key, content] : tree)
        out += "  [" + Narrow(key) + "] " + content + "\n";
    return out;
}

bool Write(const std::wstring& path, const std::string& content, DWORD disposition) {
    HANDLE file = CreateFileW(Ex::ExtendedPath(path).c_str(), GENERIC_WRITE, 0, nullptr, disposition, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) != FALSE;
    CloseHandle(file);
    return ok;
}

class Sequence {
public:
    Sequence(uint32_t seed, HWND owner, const std::wstring& twins)
        : seed_(seed), random_(seed), owner_(owner) {
        Populate(twins);
    }

    // Runs the steps; stops at the first broken rule.
    void Run(int steps) {
        for (int step = 0; step < steps && !::testing::Test::HasFailure(); ++step)
            Step(step);
    }

    std::string Trace() const { return trace_.str(); }
    int exactTurns = 0;

private:
    // ---- The tree ----

    void Populate(const std::wstring& twins) {
        dir_.MakeFolder(L"one\\inner");
        dir_.MakeFolder(L"two");
        const wchar_t* const folders[] = {L"", L"one\\", L"one\\inner\\", L"two\\"};
        for (int i = 0; i < 7; ++i) {
            const std::wstring name = Pick(Names);
            const std::wstring path = Full(std::wstring(folders[Below(4)]) + name);
            if (Free(path)) Write(path, NewContent(), CREATE_NEW);
        }
        // Case twins come from the host side: a program here cannot make the second of two.
        if (!twins.empty()) MoveFileExW(twins.c_str(), Full(L"twins").c_str(), 0);
    }

    std::wstring Full(const std::wstring& key) const {
        std::wstring relative = key;
        if (IsFolderKey(relative)) relative.pop_back();
        return relative.empty() ? dir_.Path() : dir_.PathOf(relative);
    }

    Tree Now() const { return ShellTest::Snapshot(dir_.Path()); }

    std::string NewContent() { return "content " + std::to_string(seed_) + "-" + std::to_string(++made_); }

    static bool Free(const std::wstring& path) {
        return GetFileAttributesW(Ex::ExtendedPath(path).c_str()) == INVALID_FILE_ATTRIBUTES;
    }

    std::vector<std::wstring> Folders(const Tree& tree) const {
        std::vector<std::wstring> folders = {std::wstring()};
        for (const auto& [key, content] : tree)
            if (IsFolderKey(key)) folders.push_back(key);
        return folders;
    }

    std::vector<std::wstring> ItemsIn(const Tree& tree, const std::wstring& folder, bool filesOnly = false) const {
        std::vector<std::wstring> items;
        for (const auto& [key, content] : tree)
            if (ParentKey(key) == folder && (!filesOnly || !IsFolderKey(key))) items.push_back(key);
        return items;
    }

    // Up to three items of one folder, with the folder; none when the tree is empty.
    std::vector<std::wstring> PickItems(const Tree& tree) {
        std::vector<std::wstring> folders;
        for (const std::wstring& folder : Folders(tree))
            if (!ItemsIn(tree, folder).empty()) folders.push_back(folder);
        if (folders.empty()) return {};
        std::vector<std::wstring> items = ItemsIn(tree, folders[Below(folders.size())]);
        std::shuffle(items.begin(), items.end(), random_);
        items.resize(std::min<size_t>(items.size(), 1 + Below(3)));
        std::vector<std::wstring> paths;
        for (const std::wstring& key : items)
            paths.push_back(Full(key));
        return paths;
    }

    size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(random_) : 0; }
    template <size_t N> std::wstring Pick(const wchar_t* const (&names)[N]) { return names[Below(N)]; }

    // ---- Steps ----

    void Step(int step) {
        const Tree before = Now();
        const size_t roll = Below(100);
        trace_ << "step " << step << ": ";
        if (roll < 16)
            Operate(before, 0);
        else if (roll < 26)
            Operate(before, 1);
        else if (roll < 36)
            Operate(before, 2);
        else if (roll < 46)
            Operate(before, 3);
        else if (roll < 50)
            Operate(before, 4);
        else if (roll < 78)
            Turn(before, false);
        else if (roll < 86)
            Turn(before, true);
        else
            Meddle(before);
        trace_ << "\n";
    }

    void Operate(const Tree& before, int kind) {
        std::optional<RecordedOperation> recorded;
        bool toBin = false;
        const auto record = [&recorded](RecordedOperation operation) { recorded = std::move(operation); };
        const std::vector<std::wstring> items = PickItems(before);
        const std::vector<std::wstring> folders = Folders(before);
        const std::wstring target = Full(folders[Below(folders.size())]);
        if (kind == 4) {
            trace_ << "new folder in " << Narrow(target);
            uint32_t error = 0;
            const std::wstring made = CreateNewFolder(target, L"New folder", error);
            if (!made.empty())
                recorded = RecordOf(RecordedKind::NewFolder, {{std::wstring(), Ex::JoinPath(target, made)}});
        } else {
            if (items.empty()) return;
            std::wstring newName;
            if (kind == 2) {
                newName = Ex::LeafName(items.front());
                // Half the renames change only the case of the first letter.
                if (Below(2)) newName[0] = iswupper(newName[0]) ? towlower(newName[0]) : towupper(newName[0]);
                else newName = Pick(Names);
            }
            static const char* const kinds[] = {"copy", "move", "rename", "delete"};
            trace_ << kinds[kind];
            for (const std::wstring& item : items)
                trace_ << " [" << Narrow(item.substr(dir_.Path().size())) << "]";
            if (kind < 2) trace_ << " to [" << Narrow(target.substr(dir_.Path().size())) << "]";
            if (kind == 2) trace_ << " as [" << Narrow(newName) << "]";
            const std::optional<bool> finished = ShellTest::Await(
                [&](std::function<void(bool)> done) {
                    if (kind < 2) CopyOrMove(owner_, items, target, kind == 1, done, record);
                    if (kind == 2) Rename(owner_, items.front(), newName, done, record);
                    if (kind == 3) Delete(owner_, items, false, done, record);
                },
                IDOK);
            ASSERT_TRUE(finished.has_value()) << "the operation came back once";
            toBin = kind == 3;
        }
        const Tree after = Now();
        CheckContents(before, after, toBin);
        if (!recorded) return;
        trace_ << " (" << recorded->items.size() << " recorded)";
        undo_.push_back({std::move(*recorded), before, after});
        redo_.clear();
    }

    void Turn(const Tree& before, bool redo) {
        std::deque<Entry>& from = redo ? redo_ : undo_;
        std::deque<Entry>& to = redo ? undo_ : redo_;
        if (from.empty()) return;
        Entry entry = std::move(from.back());
        from.pop_back();
        trace_ << (redo ? "redo" : "undo") << " of " << entry.operation.items.size() << " items";
        std::optional<UndoOutcome> outcome;
        const std::optional<bool> finished = ShellTest::Await(
            [&](std::function<void(bool)> done) {
                auto hear = [&outcome, done](UndoOutcome o) {
                    outcome = std::move(o);
                    done(true);
                };
                if (redo)
                    Redo(owner_, entry.operation, hear);
                else
                    Undo(owner_, entry.operation, hear);
            },
            IDOK);
        ASSERT_TRUE(finished.has_value() && outcome.has_value()) << "the undo came back once";
        const Tree after = Now();
        trace_ << ", " << outcome->changed.items.size() << " turned, " << outcome->left.size() << " left";
        // A redo of a delete sends items to the bin again.
        CheckContents(before, after, redo && entry.operation.kind == RecordedKind::Recycle);
        if (!redo) {
            EXPECT_EQ(outcome->changed.items.size() + outcome->left.size(), entry.operation.items.size())
                << "every item is turned back or named as left";
        }
        if (before == entry.after) {
            ++exactTurns;
            if (outcome->left.empty()) {
                EXPECT_EQ(after, entry.before) << "the tree as it was before the step turned back:\n"
                                               << Describe(entry.before) << "now:\n"
                                               << Describe(after);
            }
            if (!HasTwins(entry.before) && !HasTwins(entry.after)) {
                EXPECT_TRUE(outcome->left.empty()) << "nothing changed since, yet items were left";
            }
        }
        if (!outcome->changed.items.empty()) to.push_back({std::move(outcome->changed), before, after});
    }

    // Another program changes the tree: nothing it does is checked. Half the time it changes an item
    // the newest operation dealt with, or one inside it, where a change matters most to an undo.
    void Meddle(const Tree& before) {
        std::wstring key = MeddleTarget(before);
        if (key.empty()) return;
        if (IsFolderKey(key) && Below(2)) {
            const std::vector<std::wstring> inside = ItemsIn(before, key);
            if (!inside.empty()) key = inside[Below(inside.size())];
        }
        const std::wstring path = Full(key);
        const std::wstring folder = IsFolderKey(key) ? key : ParentKey(key);
        trace_ << "another program ";
        switch (Below(4)) {
        case 0:
            if (IsFolderKey(key)) {
                trace_ << "makes a file in [" << Narrow(key) << "]";
                const std::wstring made = Full(folder + Pick(Names));
                if (Free(made)) Write(made, NewContent(), CREATE_NEW);
            } else {
                trace_ << "writes to [" << Narrow(key) << "]";
                Write(path, NewContent(), TRUNCATE_EXISTING);
            }
            break;
        case 1:
            trace_ << "deletes [" << Narrow(key) << "] for good";
            if (IsFolderKey(key))
                TestSupport::RemoveTree(path);
            else
                DeleteFileW(Ex::ExtendedPath(path).c_str());
            break;
        case 2: {
            const std::wstring name = Pick(Names);
            trace_ << "renames [" << Narrow(key) << "] to [" << Narrow(name) << "]";
            MoveFileExW(Ex::ExtendedPath(path).c_str(), Ex::ExtendedPath(Full(ParentKey(key) + name)).c_str(), 0);
            break;
        }
        case 3: {
            const std::wstring made = Full(ParentKey(key) + Pick(Names));
            trace_ << "makes [" << Narrow(made.substr(dir_.Path().size())) << "]";
            if (Free(made)) Write(made, NewContent(), CREATE_NEW);
            break;
        }
        }
    }

    // The key of an item of the newest operation (where it was or is), or of any item.
    std::wstring MeddleTarget(const Tree& before) {
        if (!undo_.empty() && Below(2)) {
            const std::vector<RecordedItem>& items = undo_.back().operation.items;
            const RecordedItem& item = items[Below(items.size())];
            const std::wstring& path = Below(2) ? item.original : item.current;
            if (path.size() > dir_.Path().size() + 1 && path.starts_with(dir_.Path() + L"\\")) {
                const std::wstring relative = path.substr(dir_.Path().size() + 1);
                if (before.count(relative)) return relative;
                if (before.count(relative + L"\\")) return relative + L"\\";
            }
        }
        if (before.empty()) return std::wstring();
        auto it = before.begin();
        std::advance(it, Below(before.size()));
        return it->first;
    }

    // Every file content of before is still in the tree, or in the bin after a step that sent
    // items there.
    void CheckContents(const Tree& before, const Tree& after, bool toBin) {
        std::set<std::string> kept;
        for (const auto& [key, content] : after)
            if (!IsFolderKey(key)) kept.insert(content);
        if (toBin)
            for (const auto& [key, content] : ShellTest::Snapshot(bin_.Path()))
                if (!IsFolderKey(key)) kept.insert(content);
        for (const auto& [key, content] : before)
            if (!IsFolderKey(key) && !kept.count(content))
                ADD_FAILURE() << "the content of " << Narrow(key) << " (" << content << ") is gone";
    }

    uint32_t seed_;
    std::mt19937 random_;
    HWND owner_;
    TestSupport::TempDir dir_;
    TestSupport::TempDir bin_;
    ShellTest::ScratchBinBackend backend_{bin_.Path()};
    ShellTest::UseBackend use_{backend_};
    std::deque<Entry> undo_, redo_;
    int made_ = 0;
    std::ostringstream trace_;
};

// The fixed sequences run in a few groups, so that each test stays short and they run side by side.
class UndoSequencesTest : public ShellTest::ShellFixture, public ::testing::WithParamInterface<uint32_t> {};
constexpr uint32_t SequencesPerGroup = 10;
constexpr uint32_t Groups = 3;

uint32_t Number(const char* name, uint32_t otherwise) {
    const char* text = std::getenv(name);
    return text && *text ? uint32_t(std::strtoul(text, nullptr, 10)) : otherwise;
}

} // namespace

TEST_P(UndoSequencesTest, NoStepLosesContentAndAnUndoRestoresTheTreeOrSaysWhatItLeft) {
    constexpr int Steps = 14;
    std::vector<uint32_t> seeds;
    const uint32_t group = GetParam();
    if (const uint32_t one = Number("ZV_UNDO_SEED", 0)) {
        if (group == 0) seeds = {one};
    } else if (const uint32_t count = Number("ZV_UNDO_SEQUENCES", 0)) {
        std::random_device device;
        for (uint32_t i = 0; i < count; ++i)
            if (i % Groups == group) seeds.push_back(device() | 1);
    } else {
        for (uint32_t i = 0; i < SequencesPerGroup; ++i)
            seeds.push_back((group * SequencesPerGroup + i + 1) * 7919);
    }
    int exact = 0;
    for (size_t i = 0; i < seeds.size() && !HasFailure(); ++i) {
        // Each sequence takes one set of case twins the host side made for it, while they last.
        wchar_t full[MAX_PATH] = {};
        GetFullPathNameW((std::wstring(ZV_UNDO_TWINS) + L"\\" + std::to_wstring(group * 100 + i)).c_str(), MAX_PATH, full, nullptr);
        const std::wstring twins = full;
        Sequence sequence(seeds[i], Owner(), ShellTest::Exists(twins) ? twins : std::wstring());
        sequence.Run(Steps);
        exact += sequence.exactTurns;
        if (HasFailure())
            ADD_FAILURE() << "replay with ZV_UNDO_SEED=" << seeds[i] << "\n" << sequence.Trace();
        else if (Number("ZV_UNDO_TRACE", 0))
            std::printf("seed %u\n%s", seeds[i], sequence.Trace().c_str());
    }
    // The fixed sequences must reach the rule that matters most, not only the weak ones.
    if (seeds.size() >= SequencesPerGroup) {
        EXPECT_GT(exact, int(seeds.size())) << "undos and redos made while nothing had changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, UndoSequencesTest, ::testing::Range<uint32_t>(0, Groups));
