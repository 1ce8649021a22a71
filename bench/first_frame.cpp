// first-frame: starts a program and reports how long after its exec the X server first drew
// into one of its windows (the damage extension's first report on a window made after the
// start), then ends the program. Runs under any X server (bench/start_time uses xvfb-run).
//
//   first-frame [--timeout SECONDS] -- PROGRAM [ARG ...]
//
// Prints one line: "first frame MS ms (window made MS ms, shown MS ms)" and exits 0, or names
// what did not happen and exits 1.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The program's short-lived windows take their damage objects with them; a request on one of
// those fails harmlessly.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Stop(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    double timeout = 20;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string a = argv[first];
        if (a == "--") {
            ++first;
            break;
        }
        if (a == "--timeout" && first + 1 < argc) {
            timeout = std::atof(argv[++first]);
        } else {
            std::fprintf(stderr, "usage: first-frame [--timeout SECONDS] -- PROGRAM [ARG ...]\n");
            return 2;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "first-frame: no program given\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first-frame: no X display (run it under xvfb-run)\n");
        return 2;
    }
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "first-frame: the X server has no damage extension\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point started = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("first-frame: fork");
        return 2;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[first], argv + first);
        std::perror("first-frame: exec");
        _exit(127);
    }

    std::optional<Clock::time_point> made, shown, painted;
    std::set<Damage> alreadyShown;
    const Clock::time_point until = started + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(timeout));
    bool exited = false;
    while (!painted && !exited) {
        while (!painted && XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root) {
                if (!made) made = Clock::now();
                // From here every drawing into the window is reported. The server reports a
                // window already shown as damaged at once: that report is no frame.
                const Damage damage =
                    XDamageCreate(display, e.xcreatewindow.window, XDamageReportNonEmpty);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, e.xcreatewindow.window, &attributes) &&
                    attributes.map_state == IsViewable)
                    alreadyShown.insert(damage);
            } else if (e.type == MapNotify && !shown) {
                shown = Clock::now();
            } else if (e.type == damageEvent + XDamageNotify) {
                const Damage damage = reinterpret_cast<XDamageNotifyEvent&>(e).damage;
                // Emptied, so that the next drawing is reported again.
                XDamageSubtract(display, damage, None, None);
                if (alreadyShown.erase(damage) == 0) painted = Clock::now();
            }
        }
        if (painted) break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            exited = true;
            break;
        }
        const double left = Ms(Clock::now(), until);
        if (left <= 0) break;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, std::min(10, static_cast<int>(left) + 1));
    }
    if (!exited) Stop(child);
    // The damage objects went with the program's windows.
    XCloseDisplay(display);
    if (!painted) {
        std::fprintf(stderr, "first-frame: %s\n",
                     exited ? "the program ended before it drew a frame"
                     : made ? "no frame drawn in time"
                            : "no window made in time");
        return 1;
    }
    std::printf("first frame %.1f ms (window made %.1f ms, shown %.1f ms)\n", Ms(started, *painted),
                made ? Ms(started, *made) : -1.0, shown ? Ms(started, *shown) : -1.0);
    return 0;
}
