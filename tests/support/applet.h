// The applet as built, on a private Xvfb, with the test's own connection to
// that server: started, found, shown, pressed and stopped. The one harness
// of the tests that start the applet themselves.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "process.h"
#include "xclient.h"
#include "xserver.h"

// A point on the tile.
struct Point {
    int x, y;
};

struct RunningApplet {
    ScopedXvfb xvfb;
    Display *display = nullptr;
    int pid = -1; // -1 once it has ended or was never started
    AppletWindows windows;
    std::string out_file = tempPath("stdout");
    std::string err_file = tempPath("stderr");

    // The server and the connection; the applet itself waits for start().
    explicit RunningApplet(const std::string &server = "-screen 0 320x240x24");
    ~RunningApplet();

    // Starts the applet with these arguments and extra environment settings
    // and waits up to `seconds` for its windows; false if they do not come.
    bool start(const std::vector<std::string> &args = {}, const std::vector<std::string> &env = {},
               double seconds = 10);

    // What the main window shows, as 0xRRGGBB, row by row (the tile's size
    // a side).
    std::vector<unsigned> picture();
    bool isViewable();

    void press(unsigned button, Point at);
    void release(unsigned button);
    void click(unsigned button, Point at);

    // Waits up to `seconds` for the applet to end: its status (as
    // waitProgram gives it), or -1 while it runs.
    int waitForExit(double seconds);
};
