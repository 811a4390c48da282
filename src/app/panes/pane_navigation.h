// Where a pane goes: a folder with the tab's history, back, forward and up, and a typed address,
// which is resolved and checked on a worker and counts only while nothing newer happened in the pane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace App {

class PaneView;
struct Tab;

// What a typed address or an opened shortcut was asked for: the answer applies only while the tab
// that asked is still the shown one and nothing newer was asked or navigated there.
class ResolveTickets {
public:
    struct Ticket {
        uint64_t generation = 0;
        uint64_t tabId = 0;
    };
    Ticket New(uint64_t activeTabId) { return {++generation_, activeTabId}; }
    // Something newer happened in the pane: no ticket out counts any more.
    void Overtake() { ++generation_; }
    bool IsCurrent(const Ticket& ticket, uint64_t activeTabId) const {
        return ticket.generation == generation_ && ticket.tabId == activeTabId;
    }

private:
    uint64_t generation_ = 0;
};

// The item to select in the parent after going up from location: a drive's root, or the leaf.
std::wstring UpSelectName(const std::wstring& location);

class PaneNavigation {
public:
    // The two questions typed addresses and shortcuts ask of the disk (both asked on workers);
    // empty: the real ones.
    struct Probes {
        std::function<int(const std::wstring&)> pathKind;
        std::function<std::wstring(const std::wstring&)> shortcutFolder;
    };

    explicit PaneNavigation(PaneView& pane) : pane(pane) {}

    void Navigate(const std::wstring& path, const std::wstring& selectName);
    void NavigateTyped(const std::wstring& text);
    void GoBack();
    void GoForward();
    void GoUp();
    void UpdateButtons();

    ResolveTickets::Ticket NewTicket();
    bool IsCurrent(const ResolveTickets::Ticket& ticket) const;
    void SetProbes(Probes p) { probes = std::move(p); }
    const Probes& DiskProbes() const { return probes; }

private:
    void NavigateTo(Tab& tab, const std::wstring& path, const std::wstring& selectName);
    void RememberFocusName(Tab& tab);
    void ApplyTypedTarget(const ResolveTickets::Ticket& ticket, const std::wstring& text,
                          const std::wstring& target, int kind);

    PaneView& pane; // owns this
    // Every navigation and every typed address or opened shortcut takes a new ticket.
    ResolveTickets tickets;
    Probes probes;
};

} // namespace App
