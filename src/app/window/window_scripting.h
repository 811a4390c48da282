// The main window as a script sees it: the explorer's parts a script reaches by name, and the state
// report, over the window's own members.
#pragma once

#include "automation/script_target.h"

namespace App {

class MainWindow;

class WindowScripting final : public ScriptTarget {
public:
    explicit WindowScripting(MainWindow& window) : window(window) {}

    Zembra::Widget::Window& HostWindow() override;
    void Navigate(const std::wstring& location) override;
    void SelectName(const std::wstring& name) override;
    void OpenTab(const std::wstring& location) override;
    void SetFilter(const std::wstring& text) override;
    void RenameSelected(const std::wstring& newName) override;
    bool IsOnPane(Zembra::Widget::Point point) override;
    Zembra::Widget::Widget* FavoritesBar() override;
    int FavoritesMenuAnchor() override;
    Zembra::Widget::Input::MenuBar* MenuBar() override;
    Zembra::Widget::Input::Toolbar* Toolbar() override;
    Zembra::Widget::Widget* FavoritesMenuButton() override;
    const Zembra::Widget::Input::ContextMenu* OpenFavoritesMenu() override;
    const Zembra::Widget::Input::ContextMenu* OpenFolderMenu(std::wstring& folder) override;
    void RunFolderMenuCommand(int32_t command) override;
    Zembra::Widget::Popup* PickerPopup() override;
    std::wstring FavoritesFile() override;
    ScriptStateReport StateReport() override;
    void RunCommand(int32_t command) override;

private:
    MainWindow& window; // owns this
};

} // namespace App
