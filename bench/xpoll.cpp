// Watches the X screen for a program's table.
//
//   zalmer_xpoll startup [--expect cards|green] [--timeout-ms N] [--poll-us N] -- PROGRAM [ARG...]
//       Starts PROGRAM and prints how long it took from the exec to its
//       window being mapped with the table on the screen, then ends it.
//       Lines: "managed_ms T" (the window manager took the window),
//       "viewable_ms T" (mapped), "shown_ms T" (the table read back from
//       the root window), "cpu_ms T" (CPU time the program had used by
//       then, all threads).
//   zalmer_xpoll probe --pid PID [--expect cards|green] [--timeout-ms N]
//       Waits for the table of a running program, then prints its window,
//       the top of the table in window pixels and the centres of the menu
//       bar entries: "window ID", "table_top Y", "menu X Y" per entry.
//
// "On the screen" is read back from the root window with XGetImage, so it
// is what the X server shows, not what the program thinks it drew. The
// poller sleeps between looks: it wakes on the window manager's property
// changes, on DAMAGE events of the program's window and, as a fallback,
// every --poll-us microseconds; a tight loop would take a core of the two
// from the program and the X server it is timing.
//
// Table geometry (client pixels of the table, below the menu bar): upper
// cards at y 25..121, deck and lower cards at y 141..237, the deck and the
// first upper card at x 25..96; everything else is green 0x008000.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int IgnoreXErrors(Display *, XErrorEvent *)
{
    return 0;   // windows come and go while we look at them
}

enum class Expect { Cards, Green };

struct Options {
    std::string command;
    Expect expect = Expect::Cards;
    double timeoutMs = 60000;
    long pollUs = 2000;
    pid_t pid = 0;
    std::vector<char *> program;
};

[[noreturn]] void Usage()
{
    std::fprintf(stderr,
                 "usage: zalmer_xpoll startup [--expect cards|green] [--timeout-ms N] [--poll-us N] -- PROGRAM [ARG...]\n"
                 "       zalmer_xpoll probe --pid PID [--expect cards|green] [--timeout-ms N]\n");
    std::exit(2);
}

Options ParseOptions(int argc, char **argv)
{
    if (argc < 2)
        Usage();
    Options options;
    options.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                Usage();
            return argv[++i];
        };
        if (arg == "--") {
            for (++i; i < argc; ++i)
                options.program.push_back(argv[i]);
            break;
        }
        if (arg == "--expect") {
            const std::string what = value();
            if (what == "cards")
                options.expect = Expect::Cards;
            else if (what == "green")
                options.expect = Expect::Green;
            else
                Usage();
        } else if (arg == "--timeout-ms") {
            options.timeoutMs = std::atof(value());
        } else if (arg == "--poll-us") {
            options.pollUs = std::max(50L, std::atol(value()));
        } else if (arg == "--pid") {
            options.pid = pid_t(std::atol(value()));
        } else {
            Usage();
        }
    }
    options.program.push_back(nullptr);
    if (options.command == "startup" && options.program.size() < 2)
        Usage();
    if (options.command == "probe" && options.pid <= 0)
        Usage();
    if (options.command != "startup" && options.command != "probe")
        Usage();
    return options;
}

