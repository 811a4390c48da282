// The pane's children and their connections, its parts, reloads and view modes.
#include "app/panes/pane_view.h"

#include "app/panes/address_bar.h"
#include "app/panes/tab_strip.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "explorer/paths.h"
#include "strings/app_strings.h"
#include "widget/core/overlay_layer.h"
#include "widget/input/button.h"
#include "widget/input/text_box.h"

#include <algorithm>

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Explorer::SortOrder;
using Zembra::Widget::Button;
using Zembra::Widget::FocusReason;
using Zembra::Widget::KeyEvent;
namespace Modifiers = Zembra::Widget::Modifiers;
using Zembra::Widget::OverlayLayer;
using Zembra::Widget::Widget;
using Zembra::Widget::Input::TextBox;
using Zembra::Widget::List::ItemsView;
using Zembra::Widget::List::ItemViewEvents;
using Zembra::Widget::List::ListContextRequest;
using Zembra::Widget::List::ListDragRequest;
using Zembra::Widget::Models::SelectionChange;

namespace {

Button* AddNavButton(Widget& pane, uint32_t glyph, Str tip) {
    auto button = std::make_unique<Button>(L"", 2);
    button->SetIcon(glyph);
    button->SetToolTip(Text(tip));
    button->SetAccessibleName(TextBeforeTab(tip));
    return pane.AddChild(std::move(button));
}

} // namespace

// Builds the children, wires both views to the same handlers and the rename editor to the host,
// then shows the first tab and defers its first load.
PaneView::PaneView(PaneHost& h) : host(h), indexCache(&Zembra::Explorer::TreeIndexCache::Instance()) {
    SetClipToBounds(true);
    SetRole(Zembra::Widget::Role::Group);
    tabStrip = AddChild(std::make_unique<TabStrip>());
    backButton = AddNavButton(*this, 0xE72B, Str::BackTip);
    forwardButton = AddNavButton(*this, 0xE72A, Str::ForwardTip);
    upButton = AddNavButton(*this, 0xE74A, Str::UpTip);
    refreshButton = AddNavButton(*this, 0xE72C, Str::RefreshTip);
    addressBar = AddChild(std::make_unique<AddressBar>());
    filterBox = AddChild(std::make_unique<TextBox>());
    filterBox->SetPlaceholder(Text(Str::FilterPlaceholder));
    filterBox->SetAccessibleName(Text(Str::FilterPlaceholder));
    listView = AddChild(std::make_unique<FileListView>());
    gridView = AddChild(std::make_unique<FileGridView>());
    // PaneViews is made only once both views exist, since it takes them by reference.
    views = std::make_unique<PaneViews>(*listView, *gridView, source);
    overlay = AddChild(std::make_unique<OverlayLayer>());
    // The grid starts hidden; ShowActiveTab then shows whichever mode the tab has.
    gridView->SetVisible(false);

    // The details view brings the explorer's columns itself.
    listView->SetSource(&source);
    gridView->SetSource(&source);
    for (ItemsView* view : views->Both()) {
        view->SetAccessibleName(Text(Str::FilesName));
        ConnectView(view, view == gridView);
    }
    PaneRename::Hooks renameHooks;
    renameHooks.notice = [this](const std::wstring& text) { ShowNotice(text); };
    renameHooks.refuse = [this](const std::wstring& text) { host.PaneMessage(*this, text); };
    renameHooks.rename = [this](const std::wstring& path, const std::wstring& name) {
        host.PaneRename(*this, path, name);
    };
    renameHooks.focusList = [this] { FocusList(); };
    // The editor gets a guard on this pane, because its hooks reach the host and may end the pane.
    rename = std::make_unique<PaneRename>(*overlay, views->Both(), alive.Guard(), std::move(renameHooks));

    tabStrip->onSelect = [this](int index) { SelectTab(index); };
    tabStrip->onClose = [this](int index) { CloseTab(index); };
    tabStrip->onNewTab = [this] { OpenTab(ActiveTab().location, true, -1); };
    tabStrip->onMove = [this](int from, int to) { MoveTab(from, to); };
    tabStrip->onContext = [this](int index, Point p) { host.PaneTabMenu(*this, index, PointFromHost(p)); };

    // Wraps a button action so that focus goes back to the list only if the pane survived the
    // action. The guard is taken before the action runs, so a pane the action ended is never
    // touched.
    auto after = [this](void (PaneView::*action)()) {
        return [this, action] {
            const Zembra::AliveGuard token = alive.Guard();
            (this->*action)();
            if (token.Alive()) FocusList();
        };
    };
    backButton->onClick = after(&PaneView::GoBack);
    forwardButton->onClick = after(&PaneView::GoForward);
    upButton->onClick = after(&PaneView::GoUp);
    refreshButton->onClick = after(&PaneView::Reload);

    // Typed text and a picked location take different paths, and the same guard protects the focus
    // step afterwards.
    addressBar->onNavigate = [this](const std::wstring& text, bool typed) {
        const Zembra::AliveGuard token = alive.Guard();
        if (typed)
            NavigateTyped(text);
        else
            Navigate(text, L"");
        if (token.Alive()) FocusList();
    };
    addressBar->onCancel = [this] { FocusList(); };

    filterBox->onChanged = [this] { filter.BoxChanged(); };
    filterBox->onSubmit = [this] { FocusList(); };
    filterBox->onFocusLost = [this] { filter.BoxFocusLost(); };

    listView->onSortChanged = [this](const Zembra::Widget::Models::SortState& state) {
        Tab& tab = ActiveTab();
        // The sort change runs inside ChangeRows. The header reports descending, so it is inverted
        // into ascending.
        filter.ChangeRows(tab, Fresh::AsIs, [&] {
            tab.rows.SetSort({SortKeyOfColumn(state.columnId), !state.descending});
        });
        UpdateEmptyText();
        UpdateStatus();
        host.PaneChanged(*this);
    };

    ShowActiveTab();
    LoadFirstTabLater();
}

