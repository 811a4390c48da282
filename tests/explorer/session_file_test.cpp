/*
 * Tests the session file: SessionText writes a SessionRecord of layout, split fractions, switches
 * and panes of tabs as key=value lines with "[pane]" sections, and ParseSession reads such text
 * back into a SessionParse whose ok flag says whether the whole file counted. RichRecord builds a
 * record with its fields off their defaults and ExpectSame compares two records field by field, so
 * round trips can be checked. The tests cover lenient reading of odd lines, files refused whole,
 * LoadSession and SaveSession on disk, and line breaks kept out of written values.
 */
#include "explorer/session_file.h"

#include "explorer/text_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace Zembra::Explorer;

namespace {

// Built to stress the format: a location holding a comma, an equals sign and a space, a non-ASCII
// location, and a second pane whose activeTab stays at its default of 0.
SessionRecord RichRecord() {
    SessionRecord r;
    r.layout = L"3l";
    r.cols = {0.25f, 0.75f};
    r.rows = {0.5f, 0.3f, 0.2f};
    r.activePane = 1;
    r.showHidden = true;
    r.showTree = true;
    r.treeWidth = 312.5f;
    r.favoritesBar = false;
    r.folderSizes = true;
    PaneRecord a;
    a.activeTab = 1;
    a.tabs = {{L"C:\\Users\\Ann", SortKey::Name, true, ViewMode::Details},
              {L"D:\\a,b=c d", SortKey::Size, false, ViewMode::Large},
              {L"::pc", SortKey::Modified, true, ViewMode::ExtraLarge}};
    PaneRecord b;
    b.tabs = {{L"\\\\server\\share\\x", SortKey::Type, false, ViewMode::Small},
              {L"E:\\사진", SortKey::Name, true, ViewMode::Medium}};
    r.panes = {a, b};
    return r;
}

// Sizes are asserted before indexing so a mismatch stops the comparison instead of reading past
// the shorter list.
void ExpectSame(const SessionRecord& a, const SessionRecord& b) {
    EXPECT_EQ(a.layout, b.layout);
    EXPECT_EQ(a.cols, b.cols);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.activePane, b.activePane);
    EXPECT_EQ(a.showHidden, b.showHidden);
    EXPECT_EQ(a.showTree, b.showTree);
    EXPECT_EQ(a.treeWidth, b.treeWidth);
    EXPECT_EQ(a.favoritesBar, b.favoritesBar);
    EXPECT_EQ(a.folderSizes, b.folderSizes);
    ASSERT_EQ(a.panes.size(), b.panes.size());
    for (size_t p = 0; p < a.panes.size(); ++p) {
        EXPECT_EQ(a.panes[p].activeTab, b.panes[p].activeTab);
        ASSERT_EQ(a.panes[p].tabs.size(), b.panes[p].tabs.size());
        for (size_t t = 0; t < a.panes[p].tabs.size(); ++t) {
            const TabRecord &x = a.panes[p].tabs[t], &y = b.panes[p].tabs[t];
            EXPECT_EQ(x.location, y.location);
            EXPECT_EQ(x.sortKey, y.sortKey);
            EXPECT_EQ(x.ascending, y.ascending);
            EXPECT_EQ(x.viewMode, y.viewMode);
        }
    }
}

// A session file's text from its lines.
std::wstring Lines(std::initializer_list<const wchar_t*> lines, const wchar_t* end = L"\n") {
    // Every line, the last included, ends with end, matching the trailing line break SessionText
    // writes.
    std::wstring text;
    for (const wchar_t* l : lines) text += std::wstring(l) + end;
    return text;
}

} // namespace

TEST(SessionFile, WritesTheFormatAndReadsItBack) {
    SessionRecord r = RichRecord();
    std::wstring text = SessionText(r);
    // A tab line is sort,direction,location, so the location is everything after the second comma;
    // a view line follows only tabs not in details mode, floats carry five decimals and switches
    // are 1 or 0.
    EXPECT_EQ(text, Lines({L"zuvirovodazezu-session=1", L"layout=3l", L"cols=0.25000,0.75000",
                           L"rows=0.50000,0.30000,0.20000", L"activePane=1", L"showHidden=1", L"showTree=1",
                           L"treeWidth=312.50000", L"favoritesBar=0", L"folderSizes=1", L"[pane]", L"activeTab=1",
                           L"tab=name,asc,C:\\Users\\Ann", L"tab=size,desc,D:\\a,b=c d", L"view=large",
                           L"tab=modified,asc,::pc", L"view=xlarge", L"[pane]", L"activeTab=0",
                           L"tab=type,desc,\\\\server\\share\\x", L"view=small", L"tab=name,asc,E:\\사진",
                           L"view=medium"}));
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.ok);
    ExpectSame(parsed.record, r);

    SessionRecord fresh;
    EXPECT_EQ(fresh.layout, L"2h");
    EXPECT_EQ(fresh.treeWidth, 240.0f);
    EXPECT_TRUE(fresh.favoritesBar);
    EXPECT_FALSE(fresh.folderSizes);
    // folderSizes is written even when off, so the line is present in a default file.
    EXPECT_NE(SessionText(fresh).find(L"\nfolderSizes=0\n"), std::wstring::npos);
}

