// A pane's tabs without a pane: where new tabs go, which tab is shown after a close or a move, the
// closed list, and tabs restored from a session record.
#include "app/panes/pane_tab.h"

#include "explorer/paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace App;
using Zembra::Explorer::PaneRecord;
using Zembra::Explorer::SortKey;
using Zembra::Explorer::ViewMode;
using Places = std::vector<std::wstring>;

namespace {

// The place a restore falls back to when no saved tab has one.
const std::wstring ThisPc(Zembra::Explorer::ThisPcLocation);

Places PlacesOf(const PaneTabs& tabs) {
    Places places;
    for (const auto& tab : tabs.All())
        places.push_back(tab->location);
    return places;
}

// Tabs at A, B and C with B shown.
PaneTabs ThreeTabs() {
    // Built through Restore, so every test starts from the same three tabs.
    PaneRecord record;
    for (const wchar_t* place : {L"A", L"B", L"C"})
        record.tabs.push_back({place, SortKey::Name, true, ViewMode::Details});
    record.activeTab = 1;
    PaneTabs tabs;
    tabs.Restore(record);
    return tabs;
}

} // namespace

TEST(PaneTabs, NewClosedAndMovedTabsKeepTheShownTabInView) {
    struct Case {
        const char* what;
        // Returns what the case expects in answer: for Insert whether the new tab got the given
        // index, for Close and CloseOthers whether the shown tab changed, for Move whether
        // anything moved.
        std::function<bool(PaneTabs&)> change;
        bool answer;
        Places places;
        std::wstring shown;
    };
    // Insert with -1 places the tab after the shown one, an index past the end is clamped to last,
    // and the final argument shows the new tab.
    const Case cases[] = {
        {"a new tab goes after the shown one",
         [](PaneTabs& t) { return t.Insert(t.Make(L"D"), -1, false) == 2; },
         true,
         {L"A", L"B", L"D", L"C"},
         L"B"},
        {"a new tab before the shown one",
         [](PaneTabs& t) { return t.Insert(t.Make(L"D"), 0, false) == 0; },
         true,
         {L"D", L"A", L"B", L"C"},
         L"B"},
        {"a new tab far past the end goes last and is shown",
         [](PaneTabs& t) { return t.Insert(t.Make(L"D"), 99, true) == 3; },
         true,
         {L"A", L"B", L"C", L"D"},
         L"D"},
        {"closing a tab before the shown one",
         [](PaneTabs& t) { return t.Close(0); },
         false,
         {L"B", L"C"},
         L"B"},
        {"closing the shown tab shows the next",
         [](PaneTabs& t) { return t.Close(1); },
         true,
         {L"A", L"C"},
         L"C"},
        {"closing the shown last tab shows the one before",
         [](PaneTabs& t) {
             // The last tab is selected first, so closing it leaves no tab after it and the one
             // before is shown.
             t.Select(2);
             return t.Close(2);
         },
         true,
         {L"A", L"B"},
         L"B"},
        {"closing a tab after the shown one",
         [](PaneTabs& t) { return t.Close(2); },
         false,
         {L"A", L"B"},
         L"B"},
        {"closing the others of another tab",
         [](PaneTabs& t) { return t.CloseOthers(0); },
         true,
         {L"A"},
         L"A"},
        {"closing the others of the shown tab",
         [](PaneTabs& t) { return t.CloseOthers(1); },
         false,
         {L"B"},
         L"B"},
        {"moving the shown tab", [](PaneTabs& t) { return t.Move(1, 2); }, true, {L"A", L"C", L"B"}, L"B"},
        {"moving another tab across the shown one",
         [](PaneTabs& t) { return t.Move(2, 0); },
         true,
         {L"C", L"A", L"B"},
         L"B"},
        {"moving nowhere",
         [](PaneTabs& t) { return t.Move(1, 1) || t.Move(0, 3) || t.Move(-1, 0); },
         false,
         {L"A", L"B", L"C"},
         L"B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh tabs, so no change leaks into the next.
        PaneTabs tabs = ThreeTabs();
        EXPECT_EQ(c.change(tabs), c.answer);
        EXPECT_EQ(PlacesOf(tabs), c.places);
        EXPECT_EQ(tabs.Active().location, c.shown);
    }
}

TEST(PaneTabs, TheLastTabStaysAndClosedTabsComeBackNewestFirst) {
    PaneTabs tabs = ThreeTabs();
    tabs.Active().rows.SetSort({SortKey::Size, false});
    tabs.Active().viewMode = ViewMode::Large;
    // After CloseOthers only B is left, and the last tab cannot close.
    tabs.CloseOthers(1);
    EXPECT_FALSE(tabs.CanClose(0));
    EXPECT_FALSE(tabs.Close(0));
    EXPECT_EQ(PlacesOf(tabs), (Places{L"B"}));
    ASSERT_EQ(tabs.Closed().Entries().size(), 2u);
    ClosedTab closed;
    ASSERT_TRUE(tabs.PopClosed(closed));
    // Closed tabs come back newest first; C was at index 2 when closed.
    EXPECT_EQ(closed.location, L"C");
    EXPECT_EQ(closed.index, 2);
    // A closed tab keeps its order and view; B's differ from the others'.
    tabs.Insert(tabs.Make(L"D"), -1, true);
    tabs.Close(1);
    ASSERT_TRUE(tabs.PopClosed(closed));
    EXPECT_EQ(closed.location, L"D");
    EXPECT_EQ(closed.sortKey, SortKey::Size) << "a new tab takes the shown tab's order";
    EXPECT_FALSE(closed.ascending);
    EXPECT_EQ(closed.viewMode, ViewMode::Large);
    ASSERT_TRUE(tabs.PopClosed(closed));
    EXPECT_EQ(closed.location, L"A");
    EXPECT_FALSE(tabs.PopClosed(closed));
    // Twelve more closes overflow the list, which stays at MaxEntries with the newest, 11, at the
    // back.
    for (int i = 0; i < 12; ++i) {
        tabs.Insert(tabs.Make(std::to_wstring(i)), -1, false);
        tabs.Close(1);
    }
    EXPECT_EQ(tabs.Closed().Entries().size(), ClosedTabs::MaxEntries);
    EXPECT_EQ(tabs.Closed().Entries().back().location, L"11");
}

TEST(PaneTabs, RestoredTabsDropThoseWithoutAPlaceAndKeepTheShownOne) {
    struct Case {
        const char* what;
        Places saved;
        int shown;
        Places places;
        std::wstring shownPlace;
    };
    // Restore drops tabs with an empty place and keeps the shown tab by identity: Y saved at 3
    // ends at 1; an index out of range clamps to the nearest end, and nothing left gives one This
    // PC tab.
    const Case cases[] = {
        {"every tab", {L"X", L"Y", L"Z"}, 2, {L"X", L"Y", L"Z"}, L"Z"},
        {"empty places before the shown tab", {L"", L"X", L"", L"Y", L"Z"}, 3, {L"X", L"Y", L"Z"}, L"Y"},
        {"an empty place after it", {L"X", L"Y", L""}, 1, {L"X", L"Y"}, L"Y"},
        {"a shown tab past the end", {L"X", L"Y"}, 7, {L"X", L"Y"}, L"Y"},
        {"a shown tab before the start", {L"X", L"Y"}, -2, {L"X", L"Y"}, L"X"},
        {"no place at all", {L"", L""}, 0, {ThisPc}, ThisPc},
        {"no tab at all", {}, 0, {ThisPc}, ThisPc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PaneRecord record;
        for (const auto& place : c.saved)
            record.tabs.push_back({place, SortKey::Type, false, ViewMode::Small});
        record.activeTab = c.shown;
        PaneTabs tabs;
        // Taken from the tab a fresh PaneTabs already holds, so every restored tab must get a new,
        // larger id.
        const uint64_t before = tabs.Active().id;
        tabs.Restore(record);
        EXPECT_EQ(PlacesOf(tabs), c.places);
        EXPECT_EQ(tabs.Active().location, c.shownPlace);
        // The record written back names the same shown tab.
        EXPECT_EQ(tabs.Record().activeTab, tabs.ActiveIndex());
        for (const auto& tab : tabs.All()) {
            EXPECT_GT(tab->id, before) << "every tab has an id of its own";
            // Each restored tab starts with one history entry and can be found by its id.
            EXPECT_EQ(tab->history.Entries().size(), 1u);
            EXPECT_EQ(tabs.Find(tab->id), tab.get());
        }
    }
}

TEST(PaneTabs, TheStateTheWindowReadsIsTheShownTabsAndTheCounts) {
    PaneTabs tabs = ThreeTabs();
    // Closing A moves B to index 0 and leaves two tabs and one closed.
    tabs.Close(0);
    // One push onto B's history makes back possible but not forward.
    tabs.Active().history.Push(L"B\\inner");
    tabs.Active().location = L"B\\inner";
    const PaneState state = tabs.State();
    EXPECT_EQ(state.location, L"B\\inner");
    EXPECT_EQ(state.tabCount, 2);
    EXPECT_EQ(state.activeTab, 0);
    EXPECT_EQ(state.closedTabCount, 1);
    EXPECT_TRUE(state.canGoBack);
    EXPECT_FALSE(state.canGoForward);
    // Nothing has loaded the tab yet, so loaded stays false.
    EXPECT_FALSE(state.loaded);
}
