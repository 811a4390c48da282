// Usage statistics: the bytes of a report, the anonymous id, the switches that keep it off, and the
// client against a real collector on this machine.
#include "usage/http_post.h"
#include "usage/loopback_collector.h"
#include "usage/usage_client.h"
#include "usage/usage_report.h"
#include "usage/usage_stats.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Zembra::Usage;
using Testing::CollectorOptions;
using Testing::LoopbackCollector;

// A registry key of the test's own, removed at the end.
struct ScratchKey {
    // The process id in the name keeps parallel test processes apart. The key is also deleted
    // before use, so values left by an aborted run do not leak in.
    std::wstring path =
        L"Software\\ZuviroVodazezu.Test\\UsageScratch" + std::to_wstring(GetCurrentProcessId());
    ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
    ~ScratchKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()); }
    // The size counts bytes including the terminating NUL; for example, a 3-character value is
    // written as 8 bytes.
    void Set(const wchar_t* name, const std::wstring& value) const {
        RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_SZ, value.c_str(),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    void SetExpandable(const wchar_t* name, const std::wstring& value) const {
        RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name, REG_EXPAND_SZ, value.c_str(),
                        DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    // Null buffers only ask whether the value exists, whatever its type.
    bool Has(const wchar_t* name) const {
        return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    }
    // Reads only plain strings of up to 255 characters. A missing value, another type or any other
    // failure reads as "(none)", so a comparison with a real id fails instead of matching an empty
    // string.
    std::wstring Get(const wchar_t* name) const {
        wchar_t buffer[256] = {};
        DWORD bytes = sizeof(buffer);
        if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) !=
            ERROR_SUCCESS)
            return L"(none)";
        return buffer;
    }
};

// Sets an environment variable for the scope and puts the old value back.
struct ScopedVariable {
    const wchar_t* name;
    std::wstring saved;
    bool had = false;
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name(name) {
        wchar_t buffer[512];
        const DWORD n = GetEnvironmentVariableW(name, buffer, 512);
        // n is the length without the NUL when the value fits the buffer; 0 means the variable is
        // unset or empty.
        had = n > 0 && n < 512;
        if (had) saved.assign(buffer, n);
        // A null value removes the variable for the scope.
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name, had ? saved.c_str() : nullptr); }
};

// Fixed sender fields, so the expected bodies below can be written out byte for byte: id, session,
// product, version, language and system version.
const UsageSender Sender{
    "0123456789abcdef0123456789abcdef", "1765000000", "ZuviroVodazezu", "0.1.0", "en-us", "10.0.19045"};

TEST(UsageReport, FeatureNamesAreShortLowerCaseWords) {
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"copy", true},
        {"copy_path", true},
        {"layout_12", true},
        {std::string(40, 'a'), true},
        {"", false},
        {"Copy", false},
        {"copy path", false},
        {"copy-path", false},
        {std::string(41, 'a'), false},
        {"kopie\xc3\xa9", false},
    };
    // As the cases show, valid names are 1 to 40 characters of lower-case letters, digits and
    // underscores. Upper case, spaces, hyphens, a 41st character and non-ASCII bytes are refused.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidFeatureName(c.name), c.valid) << c.name;
}

