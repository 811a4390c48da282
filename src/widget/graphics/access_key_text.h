// Mnemonic text: '&File' is shown as 'File' with access key F at index 0.
#pragma once

#include <cstdint>
#include <string>

namespace Zembra::Widget {

struct AccessKeyText {
    std::wstring text;
    wchar_t accessKey = 0;       // upper case; 0 = none
    int32_t accessKeyIndex = -1; // index in text; -1 = none
};

AccessKeyText ParseAccessKeyText(const std::wstring& source);

// One UTF-16 unit upper-cased by the user's locale, the form in which access keys are compared.
wchar_t AccessKeyUpperCase(wchar_t c);

} // namespace Zembra::Widget
