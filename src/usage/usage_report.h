// What a usage report holds and how it is written: the events, the JSON body of one request, the
// request's path and where it goes. Pure functions, so every byte sent can be checked without a
// network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zembra::Usage {

struct UsageEvent {
    std::string name;    // "app_start" or "feature_use"
    std::string feature; // empty for "app_start"
};

// Who sends: the same for every request of a process.
struct UsageSender {
    std::string clientId;
    std::string sessionId;
    std::string program;
    std::string version;
    std::string language;  // empty when unknown
    std::string osVersion; // empty when unknown
};

// Where requests go: "https://host[:port]", or plain http for a collector on this machine.
struct UsageEndpoint {
    std::wstring host;
    uint16_t port = 443;
    bool secure = true;
};

// The most events one request carries, the most that wait in memory, and the longest feature name.
inline constexpr size_t EventsPerRequest = 25;
inline constexpr size_t MaxQueuedEvents = 200;
inline constexpr size_t MaxFeatureNameLength = 40;

// 1 to 40 characters, each a lower-case ASCII letter, a digit or '_'.
bool IsValidFeatureName(std::string_view name);

// The text in double quotes: '"' and '\' escaped with a backslash, bytes below 0x20 as \u00xx,
// every other byte (also those of multi-byte characters) as it is.
std::string QuoteJson(std::string_view text);

// The body of one request carrying events (a batch of at most EventsPerRequest).
std::string RequestBody(const UsageSender& sender, const std::vector<UsageEvent>& events);

// "/mp/collect?measurement_id=...&api_secret=...": both values are settings, so every byte but
// the unreserved ones is percent-encoded and cannot add or change a parameter.
std::wstring RequestPath(std::wstring_view measurementId, std::wstring_view apiSecret);

// Parses the configured endpoint: a scheme, a host and an optional port, nothing else (a trailing
// '/' is allowed). https anywhere; http only to a loopback host (127.0.0.1, [::1], localhost), so a
// report never crosses a network in the clear. Empty when the text is not such a URL.
std::optional<UsageEndpoint> ParseEndpoint(std::wstring_view url);

// Bytes as lower-case hexadecimal, high nibble first.
std::string HexBytes(const uint8_t* bytes, size_t count);

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string Utf8(std::wstring_view text);

} // namespace Zembra::Usage