TEST(SessionFile, EdgeCases) {
    // Every case body follows this head, so each lands in the one pane and is read as pane text.
    const wchar_t* head = L"layout=2h\n[pane]\n";
    struct Case {
        std::wstring body;
        std::function<void(const SessionRecord&)> check;
    };
    auto tabs = [](const SessionRecord& r) { return r.panes[0].tabs; };
    // Rows: commas past the second stay in the location; tabs with no location or too few fields
    // are skipped; sort, direction and view names are case-sensitive, falling back to name, asc
    // and details; a view line before any tab is ignored and the last one after it wins; layout
    // and folderSizes inside a pane are ignored; activeTab 7 with two tabs becomes 0, and "1junk"
    // reads as 1.
    const Case cases[] = {
        {L"tab=name,asc,C:\\a,b\n", [&](const SessionRecord& r) { EXPECT_EQ(tabs(r)[0].location, L"C:\\a,b"); }},
        {L"tab=name,asc,\ntab=name\ntab=name,asc,C:\\x\n",
         [&](const SessionRecord& r) { ASSERT_EQ(tabs(r).size(), 1u); }},
        {L"tab=Size,DESC,C:\\x\n",
         [&](const SessionRecord& r) {
             EXPECT_EQ(tabs(r)[0].sortKey, SortKey::Name);
             EXPECT_TRUE(tabs(r)[0].ascending);
         }},
        {L"view=small\ntab=name,asc,C:\\x\nview=large\nview=medium\n",
         [&](const SessionRecord& r) { EXPECT_EQ(tabs(r)[0].viewMode, ViewMode::Medium); }},
        {L"tab=name,asc,C:\\x\nview=Large\n",
         [&](const SessionRecord& r) { EXPECT_EQ(tabs(r)[0].viewMode, ViewMode::Details); }},
        {L"layout=3v\ntab=name,asc,C:\\x\n", [&](const SessionRecord& r) { EXPECT_EQ(r.layout, L"2h"); }},
        {L"folderSizes=1\ntab=name,asc,C:\\x\n", [&](const SessionRecord& r) { EXPECT_FALSE(r.folderSizes); }},
        {L"activeTab=7\ntab=name,asc,C:\\x\ntab=name,asc,C:\\y\n",
         [&](const SessionRecord& r) { EXPECT_EQ(r.panes[0].activeTab, 0); }},
        {L"activeTab=1junk\ntab=name,asc,C:\\x\ntab=name,asc,C:\\y\n",
         [&](const SessionRecord& r) { EXPECT_EQ(r.panes[0].activeTab, 1); }},
        {L"unknown=1\nnoequals\n\ntab=name,asc,C:\\x\n",
         [&](const SessionRecord& r) { EXPECT_EQ(tabs(r).size(), 1u); }},
    };
    for (const Case& c : cases) {
        SessionParse parsed = ParseSession(head + c.body);
        ASSERT_TRUE(parsed.ok) << c.body;
        c.check(parsed.record);
    }

    struct Global {
        const wchar_t* line;
        std::function<void(const SessionRecord&)> check;
    };
    // treeWidth below 80 or not one number falls back to 240, while 80 and 4000 are kept;
    // activePane must name an existing pane; switches take only "1", and an empty value keeps the
    // default.
    const Global globals[] = {
        {L"treeWidth=79.9", [](const SessionRecord& r) { EXPECT_EQ(r.treeWidth, 240.0f); }},
        {L"treeWidth=100,200", [](const SessionRecord& r) { EXPECT_EQ(r.treeWidth, 240.0f); }},
        {L"treeWidth=4000", [](const SessionRecord& r) { EXPECT_EQ(r.treeWidth, 4000.0f); }},
        {L"treeWidth=80", [](const SessionRecord& r) { EXPECT_EQ(r.treeWidth, 80.0f); }},
        {L"activePane=-1", [](const SessionRecord& r) { EXPECT_EQ(r.activePane, 0); }},
        {L"activePane=1", [](const SessionRecord& r) { EXPECT_EQ(r.activePane, 0); }}, // only one pane
        {L"favoritesBar=", [](const SessionRecord& r) { EXPECT_TRUE(r.favoritesBar); }},
        {L"favoritesBar=0", [](const SessionRecord& r) { EXPECT_FALSE(r.favoritesBar); }},
        {L"showHidden=yes", [](const SessionRecord& r) { EXPECT_FALSE(r.showHidden); }},
        {L"folderSizes=1", [](const SessionRecord& r) { EXPECT_TRUE(r.folderSizes); }},
        {L"folderSizes=yes", [](const SessionRecord& r) { EXPECT_FALSE(r.folderSizes); }},
        // A file written before the switch existed has no line for it: the switch is off.
        {L"favoritesBar=1", [](const SessionRecord& r) { EXPECT_FALSE(r.folderSizes); }},
        {L"cols= 0.5,x,,1e0", [](const SessionRecord& r) { EXPECT_EQ(r.cols, (std::vector<float>{0.5f, 1.0f})); }},
        {L"Layout=9", [](const SessionRecord& r) { EXPECT_EQ(r.layout, L"1"); }}, // keys are case-sensitive
        {L"layout=a=b", [](const SessionRecord& r) { EXPECT_EQ(r.layout, L"a=b"); }},
    };
    for (const Global& g : globals) {
        // Each line is given before one pane holding one tab, which the file needs to count at
        // all.
        SessionParse parsed = ParseSession(std::wstring(g.line) + L"\n[pane]\ntab=name,asc,C:\\x\n");
        ASSERT_TRUE(parsed.ok) << g.line;
        g.check(parsed.record);
    }
}

