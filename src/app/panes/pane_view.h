// One pane of the window: tabs with their histories, the navigation row with the address bar and
// the filter box, the file list (details or icons) with an overlay for the rename editor, and a
// status line. Folders load and subfolders are searched on worker threads; results that a newer
// request overtook are dropped.
#pragma once

#include "app/panes/pane_columns.h"
#include "app/panes/pane_drops.h"
#include "app/panes/pane_filter.h"
#include "app/panes/pane_folder_sizes.h"
#include "app/panes/pane_grid.h"
#include "app/panes/pane_host.h"
#include "app/panes/pane_navigation.h"
#include "app/panes/pane_opening.h"
#include "app/panes/pane_rename.h"
#include "app/panes/pane_status.h"
#include "app/panes/pane_tab.h"
#include "app/panes/pane_tab_commands.h"
#include "app/panes/pane_views.h"
#include "app/views/file_list_source.h"
#include "explorer/tree_index_cache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zembra::Widget {
class Button;
class OverlayLayer;
namespace Input {
class TextBox;
}
} // namespace Zembra::Widget

namespace App {

class AddressBar;
class FileGridView;
class FileListView;
class TabStrip;

class PaneView : public GridPane {
public:
    using Point = Zembra::Widget::Point;
    using Rect = Zembra::Widget::Rect;
    using Size = Zembra::Widget::Size;
    using Fresh = Zembra::Explorer::TreeIndexCache::Fresh;
    using ListSelectionSnapshot = Zembra::Widget::List::ListSelectionSnapshot;
    using ListRenameRequest = Zembra::Widget::List::ListRenameRequest;

    static constexpr double LoadingDelay = 0.25;
    // A load that has not answered in this time says that the pane waits for the folder.
    static constexpr double WaitingDelay = 2.0;
    static constexpr double RefreshDelay = 0.3;
    static constexpr double NoticeSeconds = 5;
    static constexpr size_t MaxOpenedAtOnce = PaneOpening::MaxAtOnce;

    explicit PaneView(PaneHost& host);
    ~PaneView() override;

    // GridPane
    void StartAt(const std::wstring& location) override;
    void ShownAgain() override;
    void SetActive(bool active) override;
    void FocusView() override { FocusList(); }

    void RestoreTabs(const Zembra::Explorer::PaneRecord& record) { tabCommands.Restore(record); }

    // Tabs.
    void OpenTab(const std::wstring& place, bool activate, int at) { tabCommands.Open(place, activate, at); }
    void CloseTab(int index) { tabCommands.Close(index); }
    void CloseOtherTabs(int keepIndex) { tabCommands.CloseOthers(keepIndex); }
    void SelectTab(int index) { tabCommands.Select(index); }
    void CycleTab(int delta) { tabCommands.Cycle(delta); }
    void DuplicateTab(int index) { tabCommands.Duplicate(index); }
    void MoveTab(int from, int to) { tabCommands.Move(from, to); }
    void ReopenClosedTab() { tabCommands.ReopenClosed(); }

    // Navigation.
    void Navigate(const std::wstring& path, const std::wstring& select) { navigation.Navigate(path, select); }
    // Typed text: resolved and checked on a worker, then navigated to unless something newer
    // happened in the pane meanwhile.
    void NavigateTyped(const std::wstring& text) { navigation.NavigateTyped(text); }
    void GoBack() { navigation.GoBack(); }
    void GoForward() { navigation.GoForward(); }
    void GoUp() { navigation.GoUp(); }
    // F5 and the Refresh button: the only loads that rebuild a filter's subfolder index at once.
    void Reload();
    void ReloadAndSelect(const std::wstring& name, bool rename);
    void SelectInSearch(const std::wstring& path);

    // Opening.
    using OpenTarget = App::OpenTarget;
    void OpenRow(int64_t row) { opening.OpenRow(row); }
    void OpenSelection() { opening.OpenSelection(); }
    // Opens exactly these items, as the selection would be opened.
    void OpenTargets(const std::vector<OpenTarget>& targets) { opening.OpenTargets(targets); }

