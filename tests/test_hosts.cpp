// The applet in the other hosts Debian packages for dock applets: Openbox's
// dock, pekwm's harbour, FvwmButtons under fvwm2 and fvwm3, AfterStep's
// Wharf, IceWM's dock and JWM's tray, each on its own Xvfb with a private
// HOME holding that host's minimal configuration (tools/hosts/). In each the
// host takes the applet's window into one of its own, the tile shows the
// globe, the pages open and close with a right click and show their labels
// (on IceWM's black dock too), a held left button turns the globe, and
// nothing else of the applet shows on the screen. A
// compositor over one of them keeps the corners of the round tiles clear.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "artwork.h"
#include "hosts.h"
#include "process.h"
#include "tile.h"
#include "window_manager.h"
#include "xclient.h"
#include "xserver.h"

// The test names say which host a case runs.
void PrintTo(const HostEntry &host, std::ostream *out)
{
    *out << host.name;
}

namespace {

const std::vector<HostEntry> hosts = hostList();

// A host on a private Xvfb with a private HOME, and the applets it shows.
// Every process that runs with that HOME (the host, its modules, the applets
// it started, whatever they left behind) is stopped by its id at the end.
class HostSession : public ::testing::Test {
protected:
    ScopedXvfb xvfb{"-screen 0 640x480x24"};
    Display *display = nullptr;
    std::string home = tempPath("host-home");
    int host = -1;

    void SetUp() override
    {
        // Hosts start applets through a shell that ends at once (`orvane &`):
        // those orphans come to this process, which reaps them, not to init.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        display = XOpenDisplay(xvfb.name());
        ASSERT_NE(display, nullptr);
        // Some hosts grab the server while they swallow or place a window.
        ignoreServerGrabs(display);
    }

    void TearDown() override
    {
        // The applets first, while their host is there to reap them.
        static const std::string applet = realPath(ORVANE_BIN);
        for (int pid : processesWithEnvironment("HOME=" + home))
            if (processExecutable(pid) == applet)
                stopProcess(pid, SIGTERM);
        killProgram(host);
        for (int pid : processesWithEnvironment("HOME=" + home))
            stopProcess(pid, SIGTERM, 2);
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        if (display)
            XCloseDisplay(display);
        system(("rm -rf '" + home + "'").c_str());
    }

    std::vector<std::string> environment() const
    {
        // XDG_CONFIG_HOME would send Openbox elsewhere than HOME/.config; a
        // private TMPDIR takes what the hosts leave there (fvwm3's socket).
        return {std::string("DISPLAY=") + xvfb.name(), "HOME=" + home, "PATH=" + appletSearchPath(),
                "TMPDIR=" + home + "/tmp", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR="};
    }

    // Writes the host's configuration naming these applets and starts it,
    // then, for a host that leaves that to the user's start-up file, the
    // applets.
    void startHost(const HostEntry &entry, const std::vector<HostApplet> &applets)
    {
        ASSERT_TRUE(writeHostFiles(home, entry.files, applets));
        ASSERT_EQ(system(("mkdir -p '" + home + "/tmp' '" + home + "/.afterstep/non-configurable'").c_str()), 0);
        host = spawnProgram({"/bin/sh", "-c", entry.command}, environment(), "", home + "/host.log");
        ASSERT_NE(waitForWindowManager(display), 0u) << entry.name << " did not start:\n"
                                                     << readFile(home + "/host.log");
        if (!entry.starts_applets)
            for (const HostApplet &applet : applets)
                spawnProgram(commandWords(applet.command), environment());
    }

    static std::string realPath(const std::string &path)
    {
        char *resolved = realpath(path.c_str(), nullptr);
        std::string result = resolved ? resolved : path;
        free(resolved);
        return result;
    }
};

// Whether the host has taken `window` into a window of its own (neither the
// root, nor the applet's main window) and shows it.
bool takenIn(Display *display, Window window, Window main_window)
{
    Window parent = parentOf(display, window);
    XWindowAttributes attributes;
    return parent && parent != main_window && parent != DefaultRootWindow(display) &&
           XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Whether `window` lies inside `ancestor`, which clips it.
// Where the applet's windows are, for a failure message.
std::string describe(Display *display, const AppletWindows &windows)
{
    std::string text;
    for (Window window : {windows.main_window, windows.icon_window}) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        Placement p = placementOf(display, window);
        text += "\n  window " + std::to_string(window) + ": parent " + std::to_string(parentOf(display, window)) +
                ", map state " + std::to_string(attributes.map_state) + ", at " + std::to_string(p.x) + "," +
                std::to_string(p.y);
    }
    return text;
}

bool isInside(Display *display, Window window, Window ancestor)
{
    for (Window up = parentOf(display, window); up; up = parentOf(display, up))
        if (up == ancestor)
            return true;
    return false;
}

// One host with one applet in it, started as its configuration says.
class InHost : public HostSession, public ::testing::WithParamInterface<HostEntry> {
protected:
    AppletWindows windows;
    Window tile_window = 0; // the applet's window that the host shows
    Placement tile;         // where it shows it

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HostSession::SetUp());
        // The long delay keeps the globe still unless the pointer moves it.
        ASSERT_NO_FATAL_FAILURE(startHost(GetParam(), {{"orvane", "orvane -delay 1000"}}));
        windows = waitForApplet(display, "orvane");
        ASSERT_NE(windows.icon_window, 0u) << "no applet window";
        tile_window = GetParam().shows_icon_window ? windows.icon_window : windows.main_window;
        ASSERT_TRUE(waitFor([&] { return takenIn(display, tile_window, windows.main_window); }, 10))
            << GetParam().name << " did not take the applet's "
            << (GetParam().shows_icon_window ? "icon" : "main") << " window" << describe(display, windows);
        tile = waitUntilStill(display, tile_window);
    }

