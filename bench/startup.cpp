// SPDX-License-Identifier: MIT
// Times a program from exec to its first mapped window, and reads its
// resident memory a while later: for start-up against a bare dialog.
//
//   motlet-startup [--settle SECONDS] -- PROGRAM [ARGS...]
//
// Prints "mapped_us N" and, after SECONDS of idling (default 5), "rss_kib N",
// then ends the program. Needs DISPLAY; watches the root window for the
// first top-level window mapped.
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static long long nowUs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

static long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

int main(int argc, char *argv[])
{
    int settle = 5;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc)
            settle = std::atoi(argv[++i]);
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: motlet-startup [--settle SECONDS] -- PROGRAM [ARGS...]\n");
        return 2;
    }
    char **command = argv + i + 1;

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "motlet-startup: cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Selected before the program starts, so that no map is missed.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
        std::fprintf(stderr, "motlet-startup: cannot watch the root window (%d)\n", error->error_code);
        return 1;
    }

    const long long started = nowUs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::fprintf(stderr, "motlet-startup: %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    long long mapped = -1;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
        std::free(event);
        if (map) {
            mapped = nowUs() - started;
            break;
        }
    }
    if (mapped < 0) {
        std::fprintf(stderr, "motlet-startup: no window was mapped\n");
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return 1;
    }
    std::printf("mapped_us %lld\n", mapped);
    std::fflush(stdout);
    sleep(unsigned(settle));
    std::printf("rss_kib %ld\n", residentKib(child));
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return 0;
}