TEST(SessionFile, BadFilesFailWhole) {
    // Each text lacks a pane with at least one complete tab: the truncated line loses its
    // location, and the NUL run and junk hold no "[pane]".
    const std::wstring bad[] = {
        L"",
        L"zuvirovodazezu-session=1\nlayout=2h\n",                 // no pane
        L"[pane]\nactiveTab=0\n[pane]\n",                          // panes without tabs
        L"[pane]\ntab=name,as",                                    // truncated mid-line
        std::wstring(64, L'\0'),                                   // a run of NUL bytes
        L"\xFFFD\xFFFD\x0001\x0002[pa\xFFFD",                      // binary junk as read
    };
    for (const std::wstring& text : bad) EXPECT_FALSE(ParseSession(text).ok);

    // Mark, CR LF line ends and duplicate keys: the last value wins, the file still counts.
    SessionParse crlf = ParseSession(L"\xFEFFlayout=1\r\nlayout=4\r\n[pane]\r\ntab=name,asc,C:\\x\r\n");
    ASSERT_TRUE(crlf.ok);
    EXPECT_EQ(crlf.record.layout, L"4");
    EXPECT_EQ(crlf.record.panes[0].tabs[0].location, L"C:\\x");
}

TEST(SessionFile, LoadAndSaveThroughTheDisk) {
    TestSupport::TempDir dir;
    std::wstring path = dir.PathOf(L"session.ini");
    EXPECT_FALSE(LoadSession(path).ok);
    EXPECT_FALSE(LoadSession(L"").ok);
    EXPECT_FALSE(SaveSession(L"", RichRecord()));
    ASSERT_TRUE(SaveSession(path, RichRecord()));
    SessionParse loaded = LoadSession(path);
    ASSERT_TRUE(loaded.ok);
    ExpectSame(loaded.record, RichRecord());

    // A byte-order mark and CR LF line ends written by another tool read the same.
    std::string crlf = "\xEF\xBB\xBFlayout=1\r\n[pane]\r\ntab=size,desc,C:\\x\r\nview=small\r\n";
    dir.MakeFile(L"other.ini", crlf);
    SessionParse other = LoadSession(dir.PathOf(L"other.ini"));
    ASSERT_TRUE(other.ok);
    EXPECT_EQ(other.record.panes[0].tabs[0].viewMode, ViewMode::Small);
    EXPECT_FALSE(LoadSession(dir.MakeFolder(L"folder.ini")).ok);

    // A file that is there but cannot be read must not be saved over; a missing one may.
    EXPECT_FALSE(LoadSession(dir.PathOf(L"missing.ini")).readFailed);
    // readFailed tells an existing but unreadable file apart from a missing one, so a caller knows
    // not to overwrite it.
    EXPECT_TRUE(LoadSession(dir.PathOf(L"folder.ini")).readFailed);

    // A session too large to be read back is not written: the old one stays.
    SessionRecord huge = RichRecord();
    // The location alone is MaxTextFileBytes characters, so the text exceeds what ReadTextFile
    // accepts and SaveSession refuses, keeping the earlier file.
    huge.panes[0].tabs[0].location = L"C:\\" + std::wstring(MaxTextFileBytes, L'x');
    EXPECT_FALSE(SaveSession(path, huge));
    loaded = LoadSession(path);
    ASSERT_TRUE(loaded.ok);
    ExpectSame(loaded.record, RichRecord());
}