    std::vector<unsigned> shown() { return screenPixels(display, tile.x, tile.y); }

    // What the applet itself shows: the pixels inside the tile's shape (a
    // host may light up its own background round it as the pointer comes).
    std::vector<unsigned> appletPixels()
    {
        std::vector<unsigned> pixels = shown();
        std::vector<bool> inside = windowShape(display, tile_window);
        for (size_t i = 0; i < pixels.size(); i++)
            if (!inside[i])
                pixels[i] = 0;
        return pixels;
    }

    void click(unsigned button, int x, int y)
    {
        movePointer(display, tile_window, x, y);
        pressButton(display, button);
        sleepMs(20);
        releaseButton(display, button);
    }

    // The position page: its own shape, and inside it mostly its background.
    bool showsPositionPage()
    {
        return windowShape(display, tile_window) == positionPage().opaque && shareLike(shown(), positionPage()) > 0.6;
    }

    // The LAT and LONG labels and the page's grey round them, pixel for
    // pixel, whatever the host's own tile looks like (IceWM's is black).
    bool showsLabels()
    {
        const XpmPicture &page = positionPage();
        std::vector<unsigned> pixels = shown();
        struct {
            int x, y, width, height;
        } const labels[] = {{3, 2, 22, 10}, {3, 26, 31, 10}};
        for (const auto &label : labels)
            for (int y = label.y; y < label.y + label.height; y++)
                for (int x = label.x; x < label.x + label.width; x++)
                    if (!page.opaque[y * 64 + x] || pixels[y * 64 + x] != page.at(x, y))
                        return false;
        return true;
    }

    static const XpmPicture &positionPage()
    {
        static const XpmPicture page = decodeXpm(latlong_screen_xpm);
        return page;
    }
};

} // namespace

TEST_P(InHost, TakesTheAppletIntoAWindowOfItsOwnAndShowsTheGlobe)
{
    // The host's window holds the tile, not a frame around a whole window.
    Window holder = parentOf(display, tile_window);
    Placement around = placementOf(display, holder);
    EXPECT_GE(around.width, 64);
    EXPECT_LE(around.width, 64 + 16);
    EXPECT_GE(around.height, 64);
    EXPECT_LE(around.height, 64 + 16);
    EXPECT_TRUE(waitFor([&] { return showsGlobe(shown()); }, 5, 50)) << "the tile does not show a globe";

    // Nothing of the applet shows outside the host's window.
    for (Window window : {windows.main_window, windows.icon_window}) {
        if (showsOnScreen(display, window)) {
            EXPECT_TRUE(isInside(display, window, holder))
                << "window 0x" << std::hex << window << " of the applet shows outside the host's tile";
        }
    }
}

TEST_P(InHost, ARightClickOpensThePagesAndAnotherClosesThem)
{
    ASSERT_TRUE(waitFor([&] { return showsGlobe(shown()); }, 5));
    EXPECT_FALSE(showsPositionPage());
    click(3, 32, 32);
    ASSERT_TRUE(waitFor([&] { return showsPositionPage(); }, 5)) << "no position page after a right click";
    EXPECT_TRUE(showsLabels()) << "the page's labels do not show";
    click(3, 38, 18);
    EXPECT_TRUE(waitFor([&] { return windowShape(display, tile_window) == squareShape(); }, 5))
        << "the tile kept the page's shape";
    EXPECT_TRUE(waitFor([&] { return showsGlobe(shown()); }, 5)) << "the globe did not come back";
}

TEST_P(InHost, AHeldLeftButtonTurnsTheGlobe)
{
    ASSERT_TRUE(waitFor([&] { return showsGlobe(shown()); }, 5));
    EXPECT_EQ(turnsUnderAHeldLeftButton(display, tile_window, [&] { return appletPixels(); }), "");
}

INSTANTIATE_TEST_SUITE_P(Hosts, InHost, ::testing::ValuesIn(hosts),
                         [](const ::testing::TestParamInfo<HostEntry> &info) { return info.param.name; });

