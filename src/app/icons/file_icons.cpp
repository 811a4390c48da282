/*
 * IconFor and PictureFor answer each paint at once, with a cached image or the default provider's
 * type icon, and queue a load for whatever is missing. Requests go to a local or a remote
 * LoadQueue, and each queue is served by detached threads started on demand. A thread loads pixels
 * only and posts the delivery to the UI thread through loading_.post, finding the cache through
 * self_, which the destructor empties. The delivery stores the bitmap, counts thumbnail results
 * per extension and trims the picture map. Announce then folds finished loads into few onLoaded_
 * calls.
 */
#include "app/icons/file_icons.h"

#include "app/icons/load_queue.h"
#include "explorer/paths.h"
#include "platform/com.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>
#include <thread>

namespace App {

using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Widget::Bitmap;
using Zembra::Widget::BitmapData;

namespace {

// Compared exactly with std::find, so case and the leading dot must match.
constexpr std::array<std::wstring_view, 8> PerFileIconTypes = {L".exe", L".lnk", L".ico", L".cur",
                                                               L".ani", L".url", L".scr", L".appref-ms"};
// Any file with one of these extensions is always asked for a thumbnail, whatever its extension's
// failure count.
constexpr std::array<std::wstring_view, 24> PictureTypes = {
    L".jpg", L".jpeg", L".jpe",  L".jfif", L".png",  L".gif",  L".bmp",  L".dib",
    L".tif", L".tiff", L".webp", L".heic", L".heif", L".avif", L".mp4",  L".m4v",
    L".mov", L".avi",  L".mkv",  L".wmv",  L".webm", L".mpg",  L".mpeg", L".3gp"};

// A folder with either attribute bit set gets its icon loaded from its own path instead of the
// shared folder icon.
constexpr uint32_t ReadOnly = 0x1, System = 0x4;

bool FolderHasOwnIcon(const FileEntry& entry) {
    return entry.kind == EntryKind::Folder && (entry.attributes & (ReadOnly | System)) != 0;
}

// Empty for folders and drives, so neither ever matches the extension tables.
std::wstring FileExtension(const FileEntry& entry) {
    return entry.kind == EntryKind::File ? Zembra::Explorer::Extension(entry.name) : std::wstring();
}

Bitmap MakeBitmap(const BitmapData& data) {
    return Bitmap::FromPixels(int32_t(data.width), int32_t(data.height), data.pixels, 96);
}

// The std::thread constructor throws std::system_error when no thread can start. Returning false
// lets the caller leave its thread count unchanged. The thread is detached and never joined.
template <class Body> bool StartThread(Body body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

// ---- Names and keys ----

std::wstring EntryFullPath(const std::wstring& location, const FileEntry& entry) {
    // For example, location "C:\a", folder "b" and name "c.txt" join as JoinPath(JoinPath("C:\a",
    // "b"), "c.txt").
    if (entry.kind == EntryKind::Drive) return entry.name;
    if (entry.folder.empty()) return Zembra::Explorer::JoinPath(location, entry.name);
    return Zembra::Explorer::JoinPath(Zembra::Explorer::JoinPath(location, entry.folder), entry.name);
}

bool IsPerFileIconType(std::wstring_view extension) {
    return std::find(PerFileIconTypes.begin(), PerFileIconTypes.end(), extension) != PerFileIconTypes.end();
}

bool IsPictureType(std::wstring_view extension) {
    return std::find(PictureTypes.begin(), PictureTypes.end(), extension) != PictureTypes.end();
}

// For example, path "C:\a.exe" at size 32 gives "C:\a.exe|32".
std::wstring IconKey(const std::wstring& path, int32_t sizePixels) {
    return path + L"|" + std::to_wstring(sizePixels);
}

std::wstring FilePictureKey(const std::wstring& path, const FileEntry& entry, int32_t sizePixels) {
    return path + L"|" + std::to_wstring(entry.modified) + L"|" + std::to_wstring(entry.size) + L"|" +
           std::to_wstring(sizePixels);
}

std::wstring TypePictureKey(const FileEntry& entry, int32_t sizePixels) {
    // Folders and drives both take the "<folder>" key, since only files are given an extension.
    if (entry.kind != EntryKind::File) return L"<folder>|" + std::to_wstring(sizePixels);
    return L"<type>" + Zembra::Explorer::Extension(entry.name) + L"|" + std::to_wstring(sizePixels);
}

std::vector<size_t> PicturesToTrim(const std::vector<PictureUse>& entries, uint64_t totalBytes,
                                   uint64_t useClock) {
    std::vector<size_t> taken;
    size_t count = entries.size();
    // Nothing is dropped until the cache passes 160 MiB or 40,000 entries; it is then cut down to
    // 120 MiB and 30,000. The gap between the two limits keeps every new picture from starting a
    // trim.
    if (totalBytes <= FileIcons::TrimAboveBytes && count <= FileIcons::TrimAboveCount) return taken;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].pending && entries[i].lastUse + FileIcons::RecentUses < useClock)
            candidates.push_back(i);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](size_t a, size_t b) { return entries[a].lastUse < entries[b].lastUse; });
    for (size_t i : candidates) {
        if (totalBytes <= FileIcons::TrimToBytes && count <= FileIcons::TrimToCount) break;
        // Clamped so a byte count larger than the running total cannot wrap the unsigned value.
        totalBytes -= std::min<uint64_t>(totalBytes, entries[i].bytes);
        --count;
        taken.push_back(i);
    }
    return taken;
}

