// The commands a script's step holds, each "name=argument", and what each does to the window it
// drives: a table from the command's name to a small handler. A name that is a number runs the
// window's command with that id, as its menu item would.
#pragma once

#include "automation/script_target.h"

#include <string>

namespace App {

// Runs one command. One that cannot run (a key no keyboard has) is reported on the debugger's
// channel and the standard error; unknown names and missing numbers do nothing.
void RunScriptCommand(ScriptTarget& target, const std::wstring& command);

// Whether the name is one of the table's (numbers aside).
bool IsScriptCommandName(const std::wstring& name);

} // namespace App
