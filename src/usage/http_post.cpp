#include "usage/http_post.h"

#include <windows.h>
#include <winhttp.h>

namespace Zembra::Usage {

namespace {

constexpr DWORD TimeoutMs = 5000;
constexpr size_t MaxResponseBytes = 64 * 1024;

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
    InternetHandle connection(WinHttpConnect(session.handle, endpoint.host.c_str(), endpoint.port, 0));
    if (!connection) return result;
    InternetHandle request(WinHttpOpenRequest(connection.handle, L"POST", path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              endpoint.secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return result;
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
    char piece[4096];
    for (;;) {
        DWORD read = 0;
        if (!WinHttpReadData(request.handle, piece, sizeof(piece), &read) || read == 0) break;
        const size_t room = MaxResponseBytes - result.body.size();
        result.body.append(piece, std::min<size_t>(read, room));
        if (result.body.size() >= MaxResponseBytes) break;
    }
    return result;
}

} // namespace Zembra::Usage
