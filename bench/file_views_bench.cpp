// The icon grid in a real window: frames while paging through 100,000 items at medium size, against
// a naive list that lays out every visible cell on every frame; and the time until every visible row
// of a 1,000-file folder has its own icon, against asking the system for each of them in turn.
#include "frame_timing.h"
#include "app/icons/file_icons.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "widget/core/application.h"
#include "widget/core/window.h"
#include "widget/graphics/canvas.h"
#include "widget/graphics/text_layout.h"

#include <shellapi.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Zembra::Widget;

using Bench::Frames;
using Bench::MakeWindow;
using Bench::Median;
using Bench::NowMs;

namespace {

// 100,000 file-like entries of a few types.
App::ListingState MakeItems() {
    App::ListingState state;
    state.location = L"C:\\bench";
    const wchar_t* extensions[] = {L".txt", L".pdf", L".docx", L"", L".zip"};
    for (uint32_t i = 0; i < 100000; ++i) {
        Zembra::Explorer::FileEntry e;
        const uint32_t scrambled = i * 2654435761u;
        e.name = L"document " + std::to_wstring(scrambled % 1000000) + L" draft" + extensions[i % 5];
        e.kind = i % 5 == 3 ? Zembra::Explorer::EntryKind::Folder : Zembra::Explorer::EntryKind::File;
        e.size = scrambled % 90000000;
        e.modified = 133000000000000000 + int64_t(scrambled);
        e.key = i + 1;
        state.entries.push_back(std::move(e));
        state.rows.push_back(i);
    }
    return state;
}

// What a list without caching does: every visible cell laid out anew on every frame (the list
// benchmark's peer).
class NaiveList : public Widget {
public:
    explicit NaiveList(App::FileListSource& source) : source(source) {}
    App::FileListSource& source;
    double offset = 0;
    void OnPaint(Canvas& canvas) override {
        const float rowHeight = GetTheme().controlHeight;
        const float widths[] = {360, 180, 160, 100};
        const int32_t columns[] = {App::NameColumn, App::DateColumn, App::TypeColumn, App::SizeColumn};
        FontSpec font;
        const int64_t first = int64_t(offset / rowHeight);
        const int64_t last = std::min<int64_t>(int64_t(source.RowCount()),
                                               int64_t((offset + Bounds().height) / rowHeight) + 1);
        canvas.PushClip({0, 0, Bounds().width, Bounds().height});
        for (int64_t row = first; row < last; ++row) {
            const float y = float(double(row) * rowHeight - offset);
            float x = 12;
            for (int c = 0; c < 4; ++c) {
                TextOptions options;
                options.verticalAlignment = 1;
                options.trimming = 2;
                options.alignment = c == 3 ? 2 : 0;
                TextLayout text = TextLayout::Create(std::wstring(source.CellText(row, columns[c])), font,
                                                     {widths[c] - 24, rowHeight}, options);
                canvas.DrawTextLayout(text, {x, y}, GetTheme().textPrimary);
                x += widths[c];
            }
        }
        canvas.PopClip();
    }
};

// Dispatches messages until done() holds or ten seconds pass.
bool PumpUntil(const std::function<bool()>& done) {
    const double end = NowMs() + 10000;
    while (!done()) {
        if (NowMs() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Application::Instance().PumpPending();
    }
    return true;
}

// A folder of 1,000 programs, each with an icon of its own to load.
std::wstring MakeFolder(const wchar_t* tag) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder =
        std::wstring(temp) + L"zv-bench-icons-" + tag + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int i = 0; i < 1000; ++i) {
        const std::wstring path = folder + L"\\program " + std::to_wstring(1000 + i) + L".exe";
        HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) continue;
        DWORD written = 0;
        WriteFile(f, "MZ", 2, &written, nullptr);
        CloseHandle(f);
    }
    return folder;
}

void RemoveFolder(const std::wstring& folder) {
    std::wstring from = folder + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    SHFileOperationW(&op);
}

} // namespace

