/*
 * Reads from the X server what a running window manager has done: whether one runs, judged by its
 * _NET_SUPPORTING_WM_CHECK window, its name, and where it has put the applet's windows. The waits
 * poll through waitFor. Queries that may meet a window that has just vanished first install the
 * tolerating error handler, so a BadWindow does not end the test. placementOf gives root
 * coordinates, which waitUntilStill and showsOnScreen build on.
 */
#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <chrono>

namespace {

Window windowProperty(Display *display, Window window, const char *name)
{
    // Reads one 32-bit WINDOW value; a missing property, one of another type or a failed request
    // leaves 0, which callers take as no window.
    Atom atom = XInternAtom(display, name, False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    Window value = 0;
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_WINDOW, &type, &format, &n, &after, &data) ==
            Success &&
        data && n == 1 && format == 32)
        value = *reinterpret_cast<Window *>(data);
    if (data)
        XFree(data);
    return value;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

Window windowManagerCheck(Display *display)
{
    // The check window can be destroyed between the two reads, so the BadWindow that follows must
    // not end the program.
    tolerateVanishedWindows();
    // The check window names itself only while the window manager that made
    // it is connected; the root's property may outlive it.
    Window check = windowProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    if (check && windowProperty(display, check, "_NET_SUPPORTING_WM_CHECK") == check)
        return check;
    return 0;
}

Window waitForWindowManager(Display *display, double seconds)
{
    Window check = 0;
    // The lambda keeps the last check window seen, so success returns it; a timeout leaves the
    // final check's 0.
    waitFor([&] { return (check = windowManagerCheck(display)) != 0; }, seconds);
    return check;
}

bool waitForNoWindowManager(Display *display, double seconds)
{
    return waitFor([&] { return windowManagerCheck(display) == 0; }, seconds);
}

std::string windowManagerName(Display *display, Window check)
{
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    std::string value;
    // Reads at most 256 32-bit units of UTF8_STRING; n counts bytes for an 8-bit string, and a
    // missing property gives an empty name.
    if (XGetWindowProperty(display, check, name, 0, 256, False, utf8, &type, &format, &n, &after, &data) ==
            Success &&
        data)
        value.assign(reinterpret_cast<char *>(data), n);
    if (data)
        XFree(data);
    return value;
}

Window parentOf(Display *display, Window window)
{
    Window root, parent = 0, *children = nullptr;
    unsigned n;
    // Only the parent is needed, so the child list is freed; a failed query leaves 0.
    if (XQueryTree(display, window, &root, &parent, &children, &n) && children)
        XFree(children);
    return parent;
}

Placement placementOf(Display *display, Window window)
{
    Placement p;
    XWindowAttributes attributes;
    // A window that cannot be queried gives an all-zero Placement.
    if (!XGetWindowAttributes(display, window, &attributes))
        return p;
    Window child;
    // Translating the window's own 0,0 gives its inside corner in root coordinates, through any
    // frame a window manager put around it.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child);
    p.width = attributes.width;
    p.height = attributes.height;
    p.border = attributes.border_width;
    return p;
}

Placement waitUntilStill(Display *display, Window window, double still_seconds, double seconds)
{
    auto start = std::chrono::steady_clock::now();
    auto since = start;
    Placement last = placementOf(display, window);
    // Checks every 20 ms, and any change restarts the still period; when the overall limit runs
    // out, the latest place is returned even if it never settled.
    while (secondsSince(since) < still_seconds && secondsSince(start) < seconds) {
        sleepMs(20);
        Placement now = placementOf(display, window);
        if (now.x != last.x || now.y != last.y || now.width != last.width || now.height != last.height ||
            now.border != last.border) {
            last = now;
            since = std::chrono::steady_clock::now();
        }
    }
    return last;
}

bool waitForDocked(Display *display, const AppletWindows &windows, double seconds)
{
    tolerateVanishedWindows();
    return waitFor([&] {
        // A parent of 0 from a failed query counts as not docked.
        Window parent = parentOf(display, windows.icon_window);
        XWindowAttributes attributes;
        return parent && parent != windows.main_window && parent != DefaultRootWindow(display) &&
               XGetWindowAttributes(display, windows.icon_window, &attributes) && attributes.map_state == IsViewable;
    }, seconds);
}

bool showsOnScreen(Display *display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    Placement p = placementOf(display, window);
    int width = DisplayWidth(display, DefaultScreen(display));
    int height = DisplayHeight(display, DefaultScreen(display));
    // The window's bounding shape, in root coordinates: what of it shows.
    int count = 0, ordering = 0;
    // Each rectangle is moved to root coordinates and tested for overlap with the screen; one
    // overlapping rectangle is enough, and a query that returns none gives false.
    XRectangle *rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    bool shows = false;
    for (int i = 0; i < count && !shows; i++) {
        int left = p.x + rects[i].x, top = p.y + rects[i].y;
        shows = left < width && top < height && left + rects[i].width > 0 && top + rects[i].height > 0;
    }
    if (rects)
        XFree(rects);
    return shows;
}
