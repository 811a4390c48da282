// Icons of files, folders and drives for every view: at once the system's icon for the type, then,
// loaded in the background, the file's own icon or its thumbnail. Finished loads raise one
// coalesced notification; views find the images when they paint again.
#pragma once

#include "explorer/listing.h"
#include "widget/graphics/bitmap.h"
#include "widget/list/icon_provider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace App {

// A drive's name as it is; otherwise location joined with the entry's folder (search results) and
// its name.
std::wstring EntryFullPath(const std::wstring& location, const Zembra::Explorer::FileEntry& entry);

// Extensions (lower case, with the dot) whose icon the file itself decides: programs, shortcuts,
// icon files.
bool IsPerFileIconType(std::wstring_view extension);
// Extensions the system makes thumbnails of: images and videos.
bool IsPictureType(std::wstring_view extension);

std::wstring IconKey(const std::wstring& path, int32_t sizePixels);
// Holds the file's time and size, so a file that changes gets a new key.
std::wstring FilePictureKey(const std::wstring& path, const Zembra::Explorer::FileEntry& entry,
                            int32_t sizePixels);
// "<type>.ext|size", "<type>|size" without an extension, "<folder>|size" for folders.
std::wstring TypePictureKey(const Zembra::Explorer::FileEntry& entry, int32_t sizePixels);

// Paths on network drives and shares: their loads queue apart from local ones, so a server that
// does not answer holds up only its own icons.
bool IsRemotePath(const std::wstring& path);

struct IconRequest {
    std::wstring path;
    int32_t sizePixels = 0;
    std::wstring key;
};

struct PictureRequest {
    std::wstring path;
    int32_t sizePixels = 0;
    bool thumbnail = false;
    std::wstring key;
    std::wstring extension; // empty for type icons
};

// What the icons need from the system; tests put in their own.
struct IconLoading {
    // Run on loader threads; width 0 on failure.
    std::function<Zembra::Widget::BitmapData(const std::wstring& path, int32_t sizePixels)> loadIcon;
    std::function<Zembra::Widget::BitmapData(const std::wstring& path, int32_t sizePixels, bool thumbnail)>
        loadPicture;
    // Runs work on the UI thread.
    std::function<void(std::function<void()>)> post;
    std::function<bool(const std::wstring& path)> isRemote;
    // Runs work on the UI thread after at least ms milliseconds; called on the UI thread only.
    // Without it, results are announced as they come rather than held back.
    std::function<void(uint32_t ms, std::function<void()>)> postAfter;
    // Milliseconds of a steady clock; the process's steady clock when empty.
    std::function<uint64_t()> now;
    Zembra::Widget::List::IIconProvider* defaults = nullptr; // the type icons; not owned
    // Without threads nothing loads until RunQueuedLoads.
    bool startThreads = true;

    static IconLoading System();
};

// The pictures to drop when the cache has grown past its limits: entries not pending and not asked
// for in the last 600 requests, oldest first, until the cache is back under 120 MiB and 30,000
// entries. Returns indices into entries.
struct PictureUse {
    uint64_t lastUse = 0;
    uint32_t bytes = 0;
    bool pending = false;
};
std::vector<size_t> PicturesToTrim(const std::vector<PictureUse>& entries, uint64_t totalBytes,
                                   uint64_t useClock);

class FileIcons {
public:
    static constexpr size_t MaxIcons = 6000;
    static constexpr size_t MaxWaitingPictures = 600;
    static constexpr uint64_t TrimAboveBytes = 160ull << 20;
    static constexpr uint64_t TrimToBytes = 120ull << 20;
    static constexpr size_t TrimAboveCount = 40000;
    static constexpr size_t TrimToCount = 30000;
    static constexpr uint64_t RecentUses = 600;
    static constexpr int32_t FailuresToGiveUp = 3;
    // While a queue still holds loads, their results are announced at most this often, and no
    // later than this after the last announcement: a screen of icons then costs the window one
    // repaint when its queue runs dry, not one per frame meanwhile, and one slow load does not hide
    // the icons that came before it.
    static constexpr uint64_t AnnounceEveryMs = 100;

    // The process's cache; never destroyed.
    static FileIcons& Instance();

    explicit FileIcons(IconLoading loading);
    ~FileIcons();
    FileIcons(const FileIcons&) = delete;
    FileIcons& operator=(const FileIcons&) = delete;

    // location: the folder that holds the entry (empty for a drive or a favorite's full path).
    Zembra::Widget::Bitmap IconFor(const std::wstring& location, const Zembra::Explorer::FileEntry& entry,
                                   int32_t sizePixels);
    Zembra::Widget::Bitmap PictureFor(const std::wstring& location, const Zembra::Explorer::FileEntry& entry,
                                      int32_t sizePixels);
    // The window's repaint; empty when no window is open.
    void SetLoadedCallback(std::function<void()> callback);

    // Loads what the queues hold on the calling thread, newest first, and posts the results as the
    // loader threads do; for instances without threads. Returns how many it ran.
    size_t RunQueuedLoads();
    size_t IconCount() const { return icons_.size(); }
    size_t PictureCount() const { return pictures_.size(); }
    uint64_t PictureBytes() const { return pictureBytes_; }
    size_t WaitingPictures() const;
    size_t WaitingIcons() const;
    // failures, or -1 when the extension was never tried; succeeded through the pointer.
    int32_t ExtensionFailures(const std::wstring& extension, bool* succeeded = nullptr) const;

private:
    struct Picture {
        Zembra::Widget::Bitmap bitmap;
        uint64_t lastUse = 0;
        uint32_t bytes = 0;
        uint8_t state = 0; // 0 pending, 1 loaded, 2 failed
    };
    struct ExtensionStats {
        int32_t failures = 0;
        bool succeeded = false;
    };
    struct Queues;

    void Request(const std::wstring& path, int32_t sizePixels, const std::wstring& key);
    void RequestPicture(PictureRequest request);
    // drained: the queue the load came from was empty when it finished.
    void OnIconLoaded(const std::wstring& key, Zembra::Widget::Bitmap bitmap, bool drained);
    void OnPictureLoaded(const PictureRequest& request, Zembra::Widget::Bitmap bitmap, bool drained);
    static void DeliverIcon(FileIcons* icons, const std::wstring& key, Zembra::Widget::Bitmap bitmap,
                            bool drained);
    static void DeliverPicture(FileIcons* icons, const PictureRequest& request, Zembra::Widget::Bitmap bitmap,
                               bool drained);
    void Announce(bool drained);
    void AnnounceLater(uint64_t now);
    void NotifyLoadedSoon();
    void TrimPictures();
    Zembra::Widget::List::IIconProvider& Defaults() const;

    IconLoading loading_;
    std::unordered_map<std::wstring, Zembra::Widget::Bitmap> icons_;
    std::unordered_map<std::wstring, Picture> pictures_;
    std::unordered_map<std::wstring, ExtensionStats> extensionStats_;
    uint64_t pictureBytes_ = 0;
    uint64_t useClock_ = 0;
    std::function<void()> onLoaded_;
    bool notifyPosted_ = false;
    // A load has changed what the views show since the last announcement.
    bool unannounced_ = false;
    bool announcedOnce_ = false;
    uint64_t lastAnnouncedMs_ = 0;
    // A delayed announcement is on its way.
    bool announceArmed_ = false;
    // The loader threads may outlive this object (they wait for ever): they share the queues, and
    // reach the cache only through the posted results, which find it through self_.
    std::shared_ptr<Queues> queues_;
    std::shared_ptr<FileIcons*> self_;
};

} // namespace App
