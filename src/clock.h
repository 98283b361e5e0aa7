// The displayed clock and the scheduling of refreshes.
#pragma once

#include "state.h"

Timeval timevalAdd(Timeval a, Timeval b);
Timeval timevalSub(Timeval a, Timeval b);

// Microseconds from `now` until `due`; 0 once it has come.
int64_t microsecondsUntil(Timeval due, Timeval now);

// The main loop's pause at the end of a turn; a timed refresh comes at most
// once a turn.
constexpr int64_t TURN_PAUSE_US = 40000;

// Microseconds from `now` until a timed refresh is due: once `now` is later
// than `next_refresh`, and no sooner than one turn's pause after the last
// refresh, so that -delay 0 refreshes once a turn. 0 when it is due already,
// and when the real clock has been set back behind the last refresh (the
// refresh would otherwise wait for the clock to catch up).
int64_t refreshWait(Timeval now);

// True when refreshWait(now) is 0.
bool refreshDue(Timeval now);

// True when a timed refresh can change nothing but the Sun and the Moon,
// which move once a displayed minute: no drift and no random view.
bool onlyTheBodiesMove();

// Microseconds from `now` until the next timed refresh that can change the
// picture: refreshWait(now) while every refresh may change it; otherwise
// the refresh, on the same beat of refreshes, at which the displayed time
// has gone a minute past the bodies' last update. The refreshes in between
// would change nothing, so the loop need not wake for them.
int64_t pictureRefreshWait(Timeval now);

// The clock as the refreshes skipped since the last picture would have left
// it: the displayed time and the time of the last of them (nothing else of
// theirs shows). For the pages, which read them.
void catchUpClock(Timeval now);

// Advances the displayed time, moves the view and re-renders when anything changed.
void refreshGlobe(int dragging);

// The first picture, as start-up draws it into the globe pixels: the camera
// for the zoom, one drag step at the tile's centre and a first refresh.
void drawFirstPicture();

// Recomputes the Sun (and the Moon when needed): 0 once a displayed minute,
// 1 now, 2 now with the Moon.
void updateBodies(int force);

// The real time; tests replace the source to drive the clock.
Timeval currentTime();
extern Timeval (*real_time_source)();

// The system's real clock, read once: the default source of currentTime.
Timeval systemTime();

// Sets the delay between refreshes, in seconds, and its split into the
// seconds and microseconds the scheduling adds.
void setDelay(double seconds);
