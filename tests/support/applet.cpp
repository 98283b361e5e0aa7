/*
 * Starts a private Xvfb and opens a connection to it; start() then spawns the applet on that
 * server and finds its windows, which picture(), isViewable() and the pointer methods reach
 * through the same connection.
 */
#include "applet.h"

#include <unistd.h>

RunningApplet::RunningApplet(const std::string &server) : xvfb(server)
{
    display = XOpenDisplay(xvfb.name());
}

RunningApplet::~RunningApplet()
{
    // A zero-second wait yields -1 while the applet still runs; only then is it killed.
    if (pid > 0 && waitProgram(pid, 0) == -1)
        killProgram(pid);
    if (display)
        XCloseDisplay(display);
    unlink(out_file.c_str());
    unlink(err_file.c_str());
}

bool RunningApplet::start(const std::vector<std::string> &args, const std::vector<std::string> &env,
                          double seconds)
{
    if (!display)
        return false;
    std::vector<std::string> argv{ORVANE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    // DISPLAY comes first so the applet opens the private server.
    std::vector<std::string> environment{std::string("DISPLAY=") + xvfb.name()};
    environment.insert(environment.end(), env.begin(), env.end());
    pid = spawnProgram(argv, environment, out_file, err_file);
    // Success rests only on a main window being found.
    windows = waitForApplet(display, ORVANE_BIN, seconds);
    return windows.main_window != 0;
}

std::vector<unsigned> RunningApplet::picture()
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, windows.main_window, &attributes))
        return {};
    return windowPixels(display, windows.main_window, attributes.width, attributes.height);
}

bool RunningApplet::isViewable()
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, windows.main_window, &attributes) && attributes.map_state == IsViewable;
}

void RunningApplet::press(unsigned button, Point at)
{
    movePointer(display, windows.main_window, at.x, at.y);
    pressButton(display, button);
}

void RunningApplet::release(unsigned button)
{
    releaseButton(display, button);
}

void RunningApplet::click(unsigned button, Point at)
{
    press(button, at);
    sleepMs(20);
    release(button);
}

int RunningApplet::waitForExit(double seconds)
{
    int status = waitProgram(pid, seconds);
    // Clearing pid once the applet has ended keeps the destructor from waiting on or killing it
    // again.
    if (status != -1)
        pid = -1;
    return status;
}
