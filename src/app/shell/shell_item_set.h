// Paths turned into the shell's item identifiers, the form every shell call of this folder takes.
#pragma once

#include "platform/com.h"
#include "platform/shell_items.h"

#include <shobjidl.h>

#include <string>
#include <vector>

namespace App::Shell {

class ShellItemSet {
public:
    // "::pc" stands for This PC; every other text is parsed as the shell parses a typed path.
    explicit ShellItemSet(const std::vector<std::wstring>& paths);

    // True when the shell parsed every path given (and there was at least one). A set with gaps
    // must not be operated on: the caller would report success for items it never touched.
    bool Complete() const { return !lists_.empty() && missing_ == 0; }
    size_t Count() const { return lists_.size(); }
    size_t Missing() const { return missing_; }
    bool DifferentParents() const { return differentParents_; }

    // The items as one array for the shell's operations; null when empty or on failure.
    Zembra::ComPtr<IShellItemArray> ItemArray() const;
    // The shell's data object for the items (clipboard, drag, properties); null on failure.
    Zembra::ComPtr<IDataObject> DataObject(HWND owner) const;
    // The shell's context menu of the items; null when they have different parents or on failure.
    Zembra::ComPtr<IContextMenu> ContextMenu(HWND owner) const;

private:
    std::vector<PCUITEMID_CHILD> Children() const;

    std::vector<Zembra::ItemIdList> lists_;
    size_t missing_ = 0;
    bool differentParents_ = false;
    Zembra::ComPtr<IShellFolder> parent_; // set when the items share one parent
};

} // namespace App::Shell
