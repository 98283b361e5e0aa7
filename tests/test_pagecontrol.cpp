// What the pages' controller decides: the field table of each page, what a
// press, a release and the passing time do, and how long the page's loop
// may wait.
#include <gtest/gtest.h>

#include "clock.h"
#include "pagecontrol.h"
#include "pages.h"
#include "state.h"

namespace {

// Every TEST_F here starts from setDefaults() and then the position page's field table. A test
// that needs another page's table loads it with setPageButtons itself.
class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDefaults();
        setPageButtons(page_position);
    }
};

} // namespace

// The cases trace the table's edges. Field 1 spans x 2..35 and y 12..24, so (2,12) and (35,24) hit
// it and (36,20) misses. Field 2 spans x 42..61. Fields 3 and 4 repeat both columns at y 36..48.
// The bottom buttons 5, 6 and 7 split y 51..61 at x 1..21, 22..41 and 42..62. Column 0, column 63,
// rows 50 and 62 and negative points belong to no field.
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
    // The streamed coordinates name the failing point, since a bare table entry would not.
    for (const auto &c : cases)
        EXPECT_EQ(findScreenButton(c.x, c.y), c.hit) << c.x << "," << c.y;
}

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
    EXPECT_EQ(findScreenButton(10, 36), 3);
    EXPECT_EQ(findScreenButton(50, 37), 4);

    // The view page has three lines, at y 20, 30 and 40, and still keeps the bottom buttons, as
    // (50,60) giving 7 shows.
    setPageButtons(page_view);
    EXPECT_EQ(findScreenButton(10, 20), 1);
    EXPECT_EQ(findScreenButton(10, 30), 2);
    EXPECT_EQ(findScreenButton(10, 40), 3);
    EXPECT_EQ(findScreenButton(50, 60), 7);
}

TEST_F(Controller, SetScreenButtonIgnoresIndicesOutsideTheTable)
{
    setDefaults();
    // Index 8 and index -1 fall outside the table. If either were stored, its whole-screen
    // rectangle would make (30,30) hit.
    setScreenButton(8, 0, 0, 63, 63);
    setScreenButton(-1, 0, 0, 63, 63);
    EXPECT_EQ(findScreenButton(30, 30), -1);
    // Rectangle 3 is (10,10) to (20,20) and rectangle 2 is (15,15) to (30,30). (12,12) lies only
    // in 3, (25,25) lies only in 2, and (16,16) lies in both.
    setScreenButton(3, 10, 10, 20, 20);
    setScreenButton(2, 15, 15, 30, 30);
    EXPECT_EQ(findScreenButton(12, 12), 3);
    EXPECT_EQ(findScreenButton(16, 16), 2); // the lower index wins where they overlap
    EXPECT_EQ(findScreenButton(25, 25), 2);
}

// On entry nothing is pressed (0) or held, repeat is armed, no view is chosen, and last_activity
// takes the entry time, which later feeds the time-out.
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
    // The page constants are walked as consecutive ints. On each page from page_delay_zoom to
    // page_drift the entry step sign is 0, not the position page's 1.
    for (int page = page_delay_zoom; page <= page_drift; page++)
        EXPECT_EQ(pageEntryControl(page, t).step_sign, 0) << page;
}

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
        // Set before each press, because a close rewrites app.current_page and it would otherwise
        // carry into the next case.
        app.current_page = c.page;
        // A fresh control per case, so no case's press, sign or choice leaks into the next.
        PageControl control = pageEntryControl(c.page, {0, 0});
        pagePress(control, c.page, c.button, c.hit);
        SCOPED_TRACE(testing::Message() << "page " << c.page << " button " << c.button << " hit " << c.hit);
        // Every press marks the control held, even one on no field (-1) or one that closes the
        // page.
        EXPECT_TRUE(control.held);
        EXPECT_EQ(control.pressed_button, c.hit);
        EXPECT_EQ(app.current_page, c.page_after);
        EXPECT_EQ(control.repeat_armed, c.repeat_armed);
        EXPECT_EQ(control.step_sign, c.step_sign);
        EXPECT_EQ(control.view_choice, c.view_choice);
    }
}

TEST_F(Controller, ARightPressDisarmsAndALeftPressRearms)
{
    app.current_page = page_drift;
    PageControl control = pageEntryControl(page_drift, {0, 0});
    // A right press (button 3) on a bottom button disarms without closing. The left press that
    // follows comes with no release between and still rearms and restores sign 1.
    pagePress(control, page_drift, 3, 6);
    EXPECT_FALSE(control.repeat_armed);
    pagePress(control, page_drift, 1, 1);
    EXPECT_TRUE(control.repeat_armed);
    EXPECT_EQ(control.step_sign, 1);
}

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

