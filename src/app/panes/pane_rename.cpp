#include "app/panes/pane_rename.h"

#include "strings/app_strings.h"
#include "widget/core/application.h"
#include "widget/core/overlay_layer.h"
#include "widget/input/text_box.h"

#include <algorithm>

namespace App {

using Zembra::Widget::Rect;
using Zembra::Widget::Widget;
using Zembra::Widget::Input::TextBox;
using Zembra::Widget::List::ItemsView;
using Zembra::Widget::List::ListRenameRequest;

namespace {
constexpr wchar_t InvalidNameCharacters[] = L"\\/:*?\"<>|";
}

PaneRename::PaneRename(Zembra::Widget::OverlayLayer& overlay, std::array<ItemsView*, 2> views,
                       Zembra::AliveGuard alive, Hooks hooks)
    : overlay_(overlay), views_(views), alive_(std::move(alive)), hooks_(std::move(hooks)) {}

bool PaneRename::IsInvalidNameCharacter(wchar_t c) {
    return std::wstring_view(InvalidNameCharacters).find(c) != std::wstring_view::npos;
}

// The system would drop them anyway.
std::wstring PaneRename::TrimNewName(std::wstring_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'.'))
        --end;
    size_t begin = 0;
    while (begin < end && text[begin] == L' ')
        ++begin;
    return std::wstring(text.substr(begin, end - begin));
}

Rect PaneRename::EditorRect(const ListRenameRequest& request, bool fromGrid) {
    // An icon tile's text has a rectangle of its own, sized for editing: covering the whole tile
    // would hide its icon and reach over the tiles around it.
    if (fromGrid) return request.textRect;
    const Rect cell = request.cell;
    return {cell.x - 3, cell.y - 1, cell.width + 8, cell.height + 2};
}

std::unique_ptr<TextBox> PaneRename::MakeEditor(const std::wstring& name, bool isFile) {
    auto box = std::make_unique<TextBox>(name);
    box->SetAccessibleName(Text(Str::Rename));
    box->charFilter = [this, token = alive_](wchar_t c) {
        if (!IsInvalidNameCharacter(c)) return true;
        if (token.Alive()) hooks_.notice(Text(Str::InvalidNameCharacters));
        return false;
    };
    box->onSubmit = [this] { CommitFromEditor(); };
    box->onFocusLost = [this] { CommitFromEditor(); };
    size_t end = name.size();
    if (isFile) {
        const size_t dot = name.rfind(L'.');
        if (dot != std::wstring::npos && dot > 0) end = dot;
    }
    box->Model().MoveCaret(0, false);
    box->Model().MoveCaret(end, true);
    return box;
}

bool PaneRename::Begin(const ListRenameRequest& request, bool fromGrid, const std::wstring& path,
                       const std::wstring& name, bool isFile) {
    if (editor_) return false;
    // The path is taken now: rows may move before the commit (a search streams results, a
    // refresh reorders them), and the commit must rename the item the user picked.
    path_ = path;
    oldName_ = name;
    std::unique_ptr<TextBox> box = MakeEditor(oldName_, isFile);
    committed_ = false;
    editor_ = overlay_.AddChild(std::move(box), EditorRect(request, fromGrid));
    editor_->Focus(Zembra::Widget::FocusReason::Programmatic);
    return true;
}

void PaneRename::CommitFromEditor() {
    if (!editor_ || committed_) return;
    committed_ = true;
    const std::wstring text = editor_->Text();
    for (ItemsView* view : views_)
        if (view->RenameOpen()) {
            view->CommitRename(text);
            return;
        }
    Finish(text);
}

void PaneRename::Finish(const std::wstring& text) {
    const std::wstring path = path_;
    const std::wstring oldName = oldName_;
    const Zembra::AliveGuard token = alive_;
    End();
    if (!token.Alive()) return;
    // An untouched name is no rename, even when trimming would change it: " notes" or "report." may
    // be the look-alike of another item beside it.
    if (text == oldName) return;
    const std::wstring name = TrimNewName(text);
    if (name.empty() || name == oldName || path.empty()) return;
    if (std::any_of(name.begin(), name.end(), IsInvalidNameCharacter)) {
        hooks_.refuse(Text(Str::InvalidNameCharacters));
        return;
    }
    hooks_.rename(path, name);
}

void PaneRename::Cancel() {
    if (!editor_) return;
    // Marked before anything removes the editor: losing focus would otherwise commit it.
    committed_ = true;
    for (ItemsView* view : views_)
        view->CancelRename();
    End();
}

void PaneRename::CancelledByView() {
    if (!editor_) return;
    committed_ = true;
    End();
}

void PaneRename::End() {
    if (!editor_) return;
    committed_ = true;
    TextBox* editor = editor_;
    const bool hadFocus = editor->IsFocused();
    editor_ = nullptr;
    if (hadFocus) hooks_.focusList();
    overlay_.ClearPlacement(editor);
    std::shared_ptr<Widget> removed(overlay_.RemoveChild(editor).release());
    // Its own handler may still be running: it goes on a later turn of the loop.
    Zembra::Widget::Application::Post([removed] {});
}

} // namespace App
