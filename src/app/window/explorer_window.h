// What start-up needs of the main window: open it, and hand it a test's script.
#pragma once

#include <string>

namespace App {

class ExplorerWindow {
public:
    virtual ~ExplorerWindow() = default;
    virtual bool Open(int nCmdShow, const std::wstring& path, bool newWindow) = 0;
    virtual void RunScript(const std::wstring& script) = 0;
};

} // namespace App
