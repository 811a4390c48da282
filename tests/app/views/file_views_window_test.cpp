// A real folder in both file views in a real window, with the system's icons: the first frame shows
// type icons, a shortcut's own icon arrives afterwards through the loader, and both views draw it:
// its colour, which no type icon has, is counted in the capture.
#include "app/icons/file_icons.h"
#include "app/views/file_grid_view.h"
#include "app/views/file_list_view.h"
#include "platform/com.h"
#include "support/png_file.h"
#include "support/temp_dir.h"
#include "support/ui_loop.h"
#include "widget/core/window.h"

#include <gtest/gtest.h>

#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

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

// Pixels in a rectangle of the capture of the mark's colour (a strong magenta), blended or not.
int MarkPixels(const BitmapData& shot, Rect r) {
    int count = 0;
    for (uint32_t y = uint32_t(r.y); y < uint32_t(r.y + r.height); ++y)
        for (uint32_t x = uint32_t(r.x); x < uint32_t(r.x + r.width); ++x) {
            const uint8_t* p = &shot.pixels[(size_t(y) * shot.width + x) * 4]; // B, G, R, A
            count += p[2] > 200 && p[0] > 200 && p[1] < 60;
        }
    return count;
}

// An icon file of one 16 x 16 picture, all of the mark's colour.
std::string MarkIconFile() {
    std::string bytes;
    auto put16 = [&](uint16_t v) { bytes += char(v & 0xff), bytes += char(v >> 8); };
    auto put32 = [&](uint32_t v) { put16(uint16_t(v & 0xffff)), put16(uint16_t(v >> 16)); };
    const uint32_t pixels = 16 * 16 * 4, mask = 16 * 4, image = 40 + pixels + mask;
    put16(0), put16(1), put16(1); // an icon file of one picture
    bytes += char(16), bytes += char(16), bytes += char(0), bytes += char(0);
    put16(1), put16(32), put32(image), put32(6 + 16);
    put32(40), put32(16), put32(32), put16(1), put16(32); // the picture over its mask
    put32(0), put32(pixels + mask), put32(0), put32(0), put32(0), put32(0);
    for (int i = 0; i < 16 * 16; ++i)
        bytes += char(0xff), bytes += char(0x00), bytes += char(0xff), bytes += char(0xff); // B G R A
    bytes.append(mask, '\0'); // every pixel shows
    return bytes;
}

// A shortcut to target whose icon is the first picture of the icon file.
bool MakeShortcut(const std::wstring& path, const std::wstring& target, const std::wstring& icon) {
    Zembra::ComPtr<IShellLinkW> link;
    Zembra::ComPtr<IPersistFile> file;
    return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IShellLinkW),
                                      link.PutVoid())) &&
           SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(link->SetIconLocation(icon.c_str(), 0)) &&
           SUCCEEDED(link->QueryInterface(__uuidof(IPersistFile), file.PutVoid())) &&
           SUCCEEDED(file->Save(path.c_str(), TRUE));
}

} // namespace

TEST(FileViewsWindow, ARealFolderWithIconsArrivingAfterTheFirstFrame) {
    ASSERT_TRUE(TestSupport::InitTestApplication());
    TestSupport::TempDir dir;
    dir.MakeFile(L"notes.txt", "text");
    // A shortcut whose own icon is all of the mark's colour.
    const Zembra::ComScope com;
    const std::wstring iconFile = dir.MakeFile(L"pictures\\mark.ico", MarkIconFile());
    ASSERT_TRUE(MakeShortcut(dir.PathOf(L"mark.lnk"), dir.PathOf(L"notes.txt"), iconFile));
    dir.MakeFolder(L"sub");
    ListingState state;
    Zembra::Explorer::Listing listing = Zembra::Explorer::ListFolder(dir.Path());
    ASSERT_EQ(listing.error, 0);
    state.location = dir.Path();
    state.entries = listing.entries;
    for (const wchar_t* name : {L"notes.txt", L"sub", L"mark.lnk"})
        for (uint32_t i = 0; i < state.entries.size(); ++i)
            if (state.entries[i].name == name) state.rows.push_back(i);
    ASSERT_EQ(state.rows.size(), 3u);
    const Zembra::Explorer::FileEntry mark = state.entries[state.rows[2]];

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
    // The first frame asked for the file's own icon and showed its type's meanwhile: results come
    // back only through the UI thread's queue, which has not run yet.
    EXPECT_EQ(loaded, 0);
    const Bitmap typeIcon = List::SystemProvider::Instance().IconForName(L".lnk", 16);
    ASSERT_TRUE(typeIcon);
    EXPECT_EQ(icons.IconFor(state.location, mark, 16).GetImpl(), typeIcon.GetImpl());
    auto iconBoxes = [&](int64_t row) {
        const Rect r = list->RowRect(row);
        const Rect tile = grid->Metrics().IconBox(grid->ItemRect(row));
        return std::pair<Rect, Rect>{{12, r.y + (r.height - 16) / 2, 16, 16},
                                     {400 + tile.x, tile.y, tile.width, tile.height}};
    };
    const BitmapData first = window.Capture();
    ASSERT_EQ(first.width, 800u);
    const auto [markInList, markInGrid] = iconBoxes(2);
    EXPECT_EQ(MarkPixels(first, markInList), 0) << "the type icon has none of the mark's colour";
    EXPECT_EQ(MarkPixels(first, markInGrid), 0);

    ASSERT_TRUE(TestSupport::PumpUntil([&] { return loaded > 0; }));
    const Bitmap own = icons.IconFor(state.location, mark, 16);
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
        const auto [inList, inGrid] = iconBoxes(row);
        EXPECT_GT(PixelsUnlike(shot, inList, 380, uint32_t(r.y + r.height / 2)), 20);
        EXPECT_GT(PixelsUnlike(shot, inGrid, 790, 290), 20);
    }
    // The file's own picture, in both views: most of its 256 pixels are the mark's colour.
    EXPECT_GT(MarkPixels(shot, markInList), 200);
    EXPECT_GT(MarkPixels(shot, markInGrid), 200);
    icons.SetLoadedCallback({});
    TestSupport::SavePng(shot, ZV_GRID_PNG);
}
