// What the pages' controller decides, free of X: the field table of the
// page shown, and what a press, a release and the passing time do.
#pragma once

#include "state.h"

// The mouse buttons as the X events number them.
constexpr int LEFT_BUTTON = 1;
constexpr int MIDDLE_BUTTON = 2;
constexpr int RIGHT_BUTTON = 3;

// The bottom buttons' entries in the field table.
constexpr int PREVIOUS_BUTTON = 5;
constexpr int NEXT_BUTTON = 6;
constexpr int CLOSE_BUTTON = 7;

// True for entries 5 to 7.
bool isBottomButton(int index);

// Activates entry `index` (0 to 7) of the field table with these inclusive bounds.
void setScreenButton(int index, int left, int top, int right, int bottom);
// The lowest active entry that holds (x, y), or -1.
int findScreenButton(int x, int y);

// What a page's loop keeps between events; reset whenever a page is entered.
struct PageControl {
    int pressed_button; // hit of the last press, -1 for none, 0 after a release
    bool held;          // a button went down on this page and is still down
    bool repeat_armed;  // the held button may step the field
    int step_sign;      // +1 after a left press, -1 after a middle press
    int view_choice;    // page 7: the line the held press chose, until it acts; 0 none
    Timeval last_activity;
    Timeval next_step;  // when the held field steps next
};

// The controller state on entry to `page`.
PageControl pageEntryControl(int page, Timeval now);
// Sets the field table entries of `page`.
void setPageButtons(int page);
// A press of `button` that hit entry `hit` of `page`; may close the pages.
void pagePress(PageControl &control, int page, int button, int hit);
// A release over entry `hit`: a complete click on a bottom button navigates;
// a choice on page 7 that has not acted yet is dropped.
void pageRelease(PageControl &control, int hit, Timeval now);
// The neighbouring pages, wrapping round 1..7; a request to close (0) stays.
int nextPage(int page);
int previousPage(int page);
// True once 6 whole seconds have passed since `last`.
bool pageTimedOut(Timeval last, Timeval now);
// Microseconds from `now` until pageTimedOut holds, at most the 6 seconds.
int64_t pageTimeOutWait(Timeval last, Timeval now);
// True when the held field has a step to take (an auto-repeat step or page
// 7's choice); otherwise the page waits for an event.
bool pageStepActs(const PageControl &control, int page);
// Microseconds the page loop may wait from `now` for an event: until the
// next step of the held field, for ever while a press with nothing to step
// is held, else until the time-out.
int64_t pageWait(const PageControl &control, int page, Timeval now);
