#include "dock.h"

#include <X11/Xlib.h>
#include <X11/xpm.h>
#include <wraster.h>

#include <clocale>
#include <cstdio>
#include <unistd.h>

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
constexpr int idle_sleep = 500;

// What a held button does on every turn of the loop.
enum HoldMode { HOLD_NONE, HOLD_DRAG, HOLD_ZOOM };

// The pointer as of the most recent pointer event. Other events (Expose,
// ConfigureNotify...) share the buffer but carry no pointer position.
struct PointerState {
    int x = 32, y = 32;
    unsigned state = 0;
};

// Renders and converts the first picture; returns the colormap for the window colours.
Colormap renderFirstPicture()
{
    app.globe_image = RCreateImage(GLOBE_SIZE, GLOBE_SIZE, 0);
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
    return v < 0 ? 0 : (v >= GLOBE_SIZE ? GLOBE_SIZE - 1 : v);
}

PageControl enterPage(int page)
{
    Timeval entered = currentTime();
    showPageBackground(page);
    setPageButtons(page);
    drawPage(page);
    return pageEntryControl(page, entered);
}

void handlePageEvent(const XEvent &event, PageControl &control, int page)
{
    switch (event.type) {
    case ButtonPress: {
        int hit = findScreenButton(event.xbutton.x, event.xbutton.y);
        showButtonPressed(hit);
        pagePress(control, page, static_cast<int>(event.xbutton.button), hit);
        break;
    }
    case ButtonRelease:
        // The pressed bottom button pops back up wherever the release is.
        showButtonReleased(control.pressed_button);
        pageRelease(control, findScreenButton(event.xbutton.x, event.xbutton.y), currentTime());
        break;
    case Expose:
        copyToWindows(0, 0, 64, 64);
        break;
    case DestroyNotify:
        XCloseDisplay(app.display);
        quit(0);
    default:
        break;
    }
}

// What a held field does in an idle pass.
void stepHeld(PageControl &control, int page)
{
    if (page == page_view) {
        if (control.view_choice != 0) {
            chooseViewMode(control.view_choice);
            XFlush(app.display);
        }
        return;
    }
    // The night-map line toggles once per press.
    if (page == page_accel_night && control.pressed_button == 2)
        control.repeat_armed = false;
    int pause = stepField(page, control.pressed_button, control.step_sign);
    if (pause > 0) {
        // Show the new value now, not after the pause.
        XFlush(app.display);
        usleep(pause);
    }
}

// One page's loop: all pending events, then an idle pass, until the page
// number changes.
void runPage(int page)
{
    PageControl control = enterPage(page);
    for (;;) {
        // A choice on page 7 acts in the batch of its press only.
        control.view_choice = 0;
        while (XPending(app.display)) {
            XEvent event;
            XNextEvent(app.display, &event);
            handlePageEvent(event, control, page);
        }
        // Auto-repeat keeps its short idle pass; with nothing to step, the
        // next thing that can happen is an event or the time-out.
        if (pageStepActs(control, page))
            usleep(idle_sleep);
        else if (app.current_page == page)
            waitForEvent(control.held ? -1 : pageTimeOutWait(control.last_activity, currentTime()));
        if (control.held && control.repeat_armed)
            stepHeld(control, page);
        else if (!control.held && app.current_page == page && pageTimedOut(control.last_activity, currentTime()))
            app.current_page = page_closed;
        if (app.current_page != page)
            return;
    }
}

// Shows the pages until the user leaves them; returns with `redraw_needed` set.
void runScreens()
{
    // Position steps start from what a random view shows.
    holdRandomView();
    app.current_page = page_position;
    while (app.current_page != page_closed) {
        runPage(app.current_page);
        XFlush(app.display);
    }
    // Without the shape option shape_mask is None, which removes the shaping.
    setWindowShapes(app.shape_mask);
    app.random_hold = 0;
    app.redraw_needed = 1;
}

[[noreturn]] void mainLoop()
{
    HoldMode hold = HOLD_NONE;
    int drag_latitude = 0;
    PointerState pointer;

    for (;;) {
        int refresh_requested = 0;
        while (XPending(app.display)) {
            XEvent event;
            XNextEvent(app.display, &event);
            switch (event.type) {
            case ButtonPress:
                pointer = {event.xbutton.x, event.xbutton.y, event.xbutton.state};
                if (event.xbutton.button == Button1) {
                    hold = HOLD_DRAG;
                    drag_latitude = event.xbutton.state & ShiftMask ? 1 : 0;
                } else if (event.xbutton.button == Button2) {
                    hold = HOLD_ZOOM;
                } else if (event.xbutton.button == Button3) {
                    hold = HOLD_NONE;
                    // Without their images the pages cannot be drawn at all.
                    if (pages_ready) {
                        runScreens();
                        refresh_requested = 1;
                    }
                }
                break;
            case ButtonRelease:
                pointer = {event.xbutton.x, event.xbutton.y, event.xbutton.state};
                hold = HOLD_NONE;
                break;
            case MotionNotify:
                pointer = {event.xmotion.x, event.xmotion.y, event.xmotion.state};
                break;
            case Expose:
                copyToWindows(0, 0, GLOBE_SIZE, GLOBE_SIZE);
                break;
            case DestroyNotify:
                XCloseDisplay(app.display);
                quit(0);
            default:
                break;
            }
        }

        if (hold != HOLD_NONE) {
            usleep(1000);
            if (hold == HOLD_DRAG)
                dragView(clampToTile(pointer.x), clampToTile(pointer.y), drag_latitude);
            else
                zoomStep(pointer.state & ShiftMask ? 1 : 0);
            refresh_requested = 1;
        }

        if (refresh_requested || refreshDue(currentTime())) {
            refreshGlobe(hold == HOLD_DRAG ? 1 : 0);
            if (app.redraw_needed) {
                if (!myRConvertImage(app.context, app.globe_image, &app.converted_pixmap)) {
                    printError("crash !?\n%s", RMessageForError(RErrorCode));
                    quit(1);
                }
                app.icon_pixmap = app.converted_pixmap;
                copyToWindows(0, 0, GLOBE_SIZE, GLOBE_SIZE);
                app.redraw_needed = 0;
            }
        }
        // A held button steps once a turn, so its turns keep their fixed
        // pause; otherwise nothing happens before the next refresh or event.
        if (hold != HOLD_NONE || refresh_requested)
            usleep(TURN_PAUSE_US);
        else
            waitForEvent(refreshWait(currentTime()));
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
    mainLoop();
}
