/* A native X client for the peer-viewer floor of the start-up figures: starts a program, polls the
 * screen until a few pixels of a region show a colour, and prints the time from just before the
 * program was started to those pixels, and the program's peak resident memory then.
 *
 *   x_first_pixels RRGGBB TOLERANCE X Y W H -- PROGRAM [ARGS...]
 *
 * Prints "first_pixels_ms=... peak_mib=..." and ends the program it started (by its id). Exit code 0,
 * 1 when nothing showed within 60 s or the program could not start. Built by tools/bench_feh.sh with
 * the host's compiler; it is never part of the Windows build. */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

/* VmHWM of the process, in MiB; 0 when it cannot be read. */
static double peakMiB(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmHWM:", 6) == 0) kib = atof(line + 6);
    fclose(f);
    return kib / 1024.0;
}

static int near(int a, int b, int tolerance) { return abs(a - b) <= tolerance; }

int main(int argc, char** argv) {
    if (argc < 9 || strcmp(argv[7], "--") != 0) {
        fprintf(stderr, "usage: x_first_pixels RRGGBB TOLERANCE X Y W H -- PROGRAM [ARGS...]\n");
        return 1;
    }
    const unsigned long colour = strtoul(argv[1], NULL, 16);
    const int tolerance = atoi(argv[2]);
    const int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    const int wantR = (int)((colour >> 16) & 0xFF), wantG = (int)((colour >> 8) & 0xFF), wantB = (int)(colour & 0xFF);

    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x_first_pixels: no display\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);

    const double t0 = nowMs();
    pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        execvp(argv[8], argv + 8);
        _exit(127);
    }
    int found = 0;
    double seenMs = 0;
    while (nowMs() - t0 < 60000) {
        int status;
        if (waitpid(child, &status, WNOHANG) == child) break;
        XImage* image = XGetImage(display, root, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
        if (image) {
            int matching = 0;
            for (int j = 0; j < h && matching < 8; j += 4)
                for (int i = 0; i < w && matching < 8; i += 4) {
                    const unsigned long p = XGetPixel(image, i, j);
                    if (near((int)((p >> 16) & 0xFF), wantR, tolerance) && near((int)((p >> 8) & 0xFF), wantG, tolerance) &&
                        near((int)(p & 0xFF), wantB, tolerance))
                        ++matching;
                }
            XDestroyImage(image);
            if (matching >= 8) {
                seenMs = nowMs() - t0;
                found = 1;
                break;
            }
        }
        usleep(1000);
    }
    const double peak = found ? peakMiB(child) : 0;
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    if (!found) {
        fprintf(stderr, "x_first_pixels: nothing showed\n");
        return 1;
    }
    printf("first_pixels_ms=%.1f peak_mib=%.1f\n", seenMs, peak);
    return 0;
}
