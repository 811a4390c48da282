// The list view over 100,000 file-like rows in a real window: frames while paging and at rest,
// against a naive list that lays out every visible cell on every frame, each also above an empty
// frame of its size; one list and twelve; and the costs of restoring a select-all and of a
// type-ahead key; and how many texts a window of twelve panes rasterises again when it repaints
// with nothing changed.
#include "frame_timing.h"
#include "widget/core/application.h"
#include "widget/core/window.h"
#include "widget/graphics/canvas.h"
#include "widget/graphics/text_layout.h"
#include "widget/graphics/text_raster.h"
#include "widget/input/button.h"
#include "widget/input/label.h"
#include "widget/input/menu_bar.h"
#include "widget/input/text_box.h"
#include "widget/list/list_view.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace Zembra::Widget;
using namespace Zembra::Widget::List;

using Bench::Frames;
using Bench::MakeWindow;
using Bench::Median;
using Bench::NowMs;

namespace {

// 100,000 rows of name, date, type and size, in an order that a sort click changes.
class FileRows : public IListDataSource {
public:
    FileRows() {
        const wchar_t* kinds[] = {L"Text Document", L"JPEG image", L"Application", L"File folder",
                                  L"PDF Document"};
        const wchar_t* extensions[] = {L".txt", L".jpg", L".exe", L"", L".pdf"};
        for (int i = 0; i < 100000; ++i) {
            const int k = (i * 7) % 5;
            uint32_t scrambled = uint32_t(i) * 2654435761u;
            names.push_back(L"document " + std::to_wstring(scrambled % 1000000) + L" draft" + extensions[k]);
            dates.push_back(L"2026-" + std::to_wstring(1 + i % 12) + L"-" + std::to_wstring(1 + i % 28) +
                            L" 10:" + std::to_wstring(10 + i % 50));
            types.push_back(kinds[k]);
            sizes.push_back(std::to_wstring((scrambled % 90000) + 1) + L" KB");
        }
        order.resize(names.size());
        std::iota(order.begin(), order.end(), 0u);
    }
    std::vector<std::wstring> names, dates, types, sizes;
    std::vector<uint32_t> order;
    size_t RowCount() override { return order.size(); }
    std::wstring_view CellText(int64_t row, int32_t column) override {
        const uint32_t i = order[size_t(row)];
        switch (column) {
        case 0:
            return names[i];
        case 1:
            return dates[i];
        case 2:
            return types[i];
        default:
            return sizes[i];
        }
    }
    Bitmap CellIcon(int64_t, int32_t, int32_t) override { return {}; }
};

std::unique_ptr<ListView> MakeList(FileRows& rows) {
    auto list = std::make_unique<ListView>();
    const wchar_t* titles[] = {L"Name", L"Date modified", L"Type", L"Size"};
    const float widths[] = {360, 180, 160, 100};
    for (int i = 0; i < 4; ++i) {
        ListColumn c;
        c.id = i;
        c.title = titles[i];
        c.width = widths[i];
        c.alignment = i == 3 ? 2 : 0;
        list->AddColumn(c);
    }
    list->SetSource(&rows);
    return list;
}

// What a list without caching does: every visible cell laid out anew on every frame.
class NaiveList : public Widget {
public:
    explicit NaiveList(FileRows& rows) : rows(rows) {}
    FileRows& rows;
    double offset = 0;
    void OnPaint(Canvas& canvas) override {
        const float rowHeight = GetTheme().controlHeight;
        const float widths[] = {360, 180, 160, 100};
        FontSpec font;
        const int64_t first = int64_t(offset / rowHeight);
        const int64_t last =
            std::min<int64_t>(int64_t(rows.RowCount()), int64_t((offset + Bounds().height) / rowHeight) + 1);
        canvas.PushClip({0, 0, Bounds().width, Bounds().height});
        for (int64_t row = first; row < last; ++row) {
            const float y = float(double(row) * rowHeight - offset);
            float x = 12;
            for (int c = 0; c < 4; ++c) {
                TextOptions options;
                options.verticalAlignment = 1;
                options.trimming = 2;
                options.alignment = c == 3 ? 2 : 0;
                TextLayout text = TextLayout::Create(std::wstring(rows.CellText(row, c)), font,
                                                     {widths[c] - 24, rowHeight}, options);
                canvas.DrawTextLayout(text, {x, y}, GetTheme().textPrimary);
                x += widths[c];
            }
        }
        canvas.PopClip();
    }
};

// Twelve children in four columns and three rows.
class Grid12 : public Widget {
public:
    void OnArrange(Size s) override {
        const float w = s.width / 4, h = s.height / 3;
        for (size_t i = 0; i < Children().size(); ++i)
            Children()[i]->Arrange({w * float(i % 4), h * float(i / 4), w, h});
    }
};

// A pane as the explorer shows one: a back button that only some panes can use, a row of controls
// with access keys and a filter box showing its placeholder, over a list.
class ChromedPane : public Widget {
public:
    ChromedPane(FileRows& rows, bool canGoBack) {
        auto back = std::make_unique<Button>(L"");
        back->SetIcon(0xE72B);
        back->SetEnabled(canGoBack);
        AddChild(std::move(back));
        AddChild(std::make_unique<Button>(L"&Up"));
        auto label = std::make_unique<Label>(L"&Address");
        label->SetParseAccessKey(true);
        AddChild(std::move(label));
        AddChild(std::make_unique<Input::TextBox>())->SetPlaceholder(L"Filter");
        AddChild(MakeList(rows));
    }
    void OnArrange(Size s) override {
        const float bar = 32;
        Children()[0]->Arrange({0, 0, 36, bar});
        Children()[1]->Arrange({40, 0, 60, bar});
        Children()[2]->Arrange({104, 0, 70, bar});
        Children()[3]->Arrange({178, 0, std::max(0.0f, s.width - 178), bar});
        Children()[4]->Arrange({0, bar + 4, s.width, std::max(0.0f, s.height - bar - 4)});
    }
};

// A menu bar over a grid of twelve panes.
class ChromedWindow : public Widget {
public:
    explicit ChromedWindow(FileRows& rows) {
        using Input::MenuItem;
        auto bar = std::make_unique<Input::MenuBar>();
        bar->SetMenus({{L"&File", {MenuItem::Command(1, L"&Close")}},
                       {L"&Edit", {MenuItem::Command(2, L"&Copy")}},
                       {L"&View", {MenuItem::Command(3, L"&Refresh")}}});
        AddChild(std::move(bar));
        Widget* grid = AddChild(std::make_unique<Grid12>());
        for (int i = 0; i < 12; ++i)
            grid->AddChild(std::make_unique<ChromedPane>(rows, i % 2 == 0));
    }
    void OnArrange(Size s) override {
        Children()[0]->Arrange({0, 0, s.width, 32});
        Children()[1]->Arrange({0, 32, s.width, std::max(0.0f, s.height - 32)});
    }
};

} // namespace