namespace {

// The hosts that swallow an applet by its window name, in the order their
// configuration lists the applets.
std::vector<HostEntry> swallowingHosts()
{
    std::vector<HostEntry> swallowing;
    for (const HostEntry &host : hosts)
        if (host.name == "fvwm2" || host.name == "fvwm3" || host.name == "afterstep" || host.name == "jwm")
            swallowing.push_back(host);
    return swallowing;
}

class TwoApplets : public HostSession, public ::testing::WithParamInterface<HostEntry> {};

} // namespace

// Two applets told apart by -name come up each in the button that names it,
// in the order of the configuration, however their windows race.
TEST_P(TwoApplets, EachLandsInTheButtonThatNamesIt)
{
    const HostEntry &host = GetParam();
    ASSERT_NO_FATAL_FAILURE(startHost(host, {{"sun", "orvane -name sun -delay 1000"},
                                             {"moon", "orvane -name moon -moon -delay 1000"}}));
    std::vector<Placement> places;
    for (const char *name : {"sun", "moon"}) {
        AppletWindows windows = waitForApplet(display, "orvane", 10, name);
        ASSERT_NE(windows.icon_window, 0u) << "no applet named " << name;
        Window tile = host.shows_icon_window ? windows.icon_window : windows.main_window;
        ASSERT_TRUE(waitFor([&] { return takenIn(display, tile, windows.main_window); }, 10))
            << host.name << " did not take the applet named " << name << describe(display, windows);
        places.push_back(waitUntilStill(display, tile));
        EXPECT_TRUE(waitFor([&] { return showsGlobe(screenPixels(display, places.back().x, places.back().y)); }, 5))
            << name;
    }
    // One row or one column: the first named comes first along it.
    EXPECT_LT(places[0].x + places[0].y, places[1].x + places[1].y)
        << "sun at " << places[0].x << "," << places[0].y << ", moon at " << places[1].x << "," << places[1].y;
    EXPECT_TRUE(places[0].x == places[1].x || places[0].y == places[1].y);
}

INSTANTIATE_TEST_SUITE_P(Hosts, TwoApplets, ::testing::ValuesIn(swallowingHosts()),
                         [](const ::testing::TestParamInfo<HostEntry> &info) { return info.param.name; });

namespace {

// Whether a compositor runs on the screen: it owns _NET_WM_CM_S0.
bool compositing(Display *display)
{
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_WM_CM_S0", False)) != None;
}

// The applet with a round border in Openbox's dock, picom composing the screen.
class UnderCompositor : public HostSession, public ::testing::WithParamInterface<const char *> {};

} // namespace

TEST_P(UnderCompositor, KeepsTheCornersOfTheTileClear)
{
    const HostEntry &openbox = *std::find_if(hosts.begin(), hosts.end(), [](auto &h) { return h.name == "openbox"; });
    ASSERT_NO_FATAL_FAILURE(startHost(openbox, {{"orvane", std::string("orvane -delay 1000 -bord ") + GetParam()}}));
    AppletWindows windows = waitForApplet(display, "orvane");
    ASSERT_NE(windows.icon_window, 0u);
    ASSERT_TRUE(waitFor([&] { return takenIn(display, windows.icon_window, windows.main_window); }, 10))
        << "Openbox did not take the icon window" << describe(display, windows);
    Placement tile = waitUntilStill(display, windows.icon_window);
    ASSERT_TRUE(waitFor([&] { return showsGlobe(screenPixels(display, tile.x, tile.y)); }, 5));

    // What the X server itself shows: the dock's own background where the
    // tile's shape leaves the corners out.
    std::vector<unsigned> before = screenPixels(display, tile.x, tile.y);
    std::vector<bool> shape = windowShape(display, windows.icon_window);
    ASSERT_TRUE(writeHostFiles(home, {{"picom.conf", "picom.conf"}}, {}));
    int picom = spawnProgram({"picom", "--config", home + "/picom.conf"}, environment(), "", home + "/picom.log");
    ASSERT_TRUE(waitFor([&] { return compositing(display); }, 10)) << "picom did not start:\n"
                                                                    << readFile(home + "/picom.log");
    // The corners as picom paints them: the same as without it, once its
    // first frames are out.
    auto corners_clear = [&] {
        std::vector<unsigned> now = screenPixels(display, tile.x, tile.y);
        for (int i = 0; i < 64 * 64; i++)
            if (!shape[i] && now[i] != before[i])
                return false;
        return showsGlobe(now);
    };
    sleepMs(500);
    EXPECT_TRUE(waitFor(corners_clear, 5)) << "picom paints over the corners of the tile";
    int outside = 0;
    for (int i = 0; i < 64 * 64; i++)
        outside += !shape[i];
    EXPECT_GT(outside, 4 * 4 * 4) << "the shape leaves no corners out";
    stopProcess(picom, SIGTERM);
}

INSTANTIATE_TEST_SUITE_P(Picom, UnderCompositor, ::testing::Values("0", "1"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string("Border") + info.param;
                         });