int wmain() {
    ApplicationOptions options;
    options.className = L"FileViewsBench";
    if (!Application::Instance().Init(options)) return 1;

    App::ListingState items = MakeItems();
    // Type icons from the system; nothing loads in the background while frames are timed.
    App::IconLoading quiet = App::IconLoading::System();
    quiet.startThreads = false;
    App::FileIcons paintIcons(quiet);
    App::FileListSource source(&paintIcons);
    source.SetState(&items);

    double gridPaging = 0, naivePaging = 0;
    const double blank = Bench::BlankFrameMs(1280, 800);
    {
        Window window;
        App::FileGridView* grid = window.SetRoot(std::make_unique<App::FileGridView>());
        grid->SetIconSize(48);
        grid->SetSource(&source);
        if (!MakeWindow(window, L"file views", 1280, 800)) return 2;
        Frames(window, 5, [&](int) { grid->Invalidate(); });
        gridPaging = Frames(
            window, 60, [&](int) { grid->ScrollTo(grid->ScrollOffset() + grid->Rows().Viewport(), false); });
    }
    {
        Window window;
        Bench::PlatformTextDrawing platform;
        NaiveList* naive = window.SetRoot(std::make_unique<NaiveList>(source));
        if (!MakeWindow(window, L"file views", 1280, 800)) return 2;
        Frames(window, 5, [&](int) { naive->Invalidate(); });
        naivePaging = Frames(window, 60, [&](int) {
            naive->offset += naive->Bounds().height;
            naive->Invalidate();
        });
    }

    // The first screen of a folder of programs: from showing the folder until every visible row
    // has its own icon and the frame with them is painted.
    // The peer asks about a folder of its own, so neither finds what the other made the shell load.
    const std::wstring folder = MakeFolder(L"a"), peerFolder = MakeFolder(L"b");
    App::ListingState listing;
    Zembra::Explorer::Listing found = Zembra::Explorer::ListFolder(folder);
    listing.location = folder;
    listing.entries = found.entries;
    for (uint32_t i = 0; i < listing.entries.size(); ++i)
        listing.rows.push_back(i);
    std::vector<double> firstScreen, sequential;
    for (int run = 0; run < 3; ++run) {
        // A new cache each run, so nothing is loaded yet; the cache is never destroyed, as its
        // threads may outlive it.
        auto* icons = new App::FileIcons(App::IconLoading::System());
        const Bitmap typeIcon = List::SystemProvider::Instance().IconForName(L".exe", 16);
        App::FileListSource files(icons);
        files.SetState(&listing);
        Window window;
        App::FileListView* list = window.SetRoot(std::make_unique<App::FileListView>());
        if (!MakeWindow(window, L"file views", 1280, 800)) return 2;
        const double start = NowMs();
        list->SetSource(&files);
        window.Paint();
        const auto visible = list->Rows().VisibleRange();
        auto allLoaded = [&] {
            for (int64_t row = visible.begin; row < visible.end; ++row)
                if (icons->IconFor(listing.location, listing.entries[listing.rows[size_t(row)]], 16)
                        .GetImpl() == typeIcon.GetImpl())
                    return false;
            return true;
        };
        // The frames the window had presented when the announcement that found every icon loaded
        // came: the repaint it asks for is the frame the user sees them all in.
        int32_t framesWhenComplete = -1;
        icons->SetLoadedCallback([&] {
            if (framesWhenComplete < 0 && allLoaded()) framesWhenComplete = window.FramesPresented();
            list->Invalidate();
        });
        if (!PumpUntil(
                [&] { return framesWhenComplete >= 0 && window.FramesPresented() > framesWhenComplete; }))
            return 4;
        firstScreen.push_back(NowMs() - start);
        icons->SetLoadedCallback({});

        // The peer: one system call per visible item, one after another.
        const double peerStart = NowMs();
        for (int64_t row = visible.begin; row < visible.end; ++row) {
            SHFILEINFOW info = {};
            const std::wstring path = peerFolder + L"\\" + listing.entries[listing.rows[size_t(row)]].name;
            SHGetFileInfoW(path.c_str(), 0, &info, sizeof(info), SHGFI_SYSICONINDEX);
        }
        sequential.push_back(NowMs() - peerStart);
    }
    RemoveFolder(folder);
    RemoveFolder(peerFolder);

    std::printf("grid_frame_ms: %.2f ms\n", gridPaging);
    std::printf("naive_list_frame_ms: %.2f ms\n", naivePaging);
    std::printf("blank_frame_file_views_ms: %.2f ms\n", blank);
    Bench::PrintAboveBlank("grid_frame", gridPaging, blank);
    Bench::PrintAboveBlank("naive_list_frame", naivePaging, blank);
    std::printf("ratio_naive_over_grid_frame: %.2f\n", gridPaging > 0 ? naivePaging / gridPaging : 0);
    std::printf("icons_first_screen_ms: %.2f ms\n", Median(firstScreen));
    std::printf("sequential_icons_ms: %.2f ms\n", Median(sequential));
    std::printf("ratio_sequential_over_icons: %.2f\n",
                Median(firstScreen) > 0 ? Median(sequential) / Median(firstScreen) : 0);
    return 0;
}
