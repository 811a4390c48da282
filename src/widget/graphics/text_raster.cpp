/*
 * Turns a DirectWrite layout into a grey coverage mask, then draws that mask from one shared atlas
 * bitmap. RasterizeLayout drives layout->Draw through MaskRenderer. Most glyphs become placements
 * of per-glyph masks kept in GlyphCache. Sideways, right-to-left or incomplete runs, underlines
 * and strikethroughs are rasterised as whole pieces. Everything is then merged into one TextMask.
 * TextAtlas::Draw calls it only when a layout's slot is stale (another generation, scale or
 * colour), colours the mask into premultiplied pixels and puts them on a shelf of the bitmap;
 * later frames copy that rectangle. The glyph cache is only trimmed between layouts, because
 * placed glyphs point into it until the merge ends.
 */
#include "widget/graphics/text_raster.h"

#include "widget/graphics/graphics_hub.h"

#include <dwrite.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace Zembra::Widget::Detail {

namespace {

// A rectangle of coverage in device pixels, from a whole-run analysis or a line; merged into the
// layout mask by taking the maximum per pixel.
struct Piece {
    RECT bounds = {};
    std::vector<uint8_t> coverage; // one byte a pixel of bounds
};

// The grey coverage an analysis gives, the mean of its three subpixel samples; empty for nothing.
bool Rasterize(IDWriteGlyphRunAnalysis* analysis, RECT& bounds, std::vector<uint8_t>& coverage) {
    // Cleared first, so a failure or empty bounds never leave stale coverage behind.
    coverage.clear();
    if (FAILED(analysis->GetAlphaTextureBounds(DWRITE_TEXTURE_CLEARTYPE_3x1, &bounds))) return false;
    const LONG width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // Empty bounds (a run of spaces, say) succeed with empty coverage; the return value tells this
    // apart from failure.
    if (width <= 0 || height <= 0) return true;
    // The ClearType 3x1 texture has three bytes a pixel, so 10×4 bounds need 120 bytes.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    if (FAILED(analysis->CreateAlphaTexture(DWRITE_TEXTURE_CLEARTYPE_3x1, &bounds, rgb.data(),
                                            UINT32(rgb.size()))))
        return false;
    coverage.resize(size_t(width) * size_t(height));
    for (size_t i = 0; i < coverage.size(); ++i)
        coverage[i] = uint8_t((rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] + 1) / 3);
    return true;
}

// Coverage of one glyph rasterised with its pen at quarter/4 of a pixel right of a whole pixel;
// left and top are offsets from that whole-pixel pen, so placing it takes only integer adds. All
// zero when the glyph has no ink.
struct GlyphMask {
    int32_t left = 0, top = 0, width = 0, height = 0; // from the pen position, in pixels
    std::vector<uint8_t> coverage;
};

// Glyph masks by face, size, glyph, quarter-pixel position and scale. Rasterising a glyph costs far
// more than placing it, and a screen of names uses few distinct glyphs.
class GlyphCache {
public:
    // Never deleted, so the face references it holds are not released at process exit.
    static GlyphCache& Instance() {
        static GlyphCache* cache = new GlyphCache();
        return *cache;
    }

    static constexpr size_t DefaultLimit = 20000;

    // A bound on memory, kept only between layouts: the layout being composed points into the masks
    // it found, so none may go while it is composed. One layout may take the cache past the limit.
    void TrimBetweenLayouts() {
        // All or nothing: with the default 20000, a layout that takes the count from 19990 to
        // 20040 finishes first, and every mask and face reference goes when the next layout
        // starts.
        if (masks_.size() >= limit_) Clear();
    }

    void SetLimit(size_t limit) {
        // Zero means the default; the cache empties either way.
        limit_ = limit ? limit : DefaultLimit;
        Clear();
    }

