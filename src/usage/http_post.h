// One HTTP POST of a JSON body through the system's HTTP stack.
#pragma once

#include "usage/usage_report.h"

#include <cstdint>
#include <string>

namespace Zembra::Usage {

struct PostResult {
    bool sent = false; // a response arrived
    uint32_t status = 0;
};

// Posts body to endpoint + path, with 5-second resolve, connect, send and receive limits. No
// redirect is followed and the answer's body is not read.
PostResult PostJson(const UsageEndpoint& endpoint, const std::wstring& path, const std::string& body);

} // namespace Zembra::Usage
