// What each page shows on the running applet, and how its held fields
// step: the page images, the font and the digits as the X server shows them.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "applet.h"
#include "artwork.h"
#include "pages_shown.h"
#include "shape.h"
#include "tile.h"
#include "xclient.h"
#include "xvisual.h"

namespace {

class PageDrawing : public PagesOnTheApplet {};

// The mean difference of two pictures over the pixels `counted` picks, per
// colour channel (0 to 255).
double meanDifference(const Tile &a, const Tile &b, const std::function<bool(int x, int y)> &counted)
{
    long total = 0, pixels = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            if (!counted(x, y))
                continue;
            for (int shift : {16, 8, 0})
                total += std::abs(static_cast<int>((a[y * 64 + x] >> shift & 0xFF) - (b[y * 64 + x] >> shift & 0xFF)));
            pixels++;
        }
    return pixels ? total / (3.0 * pixels) : 0;
}

// Each pixel replaced by the mean colour of its 4 x 4 block.
Tile blockColours(const Tile &tile)
{
    Tile blocks(tile.size());
    for (int by = 0; by < 64; by += 4)
        for (int bx = 0; bx < 64; bx += 4) {
            unsigned mean = 0;
            for (int shift : {16, 8, 0}) {
                unsigned sum = 0;
                for (int y = by; y < by + 4; y++)
                    for (int x = bx; x < bx + 4; x++)
                        sum += tile[y * 64 + x] >> shift & 0xFF;
                mean |= (sum / 16) << shift;
            }
            for (int y = by; y < by + 4; y++)
                for (int x = bx; x < bx + 4; x++)
                    blocks[y * 64 + x] = mean;
        }
    return blocks;
}

} // namespace

TEST_F(PageDrawing, ARightClickOpensThePositionPageWithItsShape)
{
    start({"-pos", "48.5", "-123.5", "-zoom", "2"});
    openPages();
    Tile shown = tile();
    EXPECT_EQ(readPosition(shown).substr(0, 5), " 4830");
    EXPECT_EQ(windowShape(display, windows.main_window), opaqueOf(latlong_screen_xpm));
    for (int b = 5; b <= 7; b++)
        EXPECT_TRUE(buttonLooks(shown, b, false)) << b;
}

TEST_F(PageDrawing, NextAndPreviousWrapRoundTheSevenPages)
{
    start();
    openPages();
    click(1, previous_button_at);
    ASSERT_TRUE(waitForPage(7));
    EXPECT_EQ(windowShape(display, windows.main_window), opaqueOf(text_screen_xpm));
    click(1, next_button_at);
    ASSERT_TRUE(waitForPage(1));
    goToPage(7);
    click(1, next_button_at);
    EXPECT_TRUE(waitForPage(1));
}

TEST_F(PageDrawing, APressOnNextReleasedElsewhereStaysAndRaisesTheButton)
{
    start();
    openPages();
    press(1, next_button_at);
    EXPECT_TRUE(waitFor([&] { return buttonLooks(tile(), 6, true); }));
    movePointer(display, windows.main_window, 150, 150);
    release(1);
    EXPECT_TRUE(waitFor([&] { return buttonLooks(tile(), 6, false); }));
    sleepMs(100);
    EXPECT_EQ(pageShown(tile()), 1);
}

TEST_F(PageDrawing, ARightPressOnABottomButtonNavigatesAndElsewhereCloses)
{
    start();
    openPages();
    click(3, next_button_at);
    ASSERT_TRUE(waitForPage(2));
    click(3, upper_line_at);
    ASSERT_TRUE(waitForPage(0));
    EXPECT_EQ(windowShape(display, windows.main_window), squareShape());
}

TEST_F(PageDrawing, TheCloseButtonReturnsToTheGlobeAndReopeningStartsOnPageOne)
{
    start();
    openPages();
    goToPage(3);
    click(1, close_button_at);
    ASSERT_TRUE(waitForPage(0));
    EXPECT_EQ(windowShape(display, windows.main_window), squareShape());
    openPages();
}

TEST_F(PageDrawing, PositionFieldsStepByDegreesAndMinutes)
{
    // Start-up's first drag step moves the view a quarter degree east.
    start({"-pos", "10", "-20"});
    openPages();
    ASSERT_EQ(readPosition(tile()), " 1000| -1945");
    EXPECT_EQ(holdForOneStep(1, {10, 18}, readPosition), " 1100| -1945");
    EXPECT_EQ(holdForOneStep(1, {50, 18}, readPosition), " 1101| -1945");
    EXPECT_EQ(holdForOneStep(2, {10, 18}, readPosition), " 1001| -1945");
    EXPECT_EQ(holdForOneStep(2, {10, 42}, readPosition), " 1001| -2045");
    EXPECT_EQ(holdForOneStep(1, {50, 42}, readPosition), " 1001| -2044");
}