    const GlyphMask* Find(IDWriteFontFace* face, float emSize, UINT16 glyph, int quarter, float scale,
                          DWRITE_MEASURING_MODE measuring, IDWriteFactory* factory) {
        // The face pointer is part of the key, so the face must stay alive while any key holds it;
        // faces_ keeps one reference per distinct face for that.
        Key key{face, emSize, scale, glyph, uint8_t(quarter), uint8_t(measuring)};
        auto found = masks_.find(key);
        if (found != masks_.end()) return &found->second;
        FLOAT advance = 0;
        // A one-glyph run with zero advance and no offsets; the sub-pixel shift goes into the
        // analysis origin instead.
        DWRITE_GLYPH_RUN run = {face, emSize, 1, &glyph, &advance, nullptr, FALSE, 0};
        ComPtr<IDWriteGlyphRunAnalysis> analysis;
        RECT bounds = {};
        GlyphMask mask;
        // Under the scale transform, an origin of quarter/4/scale DIPs is quarter/4 device pixels:
        // quarter 3 at scale 1.5 gives 0.5 DIPs, which is 0.75 pixels. A failure caches nothing,
        // so the glyph is tried again on its next use.
        if (FAILED(factory->CreateGlyphRunAnalysis(&run, scale, nullptr,
                                                   DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC, measuring,
                                                   float(quarter) / 4 / scale, 0, analysis.Put())) ||
            !Rasterize(analysis.Get(), bounds, mask.coverage))
            return nullptr;
        // An inkless glyph keeps width 0, which DrawGlyphRun skips; it is still cached, so the
        // empty answer is not computed again.
        if (!mask.coverage.empty()) {
            mask.left = bounds.left;
            mask.top = bounds.top;
            mask.width = bounds.right - bounds.left;
            mask.height = bounds.bottom - bounds.top;
        }
        // AddRef only for the first mask of a face, matching the single Release per face in Clear.
        if (faces_.insert(face).second) face->AddRef();
        // The pointer stays valid until Clear, because unordered_map nodes do not move when the
        // table rehashes.
        return &masks_.emplace(key, std::move(mask)).first->second;
    }

private:
    void Clear() {
        masks_.clear();
        // The faces were kept alive by the keys until now.
        for (IDWriteFontFace* kept : faces_)
            kept->Release();
        faces_.clear();
    }

    // Quarter and measuring mode are in the key because each changes the rasterised pixels.
    struct Key {
        IDWriteFontFace* face;
        float emSize;
        float scale;
        UINT16 glyph;
        uint8_t quarter;
        uint8_t measuring;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        // Glyph goes in bits 16 and up, quarter in bits 8 to 15 and measuring in bits 0 to 7, so
        // the three never overlap in the packed word.
        size_t operator()(const Key& k) const {
            size_t h = std::hash<const void*>()(k.face);
            h = HashMix(h, std::hash<float>()(k.emSize));
            h = HashMix(h, std::hash<float>()(k.scale));
            return HashMix(h, size_t(k.glyph) << 16 | size_t(k.quarter) << 8 | k.measuring);
        }
    };
    std::unordered_map<Key, GlyphMask, KeyHash> masks_;
    std::unordered_set<IDWriteFontFace*> faces_;
    size_t limit_ = DefaultLimit;
};

// Receives the layout's runs and turns each into coverage at once: a glyph run's arrays only live
// for the call.
class MaskRenderer final : public IDWriteTextRenderer {
public:
    MaskRenderer(IDWriteFactory* factory, float scale) : factory_(factory), scale_(scale) {}

    // Whole-run and line coverage, each piece owning its pixels.
    std::vector<Piece> pieces;
    struct Placed {
        RECT bounds;
        const GlyphMask* glyph;
    };
    // Glyph placements in device pixels, pointing into the glyph cache; valid only until the cache
    // is next trimmed.
    std::vector<Placed> placed;
    // Set when any rasterisation fails; drawing continues, but RasterizeLayout then rejects the
    // whole layout.
    bool failed = false;

