// What a pane does with its tabs: opening, closing, selecting, moving and reopening them, each
// shown with its own folder, view and selection, with the tab strip brought after every change.
// Where tabs go and which one is shown is PaneTabs'; this brings the pane along.
#pragma once

#include "app/panes/tab_strip.h"

#include <string>
#include <vector>

namespace Zembra::Explorer {
struct PaneRecord;
}

namespace App {

class PaneTabs;
class PaneView;

class PaneTabCommands {
public:
    explicit PaneTabCommands(PaneView& pane) : pane(pane) {}

    // What the strip shows of each tab: its folder's name (the path where it has none), This PC by
    // its name.
    static std::vector<TabItem> StripItems(const PaneTabs& tabs);
    // The tab delta steps away from active, round the ends.
    static int CycledIndex(int active, int delta, int count);

    void Restore(const Zembra::Explorer::PaneRecord& record);
    void Open(const std::wstring& location, bool activate, int insertAt);
    void Close(int index);
    void CloseOthers(int keepIndex);
    void Select(int index);
    void Cycle(int delta);
    void Duplicate(int index);
    void Move(int from, int to);
    void ReopenClosed();
    void UpdateStrip();

private:
    // The shown tab keeps its selection while another one is shown.
    void SaveShownSelection();
    // Shows the active tab and reads its folder again, unless a load is already under way.
    void ShowAndLoadActive();

    PaneView& pane; // owns this
};

} // namespace App
