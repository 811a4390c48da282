// What text is drawn in: family, size, weight and slant.
#pragma once

#include <cstdint>
#include <string>

namespace Zembra::Widget {

struct FontSpec {
    std::wstring family; // empty = the default text family
    float size = 14;     // DIPs
    int32_t weight = 400;
    bool italic = false;
};

} // namespace Zembra::Widget
