// The applet as a whole on a real X server: windows, hints, shapes, the first
// picture, and the main loop driven by real pointer events; and the start-up
// steps between the command line and the display.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <unistd.h>
#include <vector>

#include "applet.h"
#include "arguments.h"
#include "artwork.h"
#include "clock.h"
#include "cmdline.h"
#include "maps.h"
#include "mycontext.h"
#include "pages_shown.h"
#include "process.h"
#include "raster.h"
#include "shape.h"
#include "state.h"
#include "tile.h"
#include "view.h"
#include "window.h"
#include "xclient.h"
#include "xserver.h"
#include "xvisual.h"

namespace {

bool maskBit(const unsigned char *mask, int x, int y)
{
    return mask[y * 8 + x / 8] >> (x % 8) & 1;
}

// Start-up in this process as far as the display: the options, then the
// steps that follow them.
void startUpWith(const std::vector<std::string> &args)
{
    parseArguments(args);
    applySettings();
}

} // namespace

// A body marker's entry holds no place: turned into a vector it would say
// (0, 0, 1) and be drawn at latitude 0, longitude 0.
TEST(StartUp, TurnsPlaceMarkersIntoUnitVectorsAndLeavesBodyMarkers)
{
    startUpWith({"-mk", "sun", "-mk", "90", "0", "-mk", "moon", "-mk", "0", "90", "-mk", "-30", "180"});
    ASSERT_EQ(app.marker_count, 5);
    const struct {
        double x, y, z;
    } expected[] = {
        {0, 0, 0},                // the Sun
        {0, 1, 0},                // the north pole
        {0, 0, 0},                // the Moon
        {1, 0, 0},                // 90 degrees east on the equator
        {0, -0.5, -0.8660254038}, // 30 degrees south on the date line
    };
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(app.markers[i].x, expected[i].x, 1e-8) << "marker " << i;
        EXPECT_NEAR(app.markers[i].y, expected[i].y, 1e-8) << "marker " << i;
        EXPECT_NEAR(app.markers[i].z, expected[i].z, 1e-8) << "marker " << i;
    }
}

TEST(StartUp, StopsTheDriftOnlyInRandomMode)
{
    const struct {
        std::vector<std::string> args;
        double dlat, dlong;
    } cases[] = {
        {{"-dlat", "5", "-dlong", "-7"}, 5, -7},
        {{"-dlat", "5", "-dlong", "-7", "-sun"}, 5, -7},
        {{"-dlat", "5", "-dlong", "-7", "-moon"}, 5, -7},
        {{"-dlat", "5", "-dlong", "-7", "-random"}, 0, 0},
    };
    for (const auto &c : cases) {
        startUpWith(c.args);
        EXPECT_EQ(app.dlat, c.dlat) << c.args.back();
        EXPECT_EQ(app.dlong, c.dlong) << c.args.back();
    }
}

TEST(StartUp, SplitsTheDelayAndScalesTheLight)
{
    const struct {
        const char *delay;
        int64_t sec, usec;
        const char *light;
        int light_level;
    } cases[] = {
        {"0", 0, 0, "0", 0},
        {"0.000001", 0, 1, "0.25", 64},
        {"0.5", 0, 500000, "0.5", 128},
        {"2.9999999", 2, 999999, "0.999", 255},
        {"86400", 86400, 0, "1", 256},
    };
    for (const auto &c : cases) {
        startUpWith({"-delay", c.delay, "-light", c.light});
        EXPECT_EQ(app.delay_tv.sec, c.sec) << "-delay " << c.delay;
        EXPECT_EQ(app.delay_tv.usec, c.usec) << "-delay " << c.delay;
        EXPECT_EQ(app.light_level, c.light_level) << "-light " << c.light;
    }
}