TEST(UsageReport, QuotingEscapesQuotesBackslashesAndControlBytesOnly) {
    struct Case {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {std::string("a\x01\n\x1f"
                     "b",
                     5),
         "\"a\\u0001\\u000a\\u001fb\""},
        {std::string("\0", 1), "\"\\u0000\""},
        {"\x7f", "\"\x7f\""},
        {"\xed\x95\x9c\xea\xb8\x80", "\"\xed\x95\x9c\xea\xb8\x80\""}, // UTF-8 bytes unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuoteJson(c.text), c.quoted) << c.text;
}

// The field order and the fixed engagement_time_msec of 100 are part of the expected text.
// app_start carries no feature field, while feature_use has it between version and session_id.
TEST(UsageReport, TheBodyIsWrittenByteForByte) {
    const std::vector<UsageEvent> events = {{"app_start", ""}, {"feature_use", "copy_path"}};
    EXPECT_EQ(
        RequestBody(Sender, events),
        "{\"client_id\":\"0123456789abcdef0123456789abcdef\",\"device\":{\"category\":\"desktop\","
        "\"operating_system\":\"Windows\",\"operating_system_version\":\"10.0.19045\",\"language\":\"en-us\"}"
        ","
        "\"events\":[{\"name\":\"app_start\",\"params\":{\"program\":\"ZuviroVodazezu\",\"version\":\"0.1."
        "0\","
        "\"session_id\":\"1765000000\",\"engagement_time_msec\":100}},{\"name\":\"feature_use\",\"params\":{"
        "\"program\":\"ZuviroVodazezu\",\"version\":\"0.1.0\",\"feature\":\"copy_path\",\"session_id\":"
        "\"1765000000\",\"engagement_time_msec\":100}}]}");

    // Unknown system and language leave their fields out; a product name is quoted.
    UsageSender bare = Sender;
    bare.osVersion.clear();
    bare.language.clear();
    bare.program = "Z\"v\x02";
    EXPECT_EQ(RequestBody(bare, {{"app_start", ""}}),
              "{\"client_id\":\"0123456789abcdef0123456789abcdef\",\"device\":{\"category\":\"desktop\","
              "\"operating_system\":\"Windows\"},\"events\":[{\"name\":\"app_start\",\"params\":{\"program\":"
              "\"Z\\\"v\\u0002\",\"version\":\"0.1.0\",\"session_id\":\"1765000000\",\"engagement_time_"
              "msec\":100}}]}");
}

TEST(UsageReport, IdsAreLowerCaseHexHighNibbleFirst) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff, 0x10};
    // Each byte gives two digits, high nibble first: 0x0f gives 0f, 0xa5 gives a5, and a leading
    // 0x00 stays as 00.
    EXPECT_EQ(HexBytes(bytes, sizeof(bytes)), "000fa5ff10");
}

TEST(UsageReport, TheRequestPathCannotBeGivenMoreParameters) {
    EXPECT_EQ(RequestPath(L"G-K7M2PQ4XRT", L"Hq3sLm9TzpXc2Rb8wNvK_e"),
              L"/mp/collect?measurement_id=G-K7M2PQ4XRT&api_secret=Hq3sLm9TzpXc2Rb8wNvK_e");
    // Both values are percent-encoded as UTF-8, so '&' (%26) and '=' (%3D) cannot start a new
    // parameter. Space, '#' and '/' are escaped too, and é becomes the two bytes %C3%A9.
    EXPECT_EQ(RequestPath(L"G-1&debug=1", L"a b#c/\u00e9"),
              L"/mp/collect?measurement_id=G-1%26debug%3D1&api_secret=a%20b%23c%2F%C3%A9");
}

