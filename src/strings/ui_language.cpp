/*
 * Maps a Windows display-language identifier to one of the five UiLanguageId values and caches the
 * user's language for the process.
 */
#include "strings/ui_language.h"

#include <windows.h>

namespace Zembra {

int UiLanguageFor(unsigned short languageId) {
    switch (PRIMARYLANGID(languageId)) {
    case LANG_KOREAN: return Korean;
    case LANG_JAPANESE: return Japanese;
    case LANG_CHINESE: {
        // Taiwan, Hong Kong and Macao write Traditional Chinese.
        int sub = SUBLANGID(languageId);
        return (sub == 1 || sub == 3 || sub == 5) ? ChineseTraditional : ChineseSimplified;
    }
    default: return English;
    }
}

int UiLanguage() {
    // A function-local static is initialized once and thread-safely, so a later change of display
    // language is not seen.
    static const int language = UiLanguageFor(GetUserDefaultUILanguage());
    return language;
}

} // namespace Zembra