TEST_F(PageDrawing, WithTheSouthUpALeftPressDecreasesThePosition)
{
    start({"-pos", "10", "100", "-oz"});
    openPages();
    std::string start_reading = readPosition(tile());
    ASSERT_EQ(start_reading.substr(0, 5), " 1000");
    EXPECT_EQ(holdForOneStep(1, {10, 18}, readPosition).substr(0, 5), "  900");
}

TEST_F(PageDrawing, TheTimePageShowsTheDisplayedTimeInTheViewsZone)
{
    start({"-time", "0", "-pos", "0", "0"});
    // The refreshes of these seconds draw nothing, but the page shows the
    // time of the last of them.
    sleepMs(2200);
    openPages();
    goToPage(2);
    Tile shown = tile();
    EXPECT_EQ(readLine(shown, 14), " GMT+LONG.");
    EXPECT_EQ(readLine(shown, 26), " 01/01/70");
    std::string clock = readLine(shown, 38);
    EXPECT_EQ(clock.substr(0, 8), " 00:00:0");
    EXPECT_GE(clock.substr(8, 1), "2") << clock;
    // Holding a button on it changes nothing and keeps it open.
    press(1, upper_line_at);
    sleepMs(200);
    release(1);
    EXPECT_EQ(tile(), shown);
}

TEST_F(PageDrawing, DelayAndZoomStepOnceForAShortHold)
{
    start();
    openPages();
    goToPage(3);
    EXPECT_EQ(upperValue(), "   1 S");
    EXPECT_EQ(lowerValue(), "  1.000");
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upperValueOf), "   2 S");
    EXPECT_EQ(holdForOneStep(2, upper_line_at, upperValueOf), "   1 S");
    EXPECT_EQ(holdForOneStep(2, lower_line_at, lowerValueOf), "  0.943");
    EXPECT_EQ(holdForOneStep(1, lower_line_at, lowerValueOf), "  1.000");
}

TEST_F(PageDrawing, LightAndDawnStepByFiveHundredths)
{
    start();
    openPages();
    goToPage(4);
    EXPECT_EQ(upperValue(), "   0.25");
    EXPECT_EQ(lowerValue(), "   0.20");
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upperValueOf), "   0.30");
    EXPECT_EQ(holdForOneStep(2, lower_line_at, lowerValueOf), "   0.15");
}

TEST_F(PageDrawing, AccelStepsAndTheNightMapTogglesOncePerPress)
{
    start();
    openPages();
    goToPage(5);
    EXPECT_EQ(upperValue(), "   1.0");
    EXPECT_EQ(lowerValue(), "    YES");
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upperValueOf), "   1.2");
    // Held for many auto-repeat periods, the night map still toggles once.
    press(1, lower_line_at);
    sleepMs(400);
    release(1);
    sleepMs(100);
    EXPECT_EQ(lowerValue(), "    NO");
    click(1, lower_line_at);
    EXPECT_TRUE(waitFor([&] { return lowerValue() == "    YES"; }));
}

TEST_F(PageDrawing, DriftsStepAndAChoiceOfTheSunClearsThem)
{
    start({"-pos", "0", "0"});
    openPages();
    goToPage(6);
    EXPECT_EQ(upperValue(), "  0\xB0" "00'");
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upperValueOf), "  0\xB0" "15'");
    EXPECT_EQ(holdForOneStep(2, lower_line_at, lowerValueOf), "  -0\xB0" "15'");
    click(1, next_button_at);
    ASSERT_TRUE(waitForPage(7));
    EXPECT_EQ(readLine(tile(), 14), ">  MOVE  <");
    EXPECT_EQ(readLine(tile(), 26), "   SUN");
    // The choice acts on a held press.
    press(1, {30, 30});
    sleepMs(60);
    release(1);
    EXPECT_TRUE(waitFor([&] { return readLine(tile(), 26) == ">  SUN   <"; }));
    EXPECT_EQ(readLine(tile(), 14), "   MOVE");
    click(1, previous_button_at);
    ASSERT_TRUE(waitForPage(6));
    EXPECT_EQ(upperValue(), "  0\xB0" "00'");
    EXPECT_EQ(lowerValue(), "  0\xB0" "00'");
}