PaneView::~PaneView() {
    // Ending alive first makes every outstanding guard report the pane dead. Setting each tab's
    // tokens to -1 asks its search and folder-size threads to stop; the shared tokens outlive the
    // tabs.
    alive.End();
    for (auto& tab : tabs.All()) {
        tab->cancelToken->store(-1);
        tab->sizesToken->store(-1);
    }
}

// The same handlers serve both views; the grid's "rows" are its items.
void PaneView::ConnectView(ItemsView* view, bool fromGrid) {
    ItemViewEvents& events = view->events;
    // Invoking a row inside a multi-row selection opens the whole selection; any other row opens
    // alone.
    events.invoke = [this](int64_t row) {
        if (ShownSelection().IsSelected(row) && ShownSelection().SelectedCount() > 1)
            OpenSelection();
        else
            OpenRow(row);
    };
    events.contextRequest = [this](const ListContextRequest& r) {
        host.PaneContextMenu(*this, r.row, PointFromHost(r.point));
    };
    events.dragRequest = [this](const ListDragRequest&) { host.PaneDragItems(*this); };
    events.selectionChanged = [this](const SelectionChange& change) {
        // An empty change leaves the status and host untouched.
        if (change.Empty()) return;
        UpdateStatus();
        host.PaneChanged(*this);
    };
    events.renameRequest = [this, fromGrid](const ListRenameRequest& r) {
        return BeginRenameEditor(r, fromGrid);
    };
    events.renameCommitted = [this](int64_t, int, std::wstring_view text) { rename->CommittedByView(text); };
    events.renameCancelled = [this] {
        // A cancel the views report while they reload does not end the rename.
        if (!views->Reloading()) rename->CancelledByView();
    };
    events.middleClick = [this](int64_t row) {
        const FileEntry* e = source.EntryAt(row);
        // Middle-clicking anything but a file opens it in a new background tab after the shown
        // one.
        if (e && e->kind != EntryKind::File) OpenTab(source.FullPath(row), false, -1);
    };
    events.keyPreview = [this](const KeyEvent& e) { return OnViewKey(e); };
    events.zoom = [this](int steps) { Zoom(steps); };
}

bool PaneView::OnViewKey(const KeyEvent& e) {
    const bool ctrl = e.modifiers & Modifiers::Ctrl;
    const bool shift = e.modifiers & Modifiers::Shift;
    const bool alt = e.modifiers & Modifiers::Alt;
    // F2 renames only with no modifier held, and Ctrl+Shift+A without Alt inverts the selection.
    // Returning true marks the key as handled.
    if (e.key == VK_F2 && !ctrl && !shift && !alt) {
        RenameFocused();
        return true;
    }
    if (e.key == 'A' && ctrl && shift && !alt) {
        InvertSelection();
        FocusList();
        return true;
    }
    return false;
}

