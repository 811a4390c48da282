// The application's string table: English and Korean, one row per text.
#include "strings/app_strings.h"

#include "strings/ui_language.h"

namespace App {

namespace {

// clang-format off
constexpr const wchar_t* Table[StrCount * 2] = {
    L"ZuviroVodazezu", L"ZuviroVodazezu", // 0 ProductName
    L"This PC", L"내 PC", // 1 ThisPc
    L"&File", L"파일(&F)", // 2 FileMenuBar
    L"&Edit", L"편집(&E)", // 3 EditMenuBar
    L"&View", L"보기(&V)", // 4 ViewMenuBar
    L"&Go", L"이동(&G)", // 5 GoMenuBar
    L"&Help", L"도움말(&H)", // 6 HelpMenuBar
    L"New tab\tCtrl+T", L"새 탭\tCtrl+T", // 7 NewTabMenu
    L"Close tab\tCtrl+W", L"탭 닫기\tCtrl+W", // 8 CloseTabMenu
    L"Reopen closed tab\tCtrl+Shift+T", L"닫은 탭 다시 열기\tCtrl+Shift+T", // 9 ReopenClosedTabMenu
    L"Duplicate tab", L"탭 복제", // 10 DuplicateTab
    L"Close other tabs", L"다른 탭 닫기", // 11 CloseOtherTabs
    L"Next tab\tCtrl+Tab", L"다음 탭\tCtrl+Tab", // 12 NextTabMenu
    L"Previous tab\tCtrl+Shift+Tab", L"이전 탭\tCtrl+Shift+Tab", // 13 PreviousTabMenu
    L"New folder\tCtrl+Shift+N", L"새 폴더\tCtrl+Shift+N", // 14 NewFolderMenu
    L"Open\tEnter", L"열기\tEnter", // 15 OpenMenu
    L"Open in new tab", L"새 탭에서 열기", // 16 OpenInNewTab
    L"Open in next pane", L"다음 분할 창에서 열기", // 17 OpenInNextPane
    L"Properties\tAlt+Enter", L"속성\tAlt+Enter", // 18 PropertiesMenu
    L"New window\tCtrl+N", L"새 창\tCtrl+N", // 19 NewWindowMenu
    L"Exit\tAlt+F4", L"끝내기\tAlt+F4", // 20 ExitMenu
    L"Cut\tCtrl+X", L"잘라내기\tCtrl+X", // 21 CutMenu
    L"Copy\tCtrl+C", L"복사\tCtrl+C", // 22 CopyMenu
    L"Paste\tCtrl+V", L"붙여넣기\tCtrl+V", // 23 PasteMenu
    L"Rename\tF2", L"이름 바꾸기\tF2", // 24 RenameMenu
    L"Delete\tDel", L"삭제\tDel", // 25 DeleteMenu
    L"Select all\tCtrl+A", L"모두 선택\tCtrl+A", // 26 SelectAllMenu
    L"Invert selection\tCtrl+Shift+A", L"선택 반전\tCtrl+Shift+A", // 27 InvertSelectionMenu
    L"Copy path\tCtrl+Shift+C", L"경로 복사\tCtrl+Shift+C", // 28 CopyPathMenu
    L"Copy to next pane\tF7", L"다음 분할 창으로 복사\tF7", // 29 CopyToNextPaneMenu
    L"Move to next pane\tShift+F7", L"다음 분할 창으로 이동\tShift+F7", // 30 MoveToNextPaneMenu
    L"Layout", L"레이아웃", // 31 Layout
    L"Show hidden files\tCtrl+H", L"숨김 파일 표시\tCtrl+H", // 32 ShowHiddenFilesMenu
    L"Refresh\tF5", L"새로 고침\tF5", // 33 RefreshMenu
    L"Make panes the same size", L"분할 창 크기 같게", // 34 EqualPaneSizes
    L"Colors", L"색", // 35 Colors
    L"Same as Windows", L"Windows와 같게", // 36 SameAsWindows
    L"Light", L"밝게", // 37 Light
    L"Dark", L"어둡게", // 38 Dark
    L"Back\tAlt+Left", L"뒤로\tAlt+←", // 39 BackMenu
    L"Forward\tAlt+Right", L"앞으로\tAlt+→", // 40 ForwardMenu
    L"Up\tAlt+Up", L"위로\tAlt+↑", // 41 UpMenu
    L"This PC", L"내 PC", // 42 ThisPcPlace
    L"Desktop", L"바탕 화면", // 43 Desktop
    L"Documents", L"문서", // 44 Documents
    L"Downloads", L"다운로드", // 45 Downloads
    L"Home folder", L"사용자 폴더", // 46 HomeFolder
    L"Next pane\tF6", L"다음 분할 창\tF6", // 47 NextPaneMenu
    L"Previous pane\tShift+F6", L"이전 분할 창\tShift+F6", // 48 PreviousPaneMenu
    L"Type an address\tCtrl+L", L"주소 입력\tCtrl+L", // 49 TypeAddressMenu
    L"Filter (with subfolders)\tCtrl+F", L"필터(하위 폴더 포함)\tCtrl+F", // 50 FilterMenu
    L"Open file location", L"파일 위치 열기", // 51 OpenFileLocation
    L"Folder tree\tF8", L"폴더 트리\tF8", // 52 FolderTreeMenu
    L"Go to the folder tree\tCtrl+0", L"폴더 트리로 이동\tCtrl+0", // 53 GoToFolderTreeMenu
    L"Folder tree", L"폴더 트리", // 54 FolderTree
    L"Folder tree", L"폴더 트리", // 55 FolderTreeName
    L"Keyboard shortcuts\tF1", L"단축키\tF1", // 56 KeyboardShortcutsMenu
    L"About ZuviroVodazezu", L"ZuviroVodazezu 정보", // 57 AboutMenu
    L"Back (Alt+Left)", L"뒤로 (Alt+←)", // 58 BackTip
    L"Forward (Alt+Right)", L"앞으로 (Alt+→)", // 59 ForwardTip
    L"Up to the parent folder (Alt+Up)", L"상위 폴더로 (Alt+↑)", // 60 UpTip
    L"Refresh (F5)", L"새로 고침 (F5)", // 61 RefreshTip
    L"New tab (Ctrl+T)", L"새 탭 (Ctrl+T)", // 62 NewTabTip
    L"Close tab (Ctrl+W)", L"탭 닫기 (Ctrl+W)", // 63 CloseTabTip
    L"Divide the window", L"화면 분할", // 64 DivideWindow
    L"New folder", L"새 폴더", // 65 NewFolder
    L"Cut", L"잘라내기", // 66 Cut
    L"Copy", L"복사", // 67 Copy
    L"Paste", L"붙여넣기", // 68 Paste
    L"Rename", L"이름 바꾸기", // 69 Rename
    L"Delete", L"삭제", // 70 Delete
    L"Hidden files", L"숨김 파일", // 71 HiddenFiles
    L"Layout", L"레이아웃", // 72 LayoutTip
    L"Filter (e.g. *.exe)", L"필터 (예: *.exe)", // 73 FilterPlaceholder
    L"Name", L"이름", // 74 Name
    L"Location", L"위치", // 75 Location
    L"Date modified", L"수정한 날짜", // 76 DateModified
    L"Type", L"유형", // 77 Type
    L"Size", L"크기", // 78 Size
    L"File folder", L"파일 폴더", // 79 FileFolder
    L"File", L"파일", // 80 GenericFile
    L"Local Disk", L"로컬 디스크", // 81 LocalDisk
    L"Removable Disk", L"이동식 디스크", // 82 RemovableDisk
    L"Network Drive", L"네트워크 드라이브", // 83 NetworkDrive
    L"CD Drive", L"CD 드라이브", // 84 CdDrive
    L"RAM Disk", L"RAM 디스크", // 85 RamDisk
    L"{0} free of {1}", L"{1} 중 {0} 사용 가능", // 86 FreeOfTotal
    L"This folder is empty.", L"폴더가 비어 있습니다.", // 87 FolderEmpty
    L"No items match the filter.", L"필터와 일치하는 항목이 없습니다.", // 88 NoFilterMatches
    L"Loading...", L"불러오는 중...", // 89 Loading
    L"Searching...", L"검색 중...", // 90 Searching
    L"ZuviroVodazezu cannot open this folder.", L"이 폴더를 열 수 없습니다.", // 91 CannotOpenFolder
    L"{0} items", L"{0}개 항목", // 92 ItemCount
    L"{0} of {1} items", L"{1}개 중 {0}개 항목", // 93 VisibleOfTotalItems
    L"{0} of {1} items found, subfolders included", L"하위 폴더 포함 {1}개 중 {0}개 찾음", // 94 FoundInSubfolders
    L"{0} of {1} items found, subfolders included (the first {2} are listed)", L"하위 폴더 포함 {1}개 중 {0}개 찾음 (처음 {2}개만 표시)", // 95 FoundInSubfoldersFirstListed
    L"Searching subfolders... {0} of {1} items found so far", L"하위 폴더 검색 중... 지금까지 {1}개 중 {0}개 찾음", // 96 SearchingSubfolders
    L"{0} selected", L"{0}개 선택", // 97 SelectedCount
    L" bytes", L"바이트", // 98 BytesUnit
    L"A file name cannot contain any of these characters: \\ / : * ? \" < > |", L"파일 이름에는 다음 문자를 사용할 수 없습니다: \\ / : * ? \" < > |", // 99 InvalidNameCharacters
    L"New folder", L"새 폴더", // 100 NewFolderName
    L"ZuviroVodazezu", L"ZuviroVodazezu", // 101 MessageCaption
    L"The folder could not be created.", L"폴더를 만들 수 없습니다.", // 102 FolderNotCreated
    L"Windows cannot find \"{0}\". Check the spelling and try again.", L"\"{0}\"을(를) 찾을 수 없습니다. 주소를 확인한 뒤 다시 입력하세요.", // 103 CannotFindAddress
    L"Graphics are not available on this computer.", L"이 컴퓨터에서 그래픽을 사용할 수 없습니다.", // 104 GraphicsUnavailable
    L"Single pane", L"분할 안 함", // 105 LayoutSingle
    L"2 panes, side by side", L"2분할 (좌우)", // 106 Layout2SideBySide
    L"2 panes, stacked", L"2분할 (상하)", // 107 Layout2Stacked
    L"3 panes, side by side", L"3분할 (세로)", // 108 Layout3SideBySide
    L"3 panes, stacked", L"3분할 (가로)", // 109 Layout3Stacked
    L"3 panes (1 left, 2 right)", L"3분할 (왼쪽 1, 오른쪽 2)", // 110 Layout3LeftAndRight2
    L"3 panes (1 top, 2 bottom)", L"3분할 (위 1, 아래 2)", // 111 Layout3TopAndBottom2
    L"4 panes (2 x 2)", L"4분할 (2×2)", // 112 Layout4Grid
    L"4 panes, side by side", L"4분할 (세로)", // 113 Layout4SideBySide
    L"4 panes (1 left, 3 right)", L"4분할 (왼쪽 1, 오른쪽 3)", // 114 Layout4LeftAndRight3
    L"6 panes (3 x 2)", L"6분할 (3×2)", // 115 Layout6ThreeByTwo
    L"6 panes (2 x 3)", L"6분할 (2×3)", // 116 Layout6TwoByThree
    L"8 panes (4 x 2)", L"8분할 (4×2)", // 117 Layout8
    L"9 panes (3 x 3)", L"9분할 (3×3)", // 118 Layout9
    L"12 panes (4 x 3)", L"12분할 (4×3)", // 119 Layout12
    L"In use: {0}", L"현재 레이아웃: {0}", // 120 LayoutInUse
    L"Extra large icons\tCtrl+Shift+1", L"아주 큰 아이콘\tCtrl+Shift+1", // 121 ExtraLargeIconsMenu
    L"Large icons\tCtrl+Shift+2", L"큰 아이콘\tCtrl+Shift+2", // 122 LargeIconsMenu
    L"Medium icons\tCtrl+Shift+3", L"보통 아이콘\tCtrl+Shift+3", // 123 MediumIconsMenu
    L"Small icons\tCtrl+Shift+4", L"작은 아이콘\tCtrl+Shift+4", // 124 SmallIconsMenu
    L"Details\tCtrl+Shift+6", L"자세히\tCtrl+Shift+6", // 125 DetailsMenu
    L"View", L"보기", // 126 ViewLabel
    L"Sort by", L"정렬 기준", // 127 SortBy
    L"Ascending", L"오름차순", // 128 Ascending
    L"Descending", L"내림차순", // 129 Descending
    L"F&avorites", L"즐겨찾기(&A)", // 130 FavoritesMenuBar
    L"Favorites", L"즐겨찾기", // 131 Favorites
    L"Open the list of favorites", L"즐겨찾기 목록 열기", // 132 OpenTheListOfFavorites
    L"Add current folder to favorites\tCtrl+D", L"현재 폴더를 즐겨찾기에 추가\tCtrl+D", // 133 AddToFavoritesMenu
    L"Remove current folder from favorites", L"현재 폴더를 즐겨찾기에서 제거", // 134 RemoveCurrentFromFavorites
    L"Add to favorites", L"즐겨찾기에 추가", // 135 AddToFavorites
    L"Remove from favorites", L"즐겨찾기에서 제거", // 136 RemoveFromFavorites
    L"Add to ZuviroVodazezu favorites", L"ZuviroVodazezu 즐겨찾기에 추가", // 137 AddToZuviroVodazezuFavorites
    L"Remove from ZuviroVodazezu favorites", L"ZuviroVodazezu 즐겨찾기에서 제거", // 138 RemoveFromZuviroVodazezuFavorites
    L"Move left", L"왼쪽으로 이동", // 139 MoveLeft
    L"Move right", L"오른쪽으로 이동", // 140 MoveRight
    L"No favorites yet", L"즐겨찾기가 없습니다", // 141 NoFavoritesYet
    L"More", L"더 보기", // 142 More
    L"Favorites bar\tCtrl+Shift+B", L"즐겨찾기 모음\tCtrl+Shift+B", // 143 FavoritesBarMenu
    L"More favorites", L"즐겨찾기 더 보기", // 144 MoreFavorites
    L"Press Ctrl+D in a folder you open often: it is added to this favorites bar.", L"자주 여는 폴더에서 Ctrl+D를 누르면 여기 즐겨찾기 모음에 추가됩니다.", // 145 FavoritesBarHint
    L"Files", L"파일 목록", // 146 FilesName
    L"Address", L"주소", // 147 AddressName
    L"Tabs", L"탭", // 148 TabsName
    L"Folders above", L"상위 폴더", // 149 FoldersAboveName
    L"Keyboard shortcuts", L"단축키", // 150 KeyboardShortcutsTitle
    L"Tabs\nCtrl+T: New tab\nCtrl+W: Close tab\nCtrl+Shift+T: Reopen closed tab\nCtrl+Tab, Ctrl+Shift+Tab: Next tab, previous tab\n\nPanes\nF6 or Tab: Next pane\nShift+F6 or Shift+Tab: Previous pane\nCtrl+1 to Ctrl+9: The pane with that number\nF7: Copy the selected items to the next pane\nShift+F7: Move the selected items to the next pane\n\nGoing places\nAlt+Left, Alt+Right: Back, forward\nAlt+Up: Up to the parent folder\nBackspace: Back\nCtrl+L: Type an address\nCtrl+F: Filter (with subfolders)\nF5: Refresh\n\nFavorites\nCtrl+D: Add the current folder to the favorites\nAlt+1 to Alt+9: Go to the favorite with that number\nCtrl+Shift+B: Show or hide the favorites bar\n\nView\nCtrl+Shift+1, 2, 3, 4: Extra large, large, medium, small icons\nCtrl+Shift+6: Details\nCtrl+mouse wheel: Larger or smaller icons, down to details\n\nFolder tree\nF8: Show or hide the folder tree\nCtrl+0: Go to the folder tree\nEnter, Esc, Tab: Back from the folder tree to the files\n\nFiles\nEnter: Open\nF2: Rename\nDel: Delete\nShift+Del: Delete permanently\nCtrl+C, Ctrl+X, Ctrl+V: Copy, cut, paste\nCtrl+Z: Undo the last file operation\nCtrl+Y or Ctrl+Shift+Z: Redo it\nCtrl+Shift+N: New folder\nCtrl+Shift+C: Copy path\nAlt+Enter: Properties\nCtrl+A, Ctrl+Shift+A: Select all, invert selection\nCtrl+H: Show hidden files", L"탭\nCtrl+T: 새 탭\nCtrl+W: 탭 닫기\nCtrl+Shift+T: 닫은 탭 다시 열기\nCtrl+Tab, Ctrl+Shift+Tab: 다음 탭, 이전 탭\n\n분할 창\nF6 또는 Tab: 다음 분할 창\nShift+F6 또는 Shift+Tab: 이전 분할 창\nCtrl+1 ~ Ctrl+9: 해당 번호의 분할 창\nF7: 선택한 항목을 다음 분할 창으로 복사\nShift+F7: 선택한 항목을 다음 분할 창으로 이동\n\n이동\nAlt+←, Alt+→: 뒤로, 앞으로\nAlt+↑: 상위 폴더로\nBackspace: 뒤로\nCtrl+L: 주소 입력\nCtrl+F: 필터(하위 폴더 포함)\nF5: 새로 고침\n\n즐겨찾기\nCtrl+D: 현재 폴더를 즐겨찾기에 추가\nAlt+1 ~ Alt+9: 해당 번호의 즐겨찾기로 이동\nCtrl+Shift+B: 즐겨찾기 모음 표시 또는 숨기기\n\n보기\nCtrl+Shift+1, 2, 3, 4: 아주 큰 아이콘, 큰 아이콘, 보통 아이콘, 작은 아이콘\nCtrl+Shift+6: 자세히\nCtrl+마우스 휠: 아이콘을 크게 또는 작게(작은 아이콘 다음은 자세히)\n\n폴더 트리\nF8: 폴더 트리 표시 또는 숨기기\nCtrl+0: 폴더 트리로 이동\nEnter, Esc, Tab: 폴더 트리에서 파일 목록으로 돌아가기\n\n파일\nEnter: 열기\nF2: 이름 바꾸기\nDel: 삭제\nShift+Del: 완전히 삭제\nCtrl+C, Ctrl+X, Ctrl+V: 복사, 잘라내기, 붙여넣기\nCtrl+Z: 마지막 파일 작업 실행 취소\nCtrl+Y 또는 Ctrl+Shift+Z: 다시 실행\nCtrl+Shift+N: 새 폴더\nCtrl+Shift+C: 경로 복사\nAlt+Enter: 속성\nCtrl+A, Ctrl+Shift+A: 모두 선택, 선택 반전\nCtrl+H: 숨김 파일 표시", // 151 KeyboardShortcutsText
    L"{0} - ZuviroVodazezu", L"{0} - ZuviroVodazezu", // 152 WindowTitle
    L"A file operation is still running. It may be interrupted if you close ZuviroVodazezu now.\n\nClose ZuviroVodazezu?", L"파일 작업이 아직 진행 중입니다. 지금 ZuviroVodazezu를 닫으면 작업이 중단될 수 있습니다.\n\nZuviroVodazezu를 닫을까요?", // 153 OperationRunningOnClose
    L"ZuviroVodazezu {0}\nA file explorer that shows up to 12 folders in one window.", L"ZuviroVodazezu {0}\n한 창에서 폴더를 최대 12개까지 나란히 여는 파일 탐색기입니다.", // 154 AboutText
    L"Nothing was copied or moved. These names are already taken in \"{1}\", or more than one of the items has them:\n\n{0}", L"아무것도 복사하거나 이동하지 않았습니다. 다음 이름이 \"{1}\"에 이미 있거나, 옮길 항목 중 둘 이상이 같은 이름입니다:\n\n{0}", // 155 NamesTakenInFolder
    L"Some of these items could not be found, so only ZuviroVodazezu's own commands are shown.", L"일부 항목을 찾을 수 없어 ZuviroVodazezu 자체 명령만 표시합니다.", // 156 ShellMenuIncomplete
    L"The favorites file could not be read, so this change was not saved. The file was left as it is.\n\n{0}", L"즐겨찾기 파일을 읽을 수 없어 이 변경 내용을 저장하지 않았습니다. 파일은 그대로 두었습니다.\n\n{0}", // 157 FavoritesNotSaved
    L"Nothing was copied or moved. A folder cannot go into itself or into a folder inside it:\n\n{0}", L"아무것도 복사하거나 이동하지 않았습니다. 폴더를 자기 자신이나 그 안의 폴더로 복사하거나 이동할 수 없습니다:\n\n{0}", // 158 FolderIntoItself
    L"Undo\tCtrl+Z", L"실행 취소\tCtrl+Z", // 159 UndoMenu
    L"Redo\tCtrl+Y", L"다시 실행\tCtrl+Y", // 160 RedoMenu
    L"Undo {0}", L"{0} 실행 취소", // 161 UndoOperation
    L"Redo {0}", L"{0} 다시 실행", // 162 RedoOperation
    L"copy of {0} item", L"항목 {0}개 복사", // 163 CopyOfOneItem
    L"copy of {0} items", L"항목 {0}개 복사", // 164 CopyOfItems
    L"move of {0} item", L"항목 {0}개 이동", // 165 MoveOfOneItem
    L"move of {0} items", L"항목 {0}개 이동", // 166 MoveOfItems
    L"delete of {0} item", L"항목 {0}개 삭제", // 167 DeleteOfOneItem
    L"delete of {0} items", L"항목 {0}개 삭제", // 168 DeleteOfItems
    L"rename", L"이름 바꾸기", // 169 RenameOperation
    L"new folder", L"새 폴더", // 170 NewFolderOperation
    L"These items were left as they are: their place is taken again, they were changed since, or they could not be put back:\n\n{0}", L"다음 항목은 그대로 두었습니다. 원래 자리에 다른 항목이 있거나, 그 뒤에 바뀌었거나, 되돌릴 수 없었습니다:\n\n{0}", // 171 ItemsLeftAsTheyAre
    L"Folder sizes", L"폴더 크기", // 172 FolderSizesMenu
    L"Calculating folder sizes...", L"폴더 크기 계산 중...", // 173 CalculatingFolderSizes
    L"Menu bar", L"메뉴 모음", // 174 MenuBarName
    L"Toolbar", L"도구 모음", // 175 ToolbarName
    L"These copies were kept: the items they were copied from are gone or were changed since, so a copy may be the only one left:\n\n{0}", L"다음 복사본은 그대로 두었습니다. 복사한 원본이 없어졌거나 그 뒤에 바뀌어서, 이 복사본이 남은 유일한 사본일 수 있습니다:\n\n{0}", // 176 CopiesKeptOriginalsChanged
    L"Nothing was copied or moved. Here a name that ends in a dot or a space can only be copied or moved as another item whose name looks like it, and this item has such a name on its path:\n\n{0}", L"아무것도 복사하거나 이동하지 않았습니다. 이 시스템에서는 마침표나 공백으로 끝나는 이름을 그와 비슷해 보이는 다른 항목으로만 복사하거나 이동할 수 있는데, 이 항목의 경로에 그런 이름이 있습니다:\n\n{0}", // 177 ExactNameNotCopied
    L"results may be out of date: this folder cannot be watched for changes (F5 reads it again)", L"결과가 최신이 아닐 수 있습니다. 이 폴더는 변경을 감시할 수 없습니다(F5를 누르면 다시 읽습니다)", // 178 ResultsMayBeOutOfDate
    L"Waiting for {0}...", L"{0}의 응답을 기다리는 중...", // 179 WaitingForFolder
    L"Stopped waiting for {0} (F5 tries again)", L"{0}의 응답 기다리기를 멈췄습니다(F5를 누르면 다시 시도합니다)", // 180 StoppedWaitingForFolder
};
// clang-format on

} // namespace

// Each row holds two texts, English at Table[2 × index] with Korean right after it. For the row
// whose id converts to 92, column 0 reads Table[184] and column 1 reads Table[185]. Column 1 picks
// the second text; every other column, including 2 or -1, picks the first, so any column value
// stays inside its row. An id outside 0 to StrCount - 1 returns an empty string, never a null
// pointer, so a wstring or wstring_view can be built from the result without a check.
const wchar_t* TextIn(Str id, int column) {
    // The enum value is the row number.
    int index = static_cast<int>(id);
    if (index < 0 || index >= StrCount) return L"";
    return Table[index * 2 + (column == 1 ? 1 : 0)];
}

// Asks UiLanguage on every call, so a change of language shows in the next text fetched. Only
// Korean takes column 1; every other language gets the English column. The pointer refers to a
// string literal in the table, so it stays valid for the life of the process and is never freed.
const wchar_t* Text(Str id) {
    return TextIn(id, Zembra::UiLanguage() == Zembra::Korean ? 1 : 0);
}

// Menu rows carry their shortcut after a tab, as in "Cut\tCtrl+X", and this keeps the part before
// the first tab, "Cut". find returns npos when there is no tab, and substr(0, npos) keeps the
// whole text, so "Layout" comes back unchanged. Only the first tab matters: everything after it,
// further tabs included, is dropped.
std::wstring TextBeforeTab(Str id) {
    std::wstring_view text = Text(id);
    return std::wstring(text.substr(0, text.find(L'\t')));
}

// Replaces the placeholders {0}, {1} and {2} with first, second and third, and copies everything
// else as it is. A placeholder is exactly a brace, one digit from 0 to 2 and a closing brace, so
// {3}, {10}, { 0} and a lone brace stay literal. Each placeholder may appear any number of times
// or not at all, in any order, which lets a translated row put {1} before {0}. For example, "{1} /
// {0}" with first "3" and second "10" gives "10 / 3", while "{0} of {1} items" gives "3 of 10
// items".
std::wstring FormatTemplate(std::wstring_view text, std::wstring_view first, std::wstring_view second,
                            std::wstring_view third) {
    std::wstring out;
    // This reserves room for one use of each argument. A template that repeats a placeholder can
    // still grow the string past it, which only costs a reallocation.
    out.reserve(text.size() + first.size() + second.size() + third.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The test i + 2 < size keeps the closing brace inside the text, so a template ending in
        // "{0" or "{" copies those characters literally rather than reading past the end. Only
        // three-character sequences shaped like {n} get past all four tests.
        if (text[i] == L'{' && i + 2 < text.size() && text[i + 2] == L'}' && text[i + 1] >= L'0' &&
            text[i + 1] <= L'2') {
            wchar_t which = text[i + 1];
            // An empty argument makes its placeholder vanish, so "{0} items" with an empty first
            // gives " items". Substituted text goes into out and is never scanned again, so an
            // argument that itself contains "{1}", such as a file name, stays literal.
            out += which == L'0' ? first : which == L'1' ? second : third;
            // Together with the loop's own ++i, this steps over all three characters of the
            // placeholder, so the closing brace is not copied.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

// Fetches the text in the current language on each call and fills it in; the result is a new
// string, so the argument views only need to stay alive until this returns. For example, the
// SelectedCount row "{0} selected" with first "4" gives "4 selected", and second and third go
// unused.
std::wstring FormatText(Str id, std::wstring_view first, std::wstring_view second, std::wstring_view third) {
    return FormatTemplate(Text(id), first, second, third);
}

} // namespace App