// ---- Loader queues ----

// Local and remote paths queue apart: a share that does not answer stalls only its own queue.
struct FileIcons::Queues {
    LoadQueue<IconRequest> localIcons;
    LoadQueue<IconRequest> remoteIcons;
    // Picture queues hold at most MaxWaitingPictures requests, and Push hands back one it dropped;
    // icon queues have no bound.
    LoadQueue<PictureRequest> localPictures{MaxWaitingPictures};
    LoadQueue<PictureRequest> remotePictures{MaxWaitingPictures};
    // How many threads serve each queue so far; touched on the UI thread only.
    int localIconThreads = 0, remoteIconThreads = 0, localPictureThreads = 0, remotePictureThreads = 0;
};

namespace {

// Runs on a loader thread, or on the caller's thread from RunQueuedLoads. drained is sampled after
// the load, so it tells whether the queue was empty as this load ended. The posted work reads
// *self when it runs, and a null pointer means the cache is gone and the result is dropped.
void LoadIcon(const IconLoading& loading, const std::shared_ptr<FileIcons*>& self, const IconRequest& request,
              const LoadQueue<IconRequest>& queue,
              void (*deliver)(FileIcons*, const std::wstring&, Bitmap, bool)) {
    BitmapData data = loading.loadIcon ? loading.loadIcon(request.path, request.sizePixels) : BitmapData();
    const bool drained = queue.Size() == 0;
    // Bitmaps keep device copies that belong to the UI thread: only pixels cross threads.
    loading.post([self, key = request.key, data = std::move(data), deliver, drained] {
        if (FileIcons* icons = *self) deliver(icons, key, MakeBitmap(data), drained);
    });
}

void LoadPicture(const IconLoading& loading, const std::shared_ptr<FileIcons*>& self,
                 const PictureRequest& request, const LoadQueue<PictureRequest>& queue,
                 void (*deliver)(FileIcons*, const PictureRequest&, Bitmap, bool)) {
    BitmapData data = loading.loadPicture
                          ? loading.loadPicture(request.path, request.sizePixels, request.thumbnail)
                          : BitmapData();
    const bool drained = queue.Size() == 0;
    // The whole request is carried along, so OnPictureLoaded can update the extension's
    // statistics.
    loading.post([self, request, data = std::move(data), deliver, drained] {
        if (FileIcons* icons = *self) deliver(icons, request, MakeBitmap(data), drained);
    });
}

} // namespace

// ---- The cache ----

FileIcons& FileIcons::Instance() {
    // Never destroyed: loader threads and posted results may still arrive while the process ends.
    static FileIcons* instance = new FileIcons(IconLoading::System());
    return *instance;
}

FileIcons::FileIcons(IconLoading loading)
    : loading_(std::move(loading)), queues_(std::make_shared<Queues>()),
      self_(std::make_shared<FileIcons*>(this)) {
    // Without post, the work runs at once on whichever thread calls it.
    if (!loading_.post) loading_.post = [](std::function<void()> work) { work(); };
    if (!loading_.now)
        loading_.now = [] {
            return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
        };
}

FileIcons::~FileIcons() {
    *self_ = nullptr;
}

