// Anonymous usage statistics: that the program started and which commands were used, posted in
// the background to a collector the settings name. Off unless configured: without a valid
// "UsageEndpoint" setting, or with ZEMBRA_SDK_NO_USAGE_STATS set (to any value, also an empty one),
// nothing starts, no thread runs and nothing is written.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zembra::Usage {

// Fills count bytes from a random source; false when it has none to give.
using RandomBytes = bool (*)(uint8_t* bytes, size_t count);

// The system's preferred random number generator.
bool SystemRandomBytes(uint8_t* bytes, size_t count);

struct UsageStatsOptions {
    std::wstring product;
    std::wstring version;
    HKEY rootKey = HKEY_CURRENT_USER;
    std::wstring settingsKey;
    // Used when the settings key holds no UsageMeasurementId / UsageApiSecret value.
    std::wstring measurementId;
    std::wstring apiSecret;
    // Where a new client id comes from; without random bytes nothing starts.
    RandomBytes random = SystemRandomBytes;
};

// The settings that say where reports go (REG_SZ values of the settings key).
struct UsageSettings {
    std::wstring endpoint;
    std::wstring measurementId;
    std::wstring apiSecret;
};

// Starts the process's one client, once. Returns at once when statistics are off.
void Start(const UsageStatsOptions& options);

// Queues one feature use; nothing when statistics are off or the name is not valid.
void TrackFeature(std::string_view name);

// Sends what is left, waiting at most timeoutMs; returns at once when nothing was started.
void Flush(int timeoutMs);

// Whether ZEMBRA_SDK_NO_USAGE_STATS switches statistics off: it exists, with any value.
bool SwitchedOffByEnvironment();

// The settings under root\key, with the defaults for an absent id or secret. Only REG_SZ values
// count: one of another type (also REG_EXPAND_SZ) is taken as absent.
UsageSettings ReadUsageSettings(HKEY root, const std::wstring& key, const std::wstring& defaultMeasurementId,
                                const std::wstring& defaultApiSecret);

// The anonymous id of this user: the stored UsageId when it is 32 lower-case hexadecimal digits;
// otherwise a new one from 16 random bytes, stored. Empty when the random source gives nothing.
std::optional<std::string> ClientId(HKEY root, const std::wstring& key,
                                    RandomBytes random = SystemRandomBytes);

} // namespace Zembra::Usage
