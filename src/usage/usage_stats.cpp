/*
 * Sets up usage statistics for the process. Start checks the environment switch and reads the
 * endpoint and collect settings from the registry. It then loads or creates a random client id
 * there, gathers session, language and OS details, and starts one UsageClient that posts through
 * PostJson. The client lives in processClient under clientMutex. TrackFeature and Flush copy the
 * pointer under the lock and call the client outside it, so a slow Flush does not hold the lock.
 * Calls made before a successful Start do nothing.
 */
#include "usage/usage_stats.h"

#include "usage/http_post.h"
#include "usage/usage_client.h"
#include "usage/usage_report.h"

#include <bcrypt.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace Zembra::Usage {

namespace {

std::mutex clientMutex;
std::shared_ptr<UsageClient> processClient; // made by the first Start, never ended before exit

// A REG_SZ value as stored. A REG_EXPAND_SZ one is refused rather than expanded, so that no
// environment text (a user name in %USERNAME%) can reach a request.
std::optional<std::wstring> ReadString(HKEY key, const wchar_t* name) {
    constexpr DWORD Flags = RRF_RT_REG_SZ | RRF_NOEXPAND;
    DWORD bytes = 0;
    LSTATUS status = RegGetValueW(key, nullptr, name, Flags, nullptr, nullptr, &bytes);
    std::vector<wchar_t> buffer;
    // The value can grow between the size query and the read, which then answers ERROR_MORE_DATA
    // with the new size. The loop retries up to eight times before it gives up.
    for (int attempt = 0; attempt < 8 && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA); ++attempt) {
        // One wchar_t beyond the reported size leaves room for a terminator.
        buffer.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = DWORD(buffer.size() * sizeof(wchar_t));
        status = RegGetValueW(key, nullptr, name, Flags, nullptr, buffer.data(), &bytes);
        if (status == ERROR_SUCCESS) {
            std::wstring value(buffer.data(), bytes / sizeof(wchar_t));
            // bytes counts the terminator and any stored trailing nulls, so these are trimmed from
            // the returned text.
            while (!value.empty() && value.back() == L'\0')
                value.pop_back();
            return value;
        }
    }
    return std::nullopt;
}

bool IsClientId(std::wstring_view id) {
    // Only a 32-character lower-case hex string, the form ClientId writes from 16 bytes, is
    // reused. Anything else is replaced with a new id.
    if (id.size() != 32) return false;
    for (wchar_t c : id)
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    return true;
}

std::string SessionId() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr uint64_t UnixEpochTicks = 116444736000000000ull;
    // FILETIME counts 100-ns ticks since 1601. Subtracting the ticks up to 1970 and dividing by
    // 10,000,000 gives Unix seconds, which serve as the session id.
    return std::to_string((ticks - UnixEpochTicks) / 10000000ull);
}

std::string Language() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH,
                         0) <= 0)
        return {};
    std::string text = Utf8(name);
    // The locale name is lower-cased in ASCII, so en-US is sent as en-us.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return text;
}

std::string OsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    // RtlGetVersion is looked up at run time in the already-loaded ntdll. A missing module, a
    // missing export or a nonzero status gives an empty version, which RequestBody then leaves
    // out.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto get = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
    if (!get) return {};
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    if (get(&info) != 0) return {};
    return std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

} // namespace

