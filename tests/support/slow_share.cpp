/*
 * Runs a Python file system on the host through the compatibility layer and talks to it only
 * through marker files. Mount starts the script with a shell command and waits for its ready or
 * gone file. Unmount asks fusermount to detach the mount and then waits for the gone file.
 * Requests parses the script's tab-separated log. Host paths come from HostPath, which asks the
 * layer's kernel32 export for a path's host name.
 */
#include "support/slow_share.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace TestSupport {

namespace {

using UnixNameOf = char*(CDECL*)(LPCWSTR);

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    // Measures first, then converts into a string of that size.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    // Shell single-quoting: a quote inside closes the string, is escaped and reopens it, so it's
    // becomes 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts a shell command of the host; the compatibility layer runs host programs it is given.
bool StartHost(const std::string& command) {
    std::wstring line = L"Z:\\bin\\sh -c \"" + Widen(command) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    // The handles are closed at once, so the caller learns only that the shell started and waits
    // through marker files instead.
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

// Waits until one of the files exists; the index of the first that does, or -1 on time-out.
int WaitForFile(const std::vector<std::wstring>& files, DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        // Checked in list order, so when both exist the earlier file's index wins; at least one
        // check happens even with a zero time-out.
        for (size_t i = 0; i < files.size(); ++i)
            if (Exists(files[i])) return int(i);
        if (GetTickCount64() >= end) return -1;
        // Polls every 20 ms.
        Sleep(20);
    }
}

// Runs a host command to its end (at most the time given); true when it finished.
bool RunHost(const std::string& command, const std::wstring& doneMarker, DWORD milliseconds) {
    DeleteFileW(doneMarker.c_str());
    // ; rather than && makes the marker appear whether or not the command succeeded, so done means
    // only that it finished.
    if (!StartHost(command + "; touch " + Quoted(HostPath(doneMarker)))) return false;
    const bool done = WaitForFile({doneMarker}, milliseconds) == 0;
    DeleteFileW(doneMarker.c_str());
    return done;
}

} // namespace

std::string HostPath(const std::wstring& path) {
    const auto unixName = reinterpret_cast<UnixNameOf>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(path.c_str());
    if (!name) return {};
    std::string out = name;
    // The returned name lives on the process heap and is freed here after it is copied.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

std::wstring SlowShare::Mount(const std::wstring& backing, const std::wstring& mount,
                              const std::wstring& slow, double delaySeconds, const std::wstring& program) {
    const std::string hostBacking = HostPath(backing), hostMount = HostPath(mount);
    if (hostBacking.empty() || hostMount.empty())
        return L"not under the compatibility layer: there is no host file system to mount";
    if (!Exists(L"Z:\\usr\\bin\\python3") || !Exists(L"Z:\\bin\\fusermount"))
        return L"the host lacks /usr/bin/python3 or fusermount (the packages fuse and python3-fusepy)";
    // Marker names derive from the mount: for C:\t\m they are C:\t\m.share.log, .ready, .gone and
    // .err.
    const std::wstring base = mount + L".share";
    mount_ = mount;
    log_ = base + L".log";
    ready_ = base + L".ready";
    gone_ = base + L".gone";
    const std::wstring errors = base + L".err";
    // Stale markers from an earlier run are removed so they cannot satisfy the wait below.
    for (const std::wstring& f : {log_, ready_, gone_, errors})
        DeleteFileW(f.c_str());
    char delay[32];
    // Three decimals, so 0.5 becomes 0.500.
    snprintf(delay, sizeof(delay), "%.3f", delaySeconds);
    std::string slowPath = "/";
    // The slow folder becomes a host-style path below the mount root, so data\slow gives
    // /data/slow.
    for (wchar_t c : slow)
        slowPath += c == L'\\' ? '/' : char(c);
    std::string programName;
    for (wchar_t c : program)
        programName += char(c);
    // The script's output goes to the .err file, and the trailing touch of .gone runs when the
    // script exits, whether it mounted or not.
    const std::string command = "/usr/bin/python3 " + Quoted(ZV_SLOW_SHARE_SCRIPT) + " " +
                                Quoted(hostBacking) + " " + Quoted(hostMount) + " --slow " +
                                Quoted(slowPath) + " --delay " + delay + " --log " + Quoted(HostPath(log_)) +
                                " --program " + Quoted(programName) + " --ready " + Quoted(HostPath(ready_)) +
                                " >" + Quoted(HostPath(errors)) + " 2>&1; touch " + Quoted(HostPath(gone_));
    if (!StartHost(command)) return L"the host's shell could not be started";
    // 0 means ready, 1 means the script already ended, and -1 means the 20 s ran out.
    const int which = WaitForFile({ready_, gone_}, 20000);
    if (which != 0) {
        std::wstring reason = Widen(ReadAll(errors));
        DeleteFileW(errors.c_str());
        if (which < 0) {
            mounted_ = true; // it may still come up: take it down again
            Unmount();
            return L"the file system did not mount within 20 s " + reason;
        }
        return L"the file system could not be mounted: " + reason;
    }
    DeleteFileW(errors.c_str());
    mounted_ = true;
    return {};
}

void SlowShare::Unmount() {
    if (!mounted_) return;
    // Cleared first so a second call, such as the destructor's, does nothing.
    mounted_ = false;
    const std::string hostMount = Quoted(HostPath(mount_));
    // A program still waiting in a request keeps the mount busy: then it is detached lazily.
    RunHost("fusermount -u " + hostMount + " 2>/dev/null || fusermount -u -z " + hostMount, mount_ + L".done",
            10000);
    // If the script has not exited within 10 s, the ready file's content is read as its process
    // id, which is killed before a lazy unmount.
    if (WaitForFile({gone_}, 10000) != 0) {
        const std::string pid = ReadAll(ready_);
        RunHost("kill -9 " + std::to_string(std::atoi(pid.c_str())) + "; fusermount -u -z " + hostMount,
                mount_ + L".done", 10000);
    }
}

std::vector<ShareRequest> SlowShare::Requests() const {
    std::vector<ShareRequest> requests;
    std::istringstream lines(ReadAll(log_));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        std::string field;
        while (std::getline(parts, field, '\t'))
            fields.push_back(field);
        // Lines without exactly eight fields are skipped; fields 0 and 4 are not used.
        if (fields.size() != 8) continue;
        ShareRequest r;
        r.process = unsigned(std::strtoul(fields[1].c_str(), nullptr, 10));
        r.thread = unsigned(std::strtoul(fields[2].c_str(), nullptr, 10));
        r.processName = Widen(fields[3]);
        r.operation = Widen(fields[5]);
        r.path = Widen(fields[6]);
        // Only the exact text 1 marks a delayed request.
        r.delayed = fields[7] == "1";
        requests.push_back(std::move(r));
    }
    return requests;
}

} // namespace TestSupport