Zembra::Widget::List::IIconProvider& FileIcons::Defaults() const {
    return loading_.defaults ? *loading_.defaults : Zembra::Widget::List::SystemProvider::Instance();
}

void FileIcons::SetLoadedCallback(std::function<void()> callback) {
    onLoaded_ = std::move(callback);
}

Bitmap FileIcons::IconFor(const std::wstring& location, const FileEntry& entry, int32_t sizePixels) {
    const std::wstring extension = FileExtension(entry);
    Bitmap fallback = entry.kind == EntryKind::File
                          ? Defaults().IconForName(extension.empty() ? L"." : extension, sizePixels)
                          : Defaults().FolderIcon(sizePixels);
    // Only drives, folders with their own icon and per-file types look in the cache. For example,
    // "notes.txt" always returns the type icon, while the first call for "app.exe" queues a load
    // and returns the type icon meanwhile.
    const bool own = entry.kind == EntryKind::Drive || FolderHasOwnIcon(entry) ||
                     (entry.kind == EntryKind::File && IsPerFileIconType(extension));
    if (!own) return fallback;
    const std::wstring path = EntryFullPath(location, entry);
    std::wstring key = IconKey(path, sizePixels);
    auto found = icons_.find(key);
    // An empty cached bitmap means the load is still pending or has failed; both fall back.
    if (found != icons_.end()) return found->second ? found->second : fallback;
    Request(path, sizePixels, key);
    return fallback;
}

void FileIcons::Request(const std::wstring& path, int32_t sizePixels, const std::wstring& key) {
    // When the map holds more than MaxIcons (6001 entries), it is cleared whole. Loads already
    // queued still store their results when they arrive, because OnIconLoaded inserts by key.
    if (icons_.size() > MaxIcons) icons_.clear();
    // The empty placeholder marks the key as requested, so later paints do not queue it again.
    icons_[key] = Bitmap();
    const bool remote = loading_.isRemote && loading_.isRemote(path);
    LoadQueue<IconRequest>& queue = remote ? queues_->remoteIcons : queues_->localIcons;
    queue.Push({path, sizePixels, key});
    int& threads = remote ? queues_->remoteIconThreads : queues_->localIconThreads;
    // Each icon queue gets one thread. The thread's copy of queues_ keeps the queue that q points
    // into alive.
    if (loading_.startThreads && threads == 0) {
        // A thread that cannot start leaves the requests queued; the next request tries again.
        if (StartThread([queues = queues_, q = &queue, loading = loading_, self = self_] {
                Zembra::EnsureThreadCom();
                for (;;)
                    LoadIcon(loading, self, q->Take(), *q, &DeliverIcon);
            }))
            ++threads;
    }
}

void FileIcons::OnIconLoaded(const std::wstring& key, Bitmap bitmap, bool drained) {
    // A failed load keeps its empty entry: the type icon stays until the cache is cleared.
    if (bitmap) {
        icons_[key] = std::move(bitmap);
        // Only a successful load sets unannounced_, so a failed load alone announces nothing.
        unannounced_ = true;
    }
    Announce(drained);
}

