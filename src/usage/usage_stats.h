// Anonymous usage statistics: that the program started and which commands were used, posted in
// the background to a collector the settings name. Off unless configured: without a valid
// "UsageEndpoint" setting, or with ZEMBRA_SDK_NO_USAGE_STATS set (to any value, also an empty one),
// nothing starts, no thread runs and nothing is written.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Zembra::Usage {

struct UsageStatsOptions {
    std::wstring product;
    std::wstring version;
    HKEY rootKey = HKEY_CURRENT_USER;
    std::wstring settingsKey;
    // Used when the settings key holds no UsageMeasurementId / UsageApiSecret value.
    std::wstring measurementId;
    std::wstring apiSecret;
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

// The settings under root\key, with the defaults for an absent id or secret.
UsageSettings ReadUsageSettings(HKEY root, const std::wstring& key, const std::wstring& defaultMeasurementId,
                                const std::wstring& defaultApiSecret);

// The anonymous id of this user: the stored UsageId when it has 32 characters; otherwise a new
// random one, stored.
std::string ClientId(HKEY root, const std::wstring& key);

} // namespace Zembra::Usage
