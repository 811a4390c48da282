#include "test_widgets.h"
#include "widget/core/key_route.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

using namespace TestWidgets;

namespace {

KeyEvent Key(uint32_t key) {
    return KeyEvent{key, 0, 0};
}

// A route that records what it sees under a name and handles what handles() says.
RouteHandlers Recording(std::vector<std::string>& seen, std::string name,
                        std::function<bool()> handles = {}) {
    RouteHandlers h;
    h.keyDown = [&seen, name, handles](const KeyEvent&) {
        seen.push_back(name);
        return handles && handles();
    };
    h.character = [&seen, name](const CharEvent& e) {
        seen.push_back(name + " char " + std::to_string(e.codePoint));
        return true;
    };
    return h;
}

// Takes back the small blocks freed last and fills them with a pattern, so that a read through a
// pointer into freed memory finds garbage rather than what happened to be left there.
class FreedBlocksOverwritten {
public:
    FreedBlocksOverwritten() {
        size_t n = 0;
        for (size_t size = 16; size <= 64; size += 16)
            for (int i = 0; i < PerSize; ++i, ++n) {
                blocks[n] = ::operator new(size);
                std::memset(blocks[n], 0xA5, size);
            }
    }
    ~FreedBlocksOverwritten() {
        for (void* block : blocks)
            ::operator delete(block);
    }
    FreedBlocksOverwritten(const FreedBlocksOverwritten&) = delete;
    FreedBlocksOverwritten& operator=(const FreedBlocksOverwritten&) = delete;

private:
    static constexpr int PerSize = 64;
    std::array<void*, 4 * PerSize> blocks{}; // no allocation of its own
};

} // namespace

TEST(KeyRoute, TheNewestRouteSeesKeysFirstAndTheOlderOnesAgainWhenItGoes) {
    Host host;
    Probe* field = host.SetRoot(std::make_unique<Probe>(0.0f, 0.0f, true));
    field->Focus(FocusReason::Programmatic);
    int widgetKeys = 0;
    field->onKeyDown = [&] { return ++widgetKeys > 0; };
    std::vector<std::string> seen;

    KeyRoute older(host, Recording(seen, "older"));
    {
        KeyRoute newer(host, Recording(seen, "newer", [] { return true; }));
        EXPECT_TRUE(host.KeyDown(Key('A')));
        EXPECT_EQ(seen, (std::vector<std::string>{"newer"}));
        EXPECT_EQ(widgetKeys, 0);
    }
    seen.clear();
    EXPECT_TRUE(host.KeyDown(Key('A'))); // the older route declines: the widget gets the key
    EXPECT_EQ(seen, (std::vector<std::string>{"older"}));
    EXPECT_EQ(widgetKeys, 1);
    EXPECT_TRUE(host.Char(CharEvent{0xD55C}));
    EXPECT_EQ(seen.back(), "older char 54620");
    EXPECT_FALSE(host.KeyUp(Key('A'))); // no route handles key-ups and the widget ignores them
}

TEST(KeyRoute, ARouteRemovedByAnotherRoutesHandlerDoesNotRun) {
    Host host;
    host.SetRoot(std::make_unique<Probe>());
    std::vector<std::string> seen;
    std::optional<KeyRoute> first;
    first.emplace(host, Recording(seen, "first"));
    KeyRoute second(host, Recording(seen, "second", [&] {
                        first.reset();
                        return false;
                    }));
    host.KeyDown(Key('A'));
    EXPECT_EQ(seen, (std::vector<std::string>{"second"}));
}

TEST(KeyRoute, AHandlerThatDestroysTheHostEndsTheDispatch) {
    auto host = std::make_unique<Host>();
    host->SetRoot(std::make_unique<Probe>());
    std::vector<std::string> seen;
    std::optional<FreedBlocksOverwritten> poison;
    KeyRoute older(*host, Recording(seen, "older"));
    KeyRoute newer(*host, Recording(seen, "newer", [&] {
        // The host's key hooks, and what they hold, go with it: the dispatch must read none of
        // that memory again, whatever it holds now.
        host.reset();
        poison.emplace();
        return false;
    }));
    Host* raw = host.get();
    EXPECT_FALSE(raw->KeyDown(Key('A')));
    EXPECT_EQ(host, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"newer"}));
}

TEST(KeyRoute, ANewHostWhereAnOldOneLivedStartsWithoutItsRoutes) {
    // The same storage for two hosts one after the other: the first host's route outlives it and
    // must never see the second host's keys.
    alignas(Host) unsigned char storage[sizeof(Host)];
    std::vector<std::string> seen;
    Host* first = new (storage) Host;
    std::optional<KeyRoute> stale;
    stale.emplace(*first, Recording(seen, "stale", [] { return true; }));
    first->~Host();
    Host* second = new (storage) Host;
    second->SetRoot(std::make_unique<Probe>());
    EXPECT_FALSE(second->KeyDown(Key('A')));
    {
        KeyRoute fresh(*second, Recording(seen, "fresh"));
        second->KeyDown(Key('A'));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"fresh"}));
    stale.reset();
    second->~Host();
}
