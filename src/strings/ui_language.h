#pragma once

namespace Zembra {

enum UiLanguageId : int { English = 0, Korean = 1, Japanese = 2, ChineseSimplified = 3, ChineseTraditional = 4 };

// The user's Windows display language, read once for the process.
int UiLanguage();

// The language for a display-language identifier (a LANGID).
int UiLanguageFor(unsigned short languageId);

} // namespace Zembra