class Screen {
public:
    Screen()
    {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "zalmer_xpoll: cannot open display\n");
            std::exit(1);
        }
        XSetErrorHandler(IgnoreXErrors);
        root = DefaultRootWindow(display);
        clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
        wmPid = XInternAtom(display, "_NET_WM_PID", False);
        int errorBase = 0;
        hasDamage = XDamageQueryExtension(display, &damageEventBase, &errorBase);
        XSelectInput(display, root, PropertyChangeMask | SubstructureNotifyMask);
        XSync(display, False);
    }
    ~Screen() { XCloseDisplay(display); }

    Display *display = nullptr;
    Window root = 0;

    // The top-level window of the process, once it is managed (or at least
    // created and named with the process id).
    Window FindWindow(pid_t pid)
    {
        for (Window window : ClientList())
            if (WindowPid(window) == pid)
                return window;
        // Without a window manager's list, look two levels down the tree.
        Window rootReturn = 0, parent = 0;
        Window *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            if (WindowPid(children[i]) == pid) {
                found = children[i];
                break;
            }
            Window *inner = nullptr;
            unsigned innerCount = 0;
            if (XQueryTree(display, children[i], &rootReturn, &parent, &inner, &innerCount)) {
                for (unsigned j = 0; j < innerCount && !found; ++j)
                    if (WindowPid(inner[j]) == pid)
                        found = inner[j];
                if (inner)
                    XFree(inner);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    bool Watch(Window window)
    {
        XSelectInput(display, window, StructureNotifyMask | ExposureMask);
        if (hasDamage)
            damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XSync(display, False);
        return true;
    }

    bool Viewable(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // Reads the window's top-left corner back from the root window and looks
    // for the table; returns the top of the table in window pixels.
    std::optional<int> TableTop(Window window, Expect expect)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
            return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
            return std::nullopt;
        const int width = std::min({100, attributes.width, DisplayWidth(display, DefaultScreen(display)) - x});
        const int height = std::min({320, attributes.height, DisplayHeight(display, DefaultScreen(display)) - y});
        if (x < 0 || y < 0 || width < 100 || height < 260)
            return std::nullopt;
        XImage *image = XGetImage(display, root, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        const auto green = [&](int px, int py) { return (XGetPixel(image, px, py) & 0xffffff) == 0x008000; };
        std::optional<int> top;
        for (int m = 0; m <= 60 && m + 240 < height && !top; ++m) {
            const bool margins = green(10, m + 3) && green(10, m + 130) && green(60, m + 131) && green(10, m + 230);
            if (!margins)
                continue;
            if (expect == Expect::Cards) {
                if (green(60, m + 73) || green(30, m + 50) || green(60, m + 189) || green(90, m + 200))
                    continue;
                // The first card's top edge is 25 pixels below the table's top.
                int edge = m + 3;
                while (edge < m + 60 && green(60, edge))
                    ++edge;
                top = edge - 25;
            } else if (green(60, m + 73) && green(60, m + 189)) {
                top = m;
            }
        }
        XDestroyImage(image);
        return top;
    }

    // Centres of the menu bar's entries: columns whose pixels stand out of
    // the bar's own colour, grouped into words.
    std::vector<int> MenuEntries(Window window, int tableTop)
    {
        std::vector<int> centres;
        XWindowAttributes attributes{};
        if (tableTop < 8 || !XGetWindowAttributes(display, window, &attributes))
            return centres;
        XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(tableTop), AllPlanes,
                                  ZPixmap);
        if (!image)
            return centres;
        const unsigned long background = XGetPixel(image, attributes.width - 3, tableTop / 2);
        const auto differs = [&](unsigned long pixel) {
            int sum = 0;
            for (int shift : {0, 8, 16})
                sum += std::abs(int((pixel >> shift) & 0xff) - int((background >> shift) & 0xff));
            return sum > 150;
        };
        int start = -1, last = -100;
        for (int x = 0; x < attributes.width; ++x) {
            bool ink = false;
            for (int y = 2; y < tableTop - 2 && !ink; ++y)
                ink = differs(XGetPixel(image, x, y));
            if (!ink)
                continue;
            if (x - last > 8) {
                if (start >= 0)
                    centres.push_back((start + last) / 2);
                start = x;
            }
            last = x;
        }
        if (start >= 0)
            centres.push_back((start + last) / 2);
        XDestroyImage(image);
        return centres;
    }

    // Waits for anything from the server, or for the time given.
    void Wait(long microseconds)
    {
        XFlush(display);
        if (!XPending(display)) {
            pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
            const timespec timeout{microseconds / 1000000, (microseconds % 1000000) * 1000};
            ppoll(&descriptor, 1, &timeout, nullptr);
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (hasDamage && event.type == damageEventBase + XDamageNotify)
                XDamageSubtract(display, damage, None, None);
        }
    }

private:
    Atom clientList = 0;
    Atom wmPid = 0;
    bool hasDamage = false;
    int damageEventBase = 0;
    Damage damage = 0;

    std::vector<Window> ClientList()
    {
        std::vector<Window> windows;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, root, clientList, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success && data) {
            if (format == 32)
                windows.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
            XFree(data);
        }
        return windows;
    }

    long WindowPid(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(display, window, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success && data) {
            if (format == 32 && count == 1)
                pid = long(*reinterpret_cast<unsigned long *>(data));
            XFree(data);
        }
        return pid;
    }
};

