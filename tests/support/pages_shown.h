// What the running applet's tile shows of the pages, read back cell by cell
// against the built-in font, digits and button images; and a test fixture
// that drives the pages of a running applet.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "applet.h"

using Tile = std::vector<unsigned>; // 64 x 64, 0xRRGGBB

// The ten glyph cells of the text line at y, trailing blanks dropped; a cell
// that is no glyph reads as '\x01'.
std::string readLine(const Tile &tile, int y);

// The position read-out as "lat|long": digits, ' ' for a blank and '-' for
// a minus; '?' where a cell shows no digit glyph.
std::string readPosition(const Tile &tile);

// Whether bottom button 5, 6 or 7 shows sunken (pressed) or raised.
bool buttonLooks(const Tile &tile, int index, bool pressed);

// Which page the tile shows: 1 to 7, or 0 for anything else (the globe).
int pageShown(const Tile &tile);

// Places on the pages.
constexpr Point previous_button_at{10, 56};
constexpr Point next_button_at{30, 56};
constexpr Point close_button_at{50, 56};
constexpr Point upper_line_at{30, 18};
constexpr Point lower_line_at{30, 42};
constexpr Point between_fields_at{38, 18}; // on the position page, inside the shape, on no field

// A running applet whose pages a test opens and drives. On a tile larger
// than 64 pixels (-size) the fixture reads and presses the page as 64 x 64
// page pixels, each the first tile pixel that shows it.
class PagesOnTheApplet : public ::testing::Test {
protected:
    std::unique_ptr<RunningApplet> applet;
    Display *display = nullptr;
    AppletWindows windows;
    int size = 64; // the tile's

    // Starts the applet and waits until it shows its globe.
    void start(const std::vector<std::string> &args = {});
    // The same with a tile of `tile_size` pixels.
    void startAtSize(int tile_size, std::vector<std::string> args = {});

    // What the tile shows, in page pixels.
    Tile tile();
    // The tile pixel in the middle of the ones that show page pixel `at`.
    Point tilePoint(Point at) const;

    // Every 5 ms: a held step must be caught well inside its pause.
    bool waitFor(const std::function<bool()> &done, double seconds = 3);
    // Until the tile shows `page` (0: the globe), drawn to the end.
    bool waitForPage(int page, double seconds = 3);

    void press(unsigned button, Point at) { applet->press(button, tilePoint(at)); }
    void release(unsigned button) { applet->release(button); }
    void click(unsigned button, Point at) { applet->click(button, tilePoint(at)); }

    // A right click on the globe, and page 1 shown.
    void openPages();
    // From page 1 to `page` by its next button.
    void goToPage(int page);

    // Holds `button` on a field until what `read` shows changes once, then
    // lets go well inside the pause that follows a step; returns the new
    // reading.
    std::string holdForOneStep(unsigned button, Point at, const std::function<std::string(const Tile &)> &read);

    std::string upperValue() { return readLine(tile(), 14); }
    std::string lowerValue() { return readLine(tile(), 38); }
};

std::string upperValueOf(const Tile &tile);
std::string lowerValueOf(const Tile &tile);
