#include "clock.h"

#include <cmath>
#include <cstdlib>
#include <sys/time.h>

#include "moon.h"
#include "raster.h"
#include "sun.h"
#include "view.h"

namespace {

constexpr int64_t MICROS = 1000000;
constexpr double TWO_POW_63 = 9.223372036854776e18;
constexpr double TWO_POW_64 = 1.8446744073709552e19;

// 64-bit sums that wrap around instead of overflowing, as the displayed
// seconds themselves do.
int64_t wrappingAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t wrappingSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// The displayed time for the real time `now`: virtual_start plus the elapsed
// real time times accel, the seconds kept in signed 64 bits.
Timeval displayedTime(Timeval now)
{
    Timeval elapsed = timevalSub(now, app.real_start);
    double s = std::floor(static_cast<double>(elapsed.sec) * app.accel
                          + (static_cast<double>(elapsed.usec) * app.accel) / 1000000);
    // Into [-2^63, 2^63), so that the conversion below is defined.
    while (s >= TWO_POW_63)
        s -= TWO_POW_64;
    while (s < -TWO_POW_63)
        s += TWO_POW_64;
    int64_t u = static_cast<int64_t>(static_cast<double>(elapsed.usec) * app.accel) % MICROS;
    return timevalAdd({static_cast<int64_t>(s), u}, app.virtual_start);
}

void writeMarker(int index, double lat, double lon)
{
    app.markers[index] = {std::sin(lon) * std::cos(lat), std::sin(lat), std::cos(lon) * std::cos(lat)};
}

// During a drag the followed body's motion goes into the offsets, so that
// the drawn position moves only by the drag steps.
void followBodyDuringDrag(const double *body_lat, const double *body_long)
{
    double old_lat = *body_lat, old_long = *body_long;
    updateBodies(1);
    app.view_lat -= radiansToDegrees(*body_lat) - radiansToDegrees(old_lat);
    app.view_long -= radiansToDegrees(*body_long) - radiansToDegrees(old_long);
}

// A random view jumps at every refresh, unless a drag, a zoom or the pages
// hold the place it shows for one refresh.
void pickRandomView()
{
    if (app.random_hold > 0) {
        app.random_hold--;
        return;
    }
    int r1 = rand();
    int r2 = rand();
    app.view_lat = (r1 % 30001) / 30000.0 * 180 - 90;
    app.view_long = (r2 % 30001) / 30000.0 * 360 - 180;
}

// True when the displayed time t is a minute or more past the bodies' last
// update (formed without overflowing for far-apart times).
bool bodiesDue(int64_t t)
{
    bool within_minute = t < app.bodies_time
        || static_cast<uint64_t>(t) - static_cast<uint64_t>(app.bodies_time) < 60;
    return !within_minute;
}

// The beat of timed refreshes: the delay and a microsecond, at least a turn.
Timeval refreshBeat()
{
    Timeval beat = timevalAdd(app.delay_tv, {0, 1});
    if (timevalSub(beat, {0, TURN_PAUSE_US}).sec < 0)
        beat = {0, TURN_PAUSE_US};
    return beat;
}

Timeval beatsAfter(Timeval start, Timeval beat, int64_t beats)
{
    int64_t usec = beat.usec * beats;
    return timevalAdd(start, {beat.sec * beats + usec / MICROS, usec % MICROS});
}

// How many beats after the last refresh the bodies move next; 0 when that
// is too far to say (the refreshes then go on at every beat).
int64_t beatsToBodies()
{
    constexpr int64_t max_beats = int64_t{1} << 40;
    Timeval beat = refreshBeat();
    double beat_seconds = static_cast<double>(beat.sec) + static_cast<double>(beat.usec) / MICROS;
    double ahead = (static_cast<double>(app.bodies_time) + 60
                    - static_cast<double>(displayedTime(app.last_refresh).sec)) / app.accel;
    double estimate = std::ceil(ahead / beat_seconds);
    if (!(estimate < static_cast<double>(max_beats)))
        return 0;
    int64_t k = estimate < 1 ? 1 : static_cast<int64_t>(estimate);
    // The estimate is within a beat or two; the displayed time decides.
    for (int tries = 0; tries < 8; tries++) {
        bool due = bodiesDue(displayedTime(beatsAfter(app.last_refresh, beat, k)).sec);
        bool due_before = k > 1 && bodiesDue(displayedTime(beatsAfter(app.last_refresh, beat, k - 1)).sec);
        if (due && !due_before)
            return k;
        k += due ? -1 : 1;
    }
    return 0;
}

void placeView()
{
    if (app.view_mode == VIEW_RANDOM)
        pickRandomView();
    placeViewByMode();
    renderGlobe();
}

} // namespace

Timeval systemTime()
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int64_t>(now.tv_usec)};
}

Timeval (*real_time_source)() = systemTime;

void setDelay(double seconds)
{
    double whole = std::floor(seconds);
    app.delay = seconds;
    app.delay_tv = {static_cast<int64_t>(whole), static_cast<int64_t>((seconds - whole) * MICROS)};
}

Timeval currentTime()
{
    return real_time_source();
}

Timeval timevalAdd(Timeval a, Timeval b)
{
    int64_t usec = a.usec + b.usec;
    if (usec >= MICROS)
        return {wrappingAdd(wrappingAdd(a.sec, b.sec), 1), usec - MICROS};
    return {wrappingAdd(a.sec, b.sec), usec};
}