bool SystemRandomBytes(uint8_t* bytes, size_t count) {
    // This is true only when BCryptGenRandom reports status 0. With a null algorithm handle it
    // uses the system-preferred generator.
    return BCryptGenRandom(nullptr, bytes, ULONG(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
}

bool SwitchedOffByEnvironment() {
    wchar_t buffer[2];
    // An empty value answers 0 and leaves the last error as it was: clear it first, or a stale
    // "not found" from an earlier call would switch statistics on.
    SetLastError(ERROR_SUCCESS);
    // A buffer of two wchar_t is enough, because any nonempty value returns nonzero and switches
    // statistics off, whatever its text.
    if (GetEnvironmentVariableW(L"ZEMBRA_SDK_NO_USAGE_STATS", buffer, 2) != 0) return true;
    // So a variable that is set but empty also switches statistics off. Only a missing variable
    // leaves them on.
    return GetLastError() != ERROR_ENVVAR_NOT_FOUND;
}

UsageSettings ReadUsageSettings(HKEY root, const std::wstring& key, const std::wstring& defaultMeasurementId,
                                const std::wstring& defaultApiSecret) {
    // Each value the key lacks keeps its default. The endpoint defaults to empty, which
    // ParseEndpoint rejects.
    UsageSettings settings{L"", defaultMeasurementId, defaultApiSecret};
    HKEY opened = nullptr;
    // A missing key is not an error: the defaults are returned.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return settings;
    if (auto v = ReadString(opened, L"UsageEndpoint")) settings.endpoint = *v;
    if (auto v = ReadString(opened, L"UsageMeasurementId")) settings.measurementId = *v;
    if (auto v = ReadString(opened, L"UsageApiSecret")) settings.apiSecret = *v;
    RegCloseKey(opened);
    return settings;
}

std::optional<std::string> ClientId(HKEY root, const std::wstring& key, RandomBytes random) {
    HKEY opened = nullptr;
    // The key is created if absent, so a new id can be stored. If that fails, a fresh id is still
    // made but not kept.
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        opened = nullptr;
    if (opened) {
        if (auto stored = ReadString(opened, L"UsageId"); stored && IsClientId(*stored)) {
            RegCloseKey(opened);
            return Utf8(*stored);
        }
    }
    // An id from anything but the system's random source could tell users apart by when they
    // started: without one there is no id and nothing is stored.
    uint8_t bytes[16];
    // A missing or failing random source gives no id, and Start then starts nothing.
    if (!random || !random(bytes, sizeof(bytes))) {
        if (opened) RegCloseKey(opened);
        return std::nullopt;
    }
    const std::string id = HexBytes(bytes, sizeof(bytes));
    if (opened) {
        // The id is ASCII hex, so widening each char gives the same text in UTF-16. The size
        // includes the terminator.
        const std::wstring wide(id.begin(), id.end());
        RegSetValueExW(opened, L"UsageId", 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                       DWORD((wide.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(opened);
    }
    return id;
}

void Start(const UsageStatsOptions& options) {
    // The environment is checked before the lock or the registry, so a switched-off process stores
    // no id.
    if (SwitchedOffByEnvironment()) return;
    std::lock_guard lock(clientMutex);
    // A Start that declined leaves processClient empty, so a later call tries again. Once a client
    // exists, further calls keep it even with other options.
    if (processClient) return;
    const UsageSettings settings =
        ReadUsageSettings(options.rootKey, options.settingsKey, options.measurementId, options.apiSecret);
    // Without a collector configured there is nowhere to send to: nothing starts or is stored.
    const std::optional<UsageEndpoint> endpoint = ParseEndpoint(settings.endpoint);
    if (!endpoint) return;
    const std::optional<std::string> clientId =
        ClientId(options.rootKey, options.settingsKey, options.random);
    if (!clientId) return;
    UsageClientOptions client;
    client.endpoint = *endpoint;
    client.requestPath = RequestPath(settings.measurementId, settings.apiSecret);
    client.sender = {*clientId,  SessionId(), Utf8(options.product), Utf8(options.version),
                     Language(), OsVersion()};
    client.post = [](const UsageEndpoint& to, const std::wstring& path, const std::string& body) {
        PostJson(to, path, body);
    };
    // If the thread cannot start, UsageClient::Start returns empty and processClient stays null.
    processClient = UsageClient::Start(std::move(client));
}

void TrackFeature(std::string_view name) {
    std::shared_ptr<UsageClient> client;
    {
        std::lock_guard lock(clientMutex);
        // Copying the shared_ptr under the lock keeps the client alive for the call without
        // holding clientMutex during it.
        client = processClient;
    }
    if (client) client->Track(name);
}

void Flush(int timeoutMs) {
    std::shared_ptr<UsageClient> client;
    {
        std::lock_guard lock(clientMutex);
        client = processClient;
    }
    // Flush's result is dropped. Afterwards the client refuses new events, and because
    // processClient is kept, Start will not make another one.
    if (client) client->Flush(timeoutMs);
}

} // namespace Zembra::Usage