TEST(UsageReport, EndpointsAreHttpsOrHttpToThisMachine) {
    struct Case {
        const wchar_t* url;
        bool valid;
        const wchar_t* host;
        uint16_t port;
        bool secure;
    } cases[] = {
        {L"https://collect.example.net", true, L"collect.example.net", 443, true},
        {L"https://collect.example.net/", true, L"collect.example.net", 443, true},
        {L"HTTPS://collect.example.net:8443", true, L"collect.example.net", 8443, true},
        {L"http://127.0.0.1:5000", true, L"127.0.0.1", 5000, false},
        {L"http://localhost", true, L"localhost", 80, false},
        {L"http://[::1]:81", true, L"::1", 81, false},
        {L"https://[2001:db8::1]", true, L"2001:db8::1", 443, true},
        {L"http://collect.example.net", false, L"", 0, false}, // in the clear across a network
        {L"http://127.0.0.2", false, L"", 0, false},
        {L"http://localhost.example.net", false, L"", 0, false},
        {L"", false, L"", 0, false},
        {L"collect.example.net", false, L"", 0, false},
        {L"ftp://collect.example.net", false, L"", 0, false},
        {L"https://", false, L"", 0, false},
        {L"https://host:", false, L"", 0, false},
        {L"https://host:0", false, L"", 0, false},
        {L"https://host:65536", false, L"", 0, false},
        {L"https://host:44x", false, L"", 0, false},
        {L"https://host/path", false, L"", 0, false},
        {L"https://user@host", false, L"", 0, false},
        {L"https://host?x=1", false, L"", 0, false},
        {L"https://[::1", false, L"", 0, false},
    };
    // ASSERT ends the test at the first case whose validity differs, before the host, port and
    // secure checks run on a missing endpoint.
    for (const Case& c : cases) {
        const auto endpoint = ParseEndpoint(c.url);
        ASSERT_EQ(endpoint.has_value(), c.valid) << c.url;
        if (!endpoint) continue;
        EXPECT_EQ(endpoint->host, c.host) << c.url;
        EXPECT_EQ(endpoint->port, c.port) << c.url;
        EXPECT_EQ(endpoint->secure, c.secure) << c.url;
    }
}

// A random source that reports failure on every call; it is passed where ClientId and Start take
// one.
bool NoRandomBytes(uint8_t*, size_t) {
    return false;
}

TEST(UsageStats, TheClientIdIsKeptWhenWholeAndReplacedOtherwise) {
    ScratchKey key;
    // The first call creates and stores a 32-digit lower-case hex id, and the second call must
    // return that same stored id.
    const std::optional<std::string> first = ClientId(HKEY_CURRENT_USER, key.path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 32u);
    EXPECT_EQ(first->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(key.Get(L"UsageId"), std::wstring(first->begin(), first->end()));
    EXPECT_EQ(ClientId(HKEY_CURRENT_USER, key.path), first);

    // Only 32 lower-case hexadecimal digits are sent as they are stored.
    for (const std::wstring& stored :
         {std::wstring(31, L'a'), std::wstring(33, L'a'), std::wstring(32, L'g'), std::wstring(32, L'A'),
          std::wstring(31, L'a') + L' ', std::wstring(32, L'\u0661')}) {
        // Each malformed value is replaced by a fresh id that is written back: too short, too
        // long, not hex, upper case, a trailing space, or Arabic-Indic digits.
        key.Set(L"UsageId", stored);
        const std::optional<std::string> replaced = ClientId(HKEY_CURRENT_USER, key.path);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->size(), 32u);
        EXPECT_EQ(replaced->find_first_not_of("0123456789abcdef"), std::string::npos) << *replaced;
        EXPECT_EQ(key.Get(L"UsageId"), std::wstring(replaced->begin(), replaced->end()));
    }
}

// Without the system's random source there is no id: nothing is stored, nothing starts or is sent.
TEST(UsageStats, NoRandomSourceNoIdAndNoStart) {
    ScratchKey key;
    // With the random source failing, no id is written, and an invalid stored id is left as it was
    // rather than replaced.
    EXPECT_FALSE(ClientId(HKEY_CURRENT_USER, key.path, NoRandomBytes));
    EXPECT_FALSE(key.Has(L"UsageId"));
    key.Set(L"UsageId", std::wstring(31, L'a'));
    EXPECT_FALSE(ClientId(HKEY_CURRENT_USER, key.path, NoRandomBytes));
    EXPECT_EQ(key.Get(L"UsageId"), std::wstring(31, L'a'));

    LoopbackCollector collector;
    ASSERT_TRUE(collector.Listening());
    ScratchKey configured;
    configured.Set(L"UsageEndpoint", L"http://127.0.0.1:" + std::to_wstring(collector.Port()));
    // The switch is cleared, so only the failing random source can be what keeps Start from
    // sending.
    ScopedVariable allowed(L"ZEMBRA_SDK_NO_USAGE_STATS", nullptr);
    UsageStatsOptions options{L"ZuviroVodazezu", L"0.1.0",  HKEY_CURRENT_USER,
                              configured.path,   L"G-TEST", L"secret"};
    options.random = NoRandomBytes;
    Start(options);
    TrackFeature("copy");
    // Flush waits at most a second. After that, the collector must have seen nothing, and no id
    // may be stored under the configured key.
    Flush(1000);
    EXPECT_FALSE(configured.Has(L"UsageId"));
    EXPECT_TRUE(collector.WaitFor(1, 1000).empty());
}

