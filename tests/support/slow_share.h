// A folder that answers like a hung network share, for tests of the real program: a file system of
// the host (tests/fixtures/slow_share.py) mounted over a scratch folder, delaying every request
// below one of its folders and logging each request with the thread that made it. Only where the
// program runs under the compatibility layer on a host that can mount such a file system.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct ShareRequest {
    unsigned process = 0; // the host's process id
    unsigned thread = 0;  // the host's id of the requesting thread; equals process for its first thread
    std::wstring processName, operation, path;
    bool delayed = false;
};

class SlowShare {
public:
    SlowShare() = default;
    ~SlowShare() { Unmount(); }
    SlowShare(const SlowShare&) = delete;
    SlowShare& operator=(const SlowShare&) = delete;

    // Mounts `mount` (an empty folder) over `backing`; requests below `backing`'s subfolder `slow`
    // made by processes whose name starts with `program` wait `delaySeconds`. Empty on success,
    // otherwise why this machine cannot mount it.
    std::wstring Mount(const std::wstring& backing, const std::wstring& mount, const std::wstring& slow,
                       double delaySeconds, const std::wstring& program);
    // Unmounts (also while requests still wait) and waits for the file system to end.
    void Unmount();

    // Every request so far, in order; paths relative to the mount, starting with '/'.
    std::vector<ShareRequest> Requests() const;
    // The log the requests are read from (tab-separated lines; see the file system's script).
    const std::wstring& LogPath() const { return log_; }

private:
    std::wstring mount_, log_, ready_, gone_;
    bool mounted_ = false;
};

// The host's form of a path of this machine; empty when it has none (not under the compatibility
// layer).
std::string HostPath(const std::wstring& path);

} // namespace TestSupport
