#include "app/shell/window_drop_target.h"

#include "app/shell/com_object.h"
#include "app/shell/drop_file_list.h"
#include "explorer/paths.h"
#include "platform/shell_items.h"

#include <ole2.h>
#include <shlobj.h>

namespace App::Shell {

using Zembra::ComPtr;

namespace {

ComPtr<IDropTarget> ShellFolderDropTarget(const std::wstring& folder) {
    ComPtr<IDropTarget> target;
    ComPtr<IShellItem> item = Zembra::ShellItemFromPath(folder);
    if (!item || FAILED(item->BindToHandler(nullptr, BHID_SFUIObject, IID_IDropTarget, target.PutVoid())))
        return nullptr;
    return target;
}

} // namespace

class WindowDropTarget::Impl : public ComObject<IDropTarget> {
public:
    explicit Impl(DropHost& host) : host_(&host) {}

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* object, DWORD keyState, POINTL point, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        TakeData(object);
        UpdateTarget(keyState, point, effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        UpdateTarget(keyState, point, effect);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        EndDrag();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* object, DWORD keyState, POINTL point, DWORD* effect) override {
        if (!effect) return E_INVALIDARG;
        TakeData(object);
        // The folder decides among everything the source allows (a right-button drop offers a
        // choice), not only the effect it suggested while hovering.
        DWORD allowed = *effect;
        UpdateTarget(keyState, point, effect);
        HRESULT hr = S_OK;
        if (folderTarget_) {
            *effect = allowed;
            hr = folderTarget_->Drop(object, keyState, point, effect);
            folderTarget_ = nullptr;
        } else {
            *effect = DROPEFFECT_NONE;
        }
        EndDrag();
        return hr;
    }

    void ClearHost() { host_ = nullptr; }
    void SetFolderTargetSource(FolderTargetSource source) { folderTargetSource_ = std::move(source); }

private:
    ~Impl() override = default;

    // A file list that breaks its block's bounds is refused here, before any folder's drop target
    // (the shell's, in this process) reads it. Checked again at the drop: the source may hand out
    // other data then than while hovering.
    void TakeData(IDataObject* object) {
        dataRefused_ = HasUnreadableFileList(object);
        dataObject_ = ComPtr<IDataObject>(object);
    }

    void UpdateTarget(DWORD keyState, POINTL point, DWORD* effect) {
        std::wstring folder = host_ && !dataRefused_
                                  ? host_->DropTargetAt(Zembra::Widget::Point{float(point.x), float(point.y)})
                                  : std::wstring();
        // Compared exactly: two folders whose names differ only in case are two targets.
        bool unchanged =
            folder == currentFolder_ && (folderTarget_ || folder.empty() || folder == failedFolder_);
        if (!unchanged) {
            if (folderTarget_) {
                folderTarget_->DragLeave();
                folderTarget_ = nullptr;
            }
            currentFolder_ = folder;
            if (!folder.empty()) {
                ComPtr<IDropTarget> target =
                    folderTargetSource_ ? folderTargetSource_(folder) : ShellFolderDropTarget(folder);
                DWORD offered = *effect;
                if (target && SUCCEEDED(target->DragEnter(dataObject_.Get(), keyState, point, &offered))) {
                    folderTarget_ = std::move(target);
                    *effect = offered;
                    return;
                }
                // Not asked again while the pointer stays on this folder.
                failedFolder_ = folder;
            }
        }
        if (folderTarget_) {
            if (FAILED(folderTarget_->DragOver(keyState, point, effect))) *effect = DROPEFFECT_NONE;
        } else {
            *effect = DROPEFFECT_NONE;
        }
    }

    void EndDrag() {
        if (folderTarget_) {
            folderTarget_->DragLeave();
            folderTarget_ = nullptr;
        }
        dataObject_ = nullptr;
        dataRefused_ = false;
        currentFolder_.clear();
        failedFolder_.clear();
        if (host_) host_->DropLeave();
    }

    DropHost* host_; // not owned; cleared when the registration ends
    ComPtr<IDataObject> dataObject_;
    bool dataRefused_ = false;
    ComPtr<IDropTarget> folderTarget_;
    std::wstring currentFolder_;
    std::wstring failedFolder_;
    FolderTargetSource folderTargetSource_;
};

std::wstring OwnDragDropTarget(const std::wstring& target, bool overFolderRow,
                               const std::wstring& sourceFolder, const std::vector<std::wstring>& dragged) {
    if (target.empty() || dragged.empty()) return target;
    if (!overFolderRow && Zembra::Explorer::SameLocation(target, sourceFolder)) return {};
    for (const std::wstring& item : dragged)
        if (Zembra::Explorer::IsSameOrInside(target, item)) return {};
    return target;
}

bool WindowDropTarget::Register(HWND window, DropHost& host) {
    Revoke();
    auto* impl = new (std::nothrow) Impl(host);
    if (!impl) return false;
    if (FAILED(RegisterDragDrop(window, impl))) {
        impl->Release();
        return false;
    }
    impl_ = impl;
    window_ = window;
    return true;
}

void WindowDropTarget::Revoke() {
    if (!impl_) return;
    // Unregistered first, so no new drag can begin with the host cleared under it; a call OLE has
    // already begun still finds no host afterwards.
    RevokeDragDrop(window_);
    impl_->ClearHost();
    impl_->Release();
    impl_ = nullptr;
    window_ = nullptr;
}

IDropTarget* WindowDropTarget::TargetForTesting() const { return impl_; }

void WindowDropTarget::SetFolderTargetSourceForTesting(FolderTargetSource source) {
    if (impl_) impl_->SetFolderTargetSource(std::move(source));
}

} // namespace App::Shell
