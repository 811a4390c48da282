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

} // namespace Zembra::Widget
