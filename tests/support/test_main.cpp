// Entry point of every test program.
#include <gmock/gmock.h>

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    std::fflush(stderr);
    // The results are out. The compatibility layer's graphics stack sometimes fails while it tears
    // itself down at process exit, which would turn a passed run into a crash; nothing a test
    // checks happens after this point, so the process ends without that teardown.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
