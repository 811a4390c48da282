#pragma once

#include <string>
#include <vector>

namespace App {

struct CommandLine {
    std::wstring path;      // a folder to open beside the restored session; empty when none
    bool newWindow = false; // "--new-window" was given
};

// The process's own command line.
CommandLine ParseCommandLine();

// The same for an argument list whose first element is the program. Relative paths resolve against
// the process's current directory.
CommandLine ParseArguments(const std::vector<std::wstring>& arguments);

} // namespace App