Bitmap FileIcons::PictureFor(const std::wstring& location, const FileEntry& entry, int32_t sizePixels) {
    // Every call ticks the use clock that PicturesToTrim measures recency against.
    ++useClock_;
    const std::wstring extension = FileExtension(entry);
    const bool perFile = entry.kind == EntryKind::Drive || FolderHasOwnIcon(entry) ||
                         (entry.kind == EntryKind::File && IsPerFileIconType(extension));
    bool thumbnail = false;
    if (entry.kind == EntryKind::File && !perFile && !extension.empty()) {
        if (IsPictureType(extension)) {
            thumbnail = true;
        } else {
            auto stats = extensionStats_.find(extension);
            // An extension never tried is attempted. It is given up only after FailuresToGiveUp
            // (3) failures with no success: three failed ".txt" thumbnails leave failures at 3,
            // which is not below 3, so ".txt" files fall through to the type picture.
            thumbnail = stats == extensionStats_.end() || stats->second.succeeded ||
                        stats->second.failures < FailuresToGiveUp;
        }
    }
    if (perFile || thumbnail) {
        const std::wstring path = EntryFullPath(location, entry);
        std::wstring key = FilePictureKey(path, entry, sizePixels);
        auto found = pictures_.find(key);
        if (found != pictures_.end()) {
            found->second.lastUse = useClock_;
            // A pending or failed picture falls through to the type picture, or to the small
            // default icon.
            if (found->second.state == 1) return found->second.bitmap;
        } else {
            RequestPicture(
                {path, sizePixels, thumbnail, std::move(key), thumbnail ? extension : std::wstring()});
        }
    }
    if (!perFile) {
        std::wstring key = TypePictureKey(entry, sizePixels);
        auto found = pictures_.find(key);
        if (found != pictures_.end()) {
            found->second.lastUse = useClock_;
            if (found->second.state == 1) return found->second.bitmap;
        } else {
            // The type picture is loaded once for each extension and size, through the path of the
            // first entry that asked for it.
            RequestPicture({EntryFullPath(location, entry), sizePixels, false, std::move(key), {}});
        }
    }
    // A drive with no loaded picture returns an empty bitmap. Anything else gets the default icon
    // capped at 48 px: a size of 256 asks for 48, while 32 stays 32.
    if (entry.kind == EntryKind::Drive) return {};
    const int32_t smallSize = std::min(sizePixels, 48);
    if (entry.kind == EntryKind::Folder) return Defaults().FolderIcon(smallSize);
    return Defaults().IconForName(extension.empty() ? L"." : extension, smallSize);
}

void FileIcons::RequestPicture(PictureRequest request) {
    Picture& picture = pictures_[request.key];
    // Resetting makes a re-request pending again with a fresh lastUse.
    picture = Picture();
    picture.lastUse = useClock_;
    const bool remote = loading_.isRemote && loading_.isRemote(request.path);
    LoadQueue<PictureRequest>& queue = remote ? queues_->remotePictures : queues_->localPictures;
    if (std::optional<PictureRequest> dropped = queue.Push(std::move(request))) {
        // Forgotten, so that it is asked for again when it is painted again.
        auto found = pictures_.find(dropped->key);
        // Erased only while still pending, so a loaded picture that shares the dropped key is
        // kept.
        if (found != pictures_.end() && found->second.state == 0) pictures_.erase(found);
    }
    int& threads = remote ? queues_->remotePictureThreads : queues_->localPictureThreads;
    // Local paths get up to two picture threads and remote paths one; the loop stops at the first
    // thread that fails to start.
    const int wanted = remote ? 1 : 2;
    while (loading_.startThreads && threads < wanted) {
        if (!StartThread([queues = queues_, q = &queue, loading = loading_, self = self_] {
                Zembra::EnsureThreadCom();
                for (;;)
                    LoadPicture(loading, self, q->Take(), *q, &DeliverPicture);
            }))
            break;
        ++threads;
    }
}

void FileIcons::OnPictureLoaded(const PictureRequest& request, Bitmap bitmap, bool drained) {
    // Every thumbnail result counts for its extension, even when its cache entry has since been
    // dropped.
    if (request.thumbnail && !request.extension.empty()) {
        ExtensionStats& stats = extensionStats_[request.extension];
        if (bitmap)
            stats.succeeded = true;
        else
            ++stats.failures;
    }
    auto found = pictures_.find(request.key);
    // Only a pending entry takes the result. An entry erased by a drop or a trim ignores it, and a
    // failed one is marked 2 and is not asked for again until trimmed.
    if (found != pictures_.end() && found->second.state == 0) {
        if (bitmap) {
            // Four bytes per pixel: a 256 by 256 picture counts 262,144 bytes.
            found->second.bytes = bitmap.Width() * bitmap.Height() * 4;
            found->second.bitmap = std::move(bitmap);
            found->second.state = 1;
            pictureBytes_ += found->second.bytes;
            TrimPictures();
        } else {
            found->second.state = 2;
        }
    }
    unannounced_ = true;
    Announce(drained);
}

void FileIcons::TrimPictures() {
    // The same threshold PicturesToTrim checks, tested here first so the vectors are built only
    // when a trim can happen.
    if (pictureBytes_ <= TrimAboveBytes && pictures_.size() <= TrimAboveCount) return;
    std::vector<PictureUse> uses;
    std::vector<std::unordered_map<std::wstring, Picture>::iterator> where;
    uses.reserve(pictures_.size());
    where.reserve(pictures_.size());
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        uses.push_back({it->second.lastUse, it->second.bytes, it->second.state == 0});
        where.push_back(it);
    }
    for (size_t i : PicturesToTrim(uses, pictureBytes_, useClock_)) {
        pictureBytes_ -= std::min<uint64_t>(pictureBytes_, where[i]->second.bytes);
        // Erasing from an unordered_map invalidates only the erased iterator, so the iterators
        // still listed in where stay usable.
        pictures_.erase(where[i]);
    }
}

