/*
 * Hands the process to RunStartup along with the program's real start-up steps.
 */
#include "startup/startup.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int nCmdShow) {
    return App::RunStartup(nCmdShow, App::StartupSteps::Program());
}
