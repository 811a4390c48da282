// Lets any part of the program see a host's keys before its widgets do: a menu session, a modal
// helper or a script. Routes are scoped: the newest sees keys first, and destroying it lets the
// older ones see them again.
#pragma once

#include "widget/core/events.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Zembra::Widget {

class Host;

// Any handler may be empty; one that returns true handles the event.
struct RouteHandlers {
    std::function<bool(const KeyEvent&)> keyDown;
    std::function<bool(const KeyEvent&)> keyUp;
    std::function<bool(const CharEvent&)> character;
    std::function<bool(const ImeEvent&)> ime;
};

namespace Detail {
class KeyRouter;
}

class KeyRoute {
public:
    KeyRoute(Host& host, RouteHandlers handlers);
    ~KeyRoute();
    KeyRoute(const KeyRoute&) = delete;
    KeyRoute& operator=(const KeyRoute&) = delete;

private:
    // Shared with the host's preview hooks, never with the host itself: a route may outlive its
    // host, and a new host at the same address starts with no routes.
    std::shared_ptr<Detail::KeyRouter> router_;
    int32_t id_ = 0;
};

} // namespace Zembra::Widget
