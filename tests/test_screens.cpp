// The parameter pages' controller: its field table and state changes, and
// the pages as the running applet shows them on a real X server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "artwork.h"
#include "clock.h"
#include "pages.h"
#include "process.h"
#include "pagecontrol.h"
#include "state.h"
#include "text.h"
#include "tile.h"
#include "xclient.h"
#include "xserver.h"
#include "xvisual.h"

namespace {

// Fixture for the controller tests: each test starts from the default settings with the position
// page's field table loaded, so hit tests without their own setPageButtons call probe that table.
class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaults();
        setPageButtons(page_position);
    }
};

} // namespace

// The cases probe each rectangle's edges and the pixel just past them. Fields 1 and 2 span x 2–35
// and 42–61 on y 12–24, and fields 3 and 4 the same columns on y 36–48. Bottom buttons 5, 6 and 7
// span x 1–21, 22–41 and 42–62 on y 51–61. Gaps such as x 36–41, row 25, column 63 and negative
// coordinates give -1.
TEST_F(Controller, PositionPageFieldsAndBottomButtons)
{
    struct Case {
        int x, y, hit;
    };
    const Case cases[] = {
        {2, 12, 1},   {35, 24, 1},  {36, 20, -1}, {41, 20, -1}, {42, 12, 2},  {61, 24, 2},
        {62, 24, -1}, {30, 25, -1}, {2, 36, 3},   {35, 48, 3},  {42, 36, 4},  {61, 48, 4},
        {1, 51, 5},   {21, 61, 5},  {22, 51, 6},  {41, 61, 6},  {42, 51, 7},  {62, 61, 7},
        {63, 55, -1}, {30, 50, -1}, {30, 62, -1}, {0, 55, -1},  {0, 0, -1},   {-5, -5, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findScreenButton(c.x, c.y), c.hit) << c.x << "," << c.y;
}

// Loading a text page's table overwrites only the entries it sets. Here fields 1 and 2 become the
// bars y 14–25 and 38–49, x 10–62. Field 1 no longer reaches (10,12), but entries 3 and 4 keep the
// position page's rectangles.
TEST_F(Controller, TextPagesPutTheirLinesFirstAndKeepTheBottomButtons)
{
    setPageButtons(page_delay_zoom);
    EXPECT_EQ(findScreenButton(10, 14), 1);
    EXPECT_EQ(findScreenButton(62, 25), 1);
    EXPECT_EQ(findScreenButton(10, 38), 2);
    EXPECT_EQ(findScreenButton(62, 49), 2);
    EXPECT_EQ(findScreenButton(30, 55), 6);
    // Page 1's fields 3 and 4 are left over, between the text bars.
    EXPECT_EQ(findScreenButton(10, 12), -1);
    // (10,36) lies above field 2's bar, which starts at y 38, so the leftover field 3 rectangle is
    // the first to match.
    EXPECT_EQ(findScreenButton(10, 36), 3);
    EXPECT_EQ(findScreenButton(50, 37), 4);

    // The view page has three choice lines, hit here at y 20, 30 and 40, plus the same bottom
    // buttons.
    setPageButtons(page_view);
    EXPECT_EQ(findScreenButton(10, 20), 1);
    EXPECT_EQ(findScreenButton(10, 30), 2);
    EXPECT_EQ(findScreenButton(10, 40), 3);
    EXPECT_EQ(findScreenButton(50, 60), 7);
}

// Indices 8 and -1 are dropped without touching the table. If either were stored, the whole-tile
// rectangle would make (30,30) a hit.
TEST_F(Controller, SetScreenButtonIgnoresIndicesOutsideTheTable)
{
    setDefaults();
    setScreenButton(8, 0, 0, 63, 63);
    setScreenButton(-1, 0, 0, 63, 63);
    EXPECT_EQ(findScreenButton(30, 30), -1);
    setScreenButton(3, 10, 10, 20, 20);
    setScreenButton(2, 15, 15, 30, 30);
    EXPECT_EQ(findScreenButton(12, 12), 3);
    // findScreenButton returns the first entry in index order whose rectangle holds the point, so
    // (16,16), inside both 3 and 2, reports 2.
    EXPECT_EQ(findScreenButton(16, 16), 2); // the lower index wins where they overlap
    EXPECT_EQ(findScreenButton(25, 25), 2);
}

// A freshly entered page holds no press and is armed for repeats. Its view choice is empty, and
// its idle count starts at the entry time passed in. Only the position page starts with a step
// sign of 1; the pages from delay/zoom through drift start at 0.
TEST_F(Controller, EntryState)
{
    Timeval t{100, 5};
    PageControl one = pageEntryControl(page_position, t);
    EXPECT_EQ(one.pressed_button, 0);
    EXPECT_FALSE(one.held);
    EXPECT_TRUE(one.repeat_armed);
    EXPECT_EQ(one.step_sign, 1);
    EXPECT_EQ(one.view_choice, 0);
    EXPECT_EQ(one.last_activity.sec, 100);
    for (int page = page_delay_zoom; page <= page_drift; page++)
        EXPECT_EQ(pageEntryControl(page, t).step_sign, 0) << page;
}

// Each case enters the page fresh, presses one mouse button on one hit index, and checks the
// control and the current page. Button 3 closes the pages only from a field or from no field. It
// leaves the step sign as it was and disarms repeats. Buttons 1 and 2 set the sign to +1 and -1
// where the page has steps, so the time page stays at 0. On the view page, button 1 records the
// line hit as the choice.
TEST_F(Controller, PressesByButtonAndPage)
{
    struct Case {
        int page, button, hit;
        int page_after; // current_page after the press
        bool repeat_armed;
        int step_sign;
        int view_choice;
    };
    const Case cases[] = {
        {page_position, 3, 1, page_closed, false, 1, 0},
        {page_position, 3, -1, page_closed, false, 1, 0},
        {page_position, 3, 5, page_position, false, 1, 0}, // a bottom button is not a close
        {page_position, 3, 6, page_position, false, 1, 0},
        {page_position, 3, 7, page_position, false, 1, 0},
        {page_position, 2, 1, page_position, true, -1, 0},
        {page_delay_zoom, 1, 2, page_delay_zoom, true, 1, 0},
        {page_delay_zoom, 2, -1, page_delay_zoom, true, -1, 0},
        {page_delay_zoom, 4, 1, page_delay_zoom, true, 0, 0}, // a wheel press only holds
        {page_time, 2, -1, page_time, true, 0, 0},
        {page_time, 3, -1, page_closed, false, 0, 0},
        {page_view, 1, 2, page_view, true, 0, 2},
        {page_view, 1, 3, page_view, true, 0, 3},
        {page_view, 1, 6, page_view, true, 0, 0},
        {page_view, 2, 1, page_view, true, 0, 0},
    };
    for (const auto &c : cases) {
        // pagePress closes by writing app.current_page, so the page is set first to make a close
        // show up as page_closed.
        app.current_page = c.page;
        PageControl control = pageEntryControl(c.page, {0, 0});
        pagePress(control, c.page, c.button, c.hit);
        SCOPED_TRACE(testing::Message() << "page " << c.page << " button " << c.button << " hit " << c.hit);
        EXPECT_TRUE(control.held);
        EXPECT_EQ(control.pressed_button, c.hit);
        EXPECT_EQ(app.current_page, c.page_after);
        EXPECT_EQ(control.repeat_armed, c.repeat_armed);
        EXPECT_EQ(control.step_sign, c.step_sign);
        EXPECT_EQ(control.view_choice, c.view_choice);
    }
}

// Disarming lasts only until the next left press, which arms repeats again and sets the step sign
// back to +1.
TEST_F(Controller, ARightPressDisarmsAndALeftPressRearms)
{
    app.current_page = page_drift;
    PageControl control = pageEntryControl(page_drift, {0, 0});
    pagePress(control, page_drift, 3, 6);
    EXPECT_FALSE(control.repeat_armed);
    pagePress(control, page_drift, 1, 1);
    EXPECT_TRUE(control.repeat_armed);
    EXPECT_EQ(control.step_sign, 1);
}

// A press on no line keeps the recorded choice, because that choice has not acted yet. The release
// clears it, so a later press off the lines reads 0.
TEST_F(Controller, ViewChoiceKeepsItsValueOnAPressOffTheLinesAndGoesWithTheRelease)
{
    PageControl control = pageEntryControl(page_view, {0, 0});
    pagePress(control, page_view, 1, 2);
    pagePress(control, page_view, 1, -1);
    EXPECT_EQ(control.view_choice, 2);
    // Released before it acted: a later press off the lines chooses nothing.
    pageRelease(control, -1, {0, 0});
    pagePress(control, page_view, 1, -1);
    EXPECT_EQ(control.view_choice, 0);
}

// Navigation happens only on release, and only when the release lands on the same bottom button
// that was pressed. For example, page 1 with 6 then 6 goes to 2, page 7 wraps to 1, page 1 with 5
// goes back to 7, and 7 closes. Every release, whether or not it navigates, clears the hold and
// pressed_button and stamps last_activity with the release time.
TEST_F(Controller, ACompleteClickOnABottomButtonNavigates)
{
    struct Case {
        int page, pressed, released_on, page_after;
    };
    const Case cases[] = {
        {1, 6, 6, 2},  {7, 6, 6, 1},  {1, 5, 5, 7}, {4, 5, 5, 3}, {3, 7, 7, 0},
        {3, 6, -1, 3}, {3, 6, 5, 3},  {3, 5, 6, 3}, {3, 1, 1, 3}, {3, -1, -1, 3},
        {3, 0, -1, 3},
    };
    for (const auto &c : cases) {
        app.current_page = c.page;
        PageControl control = pageEntryControl(c.page, {0, 0});
        // The press state is set directly, without pagePress, so only pageRelease's handling of it
        // is tested.
        control.held = true;
        control.pressed_button = c.pressed;
        pageRelease(control, c.released_on, {42, 7});
        SCOPED_TRACE(testing::Message() << "page " << c.page << " pressed " << c.pressed << " released on "
                                        << c.released_on);
        EXPECT_EQ(app.current_page, c.page_after);
        EXPECT_FALSE(control.held);
        EXPECT_EQ(control.pressed_button, 0);
        EXPECT_EQ(control.last_activity.sec, 42);
        EXPECT_EQ(control.last_activity.usec, 7);
    }
}

// Several clicks taken from one batch of events act in turn on app.current_page: two nexts from
// page 6 land on page 1. Once a close is recorded, later bottom-button clicks in the batch never
// reopen a page.
TEST_F(Controller, ClicksInOneBatchAccumulateAndACloseStaysClosed)
{
    auto click = [](PageControl &control, int page, int button, int hit) {
        pagePress(control, page, button, hit);
        pageRelease(control, hit, {0, 0});
    };
    app.current_page = 6;
    PageControl control = pageEntryControl(6, {0, 0});
    click(control, 6, 1, 6);
    click(control, 6, 1, 6);
    EXPECT_EQ(app.current_page, 1);

    // A close followed by a page click in the same batch stays a close.
    for (int button : {1, 3}) {
        app.current_page = 1;
        control = pageEntryControl(1, {0, 0});
        pagePress(control, 1, 3, 1); // right press on a field: close
        click(control, 1, button, 5);
        EXPECT_EQ(app.current_page, page_closed);
        click(control, 1, button, 6);
        EXPECT_EQ(app.current_page, page_closed);
    }
    // Close (7) followed by previous (5) in one batch also stays closed.
    app.current_page = 3;
    control = pageEntryControl(3, {0, 0});
    click(control, 3, 1, 7);
    click(control, 3, 1, 5);
    EXPECT_EQ(app.current_page, page_closed);
}

// Pages run 1 to 7 and wrap at both ends. The closed state, 0, maps to itself in both directions.
TEST(PageNumbers, WrapRoundOneToSeven)
{
    EXPECT_EQ(nextPage(1), 2);
    EXPECT_EQ(nextPage(6), 7);
    EXPECT_EQ(nextPage(7), 1);
    EXPECT_EQ(previousPage(1), 7);
    EXPECT_EQ(previousPage(7), 6);
    EXPECT_EQ(previousPage(2), 1);
    EXPECT_EQ(nextPage(0), 0);
    EXPECT_EQ(previousPage(0), 0);
}

TEST(PageTimeOut, AfterSixWholeSeconds)
{
    struct Case {
        Timeval last, now;
        bool timed_out;
    };
    const Case cases[] = {
        {{10, 500000}, {16, 499999}, false},
        {{10, 500000}, {16, 500000}, true},
        {{10, 0}, {15, 999999}, false},
        {{10, 0}, {16, 0}, true},
        {{10, 999999}, {17, 0}, true},
        {{10, 999999}, {16, 999998}, false},
        {{10, 0}, {9, 0}, false}, // the clock went back
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageTimedOut(c.last, c.now), c.timed_out)
            << c.last.sec << "." << c.last.usec << " -> " << c.now.sec << "." << c.now.usec;
}

// pageTimeOutWait returns the microseconds left until the time-out, never below 0. For example,
// last activity at 10.5 s and now 14.0 s leaves 6,000,000 − 3,500,000 = 2,500,000. A clock that
// went back gets the full 6 s.
TEST(PageTimeOut, AnIdlePageWaitsExactlyUntilTheTimeOut)
{
    struct Case {
        Timeval last, now;
        int64_t wait;
    };
    const Case cases[] = {
        {{10, 500000}, {10, 500000}, 6000000}, // just entered
        {{10, 500000}, {14, 0}, 2500000},
        {{10, 500000}, {16, 499999}, 1},
        {{10, 500000}, {16, 500000}, 0},      // timed out
        {{10, 0}, {30, 0}, 0},                // long past
        {{10, 0}, {9, 0}, 6000000},           // the clock went back: one time-out at most
    };
    for (const auto &c : cases) {
        int64_t wait = pageTimeOutWait(c.last, c.now);
        EXPECT_EQ(wait, c.wait) << c.now.sec << "." << c.now.usec;
        // The clock-back case is skipped: waiting 6 s from 9 s reaches only 15 s, 5 s after the
        // last activity, so the time-out check would not hold.
        if (c.last.sec <= c.now.sec) {
            // The wait is split into whole seconds and microseconds: 2,500,000 becomes {2,
            // 500000}.
            Timeval after = timevalAdd(c.now, {wait / 1000000, wait % 1000000});
            EXPECT_TRUE(pageTimedOut(c.last, after)) << c.now.sec << "." << c.now.usec;
            if (wait > 0) {
                EXPECT_FALSE(pageTimedOut(c.last, timevalSub(after, {0, 1})));
            }
        }
    }
}

// pageStepActs is true only for a held, armed press on a field the page steps. The view page also
// needs a choice pending in this batch, and drift fields do nothing in random view mode.
TEST(PageIdlePass, StepsOnlyWhereAHeldFieldHasAStep)
{
    struct Case {
        int page, pressed;
        bool held, armed;
        int view_choice, view_mode;
        bool acts;
    };
    const Case cases[] = {
        {page_position, 1, true, true, 0, VIEW_SUN, true},
        {page_position, 4, true, true, 0, VIEW_SUN, true},
        {page_position, 1, false, true, 0, VIEW_SUN, false}, // nothing held
        {page_position, 1, true, false, 0, VIEW_SUN, false}, // a right press
        {page_position, -1, true, true, 0, VIEW_SUN, false}, // on no field
        {page_position, 6, true, true, 0, VIEW_SUN, false},  // on a bottom button
        {page_time, 1, true, true, 0, VIEW_SUN, false},      // the time page has no steps
        {page_delay_zoom, 1, true, true, 0, VIEW_SUN, true},
        {page_delay_zoom, 2, true, true, 0, VIEW_SUN, true},
        {page_delay_zoom, 3, true, true, 0, VIEW_SUN, false}, // a leftover entry
        {page_light_dawn, 2, true, true, 0, VIEW_SUN, true},
        {page_accel_night, 2, true, true, 0, VIEW_SUN, true},
        {page_drift, 1, true, true, 0, VIEW_MOVE, true},
        {page_drift, 1, true, true, 0, VIEW_RANDOM, false}, // drifts are off in random mode
        {page_view, 2, true, true, 2, VIEW_MOVE, true},     // a choice in this batch
        {page_view, 2, true, true, 0, VIEW_MOVE, false},    // held on after it
    };
    for (const auto &c : cases) {
        setDefaults();
        app.view_mode = c.view_mode;
        PageControl control = pageEntryControl(c.page, {0, 0});
        control.pressed_button = c.pressed;
        control.held = c.held;
        control.repeat_armed = c.armed;
        control.view_choice = c.view_choice;
        EXPECT_EQ(pageStepActs(control, c.page), c.acts) << "page " << c.page << ", field " << c.pressed;
        // The page's loop waits for the step when there is one, for ever
        // while a press with nothing to step is held, else for the time-out.
        control.next_step = {5, 0};
        // next_step 5.0 s minus now 4.999 s gives 1000 µs. The idle time-out from last_activity 0
        // falls at 6.0 s, giving 1,001,000 µs. A held press with no step yields -1, meaning no
        // time limit.
        EXPECT_EQ(pageWait(control, c.page, {4, 999000}), c.acts ? 1000 : c.held ? -1 : 1001000)
            << "page " << c.page << ", field " << c.pressed;
    }
}

// ---------------------------------------------------------------------------
// The running applet. What its window shows is read back cell by cell
// against the built-in font, digits and button images.

namespace {

// Each picture is decoded once, on first use, and shared by every later call in the run.
const XpmPicture &fontPicture()
{
    static XpmPicture p = decodeXpm(font_strip_xpm);
    return p;
}
const XpmPicture &digitPicture()
{
    static XpmPicture p = decodeXpm(digit_strip_xpm);
    return p;
}
const XpmPicture &partsPicture()
{
    static XpmPicture p = decodeXpm(screen_parts_xpm);
    return p;
}

using Tile = std::vector<unsigned>; // 64 x 64, 0xRRGGBB

// Compares a w × h block of source, starting at (sx,sy), with the 64 × 64 tile at (x,y). Tile
// pixels that fall outside the tile are skipped, so a block lying wholly off the tile matches.
bool regionMatches(const Tile &tile, int x, int y, const XpmPicture &source, int sx, int sy, int w, int h)
{
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++) {
            int tx = x + i, ty = y + j;
            if (tx < 0 || tx >= 64 || ty < 0 || ty >= 64)
                continue;
            if (tile[ty * 64 + tx] != source.at(sx + i, sy + j))
                return false;
        }
    return true;
}

// The characters a value line can hold, each read back by its glyph cell.
const std::string &readableCharacters()
{
    // The characters are tried in this order and the first matching glyph wins, so a cell that
    // matches two glyphs reads as the earlier one.
    static const std::string chars = " 0123456789+ABCDEFGHIJKLMNOPQRSTUVWXYZ:/!*-.=#<>\"',@()&~{}[]\\|?%\xB0";
    return chars;
}

// The ten glyph cells of the text line at y, trailing blanks dropped; a cell
// that is no glyph reads as '\x01'.
std::string readLine(const Tile &tile, int y)
{
    std::string line;
    for (int i = 0; i < 10; i++) {
        char read = '\x01';
        for (char c : readableCharacters())
            if (regionMatches(tile, 2 + 6 * i, y, fontPicture(), glyphOffset(static_cast<unsigned char>(c)), 0,
                              6, 10)) {
                read = c;
                break;
            }
        line += read;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// The position read-out as "lat|long": digits, ' ' for a blank and '-' for
// a minus; '?' where a cell shows no digit glyph.
std::string readPosition(const Tile &tile)
{
    static const char shows[] = "0123456789 -";
    std::string text;
    for (int position = 1; position <= 11; position++) {
        const int *corner = digit_positions[position];
        char read = '?';
        // Rects 12 and 13 are both tried without stopping, so if both match, the later one, '-',
        // stands. If neither matches, the '?' stays.
        if (position == 6) {
            // The narrow sign cell: its columns left of the overlap.
            for (int rect : {12, 13}) {
                const int *r = digit_rects[rect];
                if (regionMatches(tile, corner[0], corner[1], digitPicture(), r[0], r[1], 4, r[3]))
                    read = rect == 12 ? ' ' : '-';
            }
            text += '|';
        } else {
            // Rects 0–11 line up with the characters of `shows`, so rect 10 reads as ' ' and rect
            // 11 as '-'.
            for (int rect = 0; rect < 12 && read == '?'; rect++) {
                const int *r = digit_rects[rect];
                if (regionMatches(tile, corner[0], corner[1], digitPicture(), r[0], r[1], r[2], r[3]))
                    read = shows[rect];
            }
        }
        text += read;
    }
    return text;
}

// Bottom buttons 5–7 sit side by side, 20 pixels apart, in the tile from x 2 at y 52. They are
// taken from the parts strip's columns 20k: row 28 holds the raised image and row 38 the pressed
// one, each 20 × 9.
bool buttonLooks(const Tile &tile, int index, bool pressed)
{
    int k = index - 5;
    return regionMatches(tile, 2 + 20 * k, 52, partsPicture(), 20 * k, pressed ? 38 : 28, 20, 9);
}

// Entries 0 and 1 are empty because the globe and the position page have no label line. The table
// is indexed by page number.
const char *const page_labels[] = {"", "", " TIME :", " DELAY :", " LIGHT :", " ACCEL :", " DLAT :", " VIEW :"};

// Which page the tile shows: 1 to 7, or 0 for anything else (the globe).
int pageShown(const Tile &tile)
{
    std::string label = readLine(tile, 2);
    for (int page = 2; page <= 7; page++)
        if (label == page_labels[page])
            return page;
    if (readPosition(tile).find('?') == std::string::npos)
        return 1;
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Points on the tile.
struct Point {
    int x, y;
};
// The bottom buttons' centres fall inside the spans x 1–21, 22–41 and 42–62 on y 51–61.
constexpr Point previous_button_at{10, 56};
constexpr Point next_button_at{30, 56};
constexpr Point close_button_at{50, 56};
// These points sit in the top and bottom field rows: y 12–24 and y 36–48 on the position page, and
// the two value bars on the text pages.
constexpr Point upper_line_at{30, 18};
constexpr Point lower_line_at{30, 42};
constexpr Point between_fields_at{38, 18}; // on the position page, inside the shape, on no field

// Each test gets its own X server, the applet's process started by start(), and a second client
// connection used to drive the pointer and read pixels. start() must come before any other helper,
// since they all use display and windows.
class RunningApplet : public ::testing::Test {
protected:
    ScopedXvfb xvfb;
    Display *display = nullptr;
    int pid = -1;
    AppletWindows windows;

    void start(std::vector<std::string> args = {})
    {
        // The binary path becomes argv[0], ahead of the test's options.
        args.insert(args.begin(), ORVANE_BIN);
        pid = spawnProgram(args, {std::string("DISPLAY=") + xvfb.name()});
        display = XOpenDisplay(xvfb.name());
        ASSERT_NE(display, nullptr);
        windows = waitForApplet(display, ORVANE_BIN);
        ASSERT_NE(windows.main_window, 0u);
        // The applet counts as ready only once its main window is mapped and shows the globe, with
        // up to 10 s for start-up.
        ASSERT_TRUE(waitFor([&] { return isViewable() && pageShown(tile()) == 0; }, 10));
    }

    void TearDown() override
    {
        // A pid of -1 means the program never started or the test already reaped it. Otherwise the
        // program is killed when waitProgram, given no time to wait, returns -1.
        if (pid > 0 && waitProgram(pid, 0) == -1)
            killProgram(pid);
        if (display)
            XCloseDisplay(display);
    }

    bool isViewable()
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, windows.main_window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    Tile tile() { return windowPixels(display, windows.main_window); }

    // Every 5 ms: a held step must be caught well inside its pause.
    bool waitFor(const std::function<bool()> &done, double seconds = 3) { return ::waitFor(done, seconds, 5); }

    bool waitForPage(int page, double seconds = 3)
    {
        return waitFor([&] { return pageShown(tile()) == page; }, seconds);
    }

    // The pointer is moved in the window's own coordinates before the button goes down, so the
    // applet sees the press at that tile point.
    void press(unsigned button, Point at)
    {
        movePointer(display, windows.main_window, at.x, at.y);
        pressButton(display, button);
    }

    void release(unsigned button) { releaseButton(display, button); }

    // The 20 ms hold keeps press and release as separate events while staying short of any repeat
    // step.
    void click(unsigned button, Point at)
    {
        press(button, at);
        sleepMs(20);
        release(button);
    }

    // A right click on the globe's centre opens the pages, and they must open on page 1.
    void openPages()
    {
        click(3, {32, 32});
        ASSERT_TRUE(waitForPage(1));
    }

    // Must start from page 1. Each next click is confirmed before the following one, so a lost
    // click fails at the page it should have reached.
    void goToPage(int page)
    {
        for (int shown = 1; shown < page; shown++) {
            click(1, next_button_at);
            ASSERT_TRUE(waitForPage(shown + 1)) << "page " << shown + 1;
        }
    }

    // Holds `button` on a field until what `read` shows changes once, then lets
    // go well inside the pause that follows a step; returns the new reading.
    std::string holdForOneStep(unsigned button, Point at, const std::function<std::string(const Tile &)> &read)
    {
        // `before` is read ahead of the press, so the step counts as a change from it.
        std::string before = read(tile());
        press(button, at);
        std::string now;
        // A line caught between its erasing and its redrawing reads as nothing.
        waitFor([&] {
            now = read(tile());
            // The wait ends only on a complete, different reading. Cells still unread show as
            // '\x01' on text lines and '?' in the position read-out.
            return now != before && !now.empty() && now.find_first_of("\x01?") == std::string::npos;
        }, 2);
        release(button);
        // After the release, the 120 ms wait lets any second, unwanted step show in the final
        // reading, which is compared with the one expected step.
        sleepMs(120);
        return read(tile());
    }

    std::string upperValue() { return readLine(tile(), 14); }
    std::string lowerValue() { return readLine(tile(), 38); }
};

// These are the same lines as upperValue and lowerValue, in the form holdForOneStep takes.
auto upper_value = [](const Tile &t) { return readLine(t, 14); };
auto lower_value = [](const Tile &t) { return readLine(t, 38); };

} // namespace

TEST_F(RunningApplet, ARightClickOpensThePositionPageWithItsShape)
{
    start({"-pos", "48.5", "-123.5", "-zoom", "2"});
    openPages();
    Tile shown = tile();
    // 48.5 degrees reads as 48° 30' in the latitude cells.
    EXPECT_EQ(readPosition(shown).substr(0, 5), " 4830");
    EXPECT_EQ(windowShape(display, windows.main_window), opaqueOf(latlong_screen_xpm));
    // Bottom buttons 5 to 7 must show their raised images when the page opens.
    for (int b = 5; b <= 7; b++)
        EXPECT_TRUE(buttonLooks(shown, b, false)) << b;
}

TEST_F(RunningApplet, NextAndPreviousWrapRoundTheSevenPages)
{
    start();
    openPages();
    click(1, previous_button_at);
    // Previous from page 1 wraps to page 7, which uses the text pages' window shape instead of the
    // position page's.
    ASSERT_TRUE(waitForPage(7));
    EXPECT_EQ(windowShape(display, windows.main_window), opaqueOf(text_screen_xpm));
    click(1, next_button_at);
    ASSERT_TRUE(waitForPage(1));
    goToPage(7);
    click(1, next_button_at);
    EXPECT_TRUE(waitForPage(1));
}

TEST_F(RunningApplet, APressOnNextReleasedElsewhereStaysAndRaisesTheButton)
{
    start();
    openPages();
    press(1, next_button_at);
    EXPECT_TRUE(waitFor([&] { return buttonLooks(tile(), 6, true); }));
    // (150,150) lies outside the 64 × 64 window, so the release happens off every button.
    movePointer(display, windows.main_window, 150, 150);
    release(1);
    EXPECT_TRUE(waitFor([&] { return buttonLooks(tile(), 6, false); }));
    sleepMs(100);
    // After 100 ms the page has had time to change, so it still being page 1 shows that no
    // navigation followed.
    EXPECT_EQ(pageShown(tile()), 1);
}

TEST_F(RunningApplet, ARightPressOnABottomButtonNavigatesAndElsewhereCloses)
{
    start();
    openPages();
    // A right click on a bottom button navigates just as a left one does, while a right click on a
    // text line closes the pages.
    click(3, next_button_at);
    ASSERT_TRUE(waitForPage(2));
    click(3, upper_line_at);
    ASSERT_TRUE(waitForPage(0));
    // With the pages closed, the window goes back to the square shape.
    EXPECT_EQ(windowShape(display, windows.main_window), squareShape());
}

TEST_F(RunningApplet, TheCloseButtonReturnsToTheGlobeAndReopeningStartsOnPageOne)
{
    start();
    openPages();
    goToPage(3);
    click(1, close_button_at);
    ASSERT_TRUE(waitForPage(0));
    EXPECT_EQ(windowShape(display, windows.main_window), squareShape());
    // openPages asserts page 1, which proves that reopening does not resume on page 3.
    openPages();
}

TEST_F(RunningApplet, SixIdleSecondsCloseThePages)
{
    start();
    openPages();
    auto opened = std::chrono::steady_clock::now();
    // At 5 s the page must still be open. It must then close within the next 4 s, but not before
    // 5.5 s from the open, which brackets the 6 s time-out.
    sleepMs(5000);
    EXPECT_EQ(pageShown(tile()), 1);
    ASSERT_TRUE(waitForPage(0, 4));
    EXPECT_GT(secondsSince(opened), 5.5);
}

TEST_F(RunningApplet, AHeldButtonKeepsThePagesOpenAndItsReleaseRestartsTheCount)
{
    start();
    openPages();
    press(1, between_fields_at);
    // 6.8 s of holding is past the time-out, so a held press must suspend the count.
    sleepMs(6800);
    EXPECT_EQ(pageShown(tile()), 1);
    release(1);
    // 1.5 s after the release the pages must still be open, because the release restarts the 6 s
    // count.
    sleepMs(1500);
    EXPECT_EQ(pageShown(tile()), 1);
}

TEST_F(RunningApplet, APageWithNothingToStepWaitsForEvents)
{
    start();
    openPages();
    auto wakesOver = [&](int ms) {
        // This reads the process's voluntary context switch count from its status, so the
        // difference counts how often it blocked and woke.
        long long before = processCounter(pid, "status", "voluntary_ctxt_switches");
        sleepMs(ms);
        return processCounter(pid, "status", "voluntary_ctxt_switches") - before;
    };
    // The 200 ms wait lets the events of the opening settle before counting starts.
    sleepMs(200);
    // Idle passes of half a millisecond would wake thousands of times.
    EXPECT_LE(wakesOver(2500), 8) << "nothing held";
    press(1, between_fields_at);
    sleepMs(100);
    EXPECT_LE(wakesOver(2500), 8) << "a press held on no field";
    release(1);
    EXPECT_EQ(pageShown(tile()), 1);
}

TEST_F(RunningApplet, AnExposeRepaintsThePageNotTheGlobe)
{
    start();
    openPages();
    goToPage(3);
    Tile before = tile();
    // Clearing the window to its white background sends it an Expose.
    XClearArea(display, windows.main_window, 0, 0, 0, 0, True);
    XSync(display, False);
    // The repaint must bring back page 3's exact pixels, not a redrawn globe.
    EXPECT_TRUE(waitFor([&] { return tile() == before; }));
    EXPECT_EQ(pageShown(tile()), 3);
}

TEST_F(RunningApplet, DestroyingTheWindowOnAPageEndsWithStatusZero)
{
    start();
    openPages();
    goToPage(4);
    XDestroyWindow(display, windows.main_window);
    XSync(display, False);
    EXPECT_EQ(waitProgram(pid, 5), 0);
    // The program has been reaped, so the pid is cleared to keep TearDown from killing it.
    pid = -1;
}

TEST_F(RunningApplet, PositionFieldsStepByDegreesAndMinutes)
{
    // Start-up's first drag step moves the view a quarter degree east.
    start({"-pos", "10", "-20"});
    openPages();
    ASSERT_EQ(readPosition(tile()), " 1000| -1945");
    // A left press on the upper left field adds a degree of latitude, and on the upper right field
    // a minute. The middle button subtracts. The lower fields do the same for longitude: -19°45'
    // minus a degree reads -20°45'.
    EXPECT_EQ(holdForOneStep(1, {10, 18}, readPosition), " 1100| -1945");
    EXPECT_EQ(holdForOneStep(1, {50, 18}, readPosition), " 1101| -1945");
    EXPECT_EQ(holdForOneStep(2, {10, 18}, readPosition), " 1001| -1945");
    EXPECT_EQ(holdForOneStep(2, {10, 42}, readPosition), " 1001| -2045");
    EXPECT_EQ(holdForOneStep(1, {50, 42}, readPosition), " 1001| -2044");
}

TEST_F(RunningApplet, WithTheSouthUpALeftPressDecreasesThePosition)
{
    start({"-pos", "10", "100", "-oz"});
    openPages();
    std::string start_reading = readPosition(tile());
    ASSERT_EQ(start_reading.substr(0, 5), " 1000");
    // With the south up, a left press lowers the latitude by a degree: 10°00' reads as 9°00'.
    EXPECT_EQ(holdForOneStep(1, {10, 18}, readPosition).substr(0, 5), "  900");
}

TEST_F(RunningApplet, TheTimePageShowsTheDisplayedTimeInTheViewsZone)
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
    // About 2.2 s have passed since time 0, so the seconds digit, the ninth character, must be at
    // least 2. The comparison is of one-character strings, which orders digits correctly.
    std::string clock = readLine(shown, 38);
    EXPECT_EQ(clock.substr(0, 8), " 00:00:0");
    EXPECT_GE(clock.substr(8, 1), "2") << clock;
    // Holding a button on it changes nothing and keeps it open.
    press(1, upper_line_at);
    sleepMs(200);
    release(1);
    // The page must be pixel for pixel unchanged, showing that the press neither stepped a value
    // nor redrew the time.
    EXPECT_EQ(tile(), shown);
}

TEST_F(RunningApplet, DelayAndZoomStepOnceForAShortHold)
{
    start();
    openPages();
    goToPage(3);
    // Defaults: a delay of 1 s and a zoom of 1.000. The delay steps by whole seconds. One zoom
    // step takes 1.000 to 0.943, and a step back up restores 1.000.
    EXPECT_EQ(upperValue(), "   1 S");
    EXPECT_EQ(lowerValue(), "  1.000");
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upper_value), "   2 S");
    EXPECT_EQ(holdForOneStep(2, upper_line_at, upper_value), "   1 S");
    EXPECT_EQ(holdForOneStep(2, lower_line_at, lower_value), "  0.943");
    EXPECT_EQ(holdForOneStep(1, lower_line_at, lower_value), "  1.000");
}

