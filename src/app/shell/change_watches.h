// Shell change notifications for the folders the panes show: one slot per pane position, each
// delivering its notifications to the window as its own message.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace App::Shell {

class ChangeWatches {
public:
    static constexpr int Slots = 12;
    // Slot i's notifications arrive as this message plus i.
    static constexpr UINT FirstMessage = WM_APP + 100;

    explicit ChangeWatches(HWND window) : window_(window) {}
    ~ChangeWatches() { UnwatchAll(); }
    ChangeWatches(const ChangeWatches&) = delete;
    ChangeWatches& operator=(const ChangeWatches&) = delete;

    // Watches folder in a slot (not its subfolders): nothing when it already does; an earlier
    // folder's registration ends first. A folder the shell cannot register is not remembered, so
    // the next call tries again. False when the folder is not being watched afterwards.
    bool Watch(int slot, const std::wstring& folder);
    void Unwatch(int slot);
    void UnwatchAll();
    // The folder a slot watches; empty when none.
    const std::wstring& WatchedFolder(int slot) const;

    // The slot of a window message, or -1 when it is none of ours.
    static int SlotOfMessage(UINT message);
    // Takes the notification of a slot's message (the shell's lock and unlock); the event mask,
    // 0 when the message carried none.
    static long TakeNotification(WPARAM wParam, LPARAM lParam);

private:
    struct Slot {
        ULONG registration = 0;
        std::wstring folder;
    };
    HWND window_;
    std::array<Slot, Slots> slots_{};
};

} // namespace App::Shell
