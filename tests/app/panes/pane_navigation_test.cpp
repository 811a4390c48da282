// A pane's navigation without a pane: which answer to a typed address or a shortcut still counts,
// and which item going up selects in the parent.
#include "app/panes/pane_navigation.h"

#include <gtest/gtest.h>

#include <string>

using namespace App;

TEST(PaneNavigation, OnlyTheNewestTicketOfTheShownTabCounts) {
    ResolveTickets tickets;
    const auto first = tickets.New(1);
    EXPECT_TRUE(tickets.IsCurrent(first, 1));
    // Another tab shown meanwhile: the answer is not for it.
    EXPECT_FALSE(tickets.IsCurrent(first, 2));

    // A newer question overtakes the first, even asked from the same tab.
    const auto second = tickets.New(1);
    EXPECT_FALSE(tickets.IsCurrent(first, 1));
    EXPECT_TRUE(tickets.IsCurrent(second, 1));

    // A navigation in between overtakes every ticket out.
    tickets.Overtake();
    EXPECT_FALSE(tickets.IsCurrent(second, 1));
    EXPECT_TRUE(tickets.IsCurrent(tickets.New(2), 2));
}

TEST(PaneNavigation, GoingUpSelectsTheFolderItCameFrom) {
    const struct {
        const wchar_t* location;
        const wchar_t* selected;
    } cases[] = {
        {L"C:\\Users\\me\\Documents", L"Documents"},
        {L"C:\\Users", L"Users"},
        {L"D:\\", L"D:\\"},
        {L"D:", L"D:\\"},
        {L"\\\\server\\share\\folder", L"folder"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpSelectName(c.location), c.selected) << c.location;
}
