// Opening items in a pane, and following shortcuts to folders on a worker.
#include "app/panes/pane_opening.h"

#include "app/panes/pane_view.h"
#include "app/panes/pane_workers.h"
#include "app/shell/shell_services.h"
#include "app/views/file_list_source.h"
#include "explorer/paths.h"
#include "platform/com.h"
#include "widget/core/application.h"

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;

// Each list keeps its first limit entries in input order and drops the rest; every kind other than
// File counts as a folder; if any file was kept the folders are discarded, e.g. 20 files and 3
// folders with limit 15 give 15 files and no folders.
OpenPlan PlanOpening(const std::vector<OpenTarget>& targets, size_t limit) {
    OpenPlan plan;
    for (const OpenTarget& t : targets) {
        auto& list = t.kind == EntryKind::File ? plan.files : plan.folders;
        if (list.size() < limit) list.push_back(t.path);
    }
    if (!plan.files.empty()) plan.folders.clear();
    return plan;
}

// A row with no entry is ignored; otherwise it becomes a one-item list, which OpenTargets passes
// straight to OpenOne.
void PaneOpening::OpenRow(int64_t row) {
    const FileEntry* e = pane.source.EntryAt(row);
    if (!e) return;
    OpenTargets({{pane.source.FullPath(row), e->kind}});
}

// Every kind other than File is navigated to, a file without the ".lnk" extension goes to the
// host, and only a shortcut takes the worker path.
void PaneOpening::OpenOne(const std::wstring& path, EntryKind kind) {
    if (kind != EntryKind::File) {
        pane.Navigate(path, L"");
        return;
    }
    if (Zembra::Explorer::Extension(Zembra::Explorer::LeafName(path)) != L".lnk") {
        pane.host.PaneOpenFile(pane, path);
        return;
    }
    // Reading a shortcut may wait on an unreachable network share: the answer comes back later
    // and counts only while nothing else happened in the pane.
    const ResolveTickets::Ticket ticket = pane.navigation.NewTicket();
    const Zembra::AliveGuard token = pane.alive.Guard();
    auto folderOf = pane.navigation.DiskProbes().shortcutFolder;
    // The worker holds a raw pointer, dereferenced only after the guard confirms the pane is still
    // alive.
    PaneView* p = &pane;
    RunOnPaneWorker([p, token, ticket, path, folderOf] {
        std::wstring folder;
        {
            Zembra::ComScope com;
            folder = folderOf ? folderOf(path) : Shell::ShortcutFolder(path);
        }
        Zembra::Widget::Application::Post([p, token, ticket, path, folder] {
            if (!token.Alive() || !p->navigation.IsCurrent(ticket)) return;
            // A shortcut that resolves to a folder navigates there; with an empty answer, the
            // shortcut file itself goes to the host.
            if (!folder.empty())
                p->Navigate(folder, L"");
            else
                p->host.PaneOpenFile(*p, path);
        });
    });
}

// Counts per kind stop at MaxAtOnce; the both-full check sits between ranges, so one long range
// may still be walked to its end.
void PaneOpening::OpenSelection() {
    std::vector<OpenTarget> targets;
    size_t files = 0, folders = 0;
    for (const auto& range : pane.ShownSelection().Ranges()) {
        for (int64_t row = range.begin; row < range.end; ++row) {
            const FileEntry* e = pane.source.EntryAt(row);
            if (!e) continue;
            size_t& count = e->kind == EntryKind::File ? files : folders;
            if (count >= MaxAtOnce) continue;
            ++count;
            targets.push_back({pane.source.FullPath(row), e->kind});
        }
        if (files >= MaxAtOnce && folders >= MaxAtOnce) break;
    }
    OpenTargets(targets);
}

void PaneOpening::OpenTargets(const std::vector<OpenTarget>& targets) {
    if (targets.size() == 1) {
        OpenOne(targets.front().path, targets.front().kind);
        return;
    }
    const OpenPlan plan = PlanOpening(targets, MaxAtOnce);
    // Opening a file may end up destroying the pane, so the guard is checked after each one.
    if (!plan.files.empty()) {
        const Zembra::AliveGuard token = pane.alive.Guard();
        for (const auto& file : plan.files) {
            pane.host.PaneOpenFile(pane, file);
            if (!token.Alive()) return;
        }
        return;
    }
    if (plan.folders.empty()) return;
    // Folders after the first open in tabs placed after the active one, e.g. the third folder at
    // ActiveIndex()+2, and the first then replaces the current location.
    for (size_t i = 1; i < plan.folders.size(); ++i)
        pane.OpenTab(plan.folders[i], false, pane.ActiveIndex() + int(i));
    pane.Navigate(plan.folders.front(), L"");
}

} // namespace App