TEST(UsageStats, SettingsComeFromTheKeyWithDefaultsForIdAndSecret) {
    ScratchKey key;
    // With an empty key, the endpoint is empty and the id and secret fall back to the defaults
    // passed in.
    UsageSettings s = ReadUsageSettings(HKEY_CURRENT_USER, key.path, L"G-DEFAULT", L"secret");
    EXPECT_EQ(s.endpoint, L"");
    EXPECT_EQ(s.measurementId, L"G-DEFAULT");
    EXPECT_EQ(s.apiSecret, L"secret");
    key.Set(L"UsageEndpoint", L"http://127.0.0.1:9");
    key.Set(L"UsageMeasurementId", L"G-OTHER");
    key.Set(L"UsageApiSecret", L"other");
    s = ReadUsageSettings(HKEY_CURRENT_USER, key.path, L"G-DEFAULT", L"secret");
    EXPECT_EQ(s.endpoint, L"http://127.0.0.1:9");
    EXPECT_EQ(s.measurementId, L"G-OTHER");
    EXPECT_EQ(s.apiSecret, L"other");

    // Values that would be expanded count as absent: no environment text reaches a request.
    for (const wchar_t* name : {L"UsageEndpoint", L"UsageMeasurementId", L"UsageApiSecret"})
        key.SetExpandable(name, L"%USERNAME%");
    s = ReadUsageSettings(HKEY_CURRENT_USER, key.path, L"G-DEFAULT", L"secret");
    EXPECT_EQ(s.endpoint, L"");
    EXPECT_EQ(s.measurementId, L"G-DEFAULT");
    EXPECT_EQ(s.apiSecret, L"secret");
    // Nor is an expandable id used.
    const std::wstring expandableId = L"%USERNAME%" + std::wstring(22, L'0');
    // 32 characters in all, %USERNAME% (10) plus 22 zeros, so only the REG_EXPAND_SZ type, not the
    // length, can make ClientId reject it.
    key.SetExpandable(L"UsageId", expandableId);
    const auto id = ClientId(HKEY_CURRENT_USER, key.path);
    ASSERT_TRUE(id);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << *id;
}

TEST(UsageStats, TheSwitchIsOffWithAnyValueAlsoAnEmptyOne) {
    {
        ScopedVariable unset(L"ZEMBRA_SDK_NO_USAGE_STATS", nullptr);
        EXPECT_FALSE(SwitchedOffByEnvironment());
    }
    for (const wchar_t* value : {L"1", L"", L"no"}) {
        ScopedVariable set(L"ZEMBRA_SDK_NO_USAGE_STATS", value);
        // A stale "not found" from an earlier call must not read as "not set".
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        EXPECT_TRUE(SwitchedOffByEnvironment())
            << "value \"" << std::string(value, value + wcslen(value)) << "\"";
    }
}

