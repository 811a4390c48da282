// A pane's navigation: the tab's history, the buttons that follow it, and typed addresses.
#include "app/panes/pane_navigation.h"

#include "app/panes/address_bar.h"
#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/views/file_list_source.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/input/button.h"

#include <windows.h>

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Explorer::ThisPcLocation;

// A bare drive "C:" becomes "C:\", a root "C:\" is returned as is, and any other location gives
// its leaf through LeafName, e.g. "C:\Users\Docs" gives "Docs".
std::wstring UpSelectName(const std::wstring& location) {
    if (location.size() == 2 && location[1] == L':') return location + L"\\";
    if (location.size() == 3 && location[1] == L':' && location[2] == L'\\') return location;
    return Zembra::Explorer::LeafName(location);
}

// The ticket carries the active tab's id, so switching tabs makes it stale just as a newer
// generation does.
ResolveTickets::Ticket PaneNavigation::NewTicket() {
    return tickets.New(pane.ActiveTab().id);
}

bool PaneNavigation::IsCurrent(const ResolveTickets::Ticket& ticket) const {
    return tickets.IsCurrent(ticket, pane.ActiveTab().id);
}

// Reads only the active tab; up is enabled exactly when ParentLocation gives a non-empty parent,
// the same test GoUp makes before moving.
void PaneNavigation::UpdateButtons() {
    const Tab& tab = pane.ActiveTab();
    pane.backButton->SetEnabled(tab.history.CanGoBack());
    pane.forwardButton->SetEnabled(tab.history.CanGoForward());
    pane.upButton->SetEnabled(!Zembra::Explorer::ParentLocation(tab.location).empty());
}

// Stores the focused row's name in the current history entry so a later back or forward can select
// it again; skipped for a tab that is not shown (the pane's focused row belongs to the shown one),
// while search results are shown, and for drives.
void PaneNavigation::RememberFocusName(Tab& tab) {
    if (!pane.IsActiveTab(tab) || tab.rows.SearchShown()) return;
    const FileEntry* e = pane.source.EntryAt(pane.FocusedRow());
    if (!e || e->kind == EntryKind::Drive) return;
    tab.history.SetFocusName(e->name);
}

// A path naming the tab's current location adds no history entry and reloads instead, selecting
// selectName if one is given; with no name and a load already running, it only marks a reload
// pending.
void PaneNavigation::Navigate(const std::wstring& path, const std::wstring& selectName) {
    if (path.empty()) return;
    Tab& tab = pane.ActiveTab();
    if (Zembra::Explorer::SameLocation(path, tab.location)) {
        // Still bumps the generation, so a pending typed-address or shortcut answer cannot
        // navigate after this.
        tickets.Overtake();
        if (!selectName.empty()) {
            tab.selectName = selectName;
            tab.renameAfterLoad = false;
        } else if (tab.loading) {
            tab.reloadPending = true;
            return;
        }
        pane.Load(tab, tab.loadedOnce);
        return;
    }
    // Must come before Push: the focus name belongs on the entry being left, and Push then makes
    // the new path current.
    RememberFocusName(tab);
    tab.history.Push(path);
    NavigateTo(tab, path, selectName);
}

// Shared by Navigate, GoBack and GoForward, which have already moved the history; it clears the
// tab's per-folder state, refreshes the address bar, tab strip and buttons, starts a fresh load
// and tells the host.
void PaneNavigation::NavigateTo(Tab& tab, const std::wstring& path, const std::wstring& selectName) {
    // Overtaking first discards answers to earlier typed addresses and shortcuts.
    tickets.Overtake();
    // An open rename editor is cancelled before the rows it was opened over change.
    if (pane.rename->IsOpen()) pane.CancelRename();
    // The old folder's rows stay on the list until the new ones arrive or the loading delay ends:
    // it is not reloaded, so it keeps what it made to draw them. The icon grid starts afresh.
    pane.views->Reset(pane.views->GridShown());
    // Set before Load runs, since Load receives only the tab.
    tab.location = path;
    pane.filter.StopSearch(tab, true);
    pane.folderSizes.Stop(tab, false);
    tab.selectName = selectName;
    tab.renameAfterLoad = false;
    tab.savedSelectionValid = false;
    tab.loadedOnce = false;
    pane.addressBar->SetLocation(path);
    pane.filter.Forget();
    pane.tabCommands.UpdateStrip();
    // Runs after the location changes, so up reflects the new folder's parent.
    UpdateButtons();
    pane.InvalidateLayout();
    pane.Load(tab, false);
    pane.host.PaneChanged(pane);
}

