/*
 * Builds and checks the parts of a usage request: feature-name validation, JSON quoting, the
 * request body, the percent-encoded collect path and the endpoint parser, plus hexadecimal and
 * UTF-8 helpers. RequestBody passes every string through QuoteJson, and RequestPath passes each
 * setting through Utf8 and then PercentEncoded. ParseEndpoint accepts only a scheme, a host and a
 * port, and allows plain http only to a loopback host.
 */
#include "usage/usage_report.h"

#include <windows.h>

namespace Zembra::Usage {

namespace {

constexpr char Hex[] = "0123456789abcdef";
constexpr char UpperHex[] = "0123456789ABCDEF";

bool IsUnreserved(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
           c == L'_' || c == L'.' || c == L'~';
}

std::wstring PercentEncoded(std::wstring_view value) {
    std::wstring out;
    for (unsigned char byte : Utf8(value)) {
        // Only ASCII bytes can be unreserved, so every byte of a multi-byte UTF-8 sequence is
        // escaped, and é (C3 A9) becomes %C3%A9.
        if (byte < 0x80 && IsUnreserved(wchar_t(byte))) {
            out += wchar_t(byte);
        } else {
            out += L'%';
            out += wchar_t(UpperHex[byte >> 4]);
            out += wchar_t(UpperHex[byte & 15]);
        }
    }
    return out;
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        // Only ASCII letters are folded, so the comparison does not depend on the locale.
        if (x >= L'A' && x <= L'Z') x = wchar_t(x + 32);
        if (y >= L'A' && y <= L'Z') y = wchar_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

bool IsLoopbackHost(std::wstring_view host) {
    // The host compared here has no brackets, because ParseEndpoint strips them from an IPv6
    // literal before calling.
    return host == L"127.0.0.1" || host == L"::1" || EqualsAsciiNoCase(host, L"localhost");
}

// Letters, digits, '-' and '.': a name or an IPv4 address, nothing that could end the host.
bool IsHostCharacter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-' ||
           c == L'.';
}

} // namespace

bool IsValidFeatureName(std::string_view name) {
    // The length is checked first, so the empty name and any name of 41 characters or more fail
    // without a scan.
    if (name.empty() || name.size() > MaxFeatureNameLength) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string QuoteJson(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += Hex[byte >> 4];
            out += Hex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string RequestBody(const UsageSender& sender, const std::vector<UsageEvent>& events) {
    // Every string field goes through QuoteJson. The fixed parts, including the constant
    // engagement_time_msec, are written literally.
    std::string body = "{\"client_id\":" + QuoteJson(sender.clientId);
    body += ",\"device\":{\"category\":\"desktop\",\"operating_system\":\"Windows\"";
    if (!sender.osVersion.empty()) body += ",\"operating_system_version\":" + QuoteJson(sender.osVersion);
    if (!sender.language.empty()) body += ",\"language\":" + QuoteJson(sender.language);
    body += "},\"events\":[";
    bool first = true;
    for (const UsageEvent& e : events) {
        if (!first) body += ',';
        first = false;
        body += "{\"name\":" + QuoteJson(e.name);
        body += ",\"params\":{\"program\":" + QuoteJson(sender.program);
        body += ",\"version\":" + QuoteJson(sender.version);
        if (!e.feature.empty()) body += ",\"feature\":" + QuoteJson(e.feature);
        body += ",\"session_id\":" + QuoteJson(sender.sessionId);
        body += ",\"engagement_time_msec\":100}}";
    }
    body += "]}";
    return body;
}

std::wstring RequestPath(std::wstring_view measurementId, std::wstring_view apiSecret) {
    // Each value is converted to UTF-8 and then encoded, so a secret "a&b" goes out as a%26b.
    return L"/mp/collect?measurement_id=" + PercentEncoded(measurementId) + L"&api_secret=" +
           PercentEncoded(apiSecret);
}

std::optional<UsageEndpoint> ParseEndpoint(std::wstring_view url) {
    UsageEndpoint endpoint;
    // Only the first "://" counts. Anything after it that is not a host or port makes the parse
    // fail below.
    const size_t schemeEnd = url.find(L"://");
    if (schemeEnd == std::wstring_view::npos) return std::nullopt;
    const std::wstring_view scheme = url.substr(0, schemeEnd);
    if (EqualsAsciiNoCase(scheme, L"https")) {
        endpoint.secure = true;
        endpoint.port = 443;
    } else if (EqualsAsciiNoCase(scheme, L"http")) {
        endpoint.secure = false;
        endpoint.port = 80;
    } else {
        return std::nullopt;
    }
    std::wstring_view rest = url.substr(schemeEnd + 3);
    // Only one trailing '/' is dropped. A path or a second slash then fails the host check, or the
    // check for ':' after the bracket.
    if (!rest.empty() && rest.back() == L'/') rest.remove_suffix(1);
    std::wstring_view host;
    std::wstring_view port;
    if (!rest.empty() && rest.front() == L'[') {
        // An IPv6 literal in brackets.
        const size_t close = rest.find(L']');
        if (close == std::wstring_view::npos) return std::nullopt;
        // close - 1 skips the '['. For "[::1]:8080", the host is "::1" and the port is "8080".
        host = rest.substr(1, close - 1);
        std::wstring_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != L':') return std::nullopt;
            port = after.substr(1);
            if (port.empty()) return std::nullopt;
        }
        // Only hex digits and ':' pass, so a zone id with '%' or an embedded IPv4 address with
        // dots is refused.
        for (wchar_t c : host)
            if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F') ||
                  c == L':'))
                return std::nullopt;
    } else {
        const size_t colon = rest.find(L':');
        // substr with npos takes the whole rest as the host, so a URL without ':' keeps the
        // scheme's default port.
        host = rest.substr(0, colon);
        if (colon != std::wstring_view::npos) {
            port = rest.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
        for (wchar_t c : host)
            if (!IsHostCharacter(c)) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    if (!port.empty()) {
        uint32_t value = 0;
        // At most five digits keeps value below 100000, so the multiplication cannot overflow
        // before the range check.
        if (port.size() > 5) return std::nullopt;
        for (wchar_t c : port) {
            if (c < L'0' || c > L'9') return std::nullopt;
            value = value * 10 + uint32_t(c - L'0');
        }
        // Port 0 is refused as well as values above 65535, such as "70000".
        if (value == 0 || value > 65535) return std::nullopt;
        endpoint.port = uint16_t(value);
    }
    if (!endpoint.secure && !IsLoopbackHost(host)) return std::nullopt;
    endpoint.host = std::wstring(host);
    return endpoint;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += Hex[bytes[i] >> 4];
        out += Hex[bytes[i] & 15];
    }
    return out;
}

std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    // The first call only asks for the size. The second fills a string of exactly that many bytes.
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    // A failed conversion gives the empty string rather than partial text.
    if (n <= 0) return {};
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace Zembra::Usage
