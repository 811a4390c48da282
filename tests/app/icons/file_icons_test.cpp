// The icon cache with loading faked: which entries load their own icon or a thumbnail, the keys,
// the queue's cap, the extensions given up on, the trim, coalesced notifications, and local icons
// that do not wait behind a network path.
#include "app/icons/file_icons.h"

#include "platform/com.h"
#include "widget/core/application.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace App;
using Zembra::Explorer::EntryKind;
using Zembra::Explorer::FileEntry;
using Zembra::Widget::Bitmap;
using Zembra::Widget::BitmapData;

namespace {

// A bitmap whose width tells where it came from.
Bitmap Tagged(uint32_t width) {
    return Bitmap::FromPixels(int32_t(width), 1, std::vector<uint8_t>(size_t(width) * 4, 0xFF));
}
BitmapData TaggedData(uint32_t width, uint32_t height = 1) {
    BitmapData d;
    d.width = width;
    d.height = height;
    d.pixels.assign(size_t(width) * height * 4, 0x80);
    return d;
}

// Type icons: width 100 + size for files, 200 + size for folders.
class FakeDefaults : public Zembra::Widget::List::IIconProvider {
public:
    Bitmap IconForName(std::wstring_view, int32_t size) override { return Tagged(uint32_t(100 + size)); }
    Bitmap FolderIcon(int32_t size) override { return Tagged(uint32_t(200 + size)); }
};

// Loads recorded; own icons come back 300 + size wide, thumbnails 400 + size, type pictures
// 500 + size. Names containing "bad" have no thumbnail, and no own icon either. Posted work waits in
// a list, delayed work in another until the clock, which stands still unless a test moves it, says
// it is due.
struct FakeSystem {
    struct Delayed {
        uint64_t dueMs;
        uint32_t ms;
        std::function<void()> work;
    };
    FakeDefaults defaults;
    std::vector<std::wstring> iconLoads, pictureLoads;
    std::vector<std::function<void()>> posted;
    std::vector<Delayed> delayed;
    uint64_t clockMs = 1000;

    IconLoading Loading() {
        IconLoading l;
        l.loadIcon = [this](const std::wstring& path, int32_t size) {
            iconLoads.push_back(path + L"@" + std::to_wstring(size));
            if (path.find(L"bad") != std::wstring::npos) return BitmapData();
            return TaggedData(uint32_t(300 + size));
        };
        l.loadPicture = [this](const std::wstring& path, int32_t size, bool thumbnail) {
            pictureLoads.push_back(path + (thumbnail ? L" thumb" : L" icon"));
            if (thumbnail && path.find(L"bad") != std::wstring::npos) return BitmapData();
            return TaggedData(uint32_t((thumbnail ? 400 : 500) + size));
        };
        l.post = [this](std::function<void()> work) { posted.push_back(std::move(work)); };
        l.isRemote = [](const std::wstring& path) { return path.rfind(L"\\\\", 0) == 0; };
        l.defaults = &defaults;
        l.now = [this] { return clockMs; };
        l.postAfter = [this](uint32_t ms, std::function<void()> work) {
            delayed.push_back({clockMs + ms, ms, std::move(work)});
        };
        l.startThreads = false;
        return l;
    }
    // Runs work, then what it posted, newest first, as a window's loop runs a result (or a timer)
    // and the notification it raised before the next result comes.
    void RunWithWhatItPosts(std::function<void()> work) {
        const size_t waiting = posted.size();
        work();
        while (posted.size() > waiting) {
            auto notice = std::move(posted.back());
            posted.pop_back();
            notice();
        }
    }
    // Runs the oldest posted work, a result.
    void RunOne() {
        auto result = std::move(posted.front());
        posted.erase(posted.begin());
        RunWithWhatItPosts(std::move(result));
    }
    // Moves the clock on and runs the delayed work that has come due.
    void Advance(uint64_t ms) {
        clockMs += ms;
        for (size_t i = 0; i < delayed.size();) {
            if (delayed[i].dueMs > clockMs) {
                ++i;
                continue;
            }
            auto work = std::move(delayed[i].work);
            delayed.erase(delayed.begin() + ptrdiff_t(i));
            RunWithWhatItPosts(std::move(work));
            i = 0;
        }
    }
    // Runs posted work, including what it posts, until none is left.
    size_t RunPosted() {
        size_t ran = 0;
        while (!posted.empty()) {
            auto work = std::move(posted.front());
            posted.erase(posted.begin());
            work();
            ++ran;
        }
        return ran;
    }
};

FileEntry File(std::wstring name, uint32_t attributes = 0, EntryKind kind = EntryKind::File) {
    FileEntry e;
    e.name = std::move(name);
    e.attributes = attributes;
    e.kind = kind;
    e.modified = 133000000000000000;
    e.size = 2048;
    return e;
}

} // namespace