// Nothing starts, and nothing is written, without a valid collector setting or with the switch set.
TEST(UsageStats, StartDoesNothingUnlessConfiguredAndAllowed) {
    // A reachable collector makes sending possible in every case. An empty result at the end
    // therefore shows that each case was stopped by its settings, not by the network.
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Listening());
    const std::wstring reachable = L"http://127.0.0.1:" + std::to_wstring(collector.Port());
    struct Case {
        const wchar_t* endpoint;    // null: no value
        const wchar_t* switchValue; // null: not set
    } cases[] = {
        {nullptr, nullptr},
        {L"", nullptr},
        {L"http://collect.example.net", nullptr},
        {reachable.c_str(), L""},
        {reachable.c_str(), L"1"},
    };
    for (const Case& c : cases) {
        // A fresh key and a fresh switch state for each case, so no case inherits the settings of
        // the one before.
        ScratchKey key;
        if (c.endpoint) key.Set(L"UsageEndpoint", c.endpoint);
        ScopedVariable variable(L"ZEMBRA_SDK_NO_USAGE_STATS", c.switchValue);
        Start({L"ZuviroVodazezu", L"0.1.0", HKEY_CURRENT_USER, key.path, L"G-TEST", L"secret"});
        EXPECT_FALSE(key.Has(L"UsageId")) << "case " << (&c - cases);
        TrackFeature("copy");
        // The short flush lets anything a wrongly started client queued go out before the single
        // check below.
        Flush(100);
    }
    // One check after all the cases: a request from any of them would show up here.
    EXPECT_TRUE(collector.WaitFor(1, 500).empty());
}

// The fake post blocks on the first request, so tracked events pile up behind it. With a 10-minute
// period, only a full batch or the flush wakes the sending thread.
TEST(UsageClient, BatchesOf25GoOutInOrderAndAtMost200Wait) {
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::promise<void> unblock;
    std::shared_future<void> unblocked = unblock.get_future().share();
    std::promise<void> firstArrived;
    std::atomic<int> calls{0};
    UsageClientOptions options;
    options.endpoint = {L"127.0.0.1", 9, false};
    options.requestPath = L"/p";
    options.sender = Sender;
    options.period = std::chrono::minutes(10); // only a full batch or the flush wakes the thread
    options.post = [&](const UsageEndpoint&, const std::wstring&, const std::string& body) {
        {
            std::lock_guard lock(mutex);
            bodies.push_back(body);
        }
        // calls++ == 0 holds only for the first request, which blocks until the test has queued
        // more than the limit.
        if (calls++ == 0) {
            firstArrived.set_value();
            unblocked.wait(); // the network hangs on the first request
        }
    };
    auto client = UsageClient::Start(options);
    ASSERT_TRUE(client);
    // app_start plus these 24 features make the first batch of 25, which the thread takes and then
    // blocks on.
    for (int i = 1; i <= 24; ++i)
        client->Track("f" + std::to_string(i));
    ASSERT_EQ(firstArrived.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // As the expected bodies show, an invalid name is dropped and takes no place in the queue.
    client->Track("Invalid Name");
    // 250 more are tracked while the thread is blocked. Only 200 are kept, f25 to f224, and the
    // last 50 are dropped.
    for (int i = 25; i <= 274; ++i)
        client->Track("f" + std::to_string(i));
    EXPECT_EQ(client->QueuedForTesting(), MaxQueuedEvents);
    unblock.set_value();
    // Once unblocked, the flush sends the 200 queued events as 8 batches of 25, then stops the
    // client.
    ASSERT_TRUE(client->Flush(30000));
    client->Track("late"); // a stopped client takes nothing

    std::lock_guard lock(mutex);
    // 1 + 200/25 = 9 requests: the blocked first batch and eight full batches.
    ASSERT_EQ(bodies.size(), 1u + 200u / 25u);
    std::vector<UsageEvent> expected = {{"app_start", ""}};
    for (int i = 1; i <= 24; ++i)
        expected.push_back({"feature_use", "f" + std::to_string(i)});
    EXPECT_EQ(bodies[0], RequestBody(Sender, expected));
    for (size_t b = 1; b < bodies.size(); ++b) {
        expected.clear();
        for (int i = 0; i < 25; ++i)
            expected.push_back({"feature_use", "f" + std::to_string(25 + int(b - 1) * 25 + i)});
        EXPECT_EQ(bodies[b], RequestBody(Sender, expected)) << "batch " << b;
    }
}

TEST(UsageClient, ReportsReachARealCollectorInBatches) {
    LoopbackCollector collector;
    ASSERT_TRUE(collector.Listening());
    UsageClientOptions options;
    // The client posts through PostJson, the real HTTP path, to the loopback collector.
    options.endpoint = *ParseEndpoint(L"http://127.0.0.1:" + std::to_wstring(collector.Port()));
    options.requestPath = RequestPath(L"G-K7M2PQ4XRT", L"Hq3sLm9TzpXc2Rb8wNvK_e");
    options.sender = Sender;
    options.post = [](const UsageEndpoint& to, const std::wstring& path, const std::string& body) {
        PostJson(to, path, body);
    };
    auto client = UsageClient::Start(options);
    ASSERT_TRUE(client);
    for (int i = 1; i <= 29; ++i)
        client->Track("feature_" + std::to_string(i));

    // The first 25 go at once; the other 5 with the next pass, within the 10-second period.
    const auto first = collector.WaitFor(1, 8000);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].requestLine,
              "POST /mp/collect?measurement_id=G-K7M2PQ4XRT&api_secret=Hq3sLm9TzpXc2Rb8wNvK_e HTTP/1.1");
    // Matched exactly as written, with this capitalisation and spacing, in the raw header text.
    EXPECT_NE(first[0].headers.find("Content-Type: application/json"), std::string::npos) << first[0].headers;
    std::vector<UsageEvent> expected = {{"app_start", ""}};
    for (int i = 1; i <= 24; ++i)
        expected.push_back({"feature_use", "feature_" + std::to_string(i)});
    EXPECT_EQ(first[0].body, RequestBody(Sender, expected));

    // 20 seconds leaves room beyond the 10-second period for the second pass.
    const auto both = collector.WaitFor(2, 20000);
    ASSERT_EQ(both.size(), 2u);
    expected.clear();
    for (int i = 25; i <= 29; ++i)
        expected.push_back({"feature_use", "feature_" + std::to_string(i)});
    EXPECT_EQ(both[1].body, RequestBody(Sender, expected));

    // Nothing is left: the flush sends no empty batch.
    EXPECT_TRUE(client->Flush(10000));
    // A third request would have been sent during the flush; waiting 300 ms more confirms there is
    // none.
    EXPECT_EQ(collector.WaitFor(3, 300).size(), 2u);
}

