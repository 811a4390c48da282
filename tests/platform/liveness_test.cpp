// The one liveness type: every guard of an owner, copied or not, made early or late, sees its end,
// whether the owner is destroyed or ends first; a guard of nothing is never alive.
#include "platform/liveness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using Zembra::AliveGuard;
using Zembra::Liveness;

// Each case ends the owner a different way, and guards are made both before (early, plus three
// copies of it) and after (late) the copies, so copying and late creation are each checked against
// every kind of end.
TEST(Liveness, EveryGuardSeesItsOwnersEndWhicheverWayItComes) {
    struct Case {
        const char* name;
        // Takes the optional itself, so a case can destroy the owner through reset() as well as
        // call End() on it in place.
        std::function<void(std::optional<Liveness>&)> end;
    };
    const Case cases[] = {
        {"destroyed", [](std::optional<Liveness>& owner) { owner.reset(); }},
        {"ended before its destructor", [](std::optional<Liveness>& owner) { owner->End(); }},
        {"ended twice, then destroyed",
         [](std::optional<Liveness>& owner) {
             owner->End();
             owner->End();
             owner.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An optional rather than a plain local lets the destroying cases run the destructor in
        // the middle of the test while the guards live on.
        std::optional<Liveness> owner;
        owner.emplace();
        const AliveGuard early = owner->Guard();
        std::vector<AliveGuard> copies(3, early);
        const AliveGuard late = owner->Guard();
        EXPECT_TRUE(owner->Alive());
        EXPECT_TRUE(early.Alive());
        EXPECT_TRUE(late.Alive());
        for (const AliveGuard& copy : copies) EXPECT_TRUE(copy.Alive());

        c.end(owner);
        // Only the case that ends without destroying leaves the owner in place to be asked about
        // itself.
        if (owner) {
            EXPECT_FALSE(owner->Alive());
        }
        EXPECT_FALSE(early.Alive());
        EXPECT_FALSE(late.Alive());
        for (const AliveGuard& copy : copies) EXPECT_FALSE(copy.Alive());
        if (owner) {
            EXPECT_FALSE(owner->Guard().Alive()) << "a guard made after the end is born dead";
        }
    }
}

TEST(Liveness, GuardsWatchOnlyTheirOwnOwnerAndAGuardOfNothingIsNeverAlive) {
    // A default-constructed guard has no owner at all.
    EXPECT_FALSE(AliveGuard().Alive());
    Liveness first, second;
    const AliveGuard ofFirst = first.Guard(), ofSecond = second.Guard();
    // Ending the first owner must leave the second owner and its guard untouched.
    first.End();
    EXPECT_FALSE(ofFirst.Alive());
    EXPECT_TRUE(ofSecond.Alive());
    EXPECT_TRUE(second.Alive());
}

TEST(Liveness, AGuardOnAnotherThreadSeesTheEnd) {
    auto owner = std::make_unique<Liveness>();
    const AliveGuard guard = owner->Guard();
    bool before = false, after = true;
    // join() finishes the read before the owner is reset, and the second join() finishes the later
    // read before the checks.
    std::thread([&] { before = guard.Alive(); }).join();
    owner.reset();
    std::thread([&] { after = guard.Alive(); }).join();
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
}