TEST_F(RunningApplet, LightAndDawnStepByFiveHundredths)
{
    start();
    openPages();
    goToPage(4);
    EXPECT_EQ(upperValue(), "   0.25");
    EXPECT_EQ(lowerValue(), "   0.20");
    // One step changes light and dawn by 0.05 in either direction.
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upper_value), "   0.30");
    EXPECT_EQ(holdForOneStep(2, lower_line_at, lower_value), "   0.15");
}

TEST_F(RunningApplet, AccelStepsAndTheNightMapTogglesOncePerPress)
{
    start();
    openPages();
    goToPage(5);
    EXPECT_EQ(upperValue(), "   1.0");
    EXPECT_EQ(lowerValue(), "    YES");
    // Accel steps by 0.2.
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upper_value), "   1.2");
    // Held for many auto-repeat periods, the night map still toggles once.
    press(1, lower_line_at);
    // 400 ms is much longer than the pause between repeat steps, yet the lower line must change
    // only once.
    sleepMs(400);
    release(1);
    sleepMs(100);
    EXPECT_EQ(lowerValue(), "    NO");
    click(1, lower_line_at);
    EXPECT_TRUE(waitFor([&] { return lowerValue() == "    YES"; }));
}

TEST_F(RunningApplet, DriftsStepAndAChoiceOfTheSunClearsThem)
{
    start({"-pos", "0", "0"});
    openPages();
    goToPage(6);
    // Drift values show degrees and minutes, split into two literals so the byte is not read as
    // part of a longer hex escape. One step is 15 minutes.
    EXPECT_EQ(upperValue(), "  0\xB0" "00'");
    EXPECT_EQ(holdForOneStep(1, upper_line_at, upper_value), "  0\xB0" "15'");
    EXPECT_EQ(holdForOneStep(2, lower_line_at, lower_value), "  -0\xB0" "15'");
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
    // Choosing the sun reset both drifts to 0°00'.
    EXPECT_EQ(upperValue(), "  0\xB0" "00'");
    EXPECT_EQ(lowerValue(), "  0\xB0" "00'");
}