TEST(UsageClient, FlushGivesUpOnACollectorThatNeverAnswers) {
    LoopbackCollector collector(false);
    ASSERT_TRUE(collector.Listening());
    UsageClientOptions options;
    options.endpoint = *ParseEndpoint(L"http://127.0.0.1:" + std::to_wstring(collector.Port()));
    options.requestPath = L"/mp/collect";
    options.sender = Sender;
    options.post = [](const UsageEndpoint& to, const std::wstring& path, const std::string& body) {
        PostJson(to, path, body);
    };
    auto client = UsageClient::Start(options);
    ASSERT_TRUE(client);
    // The collector holds the request without an answer; the flush returns unfinished instead of
    // waiting for it.
    EXPECT_FALSE(client->Flush(1500));
    // The held request did arrive: the post was sent and is waiting on an answer that never comes.
    EXPECT_EQ(collector.WaitFor(1, 10000).size(), 1u);
    collector.Release();
    // Release closes the held connection without an answer, which ends the pending post and lets
    // the thread finish.
    EXPECT_TRUE(client->Flush(15000)); // the thread ends once the connection is gone
}

// A collector that answers with a redirect does not pass the report on, to this machine or anywhere.
TEST(UsagePost, NoRedirectIsFollowed) {
    LoopbackCollector target;
    ASSERT_TRUE(target.Listening());
    // The Location points at a second collector, so a followed redirect would show up as a request
    // there.
    const std::string location = "http://127.0.0.1:" + std::to_string(target.Port()) + "/mp/collect";
    for (const char* status :
         {"301 Moved Permanently", "302 Found", "307 Temporary Redirect", "308 Permanent Redirect"}) {
        CollectorOptions redirecting;
        // Content-Length: 0 and Connection: close make the answer complete at once; only the
        // status and Location change between cases.
        redirecting.reply = std::string("HTTP/1.1 ") + status + "\r\nLocation: " + location +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        LoopbackCollector collector(redirecting);
        ASSERT_TRUE(collector.Listening());
        const PostResult result =
            PostJson(*ParseEndpoint(L"http://127.0.0.1:" + std::to_wstring(collector.Port())), L"/p", "{}");
        EXPECT_TRUE(result.sent) << status;
        // std::stoi reads the leading digits of the status text, for example 307 from "307
        // Temporary Redirect". The result must carry the redirect status itself.
        EXPECT_EQ(result.status, uint32_t(std::stoi(status))) << status;
        // Exactly one request reached the redirecting collector, so the post was not repeated
        // there either.
        EXPECT_EQ(collector.Received().size(), 1u) << status;
    }
    // The target records a request before it answers, so one sent before PostJson returned is seen.
    EXPECT_TRUE(target.Received().empty());
}