    // Filter and view.
    void ShowFilter() { filter.Show(); }
    bool CloseFilter() { return filter.Close(); }
    void SetFilter(const std::wstring& text) { filter.Set(text); }
    void ReapplyFilters() { filter.Reapply(); }
    // After the window's folder sizes switch changed.
    void ReapplyFolderSizes() { folderSizes.Reapply(); }
    // A subfolder search's answer for a tab, as its worker hands it over (benchmarks feed it directly).
    void ApplySearchResult(uint64_t tabId, int64_t generation,
                           const std::shared_ptr<const Zembra::Explorer::TreeSearchResult>& result,
                           bool final) {
        filter.ApplySearchResult(tabId, generation, result, final);
    }
    void SetViewMode(ViewMode mode);
    // The active tab's sort, as a click on the header sets it; nothing when it is already so.
    void SetSort(SortKey key, bool ascending);
    // Every row of the shown view.
    void SelectAll() { views->SelectAll(); }
    void FocusAddressBar();
    void FocusList();

    // Loading.
    void Load(Tab& tab, bool quiet);
    void ScheduleRefresh();
    // Where the worker's answer arrives (on the UI thread); a stale one is dropped.
    void ApplyLoadResult(uint64_t tabId, uint64_t generation, const std::shared_ptr<LoadResult>& result,
                         bool quiet);

    // Selection.
    ListSelectionSnapshot CaptureList() const { return views->Capture(); }
    void ReloadList(const ListSelectionSnapshot& snapshot) { views->Restore(snapshot); }
    std::vector<std::wstring> SelectedPaths() const { return views->SelectedPaths(); }
    // The selection of the view shown (the list or the icon grid).
    Zembra::Widget::Models::SelectionModel& ShownSelection() const { return views->Selection(); }
    int64_t FocusedRow() const { return views->FocusedRow(); }
    int64_t SingleSelectedRow() const { return views->SingleSelectedRow(); }
    void InvertSelection() { views->InvertSelection(); }
    void RenameFocused();
    // Starts renaming the item at fullPath, only while it is the one selected, or the focused row
    // with nothing selected: a menu opened for it may have waited while the rows changed.
    void RenameItem(const std::wstring& fullPath);

    // Presentation.
    void LayoutColumns(float width);
    void UpdateStatus();
    void UpdateEmptyText();
    void ShowNotice(const std::wstring& text);
    // The editor goes over the name cell of a details row, or over the text rectangle of a tile.
    bool BeginRenameEditor(const ListRenameRequest& request, bool fromGrid);

    // Drop support; points in the pane's coordinates.
    std::wstring DropFolderAt(Point point, bool& otherFolder) { return drops.FolderAt(point, otherFolder); }
    void DragAutoScroll(Point point, double elapsedMs) { drops.AutoScroll(point, elapsedMs); }
    void ClearDropHighlight() { drops.ClearHighlight(); }

    // Queries.
    Tab& ActiveTab() { return tabs.Active(); }
    const Tab& ActiveTab() const { return tabs.Active(); }
    int ActiveIndex() const { return tabs.ActiveIndex(); }
    int TabCount() const { return tabs.Count(); }
    const Tab& TabAt(int index) const { return tabs.At(index); }
    const std::wstring& Location() const { return ActiveTab().location; }
    Zembra::Explorer::SortOrder CurrentSort() const { return ActiveTab().Sort(); }
    ViewMode CurrentViewMode() const { return ActiveTab().viewMode; }
    bool SearchShown() const { return ActiveTab().rows.SearchShown(); }
    // What the window reads of the active tab.
    PaneState State() const { return tabs.State(); }
    // Every tab as the session keeps it.
    Zembra::Explorer::PaneRecord Record() const { return tabs.Record(); }
    bool IsActive() const { return active; }
    const ClosedTabs& Closed() const { return tabs.Closed(); }
    const std::wstring& StatusLeft() const { return status.Left(); }
    const std::wstring& StatusRight() const { return status.Right(); }
    const std::wstring& EmptyText() const { return emptyText; }
    const std::wstring& Notice() const { return notice; }
    Rect StatusRect() const { return statusRect; }

    FileListSource& Source() { return source; }
    TabStrip* Tabs() const { return tabStrip; }
    AddressBar* Address() const { return addressBar; }
    Zembra::Widget::Input::TextBox* FilterBox() const { return filterBox; }
    FileListView* List() const { return listView; }
    FileGridView* Grid() const { return gridView; }
    Zembra::Widget::OverlayLayer* Overlay() const { return overlay; }
    Zembra::Widget::Input::TextBox* RenameEditor() const { return rename->Editor(); }
    Zembra::Widget::Button* BackButton() const { return backButton; }
    Zembra::Widget::Button* ForwardButton() const { return forwardButton; }
    Zembra::Widget::Button* UpButton() const { return upButton; }
    Zembra::Widget::Button* RefreshButton() const { return refreshButton; }

