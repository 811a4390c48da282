#include "app/shell/change_watches.h"

#include "platform/shell_items.h"

#include <shlobj.h>

namespace App::Shell {

namespace {

// Renames, creations, deletions, media, attributes and updates of the folder and its items.
constexpr LONG WatchedEvents = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE | SHCNE_MKDIR | SHCNE_RMDIR |
                               SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_ATTRIBUTES | SHCNE_UPDATEDIR |
                               SHCNE_UPDATEITEM | SHCNE_RENAMEFOLDER;
static_assert(WatchedEvents == 0x2387F);

const std::wstring& Nothing() {
    static const std::wstring none;
    return none;
}

} // namespace

bool ChangeWatches::Watch(int slot, const std::wstring& folder) {
    if (slot < 0 || slot >= Slots) return false;
    Slot& s = slots_[size_t(slot)];
    if (s.registration != 0 && s.folder == folder) return true;
    Unwatch(slot);
    if (folder.empty()) return false;
    // Parsed so that a folder whose name ends in a dot or a space is watched, not its look-alike.
    Zembra::ItemIdList list = Zembra::ParseDisplayName(folder);
    if (!list) return false;
    SHChangeNotifyEntry entry{list.get(), FALSE};
    // The registration keeps its own copy of the list.
    const ULONG registration =
        SHChangeNotifyRegister(window_, SHCNRF_InterruptLevel | SHCNRF_ShellLevel | SHCNRF_NewDelivery,
                               WatchedEvents, FirstMessage + UINT(slot), 1, &entry);
    if (registration == 0) return false;
    s.registration = registration;
    s.folder = folder;
    return true;
}

void ChangeWatches::Unwatch(int slot) {
    if (slot < 0 || slot >= Slots) return;
    Slot& s = slots_[size_t(slot)];
    if (s.registration != 0) SHChangeNotifyDeregister(s.registration);
    s.registration = 0;
    s.folder.clear();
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

long ChangeWatches::TakeNotification(WPARAM wParam, LPARAM lParam) {
    PIDLIST_ABSOLUTE* pidls = nullptr;
    LONG event = 0;
    HANDLE lock = SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wParam), DWORD(lParam), &pidls, &event);
    if (lock) SHChangeNotification_Unlock(lock);
    return lock ? event : 0;
}

} // namespace App::Shell
