// Built with the program's flags and never run: two calls that a fortified
// build checks (a formatted write and a copy of a length known only at run
// time, each into a buffer of known size). The hardening test reads which
// C library functions it imports when the program itself makes no such call.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s:%d", argc > 0 ? argv[0] : "", argc);
    char copy[64];
    const std::size_t length = std::strlen(name);
    std::memcpy(copy, name, length + 1);
    return std::puts(copy) < 0 ? 1 : 0;
}