// CPU time of all the threads of a process so far, from the scheduler's
// nanosecond counts.
double CpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR *dir = opendir(tasks.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            if (FILE *file = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
                unsigned long long ns = 0;
                if (std::fscanf(file, "%llu", &ns) == 1)
                    total += double(ns) / 1e6;
                std::fclose(file);
            }
        }
        closedir(dir);
    }
    return total;
}

bool Alive(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void End(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

int Startup(const Options &options)
{
    Screen screen;
    pid_t pid = 0;
    const double start = NowMs();
    if (posix_spawnp(&pid, options.program[0], nullptr, nullptr, options.program.data(), environ) != 0) {
        std::perror("zalmer_xpoll: spawn");
        return 1;
    }
    Window window = 0;
    double managed = -1, viewable = -1, shown = -1, cpu = -1;
    while (NowMs() - start < options.timeoutMs) {
        if (!window) {
            window = screen.FindWindow(pid);
            if (window) {
                managed = NowMs() - start;
                screen.Watch(window);
            }
        }
        if (window) {
            if (viewable < 0 && screen.Viewable(window))
                viewable = NowMs() - start;
            if (viewable >= 0 && screen.TableTop(window, options.expect)) {
                shown = NowMs() - start;
                cpu = CpuMs(pid);
                break;
            }
        }
        if (!Alive(pid)) {
            std::fprintf(stderr, "zalmer_xpoll: %s ended before its table showed\n", options.program[0]);
            return 1;
        }
        screen.Wait(window ? options.pollUs : 5000);
    }
    End(pid);
    if (shown < 0) {
        std::fprintf(stderr, "zalmer_xpoll: no table from %s within %.0f ms (window 0x%lx managed at %.0f ms, mapped at %.0f ms)\n",
                     options.program[0], options.timeoutMs, window, managed, viewable);
        return 1;
    }
    std::printf("managed_ms %.2f\nviewable_ms %.2f\nshown_ms %.2f\ncpu_ms %.2f\n", managed, viewable, shown, cpu);
    return 0;
}

int Probe(const Options &options)
{
    Screen screen;
    const double start = NowMs();
    Window window = 0;
    while (NowMs() - start < options.timeoutMs) {
        if (!window && (window = screen.FindWindow(options.pid)))
            screen.Watch(window);
        if (window) {
            if (const std::optional<int> top = screen.TableTop(window, options.expect)) {
                std::printf("window %lu\ntable_top %d\n", window, *top);
                for (int centre : screen.MenuEntries(window, *top))
                    std::printf("menu %d %d\n", centre, *top / 2);
                return 0;
            }
        }
        if (kill(options.pid, 0) != 0) {
            std::fprintf(stderr, "zalmer_xpoll: process %d is gone\n", int(options.pid));
            return 1;
        }
        screen.Wait(window ? options.pollUs : 5000);
    }
    std::fprintf(stderr, "zalmer_xpoll: no table from process %d within %.0f ms\n", int(options.pid),
                 options.timeoutMs);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = ParseOptions(argc, argv);
    return options.command == "startup" ? Startup(options) : Probe(options);
}