void PaneView::Zoom(int steps) {
    // Modes above 4 count as 4, and each step toward zoom in moves to a lower mode: from mode 3,
    // one step gives 2. The result is clamped to 0..4.
    const int current = std::min(int(ActiveTab().viewMode), 4);
    SetViewMode(ViewMode(std::clamp(current - steps, 0, 4)));
}

// ---- Tabs ----

void PaneView::StartAt(const std::wstring& location) {
    // A one-tab record replaces every tab with a single tab at location in the default order and
    // view.
    Zembra::Explorer::PaneRecord record;
    record.tabs.push_back({location, SortKey::Name, true, ViewMode::Details});
    tabCommands.Restore(record);
}

void PaneView::ShownAgain() {
    Tab& tab = ActiveTab();
    // Reloads the shown tab unless a load is already running.
    if (!tab.loading) Load(tab, tab.loadedOnce);
}

void PaneView::SetSort(SortKey key, bool ascending) {
    Tab& tab = ActiveTab();
    const SortOrder now = tab.Sort();
    // An unchanged order does nothing, so the rows are not rebuilt.
    if (now.key == key && now.ascending == ascending) return;
    listView->SetSortState({ColumnOfSortKey(key), !ascending});
    filter.ChangeRows(tab, Fresh::AsIs, [&] { tab.rows.SetSort({key, ascending}); });
    UpdateEmptyText();
    UpdateStatus();
    host.PaneChanged(*this);
}

void PaneView::ShowActiveTab() {
    Tab& tab = ActiveTab();
    PointSourceAtActive();
    views->ShowMode(ActiveTab().viewMode);
    // A saved selection is applied once and then marked spent; without one, the views start
    // afresh.
    if (tab.savedSelectionValid) {
        ReloadList(tab.savedSelection);
        tab.savedSelectionValid = false;
    } else {
        views->Reset();
    }
    listView->SetSortState({ColumnOfSortKey(tab.Sort().key), !tab.Sort().ascending});
    addressBar->SetLocation(tab.location);
    filter.ShowText(tab.rows.Filter());
    // Cached column widths are forgotten and laid out again for the view's current width.
    columns.Forget();
    LayoutColumns(listView->Bounds().width);
    tabCommands.UpdateStrip();
    navigation.UpdateButtons();
    UpdateEmptyText();
    UpdateStatus();
    InvalidateLayout();
}

// ---- Reloads ----

void PaneView::Reload() {
    Tab& tab = ActiveTab();
    // The flag is set even when the load is deferred, so the pending reload still counts as one
    // the user asked for.
    tab.explicitRefresh = true;
    if (tab.loading)
        tab.reloadPending = true;
    else
        Load(tab, tab.loadedOnce);
}

void PaneView::ReloadAndSelect(const std::wstring& name, bool rename) {
    Tab& tab = ActiveTab();
    // A rename after the load first closes an active filter.
    if (rename && tab.rows.FilterActive()) CloseFilter();
    tab.selectName = name;
    tab.renameAfterLoad = rename;
    Load(tab, tab.loadedOnce);
}

void PaneView::SelectInSearch(const std::wstring& path) {
    ActiveTab().rows.SelectInSearch(path);
}

// ---- View mode ----

void PaneView::SetViewMode(ViewMode mode) {
    Tab& tab = ActiveTab();
    if (tab.viewMode == mode) return;
    // The rename editor sits over the old view's item, so it is cancelled before the views switch.
    if (rename->IsOpen()) CancelRename();
    tab.viewMode = mode;
    views->SwitchMode(mode);
    InvalidateLayout();
    host.PaneChanged(*this);
}

void PaneView::FocusAddressBar() {
    addressBar->BeginEdit();
}

void PaneView::FocusList() {
    ShownView()->Focus(FocusReason::Programmatic);
}

void PaneView::SetActive(bool a) {
    // An unchanged state neither touches the strip nor repaints.
    if (active == a) return;
    active = a;
    tabStrip->SetActive(a);
    Invalidate();
}

} // namespace App