// The answer's body is not read: a collector that sends it a byte at a time holds nothing.
TEST(UsagePost, TheAnswersBodyIsNotWaitedFor) {
    CollectorOptions trickling;
    // The reply announces 100000 body bytes but sends one. Trickle then adds one byte a second, so
    // reading the body to the end would take far longer than the 40-second wait.
    trickling.reply = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\nx";
    trickling.trickle = true;
    LoopbackCollector collector(trickling);
    ASSERT_TRUE(collector.Listening());
    // Runs on its own thread, so the test times out instead of hanging if PostJson waits for the
    // body.
    auto posted = std::async(std::launch::async, [&] {
        return PostJson(*ParseEndpoint(L"http://127.0.0.1:" + std::to_wstring(collector.Port())), L"/p",
                        "{}");
    });
    const bool returned = posted.wait_for(std::chrono::seconds(40)) == std::future_status::ready;
    collector.Release(); // the collector stops sending, so a post still reading ends as well
    EXPECT_TRUE(returned);
    const PostResult result = posted.get();
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.status, 200u);
}

// An IPv6 collector is reached: the connection needs the literal in its brackets.
TEST(UsagePost, AnIpv6LoopbackCollectorIsReached) {
    CollectorOptions ipv6;
    ipv6.ipv6 = true;
    LoopbackCollector collector(ipv6);
    // On a machine where [::1] cannot be bound, the test is skipped rather than failed.
    if (!collector.Listening()) GTEST_SKIP() << "no IPv6 loopback here";
    const auto endpoint = ParseEndpoint(L"http://[::1]:" + std::to_wstring(collector.Port()));
    ASSERT_TRUE(endpoint);
    // ParseEndpoint gives the host as ::1 without brackets, as the endpoint cases show. PostJson
    // must therefore add them for the connection and for the Host header checked below.
    const PostResult result = PostJson(*endpoint, L"/mp/collect", "{\"a\":1}");
    EXPECT_TRUE(result.sent);
    // 204 is the collector's default reply.
    EXPECT_EQ(result.status, 204u);
    const auto received = collector.WaitFor(1, 10000);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].requestLine, "POST /mp/collect HTTP/1.1");
    EXPECT_EQ(received[0].body, "{\"a\":1}");
    EXPECT_NE(received[0].headers.find("Host: [::1]:" + std::to_string(collector.Port()) + "\r\n"),
              std::string::npos)
        << received[0].headers;
}

} // namespace
