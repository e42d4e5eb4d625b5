// Preloaded into the program by tests/robust/odd.sh: each destructor of a
// static object (registered through __cxa_atexit) writes a line when it
// runs. The program's own exit handler ends the process at once when a
// library calls exit(), so when it runs first, none of these lines appears.
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

namespace {

struct Registered {
    void (*function)(void *);
    void *argument;
};

void Announced(void *registered)
{
    static constexpr char line[] = "late_destructors: a destructor ran before the program's exit handler\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    const auto *destructor = static_cast<const Registered *>(registered);
    destructor->function(destructor->argument);
}

using CxaAtexit = int (*)(void (*)(void *), void *, void *);

} // namespace

extern "C" int __cxa_atexit(void (*function)(void *), void *argument, void *library)
{
    static const auto real = reinterpret_cast<CxaAtexit>(dlsym(RTLD_NEXT, "__cxa_atexit"));
    auto *registered = static_cast<Registered *>(std::malloc(sizeof(Registered)));
    if (!registered)
        return real(function, argument, library);
    *registered = {function, argument};
    return real(Announced, registered, library);
}
