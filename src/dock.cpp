#include "dock.h"

#include <X11/Xlib.h>
#include <X11/xpm.h>
#include <wraster.h>

#include <algorithm>
#include <clocale>

#include "clock.h"
#include "cmdline.h"
#include "maps.h"
#include "messages.h"
#include "myconvert.h"
#include "mycontext.h"
#include "pagecontrol.h"
#include "pagedraw.h"
#include "pages.h"
#include "state.h"
#include "view.h"
#include "window.h"

namespace {

bool pages_ready = true;

// Before each step of a held button: 1 ms on the globe (then the turn's
// 40 ms pause), half a millisecond on a page (then the step's own pause).
constexpr int64_t GLOBE_STEP_DELAY_US = 1000;
constexpr int64_t PAGE_STEP_DELAY_US = 500;

// What a held button does on the globe.
enum HoldMode { HOLD_NONE, HOLD_DRAG, HOLD_ZOOM };

// The pointer as of the most recent pointer event.
struct PointerState {
    int x = 32, y = 32;
    unsigned state = 0;
};

// What both loops keep between events. Every event goes to handleEvent,
// which tells a press on the globe from one on a page by the page the loop
// shows: a batch of events that closes the pages is a batch of page events
// to its end.
struct Controls {
    HoldMode hold = HOLD_NONE;
    int drag_latitude = 0;
    PointerState pointer;
    Timeval next_step{};          // when the held button steps the globe next
    int shown_page = page_closed; // the page the page loop shows, or none
    PageControl page{};           // that page's controls
};

// Renders and converts the first picture; returns the colormap for the window colours.
Colormap renderFirstPicture()
{
    app.globe_image = RCreateImage(app.tile_size, app.tile_size, 0);
    if (!app.globe_image) {
        printError("%s: can't create the globe image: %s\n", program_name, RMessageForError(RErrorCode));
        quit(1);
    }
    app.globe_pixels = pixelsOf(app.globe_image);
    drawFirstPicture();

    XWindowAttributes attributes;
    XGetWindowAttributes(app.display, app.context->drawable, &attributes);
    if (!RConvertImage(app.context, app.globe_image, &app.converted_pixmap)) {
        printMessage("error small->&pix\n%s\n", RMessageForError(RErrorCode));
        quit(1);
    }
    app.icon_pixmap = app.converted_pixmap;
    return attributes.colormap;
}

// The DestroyNotify that follows a tile's destruction ends the program
// cleanly; every other error is reported and ends it as Xlib would.
int handleXError(Display *display, XErrorEvent *error)
{
    if (isTileGoneError(*error))
        return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    printError("%s: X error: %s (request %d)\n", program_name, text, error->request_code);
    quit(1);
}

int clampToTile(int v)
{
    return v < 0 ? 0 : (v >= app.tile_size ? app.tile_size - 1 : v);
}

PageControl enterPage(int page)
{
    Timeval entered = currentTime();
    showPageBackground(page);
    setPageButtons(page);
    drawPage(page);
    return pageEntryControl(page, entered);
}

// Other buttons (a wheel's) change nothing.
void pressOnGlobe(const XButtonEvent &press, Controls &controls)
{
    if (press.button == Button1 || press.button == Button2) {
        controls.hold = press.button == Button1 ? HOLD_DRAG : HOLD_ZOOM;
        controls.drag_latitude = press.state & ShiftMask ? 1 : 0;
        controls.next_step = timevalAdd(currentTime(), {0, GLOBE_STEP_DELAY_US});
    } else if (press.button == Button3) {
        controls.hold = HOLD_NONE;
        // Without their images the pages cannot be drawn at all.
        if (pages_ready)
            app.current_page = page_position;
    }
}

void pressOnPage(const XButtonEvent &press, Controls &controls)
{
    PageControl &control = controls.page;
    int hit = findScreenButton(pageCoordinate(press.x), pageCoordinate(press.y));
    showButtonPressed(hit);
    pagePress(control, controls.shown_page, static_cast<int>(press.button), hit);
    control.next_step = timevalAdd(currentTime(), {0, PAGE_STEP_DELAY_US});
}

void releaseOnPage(const XButtonEvent &release, PageControl &control)
{
    // The pressed bottom button pops back up wherever the release is.
    showButtonReleased(control.pressed_button);
    pageRelease(control, findScreenButton(pageCoordinate(release.x), pageCoordinate(release.y)), currentTime());
}

// The one event handler of both loops.
void handleEvent(const XEvent &event, Controls &controls)
{
    bool on_page = controls.shown_page != page_closed;
    switch (event.type) {
    case ButtonPress:
        controls.pointer = {event.xbutton.x, event.xbutton.y, event.xbutton.state};
        if (on_page)
            pressOnPage(event.xbutton, controls);
        else
            pressOnGlobe(event.xbutton, controls);
        break;
    case ButtonRelease:
        controls.pointer = {event.xbutton.x, event.xbutton.y, event.xbutton.state};
        if (on_page)
            releaseOnPage(event.xbutton, controls.page);
        else
            controls.hold = HOLD_NONE;
        break;
    case MotionNotify:
        controls.pointer = {event.xmotion.x, event.xmotion.y, event.xmotion.state};
        break;
    case Expose:
        copyToWindows(0, 0, app.tile_size, app.tile_size);
        break;
    case ReparentNotify:
        if (event.xreparent.window == app.icon_window)
            iconWindowMoved(event.xreparent.parent);
        break;
    case DestroyNotify:
        XCloseDisplay(app.display);
        quit(0);
    default:
        break;
    }
}

// What a held field does when its step is due.
void stepHeld(PageControl &control, int page)
{
    int pause = 0;
    if (page == page_view) {
        // The choice acts once, for the press that made it.
        chooseViewMode(control.view_choice);
        control.view_choice = 0;
    } else {
        // The night-map line toggles once per press.
        if (page == page_accel_night && control.pressed_button == 2)
            control.repeat_armed = false;
        pause = std::max(0, stepField(page, control.pressed_button, control.step_sign));
    }
    control.next_step = timevalAdd(currentTime(), {0, pause + PAGE_STEP_DELAY_US});
}

// One page's loop: all pending events, then what is due, then a wait for
// the next event or the next step or the time-out, until the page number
// changes.
void runPage(int page, Controls &controls)
{
    PageControl &control = controls.page;
    control = enterPage(page);
    controls.shown_page = page;
    while (app.current_page == page) {
        while (XPending(app.display)) {
            XEvent event;
            XNextEvent(app.display, &event);
            handleEvent(event, controls);
        }
        if (app.current_page != page)
            break;
        Timeval now = currentTime();
        if (pageStepActs(control, page) && microsecondsUntil(control.next_step, now) == 0)
            stepHeld(control, page);
        else if (!control.held && pageTimedOut(control.last_activity, now))
            app.current_page = page_closed;
        else
            waitForEvent(pageWait(control, page, now));
    }
}

// Shows the pages until the user leaves them; returns with `redraw_needed` set.
void runScreens(Controls &controls)
{
    // Position steps start from what a random view shows, and the time page
    // shows the displayed time of the last refresh, whether it drew or not.
    holdRandomView();
    catchUpClock(currentTime());
    while (app.current_page != page_closed)
        runPage(app.current_page, controls);
    controls.shown_page = page_closed;
    // Without the shape option shape_mask is None, which removes the shaping.
    setWindowShapes(app.shape_mask);
    app.random_hold = 0;
    app.redraw_needed = 1;
}

// One step of the held button on the globe.
void stepGlobe(const Controls &controls)
{
    const PointerState &p = controls.pointer;
    if (controls.hold == HOLD_DRAG)
        dragView(clampToTile(p.x), clampToTile(p.y), controls.drag_latitude);
    else
        zoomStep(p.state & ShiftMask ? 1 : 0);
}

void showGlobe()
{
    if (!myRConvertImage(app.context, app.globe_image, &app.converted_pixmap)) {
        printError("crash !?\n%s", RMessageForError(RErrorCode));
        quit(1);
    }
    app.icon_pixmap = app.converted_pixmap;
    copyToWindows(0, 0, app.tile_size, app.tile_size);
    app.redraw_needed = 0;
}

// Each turn: the pending events, then the held button's step and the
// refresh when they are due, then a wait for the next event or whichever of
// them comes first.
[[noreturn]] void mainLoop()
{
    Controls controls;
    for (;;) {
        bool refresh_requested = false;
        while (XPending(app.display)) {
            XEvent event;
            XNextEvent(app.display, &event);
            handleEvent(event, controls);
            if (app.current_page != page_closed) {
                runScreens(controls);
                refresh_requested = true;
            }
        }
        // A held button refreshes at every step of its own, and at no
        // other time.
        Timeval now = currentTime();
        bool holding = controls.hold != HOLD_NONE;
        bool step = holding && microsecondsUntil(controls.next_step, now) == 0;
        if (step) {
            stepGlobe(controls);
            refresh_requested = true;
        }
        if (refresh_requested || (!holding && pictureRefreshWait(now) == 0)) {
            refreshGlobe(controls.hold == HOLD_DRAG ? 1 : 0);
            if (app.redraw_needed)
                showGlobe();
        }
        now = currentTime();
        if (step)
            controls.next_step = timevalAdd(now, {0, TURN_PAUSE_US + GLOBE_STEP_DELAY_US});
        waitForEvent(holding ? microsecondsUntil(controls.next_step, now) : pictureRefreshWait(now));
    }
}

} // namespace

void runApplet(int argc, char **argv)
{
    program_name = argv[0];
    setlocale(LC_TIME, "");

    setDefaults();
    parseCommandLine(argc, argv);
    applySettings();
    resetConvertCache();

    app.display = XOpenDisplay(app.display_name);
    if (!app.display) {
        printError("%s: can't open display \"%s\"\n", program_name, XDisplayName(app.display_name));
        quit(1);
    }

    XSetErrorHandler(handleXError);

    app.context = myRCreateContext(app.display, DefaultScreen(app.display));
    if (!app.context) {
        printError("%s: can't draw on this display's default visual (%s)\n", program_name,
                RMessageForError(RErrorCode));
        quit(1);
    }
    loadMaps(app.context);
    if (int failure = loadScreenPixmaps(app.context->drawable)) {
        printError("%s: can't make the images of the parameter pages (%s): the right button does nothing\n",
                program_name, XpmGetErrorString(failure));
        pages_ready = false;
    }

    Colormap colormap = renderFirstPicture();
    createWindows(argc, argv, colormap);
    makePageTiles();
    mainLoop();
}
