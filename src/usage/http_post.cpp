#include "usage/http_post.h"

#include <windows.h>
#include <winhttp.h>

namespace Zembra::Usage {

namespace {

constexpr DWORD TimeoutMs = 5000;

struct InternetHandle {
    HINTERNET handle = nullptr;
    explicit InternetHandle(HINTERNET h) : handle(h) {}
    ~InternetHandle() {
        if (handle) WinHttpCloseHandle(handle);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    explicit operator bool() const { return handle != nullptr; }
};

// The host as the connection takes it: an IPv6 literal goes in its brackets.
std::wstring ConnectHost(const std::wstring& host) {
    return host.find(L':') != std::wstring::npos ? L"[" + host + L"]" : host;
}

} // namespace

PostResult PostJson(const UsageEndpoint& endpoint, const std::wstring& path, const std::string& body) {
    PostResult result;
    InternetHandle session(WinHttpOpen(L"ZembraSDK", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        // Systems before Windows 8.1 know no automatic proxy type.
        session.handle = WinHttpOpen(L"ZembraSDK", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                     WINHTTP_NO_PROXY_BYPASS, 0);
        if (!session) return result;
    }
    WinHttpSetTimeouts(session.handle, TimeoutMs, TimeoutMs, TimeoutMs, TimeoutMs);
    InternetHandle connection(
        WinHttpConnect(session.handle, ConnectHost(endpoint.host).c_str(), endpoint.port, 0));
    if (!connection) return result;
    InternetHandle request(WinHttpOpenRequest(connection.handle, L"POST", path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              endpoint.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return result;
    // A redirect would carry the report to a host nobody configured, and from a loopback address
    // on to any plain-http one.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    if (!WinHttpSetOption(request.handle, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof(never))) {
        DWORD disable = WINHTTP_DISABLE_REDIRECTS;
        if (!WinHttpSetOption(request.handle, WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof(disable)))
            return result;
    }
    static constexpr wchar_t Header[] = L"Content-Type: application/json\r\n";
    if (!WinHttpSendRequest(request.handle, Header, DWORD(-1), const_cast<char*>(body.data()),
                            DWORD(body.size()), DWORD(body.size()), 0))
        return result;
    if (!WinHttpReceiveResponse(request.handle, nullptr)) return result;
    result.sent = true;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (WinHttpQueryHeaders(request.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                            WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        result.status = status;
    // The answer's body is never read: a collector that trickles it could hold the thread for hours.
    return result;
}

} // namespace Zembra::Usage