TEST(DockWindows, HintsAreWhatADockReads)
{
    RunningApplet applet;
    ASSERT_TRUE(applet.start({}));
    Display *d = applet.display;
    ASSERT_NE(applet.windows.main_window, 0u);
    Window main_window = applet.windows.main_window;

    char *name = nullptr;
    ASSERT_TRUE(XFetchName(d, main_window, &name));
    EXPECT_STREQ(name, ORVANE_BIN);
    XFree(name);

    XClassHint class_hint;
    ASSERT_TRUE(XGetClassHint(d, main_window, &class_hint));
    EXPECT_STREQ(class_hint.res_name, ORVANE_BIN);
    EXPECT_STREQ(class_hint.res_class, ORVANE_BIN);
    XFree(class_hint.res_name);
    XFree(class_hint.res_class);

    XSizeHints size;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(d, main_window, &size, &supplied));
    EXPECT_EQ(size.flags & (USPosition | USSize), USPosition | USSize);
    EXPECT_EQ(size.width, 64);
    EXPECT_EQ(size.height, 64);

    XWMHints *hints = XGetWMHints(d, main_window);
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->flags, StateHint | IconWindowHint | IconPositionHint | WindowGroupHint);
    EXPECT_EQ(hints->initial_state, WithdrawnState);
    EXPECT_EQ(hints->window_group, main_window);
    EXPECT_EQ(hints->icon_x, size.x);
    EXPECT_EQ(hints->icon_y, size.y);
    Window icon = hints->icon_window;
    XFree(hints);

    Window root, parent, *children;
    unsigned n;
    ASSERT_TRUE(XQueryTree(d, icon, &root, &parent, &children, &n));
    if (children)
        XFree(children);
    EXPECT_EQ(parent, main_window);
    XWindowAttributes attributes;
    XGetWindowAttributes(d, icon, &attributes);
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_EQ(attributes.width, 64);
    XGetWindowAttributes(d, main_window, &attributes);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.all_event_masks & 163916, 163916);

    char **argv;
    int argc;
    ASSERT_TRUE(XGetCommand(d, main_window, &argv, &argc));
    EXPECT_EQ(argc, 1);
    EXPECT_STREQ(argv[0], ORVANE_BIN);
    XFreeStringList(argv);
}

// A dock knows its tiles by instance and class: -name sets the instance and
// the title, and the class stays the program's.
TEST(DockWindows, ANameIsTheInstanceAndTheTitleAndTheClassStays)
{
    RunningApplet applet;
    ASSERT_TRUE(applet.start({"-name", "moon"}));
    char *title = nullptr;
    ASSERT_TRUE(XFetchName(applet.display, applet.windows.main_window, &title));
    EXPECT_STREQ(title, "moon");
    XFree(title);
    XClassHint class_hint;
    ASSERT_TRUE(XGetClassHint(applet.display, applet.windows.main_window, &class_hint));
    EXPECT_STREQ(class_hint.res_name, "moon");
    EXPECT_STREQ(class_hint.res_class, ORVANE_BIN);
    XFree(class_hint.res_name);
    XFree(class_hint.res_class);
}

// -size N: both windows N pixels a side, shaped by the outline drawn at N,
// the globe touching the tile's edges at zoom 1 and turning under a held
// left button.
TEST(DockWindows, ATileOfAnySizeIsThatSizeAndShapeAndTurns)
{
    for (int size : {96, 128, 256}) {
        SCOPED_TRACE(size);
        RunningApplet applet("-screen 0 640x480x24");
        ASSERT_TRUE(applet.start({"-size", std::to_string(size), "-bord", "1", "-pos", "0", "0", "-delay", "1000"}));
        for (Window w : {applet.windows.main_window, applet.windows.icon_window}) {
            XWindowAttributes attributes;
            ASSERT_TRUE(XGetWindowAttributes(applet.display, w, &attributes));
            EXPECT_EQ(attributes.width, size);
            EXPECT_EQ(attributes.height, size);
            EXPECT_EQ(windowShape(applet.display, w, size), shapeOfBitmap(tileShape(1, size), size));
        }
        XSizeHints hints;
        long supplied;
        ASSERT_TRUE(XGetWMNormalHints(applet.display, applet.windows.main_window, &hints, &supplied));
        EXPECT_EQ(hints.width, size);
        EXPECT_EQ(hints.height, size);

        std::vector<unsigned> still = applet.picture();
        ASSERT_EQ(still.size(), static_cast<size_t>(size * size));
        const int middle = size / 2;
        EXPECT_NE(still[middle * size], 0u) << "the globe does not reach the left edge";
        EXPECT_NE(still[middle * size + size - 1], 0u) << "the globe does not reach the right edge";
        applet.press(1, {size - size / 8, middle});
        sleepMs(300);
        applet.release(1);
        std::vector<unsigned> turned = applet.picture();
        ASSERT_EQ(waitProgram(applet.pid, 0), -1) << "the applet ended: " << readFile(applet.err_file);
        ASSERT_EQ(turned.size(), still.size());
        EXPECT_NE(turned, still) << "a held left button did not turn the globe";
        EXPECT_TRUE(showsGlobe(turned));
    }
}

