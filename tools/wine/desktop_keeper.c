/* Holds the Wine desktop open for a whole test or run session.
 *
 * Wine closes its desktop (and ends the process that draws it) about a second after the last
 * program using it exits, and the next program that opens a window starts that process again with
 * its own standard error. When that program is a test, the desktop process keeps the test's output
 * pipe open after the test has ended, and the test runner waits on it until its time runs out.
 * This program joins the desktop once, with no window and no output of its own, and waits until
 * the Wine server ends it, so the desktop is started once, detached from every test's pipes. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    GetDesktopWindow();
    Sleep(INFINITE);
    return 0;
}
