// Shell change notifications for the folders the panes show: one slot per pane position, each
// delivering its notifications to the window as its own message.
#pragma once

#include "platform/liveness.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace App::Shell {

class ChangeWatches {
public:
    static constexpr int Slots = 12;
    // Slot i's notifications arrive as this message plus i.
    static constexpr UINT FirstMessage = WM_APP + 100;

    explicit ChangeWatches(HWND window) : window_(window) {}
    ~ChangeWatches() {
        alive_.End();
        UnwatchAll();
    }
    ChangeWatches(const ChangeWatches&) = delete;
    ChangeWatches& operator=(const ChangeWatches&) = delete;

    // Watches folder in a slot (not its subfolders): nothing when it already does; an earlier
    // folder's registration ends first. A folder the shell cannot register is not remembered, so
    // the next call tries again. False when the folder is not being watched afterwards.
    bool Watch(int slot, const std::wstring& folder);
    // As Watch, but registered on a worker: registering asks the file system about the folder, and a
    // share that hangs must not hold the window meanwhile. The slot watches nothing until the
    // answer comes (through the application's queue); an answer for a folder the slot no longer
    // wants is undone, and a folder that could not be registered is tried again by the next call.
    // runOnWorker runs the registration on a worker thread.
    using WorkerRunner = void (*)(std::function<void()>);
    void WatchOnWorker(int slot, const std::wstring& folder, WorkerRunner runOnWorker);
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
    // Parses and registers folder for a slot's message to the window; 0 when it cannot. Any thread.
    static ULONG Register(HWND window, int slot, const std::wstring& folder);

    struct Slot {
        ULONG registration = 0;
        std::wstring folder;
        std::wstring asked; // the folder a worker registers now; empty when none
        uint64_t ask = 0;   // counts the slot's changes, so a late answer knows it is stale
    };
    HWND window_;
    std::array<Slot, Slots> slots_{};
    Zembra::Liveness alive_;
};

} // namespace App::Shell