// -size 64 is the tile of old: the same globe, shape and page to the pixel.
TEST(DockWindows, Size64IsTheDefaultTile)
{
    const std::vector<std::string> args = {"-pos", "20", "-30", "-time", "1710849600", "-mk", "48.85", "2.35"};
    std::vector<std::string> with_size = args;
    with_size.insert(with_size.end(), {"-size", "64"});
    std::vector<std::vector<unsigned>> globes, pages;
    std::vector<std::vector<bool>> shapes;
    for (const auto &given : {args, with_size}) {
        RunningApplet applet;
        ASSERT_TRUE(applet.start(given));
        sleepMs(200);
        globes.push_back(applet.picture());
        shapes.push_back(windowShape(applet.display, applet.windows.main_window));
        applet.click(3, {32, 32});
        ASSERT_TRUE(waitFor([&] { return windowShape(applet.display, applet.windows.main_window) == opaqueOf(latlong_screen_xpm); }, 3));
        sleepMs(100);
        pages.push_back(applet.picture());
    }
    EXPECT_EQ(globes[0], globes[1]);
    EXPECT_EQ(shapes[0], shapes[1]);
    EXPECT_EQ(pages[0], pages[1]);
}

TEST(DockWindows, IconicOptionSetsTheInitialState)
{
    RunningApplet applet;
    ASSERT_TRUE(applet.start({"-i"}));
    XWMHints *hints = XGetWMHints(applet.display, applet.windows.main_window);
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->initial_state, IconicState);
    XFree(hints);
}

TEST(DockWindows, BordersShapeBothWindows)
{
    const struct {
        std::vector<std::string> args;
        const unsigned char *mask;
    } cases[] = {
        {{}, square_mask},
        {{"-s"}, square_mask},
        {{"-bord", "2"}, square_mask},
        {{"-bord", "1"}, disc_mask},
        {{"-bord", "0"}, cushion_mask},
        {{"-bord", "9"}, square_mask},
    };
    for (const auto &c : cases) {
        RunningApplet applet;
        ASSERT_TRUE(applet.start(c.args));
        ASSERT_NE(applet.windows.main_window, 0u);
        for (Window w : {applet.windows.main_window, applet.windows.icon_window}) {
            std::vector<bool> inside = windowShape(applet.display, w);
            int wrong = 0;
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++)
                    wrong += inside[y * 64 + x] != maskBit(c.mask, x, y);
            EXPECT_EQ(wrong, 0) << (c.args.empty() ? "defaults" : c.args.back());
        }
    }
}

