#include "window.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <climits>
#include <poll.h>
#include <type_traits>
#include <vector>
#include <wraster.h>

#include "messages.h"
#include "shape.h"
#include "state.h"

// The record holds Xlib's handles in types of its own.
static_assert(std::is_same_v<Window, XHandle> && std::is_same_v<Pixmap, XHandle>);
static_assert(std::is_same_v<Display, _XDisplay> && std::is_same_v<GC, _XGC *>);

namespace {

unsigned long allocateNamedColor(Colormap colormap, const char *name)
{
    XColor color;
    if (!XParseColor(app.display, colormap, name, &color)) {
        printMessage("orvane: can't parse %s\n", name);
        return 0;
    }
    if (!XAllocColor(app.display, colormap, &color)) {
        printMessage("orvane: can't allocate %s\n", name);
        return 0;
    }
    return color.pixel;
}

// The main window's shape: the tile's, or none while the icon window is taken.
void shapeMainWindow()
{
    // A dock or a slit that has taken the icon window shows that one; the
    // main window, which some of them leave mapped just off the screen's
    // corner (Fluxbox at -100, -100, whatever its size), shows nothing.
    if (app.icon_taken)
        XShapeCombineRectangles(app.display, app.main_window, ShapeBounding, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    else
        XShapeCombineMask(app.display, app.main_window, ShapeBounding, 0, 0, app.window_shape, ShapeSet);
}

} // namespace

void createWindows(int argc, char **argv, Colormap colormap)
{
    unsigned long white = allocateNamedColor(colormap, "white");
    unsigned long black = allocateNamedColor(colormap, "black");

    XSizeHints hints = {};
    hints.flags = USPosition | USSize;
    int gravity;
    XWMGeometry(app.display, app.context->screen_number, "", nullptr, 1, &hints, &hints.x, &hints.y,
                &hints.width, &hints.height, &gravity);
    const int size = app.tile_size;
    hints.width = hints.height = size;

    app.main_window =
        XCreateSimpleWindow(app.display, app.context->drawable, hints.x, hints.y, size, size, 1, black, white);
    app.icon_window = XCreateSimpleWindow(app.display, app.main_window, hints.x, hints.y, size, size, 1, black, white);

    XSetWMNormalHints(app.display, app.main_window, &hints);
    // -name tells applets of one class apart: the dock knows its tiles by
    // instance and class.
    char *name = app.instance_name ? const_cast<char *>(app.instance_name) : argv[0];
    XClassHint class_hint;
    class_hint.res_name = name;
    class_hint.res_class = argv[0];
    XSetClassHint(app.display, app.main_window, &class_hint);

    const long events = ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
                        StructureNotifyMask;
    XSelectInput(app.display, app.main_window, events);
    XSelectInput(app.display, app.icon_window, events);

    XTextProperty title;
    if (!XStringListToTextProperty(&name, 1, &title)) {
        printMessage("%s: can't allocate window name\n", program_name);
        quit(1);
    }
    XSetWMName(app.display, app.main_window, &title);
    XFree(title.value);

    XGCValues gcv;
    gcv.foreground = black;
    gcv.background = white;
    gcv.graphics_exposures = False;
    app.gc = XCreateGC(app.display, app.context->drawable, GCForeground | GCBackground | GCGraphicsExposures,
                       &gcv);

    if (app.shape) {
        std::vector<unsigned char> outline = tileShape(app.border, size);
        app.shape_mask = XCreateBitmapFromData(app.display, app.main_window,
                                               reinterpret_cast<const char *>(outline.data()), size, size);
        setWindowShapes(app.shape_mask);
    }

    XWMHints wm_hints = {};
    wm_hints.flags = StateHint | IconWindowHint | IconPositionHint | WindowGroupHint;
    wm_hints.initial_state = app.wm_state;
    wm_hints.icon_window = app.icon_window;
    wm_hints.icon_x = hints.x;
    wm_hints.icon_y = hints.y;
    wm_hints.window_group = app.main_window;
    XSetWMHints(app.display, app.main_window, &wm_hints);

    XSetCommand(app.display, app.main_window, argv, argc);
    XMapWindow(app.display, app.main_window);

    XCopyArea(app.display, app.icon_pixmap, app.main_window, app.gc, 0, 0, size, size, 0, 0);
    copyToWindows(0, 0, size, size);
}

void copyToWindows(int x, int y, int width, int height)
{
    XEvent dropped;
    while (XCheckTypedWindowEvent(app.display, app.icon_window, Expose, &dropped)) {
    }
    XCopyArea(app.display, app.icon_pixmap, app.icon_window, app.gc, x, y, width, height, x, y);
    while (XCheckTypedWindowEvent(app.display, app.main_window, Expose, &dropped)) {
    }
    XCopyArea(app.display, app.icon_pixmap, app.main_window, app.gc, x, y, width, height, x, y);
}

void setWindowShapes(XHandle mask)
{
    app.window_shape = mask;
    XShapeCombineMask(app.display, app.icon_window, ShapeBounding, 0, 0, mask, ShapeSet);
    shapeMainWindow();
}

void iconWindowMoved(XHandle parent)
{
    app.icon_taken = parent != app.main_window;
    shapeMainWindow();
}

void waitForEvent(int64_t microseconds)
{
    XFlush(app.display);
    if (XPending(app.display))
        return;
    // Whole milliseconds, rounded up: waking early would only wait again.
    int timeout = -1;
    if (microseconds >= 0)
        timeout = static_cast<int>(std::min<int64_t>((microseconds + 999) / 1000, INT_MAX));
    pollfd connection{ConnectionNumber(app.display), POLLIN, 0};
    // A signal or an error on the connection ends the wait as well; the next
    // XPending then reads the event or reports the broken connection.
    poll(&connection, 1, timeout);
}

bool isTileGoneError(const XErrorEvent &error)
{
    bool about_tile = error.resourceid != None
        && (error.resourceid == app.main_window || error.resourceid == app.icon_window);
    return about_tile && (error.error_code == BadWindow || error.error_code == BadDrawable);
}