// On an 8-bit PseudoColor screen whose colormap is full, the page images
// cannot have their own colours; they take the closest ones there are.
// On a larger tile the pages fill it: each page pixel a block of tile
// pixels, the page's shape grown with it, and every field and button where
// the page shows it.
TEST_F(PageDrawing, OnALargerTileThePagesFillItAndAnswerWhereTheyShow)
{
    for (int tile_size : {96, 128, 256}) {
        SCOPED_TRACE(tile_size);
        startAtSize(tile_size, {"-pos", "10", "-20"});
        openPages();
        EXPECT_EQ(readPosition(tile()), " 1000| -1945");
        // The page's shape, grown: each tile pixel takes the page pixel it shows.
        std::vector<bool> shape = windowShape(display, windows.main_window, tile_size);
        std::vector<bool> page_shape = opaqueOf(latlong_screen_xpm);
        int differing = 0;
        for (int y = 0; y < tile_size; y++)
            for (int x = 0; x < tile_size; x++)
                differing += shape[y * tile_size + x] != page_shape[(y * 64 / tile_size) * 64 + x * 64 / tile_size];
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(holdForOneStep(1, {10, 18}, readPosition), " 1100| -1945");
        click(1, next_button_at);
        ASSERT_TRUE(waitForPage(2));
        click(1, next_button_at);
        ASSERT_TRUE(waitForPage(3));
        EXPECT_EQ(holdForOneStep(1, upper_line_at, upperValueOf), "   2 S");
        click(1, previous_button_at);
        ASSERT_TRUE(waitForPage(2));
        click(1, close_button_at);
        ASSERT_TRUE(waitForPage(0));
        EXPECT_EQ(windowShape(display, windows.main_window, tile_size),
                  shapeOfBitmap(tileShape(2, tile_size), tile_size));
    }
}

TEST(PagesOnAFullColormap, ShowInTheNearestColoursAndGiveWayToTheGlobe)
{
    struct Case {
        const char *what;
        std::string environment;
        bool other_client_fills_it;
    };
    const Case cases[] = {
        {"the globe's own 216-colour cube", "WRASTER_COLOR_RESOLUTION=6", false},
        {"every free cell held read-write by another client", "", true},
    };
    const XpmPicture background = decodeXpm(latlong_screen_xpm);
    const Tile page_image(background.rgb.begin(), background.rgb.end());
    // The labels, the fields' black and the buttons of the position page;
    // the digits in the fields are left out.
    auto pageBackground = [&](int x, int y) {
        bool in_field = ((x >= 2 && x <= 35) || (x >= 42 && x <= 61)) && ((y >= 12 && y <= 24) || (y >= 36 && y <= 48));
        return background.opaque[y * 64 + x] && !in_field;
    };
    auto globeDisc = [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 28 * 28; };
    auto waitForShape = [](Display *d, Window w, const std::vector<bool> &shape) {
        return waitFor([&] { return windowShape(d, w) == shape; }, 3, 10);
    };
    auto rightClick = [](Display *d, Window w) {
        movePointer(d, w, 32, 32);
        pressButton(d, 3);
        sleepMs(20);
        releaseButton(d, 3);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunningApplet applet(PSEUDO_COLOR_8.args);
        Display *hog = XOpenDisplay(applet.xvfb.name());
        ASSERT_NE(hog, nullptr);
        if (c.other_client_fills_it) {
            ASSERT_GT(takeEveryFreeCell(hog, false), 0);
        }
        std::vector<std::string> env;
        if (!c.environment.empty())
            env.push_back(c.environment);
        ASSERT_TRUE(applet.start({"-pos", "10", "20", "-delay", "1000"}, env, 30));
        Display *d = applet.display;
        const AppletWindows &w = applet.windows;
        sleepMs(300);
        Tile globe = windowPixels(d, w.main_window);

        rightClick(d, w.main_window);
        ASSERT_TRUE(waitForShape(d, w.main_window, opaqueOf(latlong_screen_xpm))) << readFile(applet.err_file);
        sleepMs(100);
        Tile page = windowPixels(d, w.main_window);
        // Greys, black and white, which every colormap here holds, come out
        // close; the globe would be far off.
        EXPECT_LE(meanDifference(page, page_image, pageBackground), 6);
        EXPECT_GE(meanDifference(globe, page_image, pageBackground), 30);

        // The globe comes back, converted by the loop's converter this time:
        // the same picture up to its dithering, which blocks average out.
        rightClick(d, w.main_window);
        ASSERT_TRUE(waitForShape(d, w.main_window, squareShape()));
        sleepMs(100);
        EXPECT_LE(meanDifference(blockColours(windowPixels(d, w.main_window)), blockColours(globe), globeDisc), 8);
        EXPECT_EQ(readFile(applet.err_file), "");
        XCloseDisplay(hog);
    }
}
