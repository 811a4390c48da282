// A real folder in both file views in a real window, with the system's icons: the first frame shows
// type icons, the program's own icon arrives afterwards through the loader, and both views draw it.
#include "app/icons/file_icons.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace App;
using namespace Zembra::Widget;

namespace {

// The details view on the left half, the icon grid on the right.
class SideBySide : public Widget {
public:
    void OnArrange(Size s) override {
        Children()[0]->Arrange({0, 0, s.width / 2, s.height});
        Children()[1]->Arrange({s.width / 2, 0, s.width / 2, s.height});
    }
};

// Pixels in a rectangle of the capture that differ from the colour at (bx, by).
int PixelsUnlike(const BitmapData& shot, Rect r, uint32_t bx, uint32_t by) {
    auto at = [&](uint32_t x, uint32_t y) {
        return *reinterpret_cast<const uint32_t*>(&shot.pixels[(size_t(y) * shot.width + x) * 4]);
    };
    const uint32_t background = at(bx, by);
    int count = 0;
    for (uint32_t y = uint32_t(r.y); y < uint32_t(r.y + r.height); ++y)
        for (uint32_t x = uint32_t(r.x); x < uint32_t(r.x + r.width); ++x)
            count += at(x, y) != background;
    return count;
}

} // namespace

TEST(FileViewsWindow, ARealFolderWithIconsArrivingAfterTheFirstFrame) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    TestSupport::TempDir dir;
    dir.MakeFile(L"notes.txt", "text");
    dir.MakeFile(L"tool.exe", "MZ");
    dir.MakeFolder(L"sub");
    ListingState state;
    Zembra::Explorer::Listing listing = Zembra::Explorer::ListFolder(dir.Path());
    ASSERT_EQ(listing.error, 0);
    state.location = dir.Path();
    state.entries = listing.entries;
    for (const wchar_t* name : {L"notes.txt", L"sub", L"tool.exe"})
        for (uint32_t i = 0; i < state.entries.size(); ++i)
            if (state.entries[i].name == name) state.rows.push_back(i);
    ASSERT_EQ(state.rows.size(), 3u);
    const Zembra::Explorer::FileEntry tool = state.entries[state.rows[2]];

    FileIcons& icons = FileIcons::Instance();
    int loaded = 0;
    icons.SetLoadedCallback([&] { ++loaded; });
    FileListSource source;
    source.SetState(&state);

    Window window;
    SideBySide* root = window.SetRoot(std::make_unique<SideBySide>());
    FileListView* list = root->AddChild(std::make_unique<FileListView>());
    FileGridView* grid = root->AddChild(std::make_unique<FileGridView>());
    list->SetSource(&source);
    grid->SetIconSize(16);
    grid->SetSource(&source);
    const WindowOptions options = TestSupport::TestWindowOptions(800, 300);
    ASSERT_TRUE(window.Create(options));
    window.Show(false);
    window.Paint();
    // The first frame asked for the program's own icon and showed its type's meanwhile: results
    // come back only through the UI thread's queue, which has not run yet.
    EXPECT_EQ(loaded, 0);
    const Bitmap typeIcon = List::SystemProvider::Instance().IconForName(L".exe", 16);
    ASSERT_TRUE(typeIcon);
    EXPECT_EQ(icons.IconFor(state.location, tool, 16).GetImpl(), typeIcon.GetImpl());

    ASSERT_TRUE(TestSupport::PumpUntil([&] { return loaded > 0; }));
    const Bitmap own = icons.IconFor(state.location, tool, 16);
    ASSERT_TRUE(own);
    EXPECT_NE(own.GetImpl(), typeIcon.GetImpl());
    EXPECT_EQ(own.Width(), 16u);

    window.Paint();
    BitmapData shot = window.Capture();
    ASSERT_EQ(shot.width, 800u);
    // Every row of the details view and every tile of the grid shows an icon.
    for (int64_t row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const Rect r = list->RowRect(row);
        const Rect icon = {12, r.y + (r.height - 16) / 2, 16, 16};
        EXPECT_GT(PixelsUnlike(shot, icon, 380, uint32_t(r.y + r.height / 2)), 20);
        const Rect tile = grid->Metrics().IconBox(grid->ItemRect(row));
        EXPECT_GT(PixelsUnlike(shot, {400 + tile.x, tile.y, tile.width, tile.height}, 790, 290), 20);
    }
    icons.SetLoadedCallback({});
    std::vector<uint8_t> png = Bitmap::Encode(shot, {});
    if (FILE* f = _wfopen(ZV_GRID_PNG, L"wb")) {
        fwrite(png.data(), 1, png.size(), f);
        fclose(f);
    }
}
