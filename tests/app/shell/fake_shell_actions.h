// Shell services that record each call, in order, instead of acting: the code before them runs as a
// user's click runs it, and a test reads what reached the shell.
#pragma once

#include "app/shell/shell_actions.h"

#include <set>
#include <string>
#include <vector>

namespace ShellTest {

class FakeShellActions : public App::Shell::ShellActions {
public:
    enum class Kind { OpenFile, Properties, Drag, Verb };
    struct Call {
        Kind kind = Kind::OpenFile;
        HWND owner = nullptr;
        std::vector<std::wstring> paths; // the file opened, the items of properties or a drag
        std::wstring folder;             // the working folder of an open or a verb
        std::wstring verb;               // a verb's canonical name
        bool controlHeld = false, shiftAtOpening = false;
    };

    bool OpenFile(HWND owner, const std::wstring& path, const std::wstring& directory) override {
        Call call;
        call.kind = Kind::OpenFile;
        call.owner = owner;
        call.paths = {path};
        call.folder = directory;
        calls.push_back(call);
        return true;
    }
    void ShowProperties(HWND owner, const std::vector<std::wstring>& paths) override {
        Call call;
        call.kind = Kind::Properties;
        call.owner = owner;
        call.paths = paths;
        calls.push_back(call);
    }
    uint32_t StartDrag(HWND owner, const std::vector<std::wstring>& paths) override {
        Call call;
        call.kind = Kind::Drag;
        call.owner = owner;
        call.paths = paths;
        calls.push_back(call);
        return dragEffect;
    }
    void InvokeVerb(const App::Shell::ShellVerbCall& verb) override {
        Call call;
        call.kind = Kind::Verb;
        call.owner = verb.owner;
        call.folder = verb.folder;
        call.verb = verb.verb;
        call.controlHeld = verb.controlHeld;
        call.shiftAtOpening = verb.shiftAtOpening;
        calls.push_back(call);
    }
    bool KeyHeld(int virtualKey) override { return heldKeys.count(virtualKey) != 0; }

    std::vector<Call> calls;
    std::set<int> heldKeys; // the keys KeyHeld reports down
    uint32_t dragEffect = 0;
};

} // namespace ShellTest
