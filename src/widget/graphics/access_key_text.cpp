/*
 * Splits mnemonic source text into the shown text and its access key: each '&' is removed and
 * marks the character after it, and '&&' shows one ampersand.
 */
#include "widget/graphics/access_key_text.h"

#include <windows.h>

#include <cwctype>

namespace Zembra::Widget {

wchar_t AccessKeyUpperCase(wchar_t c) {
    wchar_t out = c;
    if (LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_UPPERCASE, &c, 1, &out, 1, nullptr, nullptr, 0) != 1)
        return c;
    return out;
}

AccessKeyText ParseAccessKeyText(const std::wstring& source) {
    AccessKeyText result;
    result.text.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        wchar_t c = source[i];
        if (c != L'&') {
            result.text.push_back(c);
            continue;
        }
        if (i + 1 == source.size()) break; // a trailing ampersand is dropped
        wchar_t next = source[++i];
        // Only the first mark on a non-space character counts: '&a&b' gives 'ab' with key A at
        // index 0.
        if (next != L'&' && result.accessKeyIndex < 0 && !std::iswspace(next)) {
            result.accessKey = AccessKeyUpperCase(next);
            result.accessKeyIndex = int32_t(result.text.size());
        }
        result.text.push_back(next);
    }
    return result;
}

} // namespace Zembra::Widget