TEST_F(RunningApplet, TheGlobeIsDrawnAgainAtOnceWithTheChangesInForce)
{
    // A refresh a minute: only the close can bring the new zoom this soon.
    start({"-delay", "60"});
    // This counts the non-black pixels inside the 4–59 square, a rough measure of how much of the
    // tile the globe covers.
    auto litPixels = [](const Tile &t) {
        int lit = 0;
        for (int y = 4; y <= 59; y++)
            for (int x = 4; x <= 59; x++)
                lit += t[y * 64 + x] != 0;
        return lit;
    };
    int before = litPixels(tile());
    openPages();
    goToPage(3);
    press(2, lower_line_at);
    // Holding the middle button repeats the zoom-down step until the value reaches 0.497.
    EXPECT_TRUE(waitFor([&] { return lowerValue() == "  0.497"; }, 5)); // 12 steps down
    release(2);
    click(3, upper_line_at);
    ASSERT_TRUE(waitForPage(0));
    // With the zoom about halved, fewer than half as many pixels are lit, and this must show
    // within 1 s, long before the 60 s refresh.
    EXPECT_TRUE(waitFor([&] { return litPixels(tile()) < before * 0.5; }, 1))
        << before << " lit pixels before, " << litPixels(tile()) << " after";
}

// The mean difference of two pictures over the pixels `counted` picks, per
// colour channel (0 to 255).
double meanDifference(const Tile &a, const Tile &b, const std::function<bool(int x, int y)> &counted)
{
    // This adds the absolute difference of each of the three 8-bit channels over the counted
    // pixels, then divides by three times the pixel count. Black against white gives 255. No
    // counted pixels gives 0.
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
    // The 64 × 64 tile splits into 16 × 16 blocks. Each channel's mean is a truncated integer sum
    // divided by 16, and every pixel of the block takes the packed mean.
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

// On an 8-bit PseudoColor screen whose colormap is full, the page images
// cannot have their own colours; they take the closest ones there are.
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
    // The page image's own RGB serves as the reference for what the position page should look
    // like.
    const XpmPicture background = decodeXpm(latlong_screen_xpm);
    const Tile page_image(background.rgb.begin(), background.rgb.end());
    // The labels, the fields' black and the buttons of the position page;
    // the digits in the fields are left out.
    auto pageBackground = [&](int x, int y) {
        // These are the four field rectangles of the position page's hit table. Their digits vary
        // with the position, so only the rest of the opaque page is compared.
        bool in_field = ((x >= 2 && x <= 35) || (x >= 42 && x <= 61)) && ((y >= 12 && y <= 24) || (y >= 36 && y <= 48));
        return background.opaque[y * 64 + x] && !in_field;
    };
    // A disc of radius 28 about the centre. Pixels near the edge are left out of the globe
    // comparison.
    auto globeDisc = [](int x, int y) { return (x - 32) * (x - 32) + (y - 32) * (y - 32) < 28 * 28; };
    // Polls every 10 ms for up to 3 s until the window's shape equals the one given.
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
        // Each case gets a fresh 8-bit PseudoColor server, so the colormap starts empty.
        ScopedXvfb xvfb(PSEUDO_COLOR_8.args);
        Display *hog = XOpenDisplay(xvfb.name());
        ASSERT_NE(hog, nullptr);
        // Another client takes the cells before the applet starts, so the applet finds none free.
        if (c.other_client_fills_it) {
            ASSERT_GT(takeEveryFreeCell(hog, false), 0);
        }
        std::string err = tempPath("err");
        std::vector<std::string> env{std::string("DISPLAY=") + xvfb.name()};
        if (!c.environment.empty())
            env.push_back(c.environment);
        // A 1000 s delay keeps timed refreshes out of the test. Standard error goes to a file,
        // which is printed if the shape never appears and must be empty at the end.
        int pid = spawnProgram({ORVANE_BIN, "-pos", "10", "20", "-delay", "1000"}, env, "", err);
        Display *d = XOpenDisplay(xvfb.name());
        AppletWindows w = waitForApplet(d, ORVANE_BIN, 30);
        ASSERT_NE(w.main_window, 0u);
        // 300 ms gives the globe time to be drawn before it is captured as the reference.
        sleepMs(300);
        Tile globe = windowPixels(d, w.main_window);

        rightClick(d, w.main_window);
        ASSERT_TRUE(waitForShape(d, w.main_window, opaqueOf(latlong_screen_xpm))) << readFile(err);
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
        // Averaging over 4 × 4 blocks evens out dithering differences, so the redrawn globe must
        // match the first one within 8 per channel inside the disc.
        EXPECT_LE(meanDifference(blockColours(windowPixels(d, w.main_window)), blockColours(globe), globeDisc), 8);
        EXPECT_EQ(readFile(err), "");

        // Each case closes its own server connections, ends the applet and removes its stderr file
        // before the next case's server starts.
        killProgram(pid);
        XCloseDisplay(d);
        XCloseDisplay(hog);
        unlink(err.c_str());
    }
}
