#include "widget/core/key_route.h"

#include "widget/core/host.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Zembra::Widget {

namespace Detail {

// The routes of one host, in the order they were made.
class KeyRouter {
public:
    int32_t Add(RouteHandlers handlers) {
        routes_.push_back({nextId_, std::move(handlers)});
        return nextId_++;
    }
    void Remove(int32_t id) {
        std::erase_if(routes_, [id](const Route& r) { return r.id == id; });
    }

    // Newest first. A handler may remove routes (its own or others, which then do not run) or
    // destroy the host (the dispatch then ends). The weak pointers come by value: the host's hook
    // that holds them is destroyed with the host, in the middle of the dispatch.
    template <class Event>
    static bool Dispatch(std::weak_ptr<KeyRouter> weakRouter, AliveGuard hostAlive,
                         std::function<bool(const Event&)> RouteHandlers::*member, const Event& e) {
        std::shared_ptr<KeyRouter> router = weakRouter.lock();
        if (!router) return false;
        const std::vector<Route> routes = router->routes_;
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            const auto& handler = it->handlers.*member;
            if (!handler || !router->Has(it->id)) continue;
            if (handler(e)) return true;
            if (!hostAlive.Alive()) return false;
        }
        return false;
    }

private:
    struct Route {
        int32_t id;
        RouteHandlers handlers;
    };
    bool Has(int32_t id) const {
        return std::any_of(routes_.begin(), routes_.end(), [id](const Route& r) { return r.id == id; });
    }

    std::vector<Route> routes_;
    int32_t nextId_ = 1;
};

} // namespace Detail

KeyRoute::KeyRoute(Host& host, RouteHandlers handlers) {
    router_ = host.keyRouter.lock();
    if (!router_) {
        router_ = std::make_shared<Detail::KeyRouter>();
        host.keyRouter = router_;
        std::weak_ptr<Detail::KeyRouter> router = router_;
        const AliveGuard alive = host.alive.Guard();
        using Router = Detail::KeyRouter;
        host.keyDownPreview = [router, alive](const KeyEvent& e) {
            return Router::Dispatch(router, alive, &RouteHandlers::keyDown, e);
        };
        host.keyUpPreview = [router, alive](const KeyEvent& e) {
            return Router::Dispatch(router, alive, &RouteHandlers::keyUp, e);
        };
        host.charPreview = [router, alive](const CharEvent& e) {
            return Router::Dispatch(router, alive, &RouteHandlers::character, e);
        };
        host.imePreview = [router, alive](const ImeEvent& e) {
            return Router::Dispatch(router, alive, &RouteHandlers::ime, e);
        };
    }
    id_ = router_->Add(std::move(handlers));
}

KeyRoute::~KeyRoute() {
    router_->Remove(id_);
}

} // namespace Zembra::Widget
