/*
 * Holds the toolkit's fixed texts in one flat table, with five translations per id in UiLanguageId
 * order, and looks them up by id and language. ToolkitText asks UiLanguage for the process's
 * language and passes it to ToolkitTextIn. ToolkitTextIn checks both indices before it reads the
 * table.
 */
#include "strings/toolkit_strings.h"

#include "strings/ui_language.h"

namespace Zembra::Widget {

namespace {

// English, Korean, Japanese, Simplified Chinese, Traditional Chinese.
// clang-format off
constexpr const wchar_t* Table[ToolkitStrCount * 5] = {
    L"OK", L"확인", L"OK", L"确定", L"確定", // 0
    L"Cancel", L"취소", L"キャンセル", L"取消", L"取消", // 1
    L"Yes", L"예", L"はい", L"是", L"是", // 2
    L"No", L"아니요", L"いいえ", L"否", L"否", // 3
    L"Close", L"닫기", L"閉じる", L"关闭", L"關閉", // 4
    L"&Undo", L"실행 취소(&U)", L"元に戻す(&U)", L"撤销(&U)", L"復原(&U)", // 5
    L"Cu&t", L"잘라내기(&T)", L"切り取り(&T)", L"剪切(&T)", L"剪下(&T)", // 6
    L"&Copy", L"복사(&C)", L"コピー(&C)", L"复制(&C)", L"複製(&C)", // 7
    L"&Paste", L"붙여넣기(&P)", L"貼り付け(&P)", L"粘贴(&P)", L"貼上(&P)", // 8
    L"&Delete", L"삭제(&D)", L"削除(&D)", L"删除(&D)", L"刪除(&D)", // 9
    L"Select &All", L"모두 선택(&A)", L"すべて選択(&A)", L"全选(&A)", L"全選(&A)", // 10
    L"toggle switch", L"토글 스위치", L"トグル スイッチ", L"切换开关", L"切換開關", // 11
    L"List", L"목록", L"リスト", L"列表", L"清單", // 12
    L"Tree", L"트리", L"ツリー", L"树状结构", L"樹狀結構", // 13
    L"Vertical scroll bar", L"세로 스크롤 막대", L"垂直スクロール バー", L"垂直滚动条", L"垂直捲軸", // 14
    L"Horizontal scroll bar", L"가로 스크롤 막대", L"水平スクロール バー", L"水平滚动条", L"水平捲軸", // 15
    L"Ascending", L"오름차순", L"昇順", L"升序", L"遞增", // 16
    L"Descending", L"내림차순", L"降順", L"降序", L"遞減", // 17
    L"More options", L"옵션 더 보기", L"その他のオプション", L"更多选项", L"更多選項", // 18
    L"Color", L"색", L"色", L"颜色", L"色彩", // 19
    L"Recent colors", L"최근 색", L"最近使った色", L"最近使用的颜色", L"最近使用的色彩", // 20
    L"Hex", L"16진수", L"16進数", L"十六进制", L"十六進位", // 21
    L"Red", L"빨강", L"赤", L"红", L"紅", // 22
    L"Green", L"초록", L"緑", L"绿", L"綠", // 23
    L"Blue", L"파랑", L"青", L"蓝", L"藍", // 24
    L"Opacity", L"불투명도", L"不透明度", L"不透明度", L"不透明度", // 25
    L"Hue", L"색조", L"色相", L"色调", L"色調", // 26
    L"Saturation and brightness", L"채도와 밝기", L"彩度と明度", L"饱和度和亮度", L"飽和度和亮度", // 27
    L"Palette", L"팔레트", L"パレット", L"调色板", L"調色盤", // 28
    L"None", L"없음", L"なし", L"无", L"無", // 29
    L"Press a shortcut", L"단축키를 누르세요", L"ショートカットを押してください", L"请按快捷键", L"請按快速鍵", // 30
    L"Clear shortcut", L"단축키 지우기", L"ショートカットを消去", L"清除快捷键", L"清除快速鍵", // 31
};
// clang-format on

} // namespace

const wchar_t* ToolkitTextIn(int id, int language) {
    // An id or language out of range returns an empty literal instead of reading past the table,
    // so callers get a valid pointer in every case.
    if (id < 0 || id >= ToolkitStrCount || language < 0 || language > 4) return L"";
    // Row id starts at id * 5. For example, Cancel (1) in Japanese (2) reads entry 1 * 5 + 2 = 7.
    return Table[id * 5 + language];
}

// The returned pointers point at string literals with static storage, so they stay valid for the
// life of the process.
const wchar_t* ToolkitText(int id) { return ToolkitTextIn(id, UiLanguage()); }

} // namespace Zembra::Widget