TEST_F(Controller, ACompleteClickOnABottomButtonNavigates)
{
    struct Case {
        int page, pressed, released_on, page_after;
    };
    // Only a release on the pressed button acts. 6 is next (1 to 2, 7 wraps to 1), 5 is previous
    // (1 wraps to 7, 4 to 3) and 7 closes to 0. A release elsewhere, on the other button, on a
    // field, or after no press (0) leaves the page.
    const Case cases[] = {
        {1, 6, 6, 2},  {7, 6, 6, 1},  {1, 5, 5, 7}, {4, 5, 5, 3}, {3, 7, 7, 0},
        {3, 6, -1, 3}, {3, 6, 5, 3},  {3, 5, 6, 3}, {3, 1, 1, 3}, {3, -1, -1, 3},
        {3, 0, -1, 3},
    };
    for (const auto &c : cases) {
        app.current_page = c.page;
        PageControl control = pageEntryControl(c.page, {0, 0});
        // held and pressed_button are set directly, so pageRelease is tested alone, without
        // pagePress.
        control.held = true;
        control.pressed_button = c.pressed;
        // Whatever the outcome, the release time {42,7} becomes last_activity and the press state
        // is cleared, as the checks below show.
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

TEST_F(Controller, ClicksInOneBatchAccumulateAndACloseStaysClosed)
{
    // A press and a release on the same hit: one complete click.
    auto click = [](PageControl &control, int page, int button, int hit) {
        pagePress(control, page, button, hit);
        pageRelease(control, hit, {0, 0});
    };
    app.current_page = 6;
    PageControl control = pageEntryControl(6, {0, 0});
    // Two next clicks in one batch add up: 6 goes to 7, then 7 wraps to 1.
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
    app.current_page = 3;
    control = pageEntryControl(3, {0, 0});
    // A click on the close button (7) and then one on previous (5) leave the page closed rather
    // than previous to it.
    click(control, 3, 1, 7);
    click(control, 3, 1, 5);
    EXPECT_EQ(app.current_page, page_closed);
}

TEST(PageNumbers, WrapRoundOneToSeven)
{
    EXPECT_EQ(nextPage(1), 2);
    EXPECT_EQ(nextPage(6), 7);
    EXPECT_EQ(nextPage(7), 1);
    EXPECT_EQ(previousPage(1), 7);
    EXPECT_EQ(previousPage(7), 6);
    EXPECT_EQ(previousPage(2), 1);
    // Page 0, the closed state, is outside the 1..7 ring and maps to itself both ways.
    EXPECT_EQ(nextPage(0), 0);
    EXPECT_EQ(previousPage(0), 0);
}

TEST(PageTimeOut, AfterSixWholeSeconds)
{
    struct Case {
        Timeval last, now;
        bool timed_out;
    };
    // The time-out compares to the microsecond. Last 10.500000 and now 16.499999 are 5.999999 s
    // apart, not timed out, while 16.500000 is a full 6 s. A clock that went back never times out.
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

TEST(PageTimeOut, AnIdlePageWaitsExactlyUntilTheTimeOut)
{
    struct Case {
        Timeval last, now;
        int64_t wait;
    };
    // Waits are in microseconds. Last 10.5 and now 14.0 leave 6 − 3.5 = 2.5 s, 2500000. Once the
    // time-out has passed the wait is 0.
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
        // Skipped when the clock went back, where the capped wait cannot reach the time-out.
        if (c.last.sec <= c.now.sec) {
            // The wait is split into whole seconds and microseconds for timevalAdd. For example
            // 2500000 becomes {2, 500000}.
            Timeval after = timevalAdd(c.now, {wait / 1000000, wait % 1000000});
            EXPECT_TRUE(pageTimedOut(c.last, after)) << c.now.sec << "." << c.now.usec;
            if (wait > 0) {
                // One microsecond short must not yet time out, so the wait is exact and not merely
                // long enough. For wait 1, 16.499999 plus 1 µs reaches 16.5 exactly.
                EXPECT_FALSE(pageTimedOut(c.last, timevalSub(after, {0, 1})));
            }
        }
    }
}

TEST(PageIdlePass, StepsOnlyWhereAHeldFieldHasAStep)
{
    struct Case {
        int page, pressed;
        bool held, armed;
        int view_choice, view_mode;
        bool acts;
    };
    // A step needs all of these: a held left press (repeat armed) on a field that steps on that
    // page, and a drift page not in random mode. On the view page it also needs a choice still
    // pending in view_choice.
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
        // Defaults are restored per case before its view_mode is set.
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
        // Worked numbers: next_step {5,0} minus now {4,999000} is 1000 µs. The time-out counts
        // from entry's last_activity {0,0}, so 6 s − 4.999 s = 1001000 µs. -1 means wait without
        // limit.
        EXPECT_EQ(pageWait(control, c.page, {4, 999000}), c.acts ? 1000 : c.held ? -1 : 1001000)
            << "page " << c.page << ", field " << c.pressed;
    }
}
