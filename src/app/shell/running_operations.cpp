#include "app/shell/running_operations.h"

#include <atomic>
#include <utility>
#include <vector>

namespace App::Shell {

namespace {

std::atomic<int32_t> runningOperations{0};

struct Listener {
    int id = 0;
    std::function<void()> call;
};

// UI thread only.
std::vector<Listener>& Listeners() {
    static std::vector<Listener>* listeners = new std::vector<Listener>;
    return *listeners;
}

int nextListener = 0;

} // namespace

int32_t RunningOperations() { return runningOperations.load(); }
void OperationStarted() { ++runningOperations; }
void OperationFinished() { --runningOperations; }

int AddRunningOperationsListener(std::function<void()> listener) {
    Listeners().push_back({++nextListener, std::move(listener)});
    return nextListener;
}

void RemoveRunningOperationsListener(int id) {
    std::vector<Listener>& listeners = Listeners();
    std::erase_if(listeners, [id](const Listener& l) { return l.id == id; });
}

void NotifyRunningOperationsChanged() {
    // A listener may add or remove listeners: the ones of this moment are called, each only while
    // it is still there.
    std::vector<int> ids;
    for (const Listener& l : Listeners())
        ids.push_back(l.id);
    for (int id : ids) {
        std::vector<Listener>& listeners = Listeners();
        for (const Listener& l : listeners)
            if (l.id == id) {
                std::function<void()> call = l.call;
                if (call) call();
                break;
            }
    }
}

} // namespace App::Shell
