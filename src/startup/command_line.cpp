/*
 * Turns the program's arguments into a CommandLine: the --new-window switch and at most one folder
 * to open. ParseCommandLine splits the process's command line with CommandLineToArgvW, copies the
 * pieces and frees the array before handing them to ParseArguments.
 */
#include "startup/command_line.h"

#include "explorer/paths.h"

#include <shellapi.h>
#include <windows.h>

namespace App {

namespace Ex = Zembra::Explorer;

CommandLine ParseArguments(const std::vector<std::wstring>& arguments) {
    CommandLine result;
    // Index 0 is the program and is skipped.
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (argument == L"--new-window") {
            result.newWindow = true;
            continue;
        }
        // The switch is tested first, so it counts even after a path was found. After that only
        // the first usable path counts; empty arguments and any other argument starting with '-'
        // are ignored.
        if (!result.path.empty() || argument.empty() || argument[0] == L'-') continue;

        wchar_t current[520] = {};
        // If the current directory is longer than the buffer, n is the size it would need, 520 or
        // more, and an empty directory is passed on.
        DWORD n = GetCurrentDirectoryW(520, current);
        std::wstring currentDirectory = (n > 0 && n < 520) ? current : L"";
        // Resolved as given: a folder named "notes " is not its look-alike "notes".
        std::wstring resolved = Ex::ResolveLocation(argument, currentDirectory);
        switch (Ex::PathKind(resolved)) {
        case 2: result.path = resolved; break;
        case 1: result.path = Ex::ParentLocation(resolved); break;
        default: break; // missing: a later argument may still name the folder
        }
    }
    return result;
}

CommandLine ParseCommandLine() {
    int count = 0;
    LPWSTR* raw = CommandLineToArgvW(GetCommandLineW(), &count);
    // A failed split gives an empty CommandLine, with no path and no new window.
    if (!raw) return {};
    std::vector<std::wstring> arguments(raw, raw + count);
    LocalFree(raw);
    return ParseArguments(arguments);
}

} // namespace App
