/*
 * Turns paths into absolute item identifier lists, counting the paths that fail to parse. It then
 * checks whether all parsed items share one parent and, when they do, binds that parent's
 * IShellFolder. When the parent is bound, ItemArray and DataObject go through it with each item's
 * last identifier; otherwise they use the absolute lists. ContextMenu works only with the bound
 * parent.
 */
#include "app/shell/shell_item_set.h"

#include "explorer/paths.h"

#include <shlobj.h>

namespace App::Shell {

using Zembra::ComPtr;
using Zembra::ItemIdList;

namespace {

// The This PC location maps to the Computer known folder, an empty path to null, and anything else
// is parsed. The raw list is wrapped before the FAILED check, so whatever the call returned is
// freed even on failure.
ItemIdList ParseItem(const std::wstring& path) {
    if (path == Zembra::Explorer::ThisPcLocation) {
        PIDLIST_ABSOLUTE raw = nullptr;
        HRESULT hr = SHGetKnownFolderIDList(FOLDERID_ComputerFolder, 0, nullptr, &raw);
        ItemIdList list(raw);
        if (FAILED(hr)) return nullptr;
        return list;
    }
    if (path.empty()) return nullptr;
    return Zembra::ParseDisplayName(path);
}

// The list without its last identifier, as a new list.
ItemIdList ParentList(PCIDLIST_ABSOLUTE list) {
    // Copies the list so the item's own identifier is untouched, then trims the copy in place: the
    // list of C:\a\b.txt gives that of C:\a. The result is null when the copy fails.
    ItemIdList parent(ILClone(list));
    if (parent) ILRemoveLastID(parent.get());
    return parent;
}

} // namespace

ShellItemSet::ShellItemSet(const std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) {
        if (ItemIdList list = ParseItem(path))
            lists_.push_back(std::move(list));
        else
            ++missing_;
    }
    if (lists_.empty()) return;
    ItemIdList firstParent = ParentList(lists_.front().get());
    // Stops at the first mismatch; a parent that could not be copied counts as different. With a
    // single item the loop does not run and the item's parent is bound.
    for (size_t i = 1; i < lists_.size() && !differentParents_; ++i) {
        ItemIdList parent = ParentList(lists_[i].get());
        differentParents_ = !firstParent || !parent || !ILIsEqual(firstParent.get(), parent.get());
    }
    if (!differentParents_) {
        PCUITEMID_CHILD child = nullptr;
        // All items share this parent, so binding the first item's parent serves them all. A
        // failed bind leaves parent_ null, so ContextMenu returns null.
        if (FAILED(SHBindToParent(lists_.front().get(), IID_IShellFolder, parent_.PutVoid(), &child))) parent_ = nullptr;
    }
}

std::vector<PCUITEMID_CHILD> ShellItemSet::Children() const {
    std::vector<PCUITEMID_CHILD> children;
    children.reserve(lists_.size());
    // ILFindLastID points into the item's own list, so the children stay valid only while lists_
    // holds those lists.
    for (const ItemIdList& list : lists_) children.push_back(ILFindLastID(list.get()));
    return children;
}

ComPtr<IShellItemArray> ShellItemSet::ItemArray() const {
    ComPtr<IShellItemArray> items;
    if (lists_.empty()) return items;
    HRESULT hr;
    if (parent_) {
        std::vector<PCUITEMID_CHILD> children = Children();
        hr = SHCreateShellItemArray(nullptr, parent_.Get(), UINT(children.size()), children.data(), items.Put());
    } else {
        std::vector<PCIDLIST_ABSOLUTE> absolute;
        for (const ItemIdList& list : lists_) absolute.push_back(list.get());
        hr = SHCreateShellItemArrayFromIDLists(UINT(absolute.size()), absolute.data(), items.Put());
    }
    if (FAILED(hr)) return nullptr;
    return items;
}

ComPtr<IDataObject> ShellItemSet::DataObject(HWND owner) const {
    ComPtr<IDataObject> object;
    if (lists_.empty()) return object;
    if (parent_) {
        std::vector<PCUITEMID_CHILD> children = Children();
        if (FAILED(parent_->GetUIObjectOf(owner, UINT(children.size()), children.data(), IID_IDataObject, nullptr,
                                          object.PutVoid())))
            return nullptr;
        return object;
    }
    ComPtr<IShellItemArray> items = ItemArray();
    if (!items || FAILED(items->BindToHandler(nullptr, BHID_DataObject, IID_IDataObject, object.PutVoid())))
        return nullptr;
    return object;
}

ComPtr<IContextMenu> ShellItemSet::ContextMenu(HWND owner) const {
    ComPtr<IContextMenu> menu;
    // Requires the shared parent, since GetUIObjectOf takes child identifiers relative to one
    // folder.
    if (!parent_) return menu;
    std::vector<PCUITEMID_CHILD> children = Children();
    if (FAILED(parent_->GetUIObjectOf(owner, UINT(children.size()), children.data(), IID_IContextMenu, nullptr,
                                      menu.PutVoid())))
        return nullptr;
    return menu;
}

} // namespace App::Shell