int wmain() {
    ApplicationOptions options;
    options.className = L"ListViewBench";
    if (!Application::Instance().Init(options)) return 1;
    FileRows rows;

    double listPaging = 0, listRest = 0, naivePaging = 0, naiveRest = 0, twelve = 0;
    // The cost of a frame with nothing in it, at both sizes the lists are drawn at.
    const double blank = Bench::BlankFrameMs(1280, 800), blankLarge = Bench::BlankFrameMs(1920, 1080);
    {
        Window window;
        ListView* list = window.SetRoot(MakeList(rows));
        if (!MakeWindow(window, L"list view", 1280, 800)) return 2;
        Frames(window, 5, [&](int) { list->Invalidate(); });
        listPaging = Frames(
            window, 60, [&](int) { list->ScrollTo(list->ScrollOffset() + list->Rows().Viewport(), false); });
        listRest = Frames(window, 30, [&](int) { list->Invalidate(); });
    }
    {
        Window window;
        Bench::PlatformTextDrawing platform;
        NaiveList* naive = window.SetRoot(std::make_unique<NaiveList>(rows));
        if (!MakeWindow(window, L"list view", 1280, 800)) return 2;
        Frames(window, 5, [&](int) { naive->Invalidate(); });
        naivePaging = Frames(window, 60, [&](int) {
            naive->offset += naive->Bounds().height;
            naive->Invalidate();
        });
        naiveRest = Frames(window, 30, [&](int) { naive->Invalidate(); });
    }
    {
        Window window;
        Grid12* grid = window.SetRoot(std::make_unique<Grid12>());
        std::vector<ListView*> lists;
        for (int i = 0; i < 12; ++i)
            lists.push_back(grid->AddChild(MakeList(rows)));
        if (!MakeWindow(window, L"list view", 1920, 1080)) return 2;
        Frames(window, 5, [&](int) { grid->Invalidate(); });
        twelve = Frames(window, 30, [&](int) {
            for (ListView* l : lists)
                l->ScrollTo(l->ScrollOffset() + l->Rows().Viewport(), false);
        });
    }

    // Texts rasterised per repaint of twelve panes with nothing changed: each is a copy from kept
    // pixels, so none should be made again.
    double staticRasterised = 0;
    {
        Window window;
        ChromedWindow* root = window.SetRoot(std::make_unique<ChromedWindow>(rows));
        if (!MakeWindow(window, L"list view", 1920, 1080)) return 2;
        Frames(window, 5, [&](int) { root->Invalidate(); });
        const uint64_t before = Detail::TextAtlas::Instance().Rasterized();
        const int frames = 30;
        Frames(window, frames, [&](int) { root->Invalidate(); });
        staticRasterised = double(Detail::TextAtlas::Instance().Rasterized() - before) / frames;
    }

    // Select-all restored, and a type-ahead key, on a bare host. (A header click is measured on a
    // pane, which sorts its own rows.)
    std::vector<double> restoreMs, typeMs;
    {
        Host host;
        ListView* list = host.SetRoot(MakeList(rows));
        host.Resize({1280, 800});
        host.UpdateLayout();
        auto keyOf = [&](int64_t row) { return uint64_t(rows.order[size_t(row)]); };
        for (int i = 0; i < 7; ++i) {
            list->Selection().SelectAll();
            const double start = NowMs();
            ListSelectionSnapshot snapshot = list->CaptureSnapshot(keyOf);
            list->RestoreSnapshot(snapshot, keyOf);
            restoreMs.push_back(NowMs() - start);
            if (list->Selection().SelectedCount() != int64_t(rows.names.size())) return 3;
        }
        list->Focus(FocusReason::Keyboard);
        // Texts no row starts with: every key scans all 100,000 rows (and a repeated letter twice).
        const std::wstring typed = L"zqzq";
        for (int round = 0; round < 5; ++round) {
            for (wchar_t c : typed) {
                CharEvent e;
                e.codePoint = c;
                const double start = NowMs();
                host.Char(e);
                typeMs.push_back(NowMs() - start);
            }
            Sleep(1100); // the next round starts afresh
        }
    }

    // 1 where the canvas draws text from kept masks, 0 where the platform draws it each time.
    std::printf("text_from_masks: %d\n", Zembra::Widget::Detail::TextAtlas::Enabled() ? 1 : 0);
    std::printf("blank_frame_ms: %.2f ms\n", blank);
    std::printf("blank_frame_1920_ms: %.2f ms\n", blankLarge);
    std::printf("list_frame_ms: %.2f ms\n", listPaging);
    std::printf("list_frame_rest_ms: %.2f ms\n", listRest);
    std::printf("list_frame_12_ms: %.2f ms\n", twelve);
    std::printf("naive_list_frame_ms: %.2f ms\n", naivePaging);
    std::printf("naive_list_frame_rest_ms: %.2f ms\n", naiveRest);
    Bench::PrintAboveBlank("list_frame", listPaging, blank);
    Bench::PrintAboveBlank("list_frame_rest", listRest, blank);
    Bench::PrintAboveBlank("list_frame_12", twelve, blankLarge);
    Bench::PrintAboveBlank("naive_list_frame", naivePaging, blank);
    Bench::PrintAboveBlank("naive_list_frame_rest", naiveRest, blank);
    std::printf("ratio_naive_over_list_frame: %.2f\n", listPaging > 0 ? naivePaging / listPaging : 0);
    std::printf("ratio_naive_over_list_frame_rest: %.2f\n", listRest > 0 ? naiveRest / listRest : 0);
    std::printf("list_select_all_restore_100k_ms: %.2f ms\n", Median(restoreMs));
    std::printf("list_typeahead_100k_ms: %.3f ms\n", Median(typeMs));
    std::printf("text_rasterised_per_static_frame: %.2f layouts\n", staticRasterised);
    return 0;
}