TEST(FileIcons, PathsAndKeys) {
    FileEntry drive = File(L"D:\\", 0, EntryKind::Drive);
    FileEntry found = File(L"a.txt");
    found.folder = L"sub\\deeper";
    EXPECT_EQ(EntryFullPath(L"C:\\", File(L"a.txt")), L"C:\\a.txt");
    EXPECT_EQ(EntryFullPath(L"C:\\root", found), L"C:\\root\\sub\\deeper\\a.txt");
    EXPECT_EQ(EntryFullPath(L"", drive), L"D:\\");
    EXPECT_EQ(IconKey(L"C:\\a.exe", 16), L"C:\\a.exe|16");
    EXPECT_EQ(FilePictureKey(L"C:\\p.jpg", File(L"p.jpg"), 96), L"C:\\p.jpg|133000000000000000|2048|96");
    EXPECT_EQ(TypePictureKey(File(L"p.JPG"), 96), L"<type>.jpg|96");
    EXPECT_EQ(TypePictureKey(File(L"README"), 48), L"<type>|48");
    EXPECT_EQ(TypePictureKey(File(L"docs", 0, EntryKind::Folder), 256), L"<folder>|256");
    EXPECT_TRUE(IsPerFileIconType(L".appref-ms"));
    EXPECT_FALSE(IsPerFileIconType(L".txt"));
    EXPECT_TRUE(IsPictureType(L".3gp"));
    EXPECT_FALSE(IsPictureType(L".exe"));
    EXPECT_TRUE(IsRemotePath(L"\\\\server\\share\\a.exe"));
    EXPECT_TRUE(IsRemotePath(L"\\\\?\\UNC\\server\\share\\a.exe"));
    EXPECT_FALSE(IsRemotePath(L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"));
}

TEST(FileIcons, OwnIconsLoadOncePerSizeAndReplaceTheTypeIcon) {
    FakeSystem fake;
    FileIcons icons(fake.Loading());
    struct Case {
        FileEntry entry;
        bool loads;
    };
    const Case cases[] = {
        {File(L"notes.txt"), false},
        {File(L"tool.EXE"), true},
        {File(L"link.lnk"), true},
        {File(L"plain", 0, EntryKind::Folder), false},
        {File(L"fixed", 1, EntryKind::Folder), true}, // read-only: a customised folder
        {File(L"system", 4, EntryKind::Folder), true},
        {File(L"C:\\", 0, EntryKind::Drive), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.name);
        const size_t before = icons.WaitingIcons();
        const Bitmap first = icons.IconFor(L"C:\\work", c.entry, 16);
        EXPECT_EQ(first.Width(), c.entry.kind == EntryKind::File ? 116u : 216u) << "the type icon at once";
        EXPECT_EQ(icons.WaitingIcons() - before, c.loads ? 1u : 0u);
        icons.IconFor(L"C:\\work", c.entry, 16);
        EXPECT_EQ(icons.WaitingIcons() - before, c.loads ? 1u : 0u) << "a pending load is not asked again";
    }
    // The same program at 16 and 32 pixels is two loads.
    icons.IconFor(L"C:\\work", File(L"tool.EXE"), 32);
    EXPECT_EQ(icons.RunQueuedLoads(), 6u);
    EXPECT_EQ(fake.iconLoads.size(), 6u);
    EXPECT_EQ(std::count(fake.iconLoads.begin(), fake.iconLoads.end(), L"C:\\work\\tool.EXE@16"), 1);
    EXPECT_EQ(std::count(fake.iconLoads.begin(), fake.iconLoads.end(), L"C:\\work\\tool.EXE@32"), 1);
    EXPECT_EQ(std::count(fake.iconLoads.begin(), fake.iconLoads.end(), L"C:\\@16"), 1);
    // Until the posted results run on this (the UI) thread, the type icon stays.
    EXPECT_EQ(icons.IconFor(L"C:\\work", File(L"tool.EXE"), 16).Width(), 116u);
    fake.RunPosted();
    EXPECT_EQ(icons.IconFor(L"C:\\work", File(L"tool.EXE"), 16).Width(), 316u);
    EXPECT_EQ(icons.IconFor(L"C:\\work", File(L"tool.EXE"), 32).Width(), 332u);
    EXPECT_EQ(icons.IconFor(L"C:\\work", File(L"fixed", 1, EntryKind::Folder), 16).Width(), 316u);
    EXPECT_EQ(icons.IconFor(L"C:\\work", File(L"notes.txt"), 16).Width(), 116u);
}

TEST(FileIcons, TwentyLoadsRaiseOneNotification) {
    FakeSystem fake;
    FileIcons icons(fake.Loading());
    // Without a listener loads fill the cache and nothing more is posted.
    icons.IconFor(L"C:\\", File(L"quiet.exe"), 16);
    icons.RunQueuedLoads();
    EXPECT_EQ(fake.RunPosted(), 1u);
    EXPECT_EQ(icons.IconFor(L"C:\\", File(L"quiet.exe"), 16).Width(), 316u);

    int notified = 0;
    icons.SetLoadedCallback([&] { ++notified; });
    for (int i = 0; i < 20; ++i)
        icons.IconFor(L"C:\\", File(L"app" + std::to_wstring(i) + L".exe"), 16);
    EXPECT_EQ(icons.RunQueuedLoads(), 20u);
    EXPECT_EQ(fake.posted.size(), 20u);
    EXPECT_EQ(fake.RunPosted(), 21u) << "twenty results and one notification";
    EXPECT_EQ(notified, 1);
    // The next burst gets its own.
    icons.IconFor(L"C:\\", File(L"late.exe"), 16);
    icons.RunQueuedLoads();
    fake.RunPosted();
    EXPECT_EQ(notified, 2);
}

// Results that come while their queue still holds loads wait to be announced, so a window is not
// repainted for every few icons of a screen; the last of a burst, even a failed load, announces them,
// and loads slower than the announcing interval are shown as each arrives. The timer that bounds the
// wait, when it comes after the burst's end, announces nothing more.
TEST(FileIcons, ABurstIsAnnouncedWhenItsQueueRunsDry) {
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> files; // requested in this order, loaded newest first
        uint64_t msBetweenResults;
        std::vector<int> notifiedAfterEach;
    };
    const std::vector<Case> cases = {
        {L"fast burst", {L"a.exe", L"b.exe", L"c.exe", L"d.exe", L"e.exe"}, 0, {1, 1, 1, 1, 2}},
        {L"slow loads", {L"a.exe", L"b.exe", L"c.exe", L"d.exe"}, 100, {1, 2, 3, 4}},
        {L"the last load fails", {L"bad.exe", L"b.exe", L"c.exe", L"d.exe"}, 10, {1, 1, 1, 2}},
        {L"only failures", {L"bad1.exe", L"bad2.exe"}, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem fake;
        FileIcons icons(fake.Loading());
        int notified = 0;
        icons.SetLoadedCallback([&] { ++notified; });
        for (const std::wstring& file : c.files)
            icons.IconFor(L"C:\\", File(file), 16);
        ASSERT_EQ(icons.RunQueuedLoads(), c.files.size());
        ASSERT_EQ(fake.posted.size(), c.files.size());
        std::vector<int> seen;
        while (!fake.posted.empty()) {
            fake.RunOne();
            seen.push_back(notified);
            fake.clockMs += c.msBetweenResults;
        }
        EXPECT_EQ(seen, c.notifiedAfterEach);
        EXPECT_EQ(icons.IconFor(L"C:\\", File(L"b.exe"), 16).Width(), c.files[1] == L"b.exe" ? 316u : 116u);
        EXPECT_LE(fake.delayed.size(), 1u) << "one timer for all the results it holds";
        fake.Advance(FileIcons::AnnounceEveryMs);
        EXPECT_EQ(notified, c.notifiedAfterEach.back());
    }
}

// A result held back is announced when the interval since the last announcement ends, although the
// load still running in its queue (a slow file) has not finished; when a burst's end announced in
// the meantime, what came after waits for the end of the new interval, not for ever.
TEST(FileIcons, AHeldIconIsShownWithinTheIntervalWhileASlowLoadRuns) {
    FakeSystem fake;
    FileIcons icons(fake.Loading());
    int notified = 0;
    icons.SetLoadedCallback([&] { ++notified; });
    for (const wchar_t* file : {L"slow.exe", L"b.exe", L"a.exe"})
        icons.IconFor(L"C:\\", File(file), 16);
    ASSERT_EQ(icons.RunQueuedLoads(), 3u);
    // Results of a, b and the slow file, in that order; the slow one is kept back.
    fake.RunOne();
    EXPECT_EQ(notified, 1);
    fake.Advance(30);
    fake.RunOne();
    EXPECT_EQ(notified, 1) << "b is held";
    ASSERT_EQ(fake.delayed.size(), 1u);
    EXPECT_EQ(fake.delayed[0].ms, 70u) << "due when the interval since a's announcement ends";
    fake.Advance(70);
    EXPECT_EQ(notified, 2) << "b shown while the slow load still runs";
    EXPECT_TRUE(fake.delayed.empty());

    // The slow load ends its queue at 1200 and c (held) arms a timer for 1300; d ends the next burst
    // at 1220 and announces, so e, held at 1230, is due at 1320 and the timer at 1300 waits for it.
    for (const wchar_t* file : {L"d.exe", L"c.exe"})
        icons.IconFor(L"C:\\", File(file), 16);
    ASSERT_EQ(icons.RunQueuedLoads(), 2u);
    fake.Advance(100);
    fake.RunOne();
    EXPECT_EQ(notified, 3) << "the slow file";
    fake.Advance(10);
    fake.RunOne();
    fake.Advance(10);
    fake.RunOne();
    EXPECT_EQ(notified, 4) << "c and d when d ended the burst";
    for (const wchar_t* file : {L"f.exe", L"e.exe"})
        icons.IconFor(L"C:\\", File(file), 16);
    ASSERT_EQ(icons.RunQueuedLoads(), 2u);
    fake.Advance(10);
    fake.RunOne();
    fake.Advance(70);
    EXPECT_EQ(notified, 4) << "e waits for the interval since d's announcement to end";
    fake.Advance(20);
    EXPECT_EQ(notified, 5) << "e shown while f still loads";
    EXPECT_EQ(fake.posted.size(), 1u);
}

// The cache may go before a timer it armed comes: the timer then finds nothing to announce to and
// touches nothing.
TEST(FileIcons, ATimerAfterTheCacheIsGoneAnnouncesNothing) {
    FakeSystem fake;
    int notified = 0;
    std::optional<FileIcons> icons(std::in_place, fake.Loading());
    icons->SetLoadedCallback([&] { ++notified; });
    for (const wchar_t* file : {L"slow.exe", L"b.exe", L"a.exe"})
        icons->IconFor(L"C:\\", File(file), 16);
    ASSERT_EQ(icons->RunQueuedLoads(), 3u);
    fake.RunOne();
    fake.RunOne();
    ASSERT_EQ(fake.delayed.size(), 1u);
    icons.reset();
    fake.clockMs += FileIcons::AnnounceEveryMs;
    fake.delayed[0].work();
    EXPECT_EQ(fake.posted.size(), 1u) << "the timer posted nothing: only the slow file's result waits";
    fake.RunPosted();
    EXPECT_EQ(notified, 1);
}

TEST(FileIcons, PicturesGoFromTypeIconToThumbnail) {
    FakeSystem fake;
    FileIcons icons(fake.Loading());
    const FileEntry photo = File(L"photo.jpg");
    EXPECT_EQ(icons.PictureFor(L"C:\\p", photo, 96).Width(), 148u) << "the small type icon at first";
    ASSERT_EQ(icons.WaitingPictures(), 2u);
    icons.RunQueuedLoads();
    // Newest first: the type picture was asked for last.
    EXPECT_EQ(fake.pictureLoads,
              (std::vector<std::wstring>{L"C:\\p\\photo.jpg icon", L"C:\\p\\photo.jpg thumb"}));
    fake.posted.erase(fake.posted.begin() + 1); // the thumbnail is still on its way
    fake.RunPosted();
    EXPECT_EQ(icons.PictureFor(L"C:\\p", photo, 96).Width(), 596u) << "then the large type icon";
    EXPECT_EQ(icons.WaitingPictures(), 0u) << "a pending thumbnail is not asked again";
    // The thumbnail arrives (the dropped result is loaded again for the test).
    FileEntry changed = photo;
    changed.modified += 1;
    icons.PictureFor(L"C:\\p", changed, 96);
    EXPECT_EQ(icons.WaitingPictures(), 1u) << "a changed file has a new key";
    icons.RunQueuedLoads();
    fake.RunPosted();
    EXPECT_EQ(icons.PictureFor(L"C:\\p", changed, 96).Width(), 496u);
    // Drives show nothing until their own picture is there; folders their type icon.
    EXPECT_FALSE(icons.PictureFor(L"", File(L"E:\\", 0, EntryKind::Drive), 96));
    EXPECT_EQ(icons.PictureFor(L"C:\\p", File(L"f", 0, EntryKind::Folder), 256).Width(), 248u);
}

TEST(FileIcons, ThreeFailedThumbnailsStopAnExtension) {
    FakeSystem fake;
    FileIcons icons(fake.Loading());
    auto thumbnailsAsked = [&] {
        return std::count_if(fake.pictureLoads.begin(), fake.pictureLoads.end(),
                             [](const std::wstring& s) { return s.ends_with(L" thumb"); });
    };
    for (int i = 0; i < 3; ++i) {
        icons.PictureFor(L"C:\\", File(L"bad" + std::to_wstring(i) + L".xyz"), 96);
        icons.RunQueuedLoads();
        fake.RunPosted();
    }
    EXPECT_EQ(icons.ExtensionFailures(L".xyz"), 3);
    EXPECT_EQ(thumbnailsAsked(), 3);
    icons.PictureFor(L"C:\\", File(L"bad3.xyz"), 96);
    icons.RunQueuedLoads();
    EXPECT_EQ(thumbnailsAsked(), 3) << "the fourth file is not tried";

    // One success keeps an extension going whatever fails after it.
    for (const wchar_t* name :
         {L"bad0.doc", L"good.doc", L"bad1.doc", L"bad2.doc", L"bad3.doc", L"bad4.doc"}) {
        icons.PictureFor(L"C:\\", File(name), 96);
        icons.RunQueuedLoads();
        fake.RunPosted();
    }
    bool succeeded = false;
    EXPECT_EQ(icons.ExtensionFailures(L".doc", &succeeded), 5);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(thumbnailsAsked(), 9);
    // Picture types are always tried; programs never.
    for (int i = 0; i < 4; ++i)
        icons.PictureFor(L"C:\\", File(L"bad" + std::to_wstring(i) + L".png"), 96);
    icons.PictureFor(L"C:\\", File(L"tool.exe"), 96);
    icons.RunQueuedLoads();
    EXPECT_EQ(thumbnailsAsked(), 13);
}

TEST(FileIcons, AtMostSixHundredPicturesWait) {
    FakeSystem fake;
    FileIcons icons(fake.Loading());
    for (int i = 0; i < 2000; ++i)
        icons.PictureFor(L"C:\\p", File(L"p" + std::to_wstring(i) + L".jpg"), 96);
    EXPECT_EQ(icons.WaitingPictures(), FileIcons::MaxWaitingPictures);
    EXPECT_EQ(icons.PictureCount(), FileIcons::MaxWaitingPictures);
    // Those that gave way are forgotten, so coming back into view asks for them again; one still
    // waiting is not asked twice.
    icons.PictureFor(L"C:\\p", File(L"p1999.jpg"), 96);
    icons.PictureFor(L"C:\\p", File(L"p0.jpg"), 96);
    EXPECT_EQ(icons.WaitingPictures(), FileIcons::MaxWaitingPictures);
    icons.RunQueuedLoads();
    auto loads = [&](const std::wstring& what) {
        return std::count(fake.pictureLoads.begin(), fake.pictureLoads.end(), what);
    };
    EXPECT_EQ(loads(L"C:\\p\\p0.jpg thumb"), 1);
    EXPECT_EQ(loads(L"C:\\p\\p1999.jpg thumb"), 1);
    EXPECT_EQ(loads(L"C:\\p\\p5.jpg thumb"), 0);
    EXPECT_EQ(fake.pictureLoads.size(), FileIcons::MaxWaitingPictures);
}

TEST(FileIcons, TrimDropsTheOldestUntilBelowTheTarget) {
    // 700 loaded pictures of 240 KiB: 164 MiB, over the 160 MiB trigger.
    const uint32_t bytes = 240 * 1024;
    std::vector<PictureUse> entries;
    uint64_t total = 0;
    for (uint32_t i = 0; i < 700; ++i) {
        // Uses out of order, so the order of the table is not the order of age.
        entries.push_back({uint64_t(1 + (i * 3) % 700), bytes, false});
        total += bytes;
    }
    entries.push_back({1, 0, true}); // pending: never taken
    std::vector<size_t> taken = PicturesToTrim(entries, total, 2000);
    const size_t expected = size_t((total - FileIcons::TrimToBytes + bytes - 1) / bytes);
    ASSERT_EQ(taken.size(), expected);
    for (size_t i = 0; i < taken.size(); ++i)
        EXPECT_EQ(entries[taken[i]].lastUse, i + 1) << "oldest first";
    // What was asked for in the last 600 requests stays, even when that leaves the cache large.
    taken = PicturesToTrim(entries, total, 700);
    EXPECT_EQ(taken.size(), 99u);
    // Under the trigger nothing goes; over the entry count the count comes down to 30,000.
    EXPECT_TRUE(PicturesToTrim(entries, FileIcons::TrimAboveBytes, 2000).empty());
    std::vector<PictureUse> many(40001, PictureUse{1, 0, false});
    EXPECT_EQ(PicturesToTrim(many, 0, 1000).size(), 10001u);
}

TEST(FileIcons, LocalIconsDoNotWaitBehindANetworkPath) {
    std::mutex mutex;
    std::condition_variable changed;
    bool serverAnswers = false, remoteStarted = false;
    std::vector<std::function<void()>> posted;
    FakeDefaults defaults;
    IconLoading loading;
    loading.loadIcon = [&](const std::wstring& path, int32_t size) {
        if (path.rfind(L"\\\\", 0) == 0) {
            std::unique_lock lock(mutex);
            remoteStarted = true;
            changed.notify_all();
            changed.wait(lock, [&] { return serverAnswers; });
        }
        return TaggedData(uint32_t(300 + size));
    };
    loading.post = [&](std::function<void()> work) {
        std::lock_guard lock(mutex);
        posted.push_back(std::move(work));
        changed.notify_all();
    };
    loading.isRemote = &IsRemotePath;
    loading.defaults = &defaults;
    FileIcons icons(loading);
    auto waitFor = [&](size_t results) {
        std::unique_lock lock(mutex);
        // The limit only keeps a broken build from hanging the suite.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return posted.size() >= results; });
    };
    icons.IconFor(L"\\\\server\\share", File(L"remote.exe"), 16);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return remoteStarted; }));
    }
    icons.IconFor(L"C:\\local", File(L"local.exe"), 16);
    const bool localArrived = waitFor(1);
    {
        std::lock_guard lock(mutex);
        serverAnswers = true;
    }
    changed.notify_all();
    ASSERT_TRUE(waitFor(2));
    EXPECT_TRUE(localArrived) << "the local icon waited for the server";
    for (auto& work : posted)
        work();
    EXPECT_EQ(icons.IconFor(L"C:\\local", File(L"local.exe"), 16).Width(), 316u);
    EXPECT_EQ(icons.IconFor(L"\\\\server\\share", File(L"remote.exe"), 16).Width(), 316u);
}

// The system's answer for a folder's own picture is a real picture or none: a shell that answers
// with a single pixel must not put a dot where the folder icon was.
TEST(FileIcons, TheSystemsPictureIsAPictureOrNothing) {
    ASSERT_TRUE(Zembra::EnsureThreadCom());
    TestSupport::TempDir dir;
    const std::wstring folder = dir.MakeFolder(L"photos");
    const IconLoading system = IconLoading::System();
    for (bool thumbnail : {false, true}) {
        const BitmapData picture = system.loadPicture(folder, 48, thumbnail);
        EXPECT_TRUE(picture.width == 0 || picture.width > 1 || picture.height > 1) << thumbnail;
    }
}

// The system's delayed post: the work runs from the calling thread's message loop once its time has
// come, not at once.
TEST(FileIcons, TheSystemsDelayedPostRunsFromTheMessageLoop) {
    const IconLoading system = IconLoading::System();
    bool ran = false;
    system.postAfter(20, [&] { ran = true; });
    EXPECT_FALSE(ran);
    // The limit only keeps a broken build from hanging the suite.
    const ULONGLONG end = GetTickCount64() + 10000;
    while (!ran && GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Zembra::Widget::Application::Instance().PumpPending();
    }
    EXPECT_TRUE(ran);
}
