/*
 * Wraps a DirectWrite text layout for the widget layer: Create applies the font, size bounds,
 * alignment, wrapping and trimming, and the queries report size, line count, caret rectangles, hit
 * tests and range rectangles. Each hit-test query asks DirectWrite first and, when that call fails
 * or the test switch is on, falls back to a model of clusters and lines built lazily from the
 * layout's metrics and cached in Impl. SetMaxSize discards that model and the raster slot, and a
 * changed underline discards the raster slot, so later queries and draws see the new layout. An
 * empty TextLayout has no Impl and answers every query with zeros or empty results.
 */
#include "widget/graphics/text_layout.h"

#include "platform/com.h"
#include "widget/graphics/graphics_hub.h"
#include "widget/graphics/text_raster_slot.h"

#include <dwrite.h>

#include <atomic>
#include <cmath>

namespace Zembra::Widget {

namespace {

// Infinite, NaN and larger extents are clamped to this, so DirectWrite always gets a finite
// maximum; the metric model also treats a max width at this value as leaving no slack.
constexpr float Unbounded = 1000000.0f;

// Process-wide: when set, every layout skips the DirectWrite hit tests and uses the metric model.
std::atomic<bool> forceMetricHitTests{false};

// NaN fails isfinite and also becomes Unbounded; 5e6 becomes 1e6, while negative values pass
// through unchanged.
float CapExtent(float v) {
    return std::isfinite(v) && v <= Unbounded ? v : Unbounded;
}

// Where each cluster and line sits, from DirectWrite's cluster and line metrics.
struct ClusterBox {
    // Index of the cluster's first character in the text.
    uint32_t position = 0;
    uint32_t length = 0;
    // Left edge from the layout origin, already shifted by its line's left offset.
    float x = 0;
    float width = 0;
    // Index into MetricModel::lines.
    size_t line = 0;
    bool newline = false;
};

struct LineBox {
    uint32_t position = 0;
    uint32_t length = 0;
    // Lengths include trailing whitespace and line breaks, as DirectWrite's line metrics count
    // them.
    float top = 0;
    // Running sum of earlier line heights, starting at the layout's text top.
    float height = 0;
    float left = 0;
    size_t firstCluster = 0;
    size_t endCluster = 0; // one past the last
};

struct MetricModel {
    std::vector<ClusterBox> clusters;
    std::vector<LineBox> lines;
};

// Whether every character of the range already has the underline state, walking the layout's runs
// of equal state. False when the layout cannot say.
bool UnderlinedThroughout(IDWriteTextLayout* layout, uint32_t start, uint32_t length, bool underline) {
    // A 64-bit end cannot wrap: start 4,000,000,000 with length 500,000,000 ends at 4.5e9, not at
    // a small number.
    const uint64_t end = uint64_t(start) + length;
    for (uint64_t position = start; position < end;) {
        BOOL value = FALSE;
        DWRITE_TEXT_RANGE run = {};
        if (FAILED(layout->GetUnderline(UINT32(position), &value, &run)) || (value != FALSE) != underline)
            return false;
        const uint64_t next = uint64_t(run.startPosition) + run.length;
        // A run that does not move forward would loop forever, so it is treated as unknown.
        if (next <= position) return false;
        position = next;
    }
    return true;
}

} // namespace

struct TextLayout::Impl {
    ComPtr<IDWriteTextLayout> layout;
    TextOptions options;
    Zembra::Widget::Size maximum;
    float naturalWidth = 0;
    bool trimmed = false;
    std::unique_ptr<MetricModel> metrics; // built on the first metric-based hit test
    // Cleared whenever the drawn pixels would change, so the next draw rasterizes again.
    Detail::TextRasterSlot raster;