TEST(DockPicture, FirstPictureIsTheRenderedGlobeByteForByte)
{
    const std::vector<std::string> args = {"-pos", "20", "-30", "-time", "1710849600", "-mk", "48.85", "2.35"};
    RunningApplet applet;
    ASSERT_TRUE(applet.start(args));
    ASSERT_NE(applet.windows.main_window, 0u);
    std::vector<unsigned> shown = applet.picture();

    // Render the same settings in this process.
    startUpWith(args);
    app.display = applet.display;
    RContext *context = myRCreateContext(applet.display, DefaultScreen(applet.display));
    ASSERT_NE(context, nullptr);
    loadMaps(context);
    app.globe_image = RCreateImage(64, 64, 0);
    app.globe_pixels = pixelsOf(app.globe_image);
    drawFirstPicture();

    int differing = 0;
    for (int y = 4; y < 60; y++)
        for (int x = 4; x < 60; x++) {
            const unsigned char *p = app.globe_pixels.data + (y * 64 + x) * 3;
            unsigned expected = (p[0] << 16) | (p[1] << 8) | p[2];
            differing += shown[y * 64 + x] != expected;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(litPixels(shown), 1000);
    releaseContext(context);
}

TEST(DockLoop, ExposeRepaintsTheWindow)
{
    // No refresh for 1000 seconds: only the Expose itself can wake the loop.
    RunningApplet applet;
    ASSERT_TRUE(applet.start({"-pos", "0", "0", "-delay", "1000"}));
    Display *d = applet.display;
    std::vector<unsigned> before = applet.picture();
    // Paint over the window from this client, then expose it.
    GC gc = XCreateGC(d, applet.windows.main_window, 0, nullptr);
    XSetForeground(d, gc, WhitePixel(d, DefaultScreen(d)));
    XFillRectangle(d, applet.windows.main_window, gc, 0, 0, 64, 64);
    XClearArea(d, applet.windows.main_window, 10, 10, 5, 5, True);
    XFreeGC(d, gc);
    XSync(d, False);
    std::vector<unsigned> after;
    for (int i = 0; i < 50; i++) {
        sleepMs(20);
        after = applet.picture();
        if (after == before)
            break;
    }
    EXPECT_EQ(after, before);
}

TEST(DockLoop, HeldLeftButtonKeepsTurningUntilReleased)
{
    RunningApplet applet;
    ASSERT_TRUE(applet.start({"-pos", "0", "0", "-delay", "1000"}));
    Display *d = applet.display;
    Window w = applet.windows.main_window;
    movePointer(d, w, 56, 32);
    std::vector<unsigned> start = applet.picture();
    long long written = processCounter(applet.pid, "io", "wchar");
    pressButton(d, 1);
    sleepMs(300);
    std::vector<unsigned> a = applet.picture();
    sleepMs(300);
    std::vector<unsigned> b = applet.picture();
    // Each new picture is one 64 x 64 image sent to the server. With the
    // pointer still and no timed refresh, only the turns of the held button
    // draw: about 24 a second.
    long long pictures = (processCounter(applet.pid, "io", "wchar") - written) / (64 * 64 * 4);
    releaseButton(d, 1);
    sleepMs(200);
    std::vector<unsigned> c = applet.picture();
    sleepMs(300);
    std::vector<unsigned> e = applet.picture();
    EXPECT_NE(start, a);
    EXPECT_NE(a, b) << "the globe stopped turning while the button was held";
    EXPECT_GE(pictures, 4) << "the held button did not step every turn";
    EXPECT_EQ(c, e) << "the globe kept turning after the release";
}

TEST(DockLoop, MiddleButtonZoomsInAndShiftZoomsOut)
{
    RunningApplet applet;
    ASSERT_TRUE(applet.start({"-pos", "0", "0", "-zoom", "0.5", "-delay", "1000"}));
    Display *d = applet.display;
    Window w = applet.windows.main_window;
    movePointer(d, w, 32, 32);
    int small = litPixels(applet.picture());
    pressButton(d, 2);
    sleepMs(400);
    releaseButton(d, 2);
    sleepMs(100);
    int bigger = litPixels(applet.picture());
    EXPECT_GT(bigger, small);

    pressKey(d, "Shift_L");
    pressButton(d, 2);
    sleepMs(400);
    releaseButton(d, 2);
    releaseKey(d, "Shift_L");
    sleepMs(100);
    EXPECT_LT(litPixels(applet.picture()), bigger);
}

TEST(DockLoop, AnIdleGlobeWakesOnlyWhenItsPictureCanChange)
{
    // With no drift and no random view the picture changes once a displayed
    // minute, when the Sun moves: from a displayed start on a whole minute,
    // nothing needs the applet in the first seconds, whatever the delay.
    for (const char *delay : {"1", "0"}) {
        RunningApplet applet;
        ASSERT_TRUE(applet.start({"-time", "1710849600", "-delay", delay}));
        ASSERT_NE(applet.windows.main_window, 0u);
        sleepMs(300);
        long long before = processCounter(applet.pid, "status", "voluntary_ctxt_switches");
        sleepMs(3000);
        long long wakes = processCounter(applet.pid, "status", "voluntary_ctxt_switches") - before;
        ASSERT_GE(before, 0);
        // A loop that woke for every refresh would wake 3 times with -delay 1
        // and 75 with -delay 0.
        EXPECT_LE(wakes, 1) << "-delay " << delay;
    }
}

TEST(DockLoop, DestroyedWindowEndsTheAppletWithStatusZero)
{
    // No refresh for 1000 seconds: only the DestroyNotify can wake the loop.
    RunningApplet applet;
    ASSERT_TRUE(applet.start({"-delay", "1000"}));
    ASSERT_NE(applet.windows.main_window, 0u);
    XDestroyWindow(applet.display, applet.windows.main_window);
    XSync(applet.display, False);
    EXPECT_EQ(applet.waitForExit(10), 0);
}

// The pages' own loop, driven through the running applet's pages.
class PageLoop : public PagesOnTheApplet {};

TEST_F(PageLoop, SixIdleSecondsCloseThePages)
{
    start();
    openPages();
    auto opened = std::chrono::steady_clock::now();
    sleepMs(5000);
    EXPECT_EQ(pageShown(tile()), 1);
    ASSERT_TRUE(waitForPage(0, 4));
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(), 5.5);
}