TEST(SessionFile, LocationsWithLineBreaksAreNeverWritten) {
    SessionRecord r;
    // The line break in layout must not reach the written text as a line of its own, which is why
    // activePane still reads as 0.
    r.layout = L"2h\nactivePane=5";
    PaneRecord pane;
    pane.tabs = {{L"C:\\a", SortKey::Name, true, ViewMode::Details},
                 {L"C:\\evil\n[pane]\ntab=name,asc,C:\\injected", SortKey::Name, true, ViewMode::Details},
                 {L"C:\\b\r", SortKey::Name, true, ViewMode::Details},
                 {L"C:\\c", SortKey::Size, false, ViewMode::Large}};
    // activeTab 3 points at "C:\c"; after the two tabs with line breaks are left out it becomes
    // index 1.
    pane.activeTab = 3;
    r.panes = {pane};
    std::wstring text = SessionText(r);
    EXPECT_EQ(text.find(L"injected"), std::wstring::npos);
    EXPECT_EQ(text.find(L'\r'), std::wstring::npos);
    SessionParse parsed = ParseSession(text);
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.record.activePane, 0);
    ASSERT_EQ(parsed.record.panes.size(), 1u);
    ASSERT_EQ(parsed.record.panes[0].tabs.size(), 2u);
    EXPECT_EQ(parsed.record.panes[0].tabs[1].location, L"C:\\c");
    EXPECT_EQ(parsed.record.panes[0].activeTab, 1); // still the same tab

    // Another tool wrote a carriage return inside a location: reading leaves such tabs out as
    // writing does, so what was loaded is what the next save keeps.
    SessionParse read = ParseSession(L"[pane]\nactiveTab=2\ntab=name,asc,C:\\a\ntab=name,asc,C:\\b\rx\n"
                                     L"tab=size,desc,C:\\c\n[pane]\ntab=name,asc,C:\\d\r\r\n");
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.record.panes.size(), 2u);
    ASSERT_EQ(read.record.panes[0].tabs.size(), 2u);
    EXPECT_EQ(read.record.panes[0].tabs[1].location, L"C:\\c");
    EXPECT_EQ(read.record.panes[0].activeTab, 1);
    EXPECT_TRUE(read.record.panes[1].tabs.empty());
    SessionParse again = ParseSession(SessionText(read.record));
    ASSERT_TRUE(again.ok);
    ExpectSame(again.record, read.record);
    // Dropping the only tab leaves no tab at all, so the whole file fails.
    EXPECT_FALSE(ParseSession(L"[pane]\ntab=name,asc,C:\\only\rone\n").ok);
}

TEST(SessionFile, ViewModes) {
    struct Case {
        ViewMode mode;
        const wchar_t* name;
        int size;
    };
    for (Case c : {Case{ViewMode::ExtraLarge, L"xlarge", 256}, Case{ViewMode::Large, L"large", 96},
                   Case{ViewMode::Medium, L"medium", 48}, Case{ViewMode::Small, L"small", 16},
                   Case{ViewMode::Details, L"details", 16}}) {
        // Names and icon sizes in both directions: details shares small's 16-pixel icons.
        EXPECT_STREQ(ViewModeName(c.mode), c.name);
        EXPECT_EQ(ParseViewMode(c.name), c.mode);
        EXPECT_EQ(ViewModeIconSize(c.mode), c.size);
    }
    // An out-of-range mode is named details, parsing is case-sensitive, and ParseInt returns its
    // fallback for text that is no number.
    EXPECT_STREQ(ViewModeName(ViewMode(9)), L"details");
    EXPECT_EQ(ParseViewMode(L"SMALL"), ViewMode::Details);
    EXPECT_EQ(ParseInt(L"x", 7), 7);
    EXPECT_EQ(ParseInt(L"-3", 7), -3);
}
