// One small type guards work that comes back after its owner may have gone: a posted task, a timer,
// an animation's end, a callback run after a modal loop. The owner holds a Liveness; the work holds
// an AliveGuard from it and does nothing once the guard says the owner is gone.
#pragma once

#include <memory>

namespace Zembra {

namespace Detail {
struct LivenessToken {};
} // namespace Detail

// Watches an owner without keeping anything of it alive; cheap to copy into a lambda, and safe to
// ask from any thread. A guard made by no Liveness is never alive.
class AliveGuard {
public:
    AliveGuard() = default;
    bool Alive() const { return !token_.expired(); }

private:
    friend class Liveness;
    explicit AliveGuard(const std::shared_ptr<const Detail::LivenessToken>& token) : token_(token) {}
    std::weak_ptr<const Detail::LivenessToken> token_;
};

// Alive from construction until End() or destruction, whichever comes first. Neither copied nor
// moved: a guard watches exactly one owner.
class Liveness {
public:
    Liveness() = default;
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    AliveGuard Guard() const { return AliveGuard(token_); }
    bool Alive() const { return token_ != nullptr; }
    // For an owner whose end begins before its destructor runs (its window destroyed, its
    // destructor's first line): work that comes back from here on sees it gone.
    void End() { token_.reset(); }

private:
    std::shared_ptr<const Detail::LivenessToken> token_ = std::make_shared<const Detail::LivenessToken>();
};

} // namespace Zembra