void FileIcons::Announce(bool drained) {
    // Without a callback, unannounced_ stays set, and the changes are reported with the next load
    // after a callback is set.
    if (!unannounced_ || !onLoaded_) return;
    const uint64_t now = loading_.now();
    // The announcement goes out at once when the queue ran dry, on the first announcement, or once
    // AnnounceEveryMs has passed. For example, with the last announcement at 1000 and now at 1030
    // and the queue not drained, it is deferred by 70 ms.
    const bool due = !announcedOnce_ || now - lastAnnouncedMs_ >= AnnounceEveryMs;
    if (!drained && !due && loading_.postAfter) {
        // A later result of the same queue would announce these too, but it may be a slow one: the
        // interval's end does not wait for it.
        AnnounceLater(now);
        return;
    }
    unannounced_ = false;
    announcedOnce_ = true;
    lastAnnouncedMs_ = now;
    NotifyLoadedSoon();
}

void FileIcons::AnnounceLater(uint64_t now) {
    // At most one delayed announcement waits at a time; further results are covered by it.
    if (announceArmed_) return;
    announceArmed_ = true;
    loading_.postAfter(uint32_t(lastAnnouncedMs_ + AnnounceEveryMs - now), [self = self_] {
        FileIcons* icons = *self;
        if (!icons) return;
        icons->announceArmed_ = false;
        // A drain may have announced meanwhile and started a new interval: what came since waits
        // for its end.
        icons->Announce(false);
    });
}

void FileIcons::NotifyLoadedSoon() {
    // At most one notification is posted at a time, however many announcements come before it
    // runs.
    if (notifyPosted_ || !onLoaded_) return;
    notifyPosted_ = true;
    loading_.post([self = self_] {
        FileIcons* icons = *self;
        if (!icons) return;
        icons->notifyPosted_ = false;
        if (icons->onLoaded_) {
            // The callback is copied first, so it may call SetLoadedCallback without destroying
            // the function that is running.
            auto notify = icons->onLoaded_;
            notify();
        }
    });
}

size_t FileIcons::RunQueuedLoads() {
    size_t ran = 0;
    // Icon queues are emptied before picture queues, local before remote, each result posted
    // through loading_.post as a loader thread would.
    for (LoadQueue<IconRequest>* q : {&queues_->localIcons, &queues_->remoteIcons})
        while (std::optional<IconRequest> r = q->TryTake()) {
            LoadIcon(loading_, self_, *r, *q, &DeliverIcon);
            ++ran;
        }
    for (LoadQueue<PictureRequest>* q : {&queues_->localPictures, &queues_->remotePictures})
        while (std::optional<PictureRequest> r = q->TryTake()) {
            LoadPicture(loading_, self_, *r, *q, &DeliverPicture);
            ++ran;
        }
    return ran;
}

size_t FileIcons::WaitingPictures() const {
    return queues_->localPictures.Size() + queues_->remotePictures.Size();
}

size_t FileIcons::WaitingIcons() const {
    return queues_->localIcons.Size() + queues_->remoteIcons.Size();
}

int32_t FileIcons::ExtensionFailures(const std::wstring& extension, bool* succeeded) const {
    auto found = extensionStats_.find(extension);
    if (succeeded) *succeeded = found != extensionStats_.end() && found->second.succeeded;
    // -1 tells an untried extension apart from one with 0 failures.
    return found == extensionStats_.end() ? -1 : found->second.failures;
}

// Plain function pointers let the loader helpers reach the private handlers without holding the
// cache in a capture.
void FileIcons::DeliverIcon(FileIcons* icons, const std::wstring& key, Bitmap bitmap, bool drained) {
    icons->OnIconLoaded(key, std::move(bitmap), drained);
}

void FileIcons::DeliverPicture(FileIcons* icons, const PictureRequest& request, Bitmap bitmap, bool drained) {
    icons->OnPictureLoaded(request, std::move(bitmap), drained);
}

} // namespace App
