// The main window's session: restored from the session file when the window opens (layout, panes
// and their tabs, proportions, the active pane and the window's toggles), and saved two seconds after
// a change and at the close. A file that exists but could not be read is never written over.
#pragma once

#include <string>

namespace App {

class MainWindow;

class WindowSession {
public:
    static void Restore(MainWindow& w, const std::wstring& startPath);
    static void Schedule(MainWindow& w);
    static void Save(MainWindow& w);
    // Where a pane without a saved place starts: This PC, then the profile, desktop, documents and
    // downloads folders.
    static std::wstring StartLocation(int paneNumber);
};

} // namespace App
