// Small icons for file names and folders, as the system shows them, cached per extension and size.
#pragma once

#include "widget/graphics/bitmap.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Zembra::Widget::List {

class IIconProvider {
public:
    virtual ~IIconProvider() = default;
    virtual Bitmap IconForName(std::wstring_view fileName, int32_t sizePixels) = 0;
    virtual Bitmap FolderIcon(int32_t sizePixels) = 0;
};

// The extension that decides a name's icon: ".txt" for "notes.TXT", "txt" and ".txt" alike; empty
// for a name without one. Long extensions are cut so a hostile name cannot grow the cache's keys.
std::wstring IconExtension(std::wstring_view text);

// Icons cached per extension and size, and per size for folders, under one lock. The loader makes
// a missing icon: (extension, size, folder). Failures are cached too, so a name the system has no
// icon for is not asked again for every row.
class IconCache : public IIconProvider {
public:
    using Loader = std::function<Bitmap(std::wstring_view extension, int32_t sizePixels, bool folder)>;

    explicit IconCache(Loader loader) : loader_(std::move(loader)) {}

    Bitmap IconForName(std::wstring_view fileName, int32_t sizePixels) override;
    Bitmap FolderIcon(int32_t sizePixels) override;
    size_t CachedCount() const;

private:
    Bitmap Get(std::unordered_map<std::wstring, Bitmap>& map, std::wstring key, std::wstring_view extension,
               int32_t sizePixels, bool folder);

    Loader loader_;
    mutable std::mutex mutex_;
    std::unordered_map<std::wstring, Bitmap> byExtension_;
    std::unordered_map<std::wstring, Bitmap> folders_;
};

// The system's icons, one cache for the process. Callable from any thread: COM is initialised for
// the calling thread when it has not been (and then kept for the thread's life).
class SystemProvider {
public:
    static IIconProvider& Instance();
    // One icon straight from the system image lists, uncached; empty on failure.
    static Bitmap LoadSystemIcon(std::wstring_view extension, int32_t sizePixels, bool folder);
};

} // namespace Zembra::Widget::List
