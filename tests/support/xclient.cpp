/*
 * Drives and watches a test's X display: it finds the applet's windows by class hint, reads pixels
 * back as 0xRRGGBB and fakes pointer and key input through XTest. Each fake event is followed by
 * XSync, so the server has handled it before the test goes on. waitFor is the polling loop the
 * other waits build on. tolerateVanishedWindows replaces the process-wide X error handler, so a
 * query on a window that has just vanished does not end the test. turnsUnderAHeldLeftButton puts
 * these together to check that a held left button turns the globe.
 */
#include "xclient.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <time.h>
#include <unistd.h>

namespace {

// Windows come and go while a test walks the tree (a window manager makes
// and drops its own): a query on a window that just vanished is no failure.
int toleratingErrorHandler(Display *, XErrorEvent *error)
{
    // Returning 0 lets the program go on: errors from vanished windows pass silently, and any
    // other error is printed and then ignored.
    if (error->error_code == BadWindow || error->error_code == BadDrawable || error->error_code == BadMatch)
        return 0;
    fprintf(stderr, "test client: X error %d (request %d)\n", error->error_code, error->request_code);
    return 0;
}

// Whether the window's class hint names this class and, unless `res_name`
// is empty, this instance.
bool hasClass(Display *display, Window w, const std::string &res_class, const std::string &res_name)
{
    XClassHint hint;
    if (!XGetClassHint(display, w, &hint))
        return false;
    // The instance name is compared only when one is asked for; both hint strings are freed
    // afterwards.
    bool match = hint.res_class && res_class == hint.res_class &&
                 (res_name.empty() || (hint.res_name && res_name == hint.res_name));
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

Window findByClass(Display *display, Window root, const std::string &res_class, const std::string &res_name,
                   int depth)
{
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    // If the window has vanished, the query fails and this branch gives 0.
    if (!XQueryTree(display, root, &r, &parent, &children, &n))
        return 0;
    Window found = 0;
    // Searches depth first, bottom of the stacking order first, and the first match wins. Depth 3
    // covers the root's children and three levels below them.
    for (unsigned i = 0; i < n && !found; i++) {
        if (hasClass(display, children[i], res_class, res_name))
            found = children[i];
        else if (depth > 0)
            found = findByClass(display, children[i], res_class, res_name, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

void tolerateVanishedWindows()
{
    XSetErrorHandler(toleratingErrorHandler);
}

void sleepMs(int ms)
{
    usleep(ms * 1000);
}

bool waitFor(const std::function<bool()> &done, double seconds, int poll_ms)
{
    // Checks every poll_ms until the deadline, then once more, so a condition met during the last
    // sleep still counts.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        sleepMs(poll_ms);
    }
    return done();
}

AppletWindows waitForApplet(Display *display, const std::string &res_class, double seconds,
                            const std::string &res_name)
{
    AppletWindows w;
    tolerateVanishedWindows();
    // Counts only the 20 ms sleeps, so the time the searches take adds to the real wait.
    for (int waited = 0; waited < seconds * 1000; waited += 20) {
        // Window managers reparent the top-level window: look a few levels down.
        w.main_window = findByClass(display, DefaultRootWindow(display), res_class, res_name, 3);
        if (w.main_window) {
            XWMHints *hints = XGetWMHints(display, w.main_window);
            if (hints) {
                // The search goes on until the main window's hints name an icon window; on timeout
                // it returns what it found, which may have no icon window.
                if (hints->flags & IconWindowHint)
                    w.icon_window = hints->icon_window;
                XFree(hints);
            }
            if (w.icon_window)
                return w;
        }
        sleepMs(20);
    }
    return w;
}

namespace {

std::vector<unsigned> pixelsOf(Display *display, Window window, int x, int y, int width, int height)
{
    std::vector<unsigned> pixels;
    // XSync first, so drawing requests already sent are finished before the image is read.
    XSync(display, False);
    XImage *image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    Colormap cmap = DefaultColormap(display, DefaultScreen(display));
    bool true_color = visual->c_class == TrueColor;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            unsigned long p = XGetPixel(image, x, y);
            // A 24-bit TrueColor pixel is taken as 0xRRGGBB directly; otherwise the colormap is
            // asked for its colour, and the 16-bit channels are cut to 8 bits (0xFFFF becomes
            // 0xFF).
            if (true_color && image->depth == 24) {
                pixels.push_back(static_cast<unsigned>(p & 0xFFFFFF));
            } else {
                XColor c;
                c.pixel = p;
                XQueryColor(display, cmap, &c);
                pixels.push_back(((c.red >> 8) << 16) | ((c.green >> 8) << 8) | (c.blue >> 8));
            }
        }
    XDestroyImage(image);
    return pixels;
}

} // namespace

std::vector<unsigned> windowPixels(Display *display, Window window, int width, int height)
{
    return pixelsOf(display, window, 0, 0, width, height);
}

std::vector<unsigned> screenPixels(Display *display, int x, int y, int width, int height)
{
    // A host may put part of a tile past the screen's edge; only the part on
    // the screen can be read, and the rest shows nothing (black).
    int screen_width = DisplayWidth(display, DefaultScreen(display));
    int screen_height = DisplayHeight(display, DefaultScreen(display));
    // Clips to the screen: with x = -10, width 64 and a screen 1024 wide, screen columns 0 to 53
    // fill the tile's columns 10 to 63, and the first 10 columns stay black.
    int left = std::max(x, 0), top = std::max(y, 0);
    int right = std::min(x + width, screen_width), bottom = std::min(y + height, screen_height);
    std::vector<unsigned> pixels(width * height, 0);
    if (right <= left || bottom <= top)
        return pixels;
    std::vector<unsigned> part = pixelsOf(display, DefaultRootWindow(display), left, top, right - left, bottom - top);
    // A failed read returns an empty vector, not a black picture.
    if (part.empty())
        return part;
    for (int row = top; row < bottom; row++)
        for (int column = left; column < right; column++)
            pixels[(row - y) * width + column - x] = part[(row - top) * (right - left) + column - left];
    return pixels;
}

void ignoreServerGrabs(Display *display)
{
    // Lets this client's requests go on while another client holds a server grab.
    XTestGrabControl(display, True);
}

void movePointer(Display *display, Window window, int x, int y)
{
    int rx, ry;
    Window child;
    // The fake motion event takes screen positions, so the window coordinates are turned into root
    // ones first.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rx, ry, CurrentTime);
    XSync(display, False);
}

void pressButton(Display *display, unsigned button)
{
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XSync(display, False);
}

void releaseButton(Display *display, unsigned button)
{
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XSync(display, False);
}

void pressKey(Display *display, const char *keysym_name)
{
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym_name));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XSync(display, False);
}

void releaseKey(Display *display, const char *keysym_name)
{
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym_name));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

std::string turnsUnderAHeldLeftButton(Display *display, Window window,
                                      const std::function<std::vector<unsigned>()> &picture)
{
    // The picture must stay the same for 300 ms with the pointer at 56, 32. It is taken again 300
    // and 600 ms after the press, and must differ from the still picture and between those two. An
    // empty string means the globe turned.
    movePointer(display, window, 56, 32);
    std::vector<unsigned> still = picture();
    sleepMs(300);
    if (picture() != still)
        return "the globe moves on its own; a turn could not be told apart";
    pressButton(display, 1);
    sleepMs(300);
    std::vector<unsigned> a = picture();
    sleepMs(300);
    std::vector<unsigned> b = picture();
    // The button is released before any verdict, so a failure never leaves it held for the next
    // test.
    releaseButton(display, 1);
    if (a == still)
        return "the globe did not turn while the button was held";
    if (b == a)
        return "the globe stopped turning while the button was held";
    return "";
}
