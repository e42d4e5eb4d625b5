// A library that says why it gives up and aborts when asked to open a
// display, as a broken or hostile Xlib might: preloaded into the program,
// its line must reach the terminal.
#include <cstdlib>
#include <unistd.h>

extern "C" void *XOpenDisplay(const char *)
{
    static const char line[] = "xopen_aborts: this display cannot be opened here\n";
    if (write(STDERR_FILENO, line, sizeof line - 1) < 0)
        _exit(2);
    std::abort();
}