// Does nothing where there is no parent; otherwise the location being left is selected in its
// parent, e.g. leaving "C:\Users\Docs" selects "Docs" in "C:\Users".
void PaneNavigation::GoUp() {
    const std::wstring& location = pane.ActiveTab().location;
    const std::wstring parent = Zembra::Explorer::ParentLocation(location);
    if (parent.empty()) return;
    Navigate(parent, UpSelectName(location));
}

// The focus is remembered before Back moves the position, so it lands on the entry being left; the
// restored entry's focus name becomes the name to select.
void PaneNavigation::GoBack() {
    Tab& tab = pane.ActiveTab();
    if (!tab.history.CanGoBack()) return;
    RememberFocusName(tab);
    const HistoryEntry entry = *tab.history.Back();
    NavigateTo(tab, entry.location, entry.focusName);
}

// Mirrors GoBack: it moves within the history and pushes nothing.
void PaneNavigation::GoForward() {
    Tab& tab = pane.ActiveTab();
    if (!tab.history.CanGoForward()) return;
    RememberFocusName(tab);
    const HistoryEntry entry = *tab.history.Forward();
    NavigateTo(tab, entry.location, entry.focusName);
}

// The ticket is taken before either branch, so anything navigated afterward makes this answer
// stale.
void PaneNavigation::NavigateTyped(const std::wstring& rawText) {
    const std::wstring text = Zembra::Explorer::NormalizeLocation(rawText);
    if (text.empty()) return;
    const ResolveTickets::Ticket ticket = NewTicket();
    const std::wstring thisPc = Text(Str::ThisPc);
    // The localized This PC name, compared ordinally and ignoring case, resolves at once without a
    // worker, as kind 2, which ApplyTypedTarget navigates to directly.
    if (CompareStringOrdinal(text.c_str(), int(text.size()), thisPc.c_str(), int(thisPc.size()), TRUE) ==
        CSTR_EQUAL) {
        ApplyTypedTarget(ticket, rawText, std::wstring(ThisPcLocation), 2);
        return;
    }
    // Resolving and asking what the path is may wait for an unreachable share for a long time:
    // the window goes on meanwhile, and the answer counts only if nothing newer happened.
    const Zembra::AliveGuard token = pane.alive.Guard();
    const std::wstring current = pane.ActiveTab().location;
    auto kindOf = probes.pathKind;
    RunOnPaneWorker([this, token, ticket, rawText, current, kindOf] {
        std::wstring target;
        int kind = 0;
        {
            // COM is initialized on the worker only around resolving and probing.
            Zembra::ComScope com;
            // The text as typed: spaces around it may belong to a name.
            target = Zembra::Explorer::ResolveLocation(rawText, current);
            if (target == ThisPcLocation)
                kind = 2;
            else if (!target.empty())
                kind = kindOf ? kindOf(target) : Zembra::Explorer::PathKind(target);
        }
        Zembra::Widget::Application::Post([this, token, ticket, rawText, target, kind] {
            if (token.Alive()) ApplyTypedTarget(ticket, rawText, target, kind);
        });
    });
}

// Kind 1 goes to the parent and selects the leaf, e.g. "C:\a\b.txt" opens "C:\a" selecting
// "b.txt"; kind 2 goes to the target itself; anything else, including an empty target with kind 0,
// shows a cannot-find message quoting the text as typed.
void PaneNavigation::ApplyTypedTarget(const ResolveTickets::Ticket& ticket, const std::wstring& text,
                                      const std::wstring& target, int kind) {
    // Stale if anything was navigated, another address was typed or a shortcut opened, or the
    // active tab changed in the meantime.
    if (!IsCurrent(ticket)) return;
    if (kind == 1) {
        Navigate(Zembra::Explorer::ParentLocation(target), Zembra::Explorer::LeafName(target));
    } else if (kind == 2) {
        Navigate(target, L"");
    } else {
        pane.host.PaneMessage(pane, FormatText(Str::CannotFindAddress, text));
    }
}

} // namespace App