    const MetricModel& Model();
};

// Sizing calls with a null buffer report the counts, and their insufficient-buffer result is
// ignored; the filled calls follow. On failure the empty model stays cached, so later metric
// queries return nothing without retrying.
const MetricModel& TextLayout::Impl::Model() {
    if (metrics) return *metrics;
    metrics = std::make_unique<MetricModel>();
    MetricModel& m = *metrics;
    UINT32 lineCount = 0, clusterCount = 0;
    layout->GetLineMetrics(nullptr, 0, &lineCount);
    std::vector<DWRITE_LINE_METRICS> lines(lineCount);
    layout->GetClusterMetrics(nullptr, 0, &clusterCount);
    std::vector<DWRITE_CLUSTER_METRICS> clusters(clusterCount);
    DWRITE_TEXT_METRICS text = {};
    if ((lineCount && FAILED(layout->GetLineMetrics(lines.data(), lineCount, &lineCount))) ||
        (clusterCount && FAILED(layout->GetClusterMetrics(clusters.data(), clusterCount, &clusterCount))) ||
        FAILED(layout->GetMetrics(&text)))
        return m;

    // The layout's top already includes the offset from paragraph alignment.
    float top = text.top;
    float maxWidth = layout->GetMaxWidth();
    size_t c = 0;
    uint32_t position = 0;
    for (const DWRITE_LINE_METRICS& line : lines) {
        LineBox box;
        box.position = position;
        box.length = line.length;
        box.top = top;
        box.height = line.height;
        box.firstCluster = m.clusters.size();
        float x = 0, visible = 0;
        uint32_t end = position + line.length;
        uint32_t visibleEnd = end - line.trailingWhitespaceLength;
        // Clusters are consumed in order, each line taking them until its length is used up, so c
        // carries over from line to line.
        while (c < clusters.size() && position < end) {
            ClusterBox cluster{position,          clusters[c].length, x,
                               clusters[c].width, m.lines.size(),     clusters[c].isNewline != 0};
            // visible stops before trailing whitespace, so trailing spaces do not count toward the
            // line's slack.
            if (position < visibleEnd) visible = x + cluster.width;
            m.clusters.push_back(cluster);
            x += cluster.width;
            position += clusters[c].length;
            ++c;
        }
        box.endCluster = m.clusters.size();
        // Lines are placed by the paragraph's alignment; justified lines fill the width already.
        float slack = maxWidth < Unbounded ? maxWidth - visible : 0;
        // With max width 200 and visible width 150, a centered line starts at 25 and a trailing
        // one at 50; leading and justified lines stay at 0.
        switch (layout->GetTextAlignment()) {
        case DWRITE_TEXT_ALIGNMENT_CENTER:
            box.left = slack / 2;
            break;
        case DWRITE_TEXT_ALIGNMENT_TRAILING:
            box.left = slack;
            break;
        default:
            break;
        }
        for (size_t i = box.firstCluster; i < box.endCluster; ++i)
            m.clusters[i].x += box.left;
        m.lines.push_back(box);
        top += line.height;
    }
    return m;
}

TextLayout TextLayout::Create(const std::wstring& text, const FontSpec& font, Zembra::Widget::Size maximum,
                              const TextOptions& options) {
    auto& hub = Detail::GraphicsHub::Instance();
    ComPtr<IDWriteFactory> factory = hub.DWriteFactory();
    if (!factory) return {};
    ComPtr<IDWriteTextFormat> format = hub.GetTextFormat(font);
    if (!format) return {};

    // Trimming without wrapping (wrapping 0 selects no-wrap) makes a single trimmed line, first
    // laid out at Unbounded width so its untrimmed width can be measured.
    bool trimmedLine = options.trimming != 0 && options.wrapping == 0;
    float width = trimmedLine ? Unbounded : CapExtent(maximum.width);
    float height = CapExtent(maximum.height);
    auto impl = std::make_shared<Impl>();
    // Any failure from here on returns an empty TextLayout.
    if (FAILED(factory->CreateTextLayout(text.c_str(), UINT32(text.size()), format.Get(), width, height,
                                         impl->layout.Put())))
        return {};
    IDWriteTextLayout* layout = impl->layout.Get();
    static const DWRITE_TEXT_ALIGNMENT alignments[] = {
        DWRITE_TEXT_ALIGNMENT_LEADING, DWRITE_TEXT_ALIGNMENT_CENTER, DWRITE_TEXT_ALIGNMENT_TRAILING,
        DWRITE_TEXT_ALIGNMENT_JUSTIFIED};
    static const DWRITE_PARAGRAPH_ALIGNMENT paragraphs[] = {
        DWRITE_PARAGRAPH_ALIGNMENT_NEAR, DWRITE_PARAGRAPH_ALIGNMENT_CENTER, DWRITE_PARAGRAPH_ALIGNMENT_FAR};
    static const DWRITE_WORD_WRAPPING wrappings[] = {DWRITE_WORD_WRAPPING_NO_WRAP, DWRITE_WORD_WRAPPING_WRAP,
                                                     DWRITE_WORD_WRAPPING_EMERGENCY_BREAK};
    // Out-of-range option values fall back to index 0: alignment 7 becomes leading, wrapping -1
    // becomes no-wrap.
    auto pick = [](int32_t v, int32_t count) { return v >= 0 && v < count ? v : 0; };
    if (FAILED(layout->SetTextAlignment(alignments[pick(options.alignment, 4)])) ||
        FAILED(layout->SetParagraphAlignment(paragraphs[pick(options.verticalAlignment, 3)])) ||
        FAILED(layout->SetWordWrapping(wrappings[pick(options.wrapping, 3)])))
        return {};

    // Trimming 3 trims at word granularity and other nonzero values at character granularity; 2
    // and above add an ellipsis sign, 1 trims with none.
    if (options.trimming != 0) {
        DWRITE_TRIMMING trimming = {};
        trimming.granularity =
            options.trimming == 3 ? DWRITE_TRIMMING_GRANULARITY_WORD : DWRITE_TRIMMING_GRANULARITY_CHARACTER;
        ComPtr<IDWriteInlineObject> ellipsis;
        if (options.trimming >= 2 && FAILED(factory->CreateEllipsisTrimmingSign(layout, ellipsis.Put())))
            return {};
        if (FAILED(layout->SetTrimming(&trimming, ellipsis.Get()))) return {};
        // Measured at Unbounded width, then narrowed to the real maximum so trimming takes effect;
        // naturalWidth keeps the untrimmed width.
        if (trimmedLine) {
            DWRITE_TEXT_METRICS metrics = {};
            if (FAILED(layout->GetMetrics(&metrics))) return {};
            impl->naturalWidth = metrics.width;
            if (FAILED(layout->SetMaxWidth(CapExtent(maximum.width)))) return {};
            impl->trimmed = true;
        }
    }
    impl->options = options;
    impl->maximum = maximum;
    TextLayout result;
    result.impl_ = std::move(impl);
    // Otherwise the natural width is the width at the given maximum.
    if (!result.impl_->trimmed) result.impl_->naturalWidth = result.Size().width;
    return result;
}

Size TextLayout::Size() const {
    DWRITE_TEXT_METRICS metrics = {};
    if (!impl_ || FAILED(impl_->layout->GetMetrics(&metrics))) return {};
    float width = metrics.width;
    // A trimmed line reports at most its max width.
    if (impl_->trimmed) width = std::min(width, impl_->layout->GetMaxWidth());
    return {width, metrics.height};
}

int32_t TextLayout::LineCount() const {
    DWRITE_TEXT_METRICS metrics = {};
    if (!impl_ || FAILED(impl_->layout->GetMetrics(&metrics))) return 0;
    return int32_t(metrics.lineCount);
}

float TextLayout::NaturalWidth() const {
    return impl_ ? impl_->naturalWidth : 0;
}

IDWriteTextLayout* TextLayout::Native() const {
    return impl_ ? impl_->layout.Get() : nullptr;
}

void TextLayout::ForceMetricHitTestsForTesting(bool force) {
    forceMetricHitTests = force;
}

// Fallback: an index inside a cluster gets that cluster's leading or trailing edge and its line's
// top and height, with caret width 0.
Rect TextLayout::CaretRect(uint32_t index, bool trailing) const {
    if (!impl_) return {};
    if (!forceMetricHitTests) {
        FLOAT x = 0, y = 0;
        DWRITE_HIT_TEST_METRICS hit = {};
        if (SUCCEEDED(impl_->layout->HitTestTextPosition(index, trailing, &x, &y, &hit)))
            return {x, y, 0, hit.height};
    }
    const MetricModel& m = impl_->Model();
    if (m.lines.empty()) return {};
    for (const ClusterBox& c : m.clusters) {
        if (index >= c.position && index < c.position + c.length) {
            const LineBox& line = m.lines[c.line];
            return {c.x + (trailing ? c.width : 0), line.top, 0, line.height};
        }
    }
    // Past the end: after the last character of the last line.
    const LineBox& line = m.lines.back();
    float x = line.left;
    if (line.endCluster > line.firstCluster) {
        const ClusterBox& last = m.clusters[line.endCluster - 1];
        x = last.x + last.width;
    }
    return {x, line.top, 0, line.height};
}

// Fallback: finds the line by y, then the cluster by x.
TextHit TextLayout::HitTest(Point point) const {
    if (!impl_) return {};
    if (!forceMetricHitTests) {
        BOOL trailing = FALSE, inside = FALSE;
        DWRITE_HIT_TEST_METRICS hit = {};
        if (SUCCEEDED(impl_->layout->HitTestPoint(point.x, point.y, &trailing, &inside, &hit)))
            return {hit.textPosition, trailing != 0, inside != 0};
    }
    const MetricModel& m = impl_->Model();
    if (m.lines.empty() || m.clusters.empty()) return {};
    size_t lineIndex = 0;
    bool insideY = false;
    // The first line whose bottom lies below point.y wins; a point above the first line picks it
    // with insideY false, and a point below the last stays on the last line.
    for (size_t i = 0; i < m.lines.size(); ++i) {
        lineIndex = i;
        if (point.y < m.lines[i].top + m.lines[i].height) {
            insideY = point.y >= m.lines[i].top;
            break;
        }
    }
    const LineBox& line = m.lines[lineIndex];
    // A line break is a place for the caret, not a character to land on.
    size_t first = line.firstCluster, end = line.endCluster;
    while (end > first + 1 && m.clusters[end - 1].newline)
        --end;
    // A line with no clusters returns its start position.
    if (end == first) return {line.position, false, false};
    const ClusterBox& head = m.clusters[first];
    // Left of the line's first cluster: its leading edge, outside.
    if (point.x < head.x) return {head.position, false, false};
    for (size_t i = first; i < end; ++i) {
        const ClusterBox& c = m.clusters[i];
        // The trailing flag flips at the cluster's midpoint: a 10-wide cluster at x 40 reports
        // trailing for x from 45 up to 50.
        if (point.x < c.x + c.width) return {c.position, point.x >= c.x + c.width / 2, insideY};
    }
    // Right of the last kept cluster: its trailing edge, outside.
    const ClusterBox& tail = m.clusters[end - 1];
    return {tail.position, true, false};
}

std::vector<Rect> TextLayout::RangeRects(uint32_t start, uint32_t length) const {
    std::vector<Rect> rects;
    if (!impl_ || length == 0) return rects;
    if (!forceMetricHitTests) {
        UINT32 count = 0;
        // The sizing call with a null buffer reports E_NOT_SUFFICIENT_BUFFER with the count; a
        // successful call with count 0 means no rectangles, returned as an empty list.
        HRESULT hr = impl_->layout->HitTestTextRange(start, length, 0, 0, nullptr, 0, &count);
        if (hr == E_NOT_SUFFICIENT_BUFFER || (SUCCEEDED(hr) && count == 0)) {
            std::vector<DWRITE_HIT_TEST_METRICS> hits(count);
            if (count == 0 ||
                SUCCEEDED(impl_->layout->HitTestTextRange(start, length, 0, 0, hits.data(), count, &count))) {
                for (UINT32 i = 0; i < count; ++i)
                    rects.push_back({hits[i].left, hits[i].top, hits[i].width, hits[i].height});
                return rects;
            }
        }
    }
    const MetricModel& m = impl_->Model();
    // Fallback: one rectangle per line, from the first to the last cluster that overlaps the
    // range.
    uint64_t end = uint64_t(start) + length;
    for (const LineBox& line : m.lines) {
        float left = 0, right = 0;
        bool any = false;
        for (size_t i = line.firstCluster; i < line.endCluster; ++i) {
            const ClusterBox& c = m.clusters[i];
            // Skips clusters that end at or before start or begin at or after end.
            if (c.position + c.length <= start || c.position >= end) continue;
            if (!any) left = c.x;
            right = c.x + c.width;
            any = true;
        }
        if (any) rects.push_back({left, line.top, right - left, line.height});
    }
    return rects;
}

void TextLayout::SetMaxSize(Zembra::Widget::Size maximum) {
    if (!impl_) return;
    // New bounds change line breaks and alignment slack, so after success the metric model and
    // raster slot are discarded; on failure the stored maximum and caches stay as they were.
    if (FAILED(impl_->layout->SetMaxWidth(CapExtent(maximum.width))) ||
        FAILED(impl_->layout->SetMaxHeight(CapExtent(maximum.height))))
        return;
    impl_->maximum = maximum;
    impl_->metrics.reset();
    impl_->raster = {};
}

void TextLayout::SetUnderline(uint32_t start, uint32_t length, bool underline) {
    if (!impl_) return;
    // Widgets set their access-key underline on every paint: the same state keeps the drawn pixels.
    if (UnderlinedThroughout(impl_->layout.Get(), start, length, underline)) return;
    // A range DirectWrite refuses leaves the text as it was.
    if (FAILED(impl_->layout->SetUnderline(underline, DWRITE_TEXT_RANGE{start, length}))) return;
    impl_->raster = {};
}

// Options stay at their defaults and trimmed stays false, so naturalWidth is the width at the
// layout's current maximum.
TextLayout TextLayout::FromNative(IDWriteTextLayout* layout) {
    TextLayout result;
    if (!layout) return result;
    auto impl = std::make_shared<Impl>();
    impl->layout = ComPtr<IDWriteTextLayout>(layout);
    impl->maximum = {layout->GetMaxWidth(), layout->GetMaxHeight()};
    result.impl_ = std::move(impl);
    result.impl_->naturalWidth = result.Size().width;
    return result;
}

Detail::TextRasterSlot* TextLayout::RasterSlot() const {
    return impl_ ? &impl_->raster : nullptr;
}

// The height is unbounded, since Infinity is clamped to Unbounded; a failed layout measures as
// zero.
Size MeasureText(const std::wstring& text, const FontSpec& font, float maxWidth, const TextOptions& options) {
    return TextLayout::Create(text, font, {maxWidth, Infinity}, options).Size();
}

} // namespace Zembra::Widget