    // Test seams: where subfolder indexes come from, and the two questions typed addresses and
    // shortcuts ask of the disk (both asked on worker threads).
    void SetIndexCacheForTesting(Zembra::Explorer::TreeIndexCache* cache) { indexCache = cache; }
    void SetDiskProbesForTesting(std::function<int(const std::wstring&)> pathKind,
                                 std::function<std::wstring(const std::wstring&)> shortcutFolder) {
        navigation.SetProbes({std::move(pathKind), std::move(shortcutFolder)});
    }

    // Widget
    Size OnMeasure(Size available) override;
    void OnArrange(Size finalSize) override;
    void OnPaint(Zembra::Widget::Canvas& canvas) override;
    void OnPaintOver(Zembra::Widget::Canvas& canvas) override;
    bool OnKeyDown(const Zembra::Widget::KeyEvent& e) override;
    void OnDescendantFocused(Zembra::Widget::Widget* w) override;
    void OnThemeChanged() override;
    const char* TypeName() const override { return "PaneView"; }
    // A screen reader meets the pane as a group named after its folder, with the status line as
    // its one item, so a user always hears which pane and what it holds.
    static constexpr Zembra::Widget::ItemId StatusItem = 1;
    std::wstring AccessibleName() const override;
    size_t ItemCount(Zembra::Widget::ItemId parent) const override;
    Zembra::Widget::ItemId ItemAt(Zembra::Widget::ItemId parent, size_t index) const override;
    int32_t ItemIndex(Zembra::Widget::ItemId item) const override;
    bool GetItemInfo(Zembra::Widget::ItemId item, Zembra::Widget::AccessItemInfo& info) const override;
    Zembra::Widget::ItemId ItemAtPoint(Zembra::Widget::Point p) const override;

private:
    // The parts of the pane, each with one concern, working on its widgets and tabs.
    friend class PaneDrops;
    friend class PaneFilter;
    friend class PaneFolderSizes;
    friend class PaneNavigation;
    friend class PaneOpening;
    friend class PaneTabCommands;

    bool IsActiveTab(const Tab& tab) const { return tabs.IsActive(tab); }
    void ShowActiveTab();
    void PointSourceAtActive();
    void CancelRename();
    void StartLoadingTimer(uint64_t tabId, uint64_t generation);
    void StartWaitingTimer(uint64_t tabId, uint64_t generation);
    // Esc while the active tab waits: its load's answer no longer counts.
    bool StopWaiting();
    // Loads the first tab once the work that made the pane is done, unless it was replaced meanwhile.
    void LoadFirstTabLater();
    void ConnectView(Zembra::Widget::List::ItemsView* view, bool fromGrid);
    bool OnViewKey(const Zembra::Widget::KeyEvent& e);
    void Zoom(int steps);
    Zembra::Widget::List::ItemsView* ShownView() const { return views->Shown(); }
    bool FilterShownInRow(float width) const;

    PaneHost& host;
    PaneTabs tabs;
    PaneNavigation navigation{*this};
    PaneOpening opening{*this};
    PaneFilter filter{*this};
    PaneFolderSizes folderSizes{*this};
    PaneTabCommands tabCommands{*this};
    PaneDrops drops{*this};
    uint64_t loadCounter = 0;
    bool active = false;
    Zembra::Liveness alive;
    FileListSource source;
    Zembra::Explorer::TreeIndexCache* indexCache; // process-wide unless a test gives its own

    TabStrip* tabStrip = nullptr; // children, owned by the tree
    Zembra::Widget::Button* backButton = nullptr;
    Zembra::Widget::Button* forwardButton = nullptr;
    Zembra::Widget::Button* upButton = nullptr;
    Zembra::Widget::Button* refreshButton = nullptr;
    AddressBar* addressBar = nullptr;
    Zembra::Widget::Input::TextBox* filterBox = nullptr;
    FileListView* listView = nullptr;
    FileGridView* gridView = nullptr;
    std::unique_ptr<PaneViews> views;
    Zembra::Widget::OverlayLayer* overlay = nullptr;

    std::unique_ptr<PaneRename> rename;
    uint64_t refreshTimer = 0;
    PaneColumns columns;
    std::wstring notice;
    uint64_t noticeTimer = 0;
    PaneStatusLine status;
    std::wstring emptyText;
    Rect statusRect;
};

} // namespace App