TEST_F(PageLoop, AHeldButtonKeepsThePagesOpenAndItsReleaseRestartsTheCount)
{
    start();
    openPages();
    press(1, between_fields_at);
    sleepMs(6800);
    EXPECT_EQ(pageShown(tile()), 1);
    release(1);
    sleepMs(1500);
    EXPECT_EQ(pageShown(tile()), 1);
}

TEST_F(PageLoop, APageWithNothingToStepWaitsForEvents)
{
    start();
    openPages();
    auto wakesOver = [&](int ms) {
        long long before = processCounter(applet->pid, "status", "voluntary_ctxt_switches");
        sleepMs(ms);
        return processCounter(applet->pid, "status", "voluntary_ctxt_switches") - before;
    };
    sleepMs(200);
    // Idle passes of half a millisecond would wake thousands of times.
    EXPECT_LE(wakesOver(2500), 8) << "nothing held";
    press(1, between_fields_at);
    sleepMs(100);
    EXPECT_LE(wakesOver(2500), 8) << "a press held on no field";
    release(1);
    EXPECT_EQ(pageShown(tile()), 1);
}

TEST_F(PageLoop, AnExposeRepaintsThePageNotTheGlobe)
{
    start();
    openPages();
    goToPage(3);
    Tile before = tile();
    // Clearing the window to its white background sends it an Expose.
    XClearArea(display, windows.main_window, 0, 0, 0, 0, True);
    XSync(display, False);
    EXPECT_TRUE(waitFor([&] { return tile() == before; }));
    EXPECT_EQ(pageShown(tile()), 3);
}

TEST_F(PageLoop, DestroyingTheWindowOnAPageEndsWithStatusZero)
{
    start();
    openPages();
    goToPage(4);
    XDestroyWindow(display, windows.main_window);
    XSync(display, False);
    EXPECT_EQ(applet->waitForExit(5), 0);
}