Timeval timevalSub(Timeval a, Timeval b)
{
    int64_t usec = a.usec - b.usec;
    if (usec < 0)
        return {wrappingSub(wrappingSub(a.sec, b.sec), 1), usec + MICROS};
    return {wrappingSub(a.sec, b.sec), usec};
}

int64_t microsecondsUntil(Timeval due, Timeval now)
{
    Timeval left = timevalSub(due, now);
    if (left.sec < 0)
        return 0;
    return left.sec * MICROS + left.usec;
}

int64_t refreshWait(Timeval now)
{
    if (timevalSub(now, app.last_refresh).sec < 0)
        return 0;
    // The first microsecond at which now is later than next_refresh.
    Timeval due = timevalAdd(app.next_refresh, {0, 1});
    Timeval paced = timevalAdd(app.last_refresh, {0, TURN_PAUSE_US});
    if (timevalSub(due, paced).sec < 0)
        due = paced;
    return microsecondsUntil(due, now);
}

bool refreshDue(Timeval now)
{
    return refreshWait(now) == 0;
}

bool onlyTheBodiesMove()
{
    return app.view_mode != VIEW_RANDOM && app.dlat == 0 && app.dlong == 0;
}

int64_t pictureRefreshWait(Timeval now)
{
    // A clock set back goes to refreshWait, which refreshes at once.
    if (!onlyTheBodiesMove() || timevalSub(now, app.last_refresh).sec < 0)
        return refreshWait(now);
    int64_t beats = beatsToBodies();
    if (beats == 0)
        return refreshWait(now);
    return microsecondsUntil(beatsAfter(app.last_refresh, refreshBeat(), beats), now);
}

void catchUpClock(Timeval now)
{
    if (!onlyTheBodiesMove() || timevalSub(now, app.last_refresh).sec < 0)
        return;
    Timeval beat = refreshBeat();
    Timeval since = timevalSub(now, app.last_refresh);
    double beats = std::floor((static_cast<double>(since.sec) * MICROS + static_cast<double>(since.usec))
                              / (static_cast<double>(beat.sec) * MICROS + static_cast<double>(beat.usec)));
    if (!(beats >= 1 && beats < 1e12))
        return;
    Timeval last = beatsAfter(app.last_refresh, beat, static_cast<int64_t>(beats));
    // A beat the rounding put after now is one that has not come yet.
    if (timevalSub(now, last).sec < 0)
        last = beatsAfter(app.last_refresh, beat, static_cast<int64_t>(beats) - 1);
    app.last_refresh = last;
    app.virtual_now = displayedTime(last);
    app.next_refresh = timevalAdd(last, app.delay_tv);
}

void refreshGlobe(int dragging)
{
    Timeval now = currentTime();
    app.virtual_now = displayedTime(now);
    Timeval since = timevalSub(now, app.last_refresh);

    if (app.first_refresh) {
        // The time since last_refresh = (0, 0) is the whole Unix time: no drift.
        app.first_refresh = 0;
        updateBodies(2);
    } else if (!dragging) {
        double dt = static_cast<double>(since.sec) + static_cast<double>(since.usec) / 1000000;
        app.view_lat += app.dlat * dt;
        app.view_long += app.dlong * dt;
    }

    // A NaN never equals itself, so it counts as a change.
    if (app.view_long != app.last_view_long || app.view_lat != app.last_view_lat
        || app.view_mode == VIEW_RANDOM) {
        app.last_view_long = app.view_long;
        app.last_view_lat = app.view_lat;
        app.redraw_needed = 1;
    }

    if (!dragging)
        updateBodies(0);
    else if (app.view_mode == VIEW_SUN)
        followBodyDuringDrag(&app.sun_lat, &app.sun_long);
    else if (app.view_mode == VIEW_MOON)
        followBodyDuringDrag(&app.moon_lat, &app.moon_long);

    if (app.redraw_needed)
        placeView();

    app.last_refresh = now;
    app.next_refresh = timevalAdd(now, app.delay_tv);
}

void drawFirstPicture()
{
    updateZoomGeometry();
    // The drag step of the pixel just right of and below the centre of a
    // 64-pixel tile, at any size: the same first view.
    dragBy(0.5, 0.5, 0);
    refreshGlobe(0);
    app.redraw_needed = 0;
}

void updateBodies(int force)
{
    int64_t t = app.virtual_now.sec;
    if (force == 0 && !bodiesDue(t))
        return;
    app.bodies_time = t;

    sunPosition(t, &app.sun_lat, &app.sun_long);
    app.sun_vector[0] = std::sin(app.sun_long) * std::cos(app.sun_lat);
    app.sun_vector[1] = std::sin(app.sun_lat);
    app.sun_vector[2] = std::cos(app.sun_long) * std::cos(app.sun_lat);
    app.redraw_needed = 1;
    if (app.sun_marker >= 0)
        app.markers[app.sun_marker] = {app.sun_vector[0], app.sun_vector[1], app.sun_vector[2]};

    if (force == 2 || app.moon_marker >= 0 || app.view_mode == VIEW_MOON) {
        moonPosition(t, &app.moon_lat, &app.moon_long);
        if (app.moon_marker >= 0)
            writeMarker(app.moon_marker, app.moon_lat, app.moon_long);
    }
}
