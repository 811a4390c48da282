#include "app/shell/destination_claims.h"

#include "app/shell/file_operation_fallback.h"
#include "app/shell/run_operation.h"
#include "shell_test_support.h"
#include "support/ui_loop.h"

#include <memory>
#include <mutex>
#include <thread>

using namespace App::Shell;

namespace {

App::Shell::FileOperation Operation(FileOperationKind kind, std::vector<std::wstring> items,
                                    std::wstring destination) {
    App::Shell::FileOperation operation;
    operation.kind = kind;
    operation.flags = CopyMoveFlags;
    operation.items = std::move(items);
    operation.destination = std::move(destination);
    return operation;
}

// One operation through the older call, with what it reported as taken.
struct FallbackRun {
    explicit FallbackRun(App::Shell::FileOperation operation) : operation(std::move(operation)) {}
    App::Shell::FileOperation operation;
    bool result = false;
    std::vector<std::wstring> taken;
};

TakenNamesReport Recorder(std::vector<std::wstring>& into) {
    return [&into](HWND, const std::wstring&, const std::vector<std::wstring>& names) { into = names; };
}

// Two copies through the older call, raced: once the first's destinations are decided, and before
// it touches anything, the second starts on a thread of its own, as a second worker would; the first
// goes on only when the second has finished or has begun to wait for it. Shared with the threads, so
// nothing they use goes away before they end.
struct Race {
    Race(App::Shell::FileOperation firstOperation, App::Shell::FileOperation secondOperation)
        : first(std::move(firstOperation)), second(std::move(secondOperation)) {}
    FallbackRun first, second;
    std::mutex mutex;
    bool secondWaitsOrEnded = false;
    int waits = 0; // how often a claim began to wait
    std::vector<std::wstring> dialogs; // the texts of the dialogs the shell showed meanwhile

    void Signal(bool waited) {
        std::lock_guard<std::mutex> lock(mutex);
        if (waited) ++waits;
        secondWaitsOrEnded = true;
    }
};

// Runs the race on a worker thread, as the program runs its operations, while this thread pumps
// and answers every dialog with "No". False when the race did not come back.
bool RunRace(const std::shared_ptr<Race>& race) {
    SetClaimWaitObserverForTesting([race] { race->Signal(true); });
    auto work = [race] {
        std::thread second;
        race->first.result =
            PerformWithFileOperationCall(race->first.operation, Recorder(race->first.taken), [&] {
                second = std::thread([race] {
                    Zembra::OleScope ole;
                    race->second.result =
                        PerformWithFileOperationCall(race->second.operation, Recorder(race->second.taken));
                    race->Signal(false);
                });
                TestSupport::PumpUntil([&] {
                    std::lock_guard<std::mutex> lock(race->mutex);
                    return race->secondWaitsOrEnded;
                }, 60.0);
            });
        if (second.joinable()) second.join();
        return true;
    };
    bool finished =
        ShellTest::Await([&](auto done) { RunOperation(work, done); }, IDNO, &race->dialogs) == ShellTest::Succeeded;
    SetClaimWaitObserverForTesting(nullptr);
    return finished;
}

class DestinationClaimsTest : public ShellTest::ShellFixture {};

} // namespace

TEST_F(DestinationClaimsTest, TwoCopiesIntoOneFolderAtOnceNeverReplaceEachOthersFiles) {
    temp_.MakeFile(L"one\\a.txt", "first");
    temp_.MakeFile(L"two\\a.txt", "second");
    std::wstring folder = temp_.MakeFolder(L"dst");
    auto race = std::make_shared<Race>(Operation(FileOperationKind::Copy, {temp_.PathOf(L"one\\a.txt")}, folder),
                                       Operation(FileOperationKind::Copy, {temp_.PathOf(L"two\\a.txt")}, folder));
    ASSERT_TRUE(RunRace(race));
    // The second waited for the first, then found the name taken, said so and touched nothing.
    EXPECT_GE(race->waits, 1);
    EXPECT_TRUE(race->first.result);
    EXPECT_TRUE(race->first.taken.empty());
    EXPECT_FALSE(race->second.result);
    EXPECT_EQ(race->second.taken, std::vector<std::wstring>{L"a.txt"});
    EXPECT_TRUE(race->dialogs.empty());
    EXPECT_EQ(ShellTest::Content(temp_.PathOf(L"dst\\a.txt")), "first");
    EXPECT_EQ(ShellTest::Content(temp_.PathOf(L"two\\a.txt")), "second");
}