TEST_F(PageLoop, TheGlobeIsDrawnAgainAtOnceWithTheChangesInForce)
{
    // A refresh a minute: only the close can bring the new zoom this soon.
    start({"-delay", "60"});
    int before = litPixels(tile());
    openPages();
    goToPage(3);
    press(2, lower_line_at);
    EXPECT_TRUE(waitFor([&] { return lowerValue() == "  0.497"; }, 5)); // 12 steps down
    release(2);
    click(3, upper_line_at);
    ASSERT_TRUE(waitForPage(0));
    EXPECT_TRUE(waitFor([&] { return litPixels(tile()) < before * 0.5; }, 1))
        << before << " lit pixels before, " << litPixels(tile()) << " after";
}

TEST(DockStartUp, MessagesReachAFileAsTheyAreWritten)
{
    // A session starts the applet with its output going to a log and ends it
    // with a signal: a warning that does not end the program must be in the
    // log by then, not in a buffer that dies with the process.
    struct Case {
        std::string setting;
        std::string message;
    };
    const Case cases[] = {
        {"WRASTER_GAMMA=1.0/2.0", "wrlib: invalid value(s) for gamma correction \"1.0/2.0\"\n"},
        {"WRASTER_COLOR_RESOLUTION=9", "wrlib: invalid value for color resolution \"9\"\n"},
    };
    for (const Case &c : cases) {
        RunningApplet applet;
        ASSERT_TRUE(applet.start({}, {c.setting})) << c.setting;
        killProgram(applet.pid);
        applet.pid = -1;
        EXPECT_EQ(readFile(applet.out_file), c.message) << c.setting;
    }
}

TEST(DockStartUp, WithoutPageImagesTheGlobeRunsAndARightClickDoesNothing)
{
    // A sanitized applet checks that its runtime is loaded first; the
    // stand-in comes before it here.
    const char *asan = getenv("ASAN_OPTIONS");
    std::string asan_options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    RunningApplet applet;
    const std::string &err = applet.err_file;
    ASSERT_TRUE(applet.start({"-pos", "0", "0", "-delay", "1000"},
                             {std::string("LD_PRELOAD=") + ORVANE_XPM_NO_MEMORY, "ASAN_OPTIONS=" + asan_options}))
        << readFile(err);
    Display *d = applet.display;
    const AppletWindows &windows = applet.windows;
    sleepMs(200);
    std::vector<unsigned> globe = windowPixels(d, windows.main_window);
    EXPECT_GT(litPixels(globe), 1000);
    EXPECT_EQ(readFile(err), std::string(ORVANE_BIN) +
                                 ": can't make the images of the parameter pages (XpmNoMemory): the right "
                                 "button does nothing\n");

    movePointer(d, windows.main_window, 32, 32);
    pressButton(d, 3);
    releaseButton(d, 3);
    sleepMs(300);
    EXPECT_EQ(windowPixels(d, windows.main_window), globe);
    EXPECT_EQ(windowShape(d, windows.main_window), squareShape()) << "the window took a page's shape";
    // Still running, and still answering: a left button turns the globe.
    EXPECT_EQ(waitProgram(applet.pid, 0), -1) << readFile(err);
    movePointer(d, windows.main_window, 56, 32);
    pressButton(d, 1);
    sleepMs(200);
    releaseButton(d, 1);
    EXPECT_NE(windowPixels(d, windows.main_window), globe);
}

TEST(DockErrors, OnlyRequestsOnTheDestroyedTileAreIgnored)
{
    setDefaults();
    app.main_window = 0x400001;
    app.icon_window = 0x400002;
    struct Case {
        XID resource;
        unsigned char code;
        bool ignored;
    };
    const Case cases[] = {
        {0x400001, BadWindow, true},   {0x400002, BadWindow, true},  {0x400001, BadDrawable, true},
        {0x400002, BadDrawable, true}, {0x400001, BadMatch, false},  {0x400003, BadDrawable, false},
        {None, BadDrawable, false},    {0x400005, BadPixmap, false},
    };
    for (const Case &c : cases) {
        XErrorEvent error{};
        error.resourceid = c.resource;
        error.error_code = c.code;
        EXPECT_EQ(isTileGoneError(error), c.ignored) << std::hex << c.resource << " code " << std::dec << int(c.code);
    }
}
