/*
 * Registers shell change notifications for a folder per slot, either directly or on a worker with
 * the answer posted back to the application's queue, and maps a slot's message back to its event
 * mask. Each slot holds its registration, the folder watched and the folder a worker is
 * registering now; its ask counter, bumped by every Unwatch, lets a late worker answer see that it
 * was overtaken and undo itself.
 */
#include "app/shell/change_watches.h"

#include "platform/com.h"
#include "platform/shell_items.h"
#include "widget/core/application.h"

#include <shlobj.h>

namespace App::Shell {

namespace {

// Renames, creations, deletions, media, attributes and updates of the folder and its items.
constexpr LONG WatchedEvents = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE | SHCNE_MKDIR | SHCNE_RMDIR |
                               SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_ATTRIBUTES | SHCNE_UPDATEDIR |
                               SHCNE_UPDATEITEM | SHCNE_RENAMEFOLDER;
// Breaks the build when the flags above change without this value being changed with them.
static_assert(WatchedEvents == 0x2387F);

const std::wstring& Nothing() {
    static const std::wstring none;
    return none;
}

} // namespace

ULONG ChangeWatches::Register(HWND window, int slot, const std::wstring& folder) {
    // Parsed so that a folder whose name ends in a dot or a space is watched, not its look-alike.
    Zembra::ItemIdList list = Zembra::ParseDisplayName(folder);
    if (!list) return 0;
    SHChangeNotifyEntry entry{list.get(), FALSE};
    // The registration keeps its own copy of the list.
    return SHChangeNotifyRegister(window, SHCNRF_InterruptLevel | SHCNRF_ShellLevel | SHCNRF_NewDelivery,
                                  WatchedEvents, FirstMessage + UINT(slot), 1, &entry);
}

bool ChangeWatches::Watch(int slot, const std::wstring& folder) {
    if (slot < 0 || slot >= Slots) return false;
    Slot& s = slots_[size_t(slot)];
    if (s.registration != 0 && s.folder == folder) return true;
    // Unwatch also bumps the slot's ask, so a worker registration still pending for this slot is
    // undone when it answers.
    Unwatch(slot);
    if (folder.empty()) return false;
    const ULONG registration = Register(window_, slot, folder);
    // On failure the slot stays cleared, so the next call tries the folder again.
    if (registration == 0) return false;
    s.registration = registration;
    s.folder = folder;
    return true;
}

void ChangeWatches::WatchOnWorker(int slot, const std::wstring& folder, WorkerRunner runOnWorker) {
    if (slot < 0 || slot >= Slots) return;
    Slot& s = slots_[size_t(slot)];
    // Nothing to do when the folder is already watched or a worker is already registering it; an
    // empty folder always falls through and only unwatches.
    if ((s.registration != 0 && s.folder == folder) || (!folder.empty() && s.asked == folder)) return;
    Unwatch(slot);
    if (folder.empty()) return;
    s.asked = folder;
    const uint64_t ask = s.ask;
    const Zembra::AliveGuard token = alive_.Guard();
    const HWND window = window_;
    runOnWorker([this, token, window, slot, folder, ask] {
        ULONG registration = 0;
        {
            Zembra::ComScope com;
            registration = Register(window, slot, folder);
        }
        Zembra::Widget::Application::Post([this, token, slot, folder, ask, registration] {
            // The guard is checked first so slots_ is not read after the object has ended; a
            // registration nobody wants any more is ended here.
            if (!token.Alive() || slots_[size_t(slot)].ask != ask) {
                if (registration != 0) SHChangeNotifyDeregister(registration);
                return;
            }
            Slot& s = slots_[size_t(slot)];
            // Clearing asked lets a failed registration be tried again by the next call, and
            // folder is kept only when the shell accepted it.
            s.asked.clear();
            s.registration = registration;
            if (registration != 0) s.folder = folder;
        });
    });
}

void ChangeWatches::Unwatch(int slot) {
    if (slot < 0 || slot >= Slots) return;
    Slot& s = slots_[size_t(slot)];
    if (s.registration != 0) SHChangeNotifyDeregister(s.registration);
    s.registration = 0;
    s.folder.clear();
    s.asked.clear();
    ++s.ask;
}

void ChangeWatches::UnwatchAll() {
    for (int i = 0; i < Slots; ++i)
        Unwatch(i);
}

const std::wstring& ChangeWatches::WatchedFolder(int slot) const {
    if (slot < 0 || slot >= Slots) return Nothing();
    return slots_[size_t(slot)].folder;
}

int ChangeWatches::SlotOfMessage(UINT message) {
    return message >= FirstMessage && message < FirstMessage + Slots ? int(message - FirstMessage) : -1;
}

// Only the event mask is kept; the item lists stay with the lock and are released with it.
long ChangeWatches::TakeNotification(WPARAM wParam, LPARAM lParam) {
    PIDLIST_ABSOLUTE* pidls = nullptr;
    LONG event = 0;
    HANDLE lock = SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam), DWORD(lParam), &pidls, &event);
    if (lock) SHChangeNotification_Unlock(lock);
    return lock ? event : 0;
}

} // namespace App::Shell
