// Running the UI thread's messages from a test.
#pragma once

#include <functional>

namespace TestSupport {

// Dispatches messages of the calling thread until condition() holds or the time runs out; returns
// whether the condition held. The time limit only guards against a hung test.
bool PumpUntil(const std::function<bool()>& condition, double timeoutSeconds = 10.0);

// Initialises the toolkit's application on the calling thread with test options; asserts nothing.
bool InitTestApplication();

} // namespace TestSupport