TEST_F(DestinationClaimsTest, CopiesIntoDifferentFoldersDoNotWaitForEachOther) {
    temp_.MakeFile(L"one\\a.txt", "first");
    temp_.MakeFile(L"two\\a.txt", "second");
    auto race = std::make_shared<Race>(
        Operation(FileOperationKind::Copy, {temp_.PathOf(L"one\\a.txt")}, temp_.MakeFolder(L"dst")),
        Operation(FileOperationKind::Copy, {temp_.PathOf(L"two\\a.txt")}, temp_.MakeFolder(L"dst2")));
    ASSERT_TRUE(RunRace(race));
    EXPECT_EQ(race->waits, 0);
    EXPECT_TRUE(race->first.result);
    EXPECT_TRUE(race->second.result);
    EXPECT_TRUE(race->dialogs.empty());
    EXPECT_EQ(ShellTest::Content(temp_.PathOf(L"dst\\a.txt")), "first");
    EXPECT_EQ(ShellTest::Content(temp_.PathOf(L"dst2\\a.txt")), "second");
}

TEST(DestinationClaims, OperationsThatWriteToOnePlaceOverlap) {
    using K = FileOperationKind;
    auto op = Operation;
    struct Case {
        const char* name;
        App::Shell::FileOperation a, b;
        bool overlap;
    };
    const Case cases[] = {
        {"copies into one folder", op(K::Copy, {L"C:\\x\\a.txt"}, L"C:\\d"), op(K::Copy, {L"C:\\y\\b.txt"}, L"C:\\d"),
         true},
        {"one folder in other case and with a separator after it", op(K::Copy, {L"C:\\x\\a.txt"}, L"C:\\Dest"),
         op(K::Move, {L"C:\\y\\b.txt"}, L"c:\\dEST\\"), true},
        {"folders whose names share a start", op(K::Copy, {L"C:\\x\\a.txt"}, L"C:\\d"),
         op(K::Copy, {L"C:\\y\\b.txt"}, L"C:\\d2"), false},
        {"a copy into a folder that another copy is making", op(K::Copy, {L"C:\\x\\proj"}, L"C:\\d"),
         op(K::Copy, {L"C:\\y\\a.txt"}, L"C:\\d\\proj\\deep"), true},
        {"a copy into a folder whose name starts with that of a folder another copy makes",
         op(K::Copy, {L"C:\\x\\proj"}, L"C:\\d"), op(K::Copy, {L"C:\\y\\a.txt"}, L"C:\\d\\proj2"), false},
        {"a copy into a folder beside what another copy writes", op(K::Copy, {L"C:\\x\\a.txt"}, L"C:\\d"),
         op(K::Copy, {L"C:\\y\\b.txt"}, L"C:\\d\\sub"), false},
        {"a rename in the folder a copy writes to", op(K::Rename, {L"C:\\d\\a.txt"}, L"b.txt"),
         op(K::Copy, {L"C:\\y\\c.txt"}, L"C:\\d"), true},
        {"a delete of the folder a copy writes below", op(K::Delete, {L"C:\\d"}, L""),
         op(K::Copy, {L"C:\\y\\b.txt"}, L"C:\\d\\sub"), true},
        {"a move out of the folder a copy of its name goes to", op(K::Move, {L"C:\\d\\a.txt"}, L"C:\\e"),
         op(K::Copy, {L"C:\\y\\a.txt"}, L"C:\\d"), true},
        {"moves between unrelated folders", op(K::Move, {L"C:\\d\\a.txt"}, L"C:\\e"),
         op(K::Move, {L"C:\\f\\a.txt"}, L"C:\\g"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlacesOverlap(PlacesWritten(c.a), PlacesWritten(c.b)), c.overlap);
        EXPECT_EQ(PlacesOverlap(PlacesWritten(c.b), PlacesWritten(c.a)), c.overlap);
    }
}
