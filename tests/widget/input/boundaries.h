// The boundary implementations every model test runs with: the built-in rules always, ICU where
// the system has icu.dll (Windows 10 1903 and later; not Wine, where those runs do not exist).
#pragma once

#include "widget/input/icu_text_boundary.h"
#include "widget/input/text_boundary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TestBoundaries {

using namespace Zembra::Widget::Models;

inline std::unique_ptr<ITextBoundary> Make(const std::string& name) {
    if (name == "icu") return IcuTextBoundary::Open();
    return std::make_unique<SimpleTextBoundary>();
}

// The implementations to run with: ICU only where it opens.
inline std::vector<std::string> Available() {
    std::vector<std::string> names{"simple"};
    if (IcuTextBoundary::Open()) names.push_back("icu");
    return names;
}

// A test run once per available implementation.
class PerBoundary : public testing::TestWithParam<std::string> {
protected:
    bool Icu() const { return GetParam() == "icu"; }
    std::unique_ptr<ITextBoundary> NewBoundary() const { return Make(GetParam()); }
};

inline std::string ParamName(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

} // namespace TestBoundaries
