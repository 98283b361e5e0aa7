/*
 * Turns pointer presses, releases and the passing of time into page changes and field steps for
 * the parameter pages, with hit areas kept in the shared app.screen_buttons table. setPageButtons
 * fills that table for the page shown, findScreenButton maps a pointer position to an entry, and
 * pagePress and pageRelease update a PageControl made by pageEntryControl when the page was
 * entered. pageStepActs and pageWait tell the page loop whether the held field steps now or how
 * long to wait for the next event, and pageTimedOut reports six whole idle seconds.
 */
#include "pagecontrol.h"

#include <algorithm>

#include "artwork.h"
#include "clock.h"
#include "pages.h"

namespace {

constexpr int page_count = 7;
constexpr int time_out_seconds = 6;

} // namespace

bool isBottomButton(int index)
{
    return index >= PREVIOUS_BUTTON && index <= CLOSE_BUTTON;
}

void setScreenButton(int index, int left, int top, int right, int bottom)
{
    // Out-of-range indices are ignored, so a bad index never writes past the table.
    if (index < 0 || index >= MAX_SCREEN_BUTTONS)
        return;
    app.screen_buttons[index] = {1, top, bottom, left, right};
}

int findScreenButton(int x, int y)
{
    for (int i = 0; i < MAX_SCREEN_BUTTONS; i++) {
        const ScreenButton &b = app.screen_buttons[i];
        // Bounds are inclusive on all four sides, and scanning upward makes the lowest active
        // entry win where entries overlap.
        if (b.active && b.left <= x && x <= b.right && b.top <= y && y <= b.bottom)
            return i;
    }
    return -1;
}

PageControl pageEntryControl(int page, Timeval now)
{
    PageControl control{};
    control.pressed_button = 0;
    control.held = false;
    control.repeat_armed = true;
    // Only the position page starts with a positive step sign; elsewhere it stays 0 until a left
    // or middle press sets it.
    control.step_sign = page == page_position ? 1 : 0;
    control.view_choice = 0;
    control.last_activity = now;
    control.next_step = now;
    return control;
}

void setPageButtons(int page)
{
    // A page-1 field runs from its first digit cell's corner to its last
    // cell's corner plus the cell size less one.
    auto field = [](int index, int first, int last) {
        setScreenButton(index, digit_positions[first][0], digit_positions[first][1],
                        digit_positions[last][0] + 9, digit_positions[last][1] + 12);
    };
    switch (page) {
    case page_position:
        // Field 1 covers digit cells 0 to 3, field 2 cells 4 and 5, field 3 cells 6 to 9 and field
        // 4 cells 10 and 11; stepField reads odd fields as degrees and even ones as minutes.
        field(1, 0, 3);
        field(2, 4, 5);
        field(3, 6, 9);
        field(4, 10, 11);
        setScreenButton(PREVIOUS_BUTTON, 1, 51, 21, 61);
        setScreenButton(NEXT_BUTTON, 22, 51, 41, 61);
        setScreenButton(CLOSE_BUTTON, 42, 51, 62, 61);
        break;
    case page_delay_zoom:
    case page_light_dawn:
    case page_accel_night:
    case page_drift:
        // These two rows cover the value lines at y 14 and 38 that stepField erases and redraws.
        setScreenButton(1, 2, 14, 62, 25);
        setScreenButton(2, 2, 38, 62, 49);
        break;
    case page_view:
        setScreenButton(1, 2, 14, 62, 25);
        setScreenButton(2, 2, 26, 62, 37);
        setScreenButton(3, 2, 38, 62, 49);
        break;
    default:
        break;
    }
}

void pagePress(PageControl &control, int page, int button, int hit)
{
    control.pressed_button = hit;
    control.held = true;
    if (button == RIGHT_BUTTON) {
        // A right press closes the pages except on a bottom button, where it
        // acts like any other press (navigation on release).
        control.repeat_armed = false;
        if (!isBottomButton(hit))
            app.current_page = page_closed;
        return;
    }
    // On the time page a left or middle press only records the hit as held; no step sign or view
    // choice is set.
    if (page == page_time)
        return;
    if (button == MIDDLE_BUTTON) {
        control.repeat_armed = true;
        if (page != page_view)
            control.step_sign = -1;
    } else if (button == LEFT_BUTTON) {
        control.repeat_armed = true;
        if (page != page_view)
            control.step_sign = 1;
        else if (hit >= 1 && hit <= 3)
            control.view_choice = hit;
    }
}

void pageRelease(PageControl &control, int hit, Timeval now)
{
    // Navigation needs the release over the same entry the press hit, so moving off a bottom
    // button before releasing cancels it.
    if (hit == control.pressed_button) {
        if (hit == CLOSE_BUTTON)
            app.current_page = page_closed;
        else if (hit == NEXT_BUTTON)
            app.current_page = nextPage(app.current_page);
        else if (hit == PREVIOUS_BUTTON)
            app.current_page = previousPage(app.current_page);
    }
    // Every release restarts the idle time-out and clears the press, whatever it hit.
    control.last_activity = now;
    control.held = false;
    control.pressed_button = 0;
    control.view_choice = 0;
}

int nextPage(int page)
{
    if (page <= page_closed)
        return page_closed;
    return page >= page_count ? 1 : page + 1;
}

int previousPage(int page)
{
    if (page <= page_closed)
        return page_closed;
    return page <= 1 ? page_count : page - 1;
}

bool pageTimedOut(Timeval last, Timeval now)
{
    int64_t seconds = now.sec - last.sec;
    // Borrows a second when the microseconds are behind: from 10.900000 to 16.100000 is 5 whole
    // seconds, not yet a time-out.
    if (now.usec < last.usec)
        seconds -= 1;
    return seconds >= time_out_seconds;
}

int64_t pageTimeOutWait(Timeval last, Timeval now)
{
    constexpr int64_t time_out = time_out_seconds * int64_t{1000000};
    // A clock set back would otherwise keep the wait past the time-out.
    return std::min(microsecondsUntil(timevalAdd(last, {time_out_seconds, 0}), now), time_out);
}

bool pageStepActs(const PageControl &control, int page)
{
    if (!control.held || !control.repeat_armed)
        return false;
    if (page == page_view)
        return control.view_choice != 0;
    return stepPause(page, control.pressed_button) >= 0;
}

int64_t pageWait(const PageControl &control, int page, Timeval now)
{
    if (pageStepActs(control, page))
        return microsecondsUntil(control.next_step, now);
    // -1 tells the loop to wait without limit while a press with nothing to step is held.
    if (control.held)
        return -1;
    return pageTimeOutWait(control.last_activity, now);
}