    // IDWritePixelSnapping is the base of IDWriteTextRenderer, so one pointer answers all three
    // interfaces.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWritePixelSnapping) ||
            iid == __uuidof(IDWriteTextRenderer)) {
            *out = static_cast<IDWriteTextRenderer*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack for one Draw call.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* disabled) override {
        *disabled = FALSE;
        return S_OK;
    }
    // The same scale the masks are made at, so DirectWrite sees this renderer's device pixel grid.
    HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* transform) override {
        *transform = {scale_, 0, 0, scale_, 0, 0};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* pixelsPerDip) override {
        *pixelsPerDip = scale_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT y, DWRITE_MEASURING_MODE measuring,
                                           const DWRITE_GLYPH_RUN* run, const DWRITE_GLYPH_RUN_DESCRIPTION*,
                                           IUnknown*) override {
        // An empty run adds nothing and is not a failure.
        if (!run || run->glyphCount == 0) return S_OK;
        // Runs that cannot be walked glyph by glyph along a left-to-right pen are rasterised whole
        // at their own origin.
        if (run->isSideways || (run->bidiLevel & 1) || !run->glyphAdvances || !run->fontFace)
            return WholeRun(x, y, measuring, run);
        // Left to right: each glyph from the cache, at a quarter of a pixel across and a whole pixel
        // down.
        float pen = x;
        for (UINT32 i = 0; i < run->glyphCount; ++i) {
            // Offsets move a glyph without moving the pen; ascenderOffset points up, hence the
            // subtraction in y-down coordinates.
            float gx = pen, gy = y;
            if (run->glyphOffsets) {
                gx += run->glyphOffsets[i].advanceOffset;
                gy -= run->glyphOffsets[i].ascenderOffset;
            }
            pen += run->glyphAdvances[i];
            const float px = gx * scale_;
            float whole = std::floor(px);
            // With px 12.9, whole is 12 and the quarter is round(3.6) = 4; 4 quarters is the next
            // pixel, so this becomes whole 13, quarter 0.
            int quarter = int(std::lround((px - whole) * 4));
            if (quarter == 4) {
                whole += 1;
                quarter = 0;
            }
            const GlyphMask* glyph = GlyphCache::Instance().Find(
                run->fontFace, run->fontEmSize, run->glyphIndices[i], quarter, scale_, measuring, factory_);
            // One missing mask fails the layout; the rest of this run is not placed.
            if (!glyph) {
                failed = true;
                return S_OK;
            }
            if (glyph->width == 0) continue;
            // Across, the floored pixel plus the quarter shift baked into the mask; down, a
            // rounded whole pixel, since the cache has no vertical steps.
            const LONG left = LONG(whole) + glyph->left, top = LONG(std::lround(gy * scale_)) + glyph->top;
            placed.push_back({{left, top, left + glyph->width, top + glyph->height}, glyph});
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT x, FLOAT y, const DWRITE_UNDERLINE* line,
                                            IUnknown*) override {
        // The offset is measured from the baseline y, and the line becomes a solid rectangle.
        if (line) AddLine(x, y + line->offset, line->width, line->thickness);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT x, FLOAT y, const DWRITE_STRIKETHROUGH* line,
                                                IUnknown*) override {
        if (line) AddLine(x, y + line->offset, line->width, line->thickness);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawInlineObject(void* context, FLOAT x, FLOAT y, IDWriteInlineObject* object,
                                               BOOL sideways, BOOL rightToLeft, IUnknown* effect) override {
        // The trimming ellipsis draws itself back through this renderer.
        return object ? object->Draw(context, this, x, y, sideways, rightToLeft, effect) : S_OK;
    }

private:
    // The analysis takes the run at its real origin in DIPs, so its bounds come back already in
    // the layout's device pixels and need no placement.
    HRESULT WholeRun(float x, float y, DWRITE_MEASURING_MODE measuring, const DWRITE_GLYPH_RUN* run) {
        ComPtr<IDWriteGlyphRunAnalysis> analysis;
        Piece piece;
        if (FAILED(factory_->CreateGlyphRunAnalysis(run, scale_, nullptr,
                                                    DWRITE_RENDERING_MODE_NATURAL_SYMMETRIC, measuring, x, y,
                                                    analysis.Put())) ||
            !Rasterize(analysis.Get(), piece.bounds, piece.coverage)) {
            failed = true;
            return S_OK;
        }
        // Empty coverage is dropped, since it would only widen the mask's bounds.
        if (!piece.coverage.empty()) pieces.push_back(std::move(piece));
        return S_OK;
    }

    void AddLine(float x, float y, float width, float thickness) {
        Piece piece;
        const LONG left = LONG(std::lround(x * scale_));
        const LONG right = LONG(std::lround((x + width) * scale_));
        const LONG top = LONG(std::lround(y * scale_));
        // Each edge is rounded to a pixel on its own, and thickness gets at least one pixel: a
        // thickness of 0.4 at scale 1 still draws one row.
        const LONG height = std::max<LONG>(1, LONG(std::lround(thickness * scale_)));
        // A line that rounds to no width is dropped.
        if (right <= left) return;
        piece.bounds = {left, top, right, top + height};
        // Full coverage; because pieces combine by maximum, an underline crossing ink stays at
        // 255.
        piece.coverage.assign(size_t(right - left) * size_t(height), 255);
        pieces.push_back(std::move(piece));
    }

    IDWriteFactory* factory_;
    float scale_;
};

bool PlatformTextDrawingIsSlow() {
    // Wine's Direct2D makes and uploads a texture for every glyph run it draws.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

bool& EnabledFlag() {
    // A function-local static, so the platform probe runs once, on first use, and SetEnabled can
    // override its answer afterwards.
    static bool enabled = PlatformTextDrawingIsSlow();
    return enabled;
}

} // namespace

bool RasterizeLayout(IDWriteTextLayout* layout, float scale, TextMask& out) {
    // Reset first, so every false return leaves an empty mask.
    out = TextMask{};
    ComPtr<IDWriteFactory> factory = GraphicsHub::Instance().DWriteFactory();
    // The comparison !(scale > 0) also turns away a NaN scale.
    if (!layout || !factory || !(scale > 0)) return false;
    // The cache is trimmed before drawing and never during it, so the glyph pointers collected
    // below stay valid until the merge.
    GlyphCache::Instance().TrimBetweenLayouts();
    MaskRenderer renderer(factory.Get(), scale);
    // Any failed run fails the layout, so TextAtlas::Draw gives the text back to the platform
    // rather than drawing it with holes.
    if (FAILED(layout->Draw(nullptr, &renderer, 0, 0)) || renderer.failed) return false;
    // Nothing inked: success with a mask of width and height 0.
    if (renderer.pieces.empty() && renderer.placed.empty()) return true;
    // The mask is the union of all piece and glyph rectangles; left and top are relative to the
    // layout origin and may be negative.
    RECT all = renderer.pieces.empty() ? renderer.placed.front().bounds : renderer.pieces.front().bounds;
    auto grow = [&all](const RECT& r) {
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    };
    for (const Piece& p : renderer.pieces)
        grow(p.bounds);
    for (const auto& p : renderer.placed)
        grow(p.bounds);
    out.left = all.left;
    out.top = all.top;
    out.width = all.right - all.left;
    out.height = all.bottom - all.top;
    // Zeroed, so the maxima and sums below start from no coverage.
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (const Piece& p : renderer.pieces) {
        const LONG w = p.bounds.right - p.bounds.left;
        for (LONG row = p.bounds.top; row < p.bounds.bottom; ++row) {
            uint8_t* to =
                &out.coverage[size_t(row - all.top) * size_t(out.width) + size_t(p.bounds.left - all.left)];
            const uint8_t* from = &p.coverage[size_t(row - p.bounds.top) * size_t(w)];
            for (LONG i = 0; i < w; ++i)
                to[i] = std::max(to[i], from[i]);
        }
    }
    // Neighbouring glyphs may overlap by a pixel: their coverage adds up.
    for (const auto& p : renderer.placed) {
        const GlyphMask& g = *p.glyph;
        for (int32_t row = 0; row < g.height; ++row) {
            uint8_t* to = &out.coverage[size_t(p.bounds.top - all.top + row) * size_t(out.width) +
                                        size_t(p.bounds.left - all.left)];
            const uint8_t* from = &g.coverage[size_t(row) * size_t(g.width)];
            for (int32_t i = 0; i < g.width; ++i)
                to[i] = uint8_t(std::min(255, to[i] + from[i]));
        }
    }
    return true;
}

TextAtlas& TextAtlas::Instance() {
    // Never destroyed: device objects must not be released after the graphics libraries unload.
    static TextAtlas* atlas = new TextAtlas();
    return *atlas;
}

void SetGlyphCacheLimitForTesting(size_t limit) {
    GlyphCache::Instance().SetLimit(limit);
}

bool TextAtlas::Enabled() {
    return EnabledFlag();
}

void TextAtlas::SetEnabled(bool enabled) {
    EnabledFlag() = enabled;
}

// The bitmap belongs to one Direct2D device; a context on another device gets a new bitmap and a
// new generation.
bool TextAtlas::Ensure(ID2D1DeviceContext* context) {
    ComPtr<ID2D1Device> device;
    context->GetDevice(device.Put());
    if (!device) return false;
    // Same device and a bitmap already made: everything placed so far is kept.
    if (bitmap_ && device.Get() == device_.Get()) return true;
    // Cleared first, so a failed create leaves no bitmap and the next call tries again.
    bitmap_ = nullptr;
    device_ = nullptr;
    D2D1_BITMAP_PROPERTIES p = {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96, 96};
    if (FAILED(context->CreateBitmap(D2D1_SIZE_U{Size, Size}, nullptr, 0, &p, bitmap_.Put()))) return false;
    device_ = device;
    // A new generation makes every slot stale, because their pixels lived in the old bitmap.
    ++generation_;
    shelves_.clear();
    bottom_ = 0;
    return true;
}

void TextAtlas::Reset(ID2D1DeviceContext* context) {
    // What was drawn from the old contents must reach the target before they are overwritten.
    context->Flush();
    // Every slot placed so far is now stale, so each layout uploads again on its next draw.
    ++generation_;
    shelves_.clear();
    bottom_ = 0;
}

bool TextAtlas::Place(int32_t width, int32_t height, int32_t& x, int32_t& y) {
    // Shelves in steps of 4 pixels, so that lines of one font share them.
    const int32_t shelfHeight = (height + 3) / 4 * 4;
    for (Shelf& s : shelves_) {
        // First fit among shelves of the same rounded height: height 13 rounds to 16 and shares a
        // shelf with masks 14 to 16 high, while one 17 high opens a 20-pixel shelf. Each mask
        // leaves a one-pixel gap after it.
        if (s.height == shelfHeight && s.used + width <= int32_t(Size)) {
            x = s.used;
            y = s.y;
            s.used += width + 1;
            return true;
        }
    }
    // Shelves stack downward; when the next one would pass 2048 the atlas is full, and Draw resets
    // it.
    if (bottom_ + shelfHeight > int32_t(Size)) return false;
    shelves_.push_back({bottom_, shelfHeight, width + 1});
    x = 0;
    y = bottom_;
    // A one-pixel gap below each shelf as well.
    bottom_ += shelfHeight + 1;
    return true;
}

bool TextAtlas::Draw(ID2D1DeviceContext* context, IDWriteTextLayout* layout, TextRasterSlot* slot, Point origin,
                     float scale, Color color) {
    D2D1_MATRIX_3X2_F m;
    context->GetTransform(&m);
    float dpiX = 96, dpiY = 96;
    context->GetDpi(&dpiX, &dpiY);
    // DIPs to device pixels: the transform, then the context's DPI. The masks are made for a
    // translation at the given scale; anything else is left to the platform.
    const float toPixels = m._11 * dpiX / 96;
    // A relative tolerance of 1e-4 (absolute below 1): at scale 1.5, values up to 0.00015 apart
    // count as the same.
    auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(b)); };
    // A rotation, skew, uneven scale or scale other than the one asked for returns false before
    // anything is rasterised or the atlas is touched.
    if (!slot || !(scale > 0) || !same(toPixels, scale) || !same(m._22 * dpiY / 96, scale) || m._12 != 0 ||
        m._21 != 0 || !Ensure(context))
        return false;
    // The translation in device pixels.
    const float tx = m._31 * dpiX / 96, ty = m._32 * dpiY / 96;

    // Rasterise only after the atlas was reset or recreated, or when the scale or colour changed;
    // otherwise the slot's placement is reused and nothing is uploaded.
    if (slot->atlasGeneration != generation_ || slot->scale != scale || !(slot->color == color)) {
        TextMask mask;
        // Counted before any failure, so failed attempts count too.
        ++rasterized_;
        if (!layout || !RasterizeLayout(layout, scale, mask)) return false;
        slot->scale = scale;
        slot->color = color;
        // Too large for a shelf: the platform draws it, without a new try every frame.
        slot->tooLarge = mask.width > int32_t(Size) || mask.height > int32_t(Size) / 4;
        if (slot->tooLarge) slot->atlasGeneration = generation_;
        if (!mask.Empty() && !slot->tooLarge) {
            int32_t x = 0, y = 0;
            // A full atlas is emptied and the placement is tried once more. A false return leaves
            // the slot on its old generation, so it is tried again on the next draw.
            if (!Place(mask.width, mask.height, x, y)) {
                Reset(context);
                if (!Place(mask.width, mask.height, x, y)) return false;
            }
            // Premultiplied pixels in the colour: direct drawing of a bitmap works everywhere, where
            // filling with an opacity mask does not.
            std::vector<uint8_t> pixels(mask.coverage.size() * 4);
            for (size_t i = 0; i < mask.coverage.size(); ++i) {
                // With color.a in 0 to 1, alpha spans 0 to 255: alpha 0.5 and coverage 200 give
                // alpha 100, and a red of 1 writes 100 to the red byte.
                const float alpha = color.a * float(mask.coverage[i]);
                // Bytes go in blue, green, red, alpha order for DXGI_FORMAT_B8G8R8A8_UNORM.
                pixels[4 * i] = uint8_t(std::lround(color.b * alpha));
                pixels[4 * i + 1] = uint8_t(std::lround(color.g * alpha));
                pixels[4 * i + 2] = uint8_t(std::lround(color.r * alpha));
                pixels[4 * i + 3] = uint8_t(std::lround(alpha));
            }
            D2D1_RECT_U where = {UINT32(x), UINT32(y), UINT32(x + mask.width), UINT32(y + mask.height)};
            // The source pitch is the mask's own row, four bytes a pixel.
            if (FAILED(bitmap_->CopyFromMemory(&where, pixels.data(), UINT32(mask.width) * 4))) return false;
            slot->x = x;
            slot->y = y;
        }
        // After upload the slot keeps only the mask's size and offsets, which Empty and the copy
        // below need.
        mask.coverage.clear();
        mask.coverage.shrink_to_fit();
        slot->mask = std::move(mask);
        slot->atlasGeneration = generation_;
    }
    if (slot->tooLarge) return false;
    if (slot->mask.Empty()) return true;

    // The origin on a whole device pixel, as the mask was made; the destination back in DIPs under
    // the transform.
    const float px = std::round(origin.x * scale + tx) + float(slot->mask.left);
    const float py = std::round(origin.y * scale + ty) + float(slot->mask.top);
    const float w = float(slot->mask.width), h = float(slot->mask.height);
    // Converting back through the translation and scale makes the destination exactly w × h device
    // pixels at whole-pixel positions, so the nearest-neighbour copy maps one to one.
    D2D1_RECT_F destination = {(px - tx) / scale, (py - ty) / scale, (px + w - tx) / scale,
                               (py + h - ty) / scale};
    D2D1_RECT_F source = {float(slot->x), float(slot->y), float(slot->x) + w, float(slot->y) + h};
    context->DrawBitmap(bitmap_.Get(), &destination, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                        &source);
    return true;
}

} // namespace Zembra::Widget::Detail
