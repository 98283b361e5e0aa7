#include "pages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "clock.h"
#include "shading.h"
#include "state.h"
#include "text.h"
#include "view.h"

namespace {

constexpr double max_delay = 86400;
constexpr double min_delay = 0.04;
constexpr double max_accel = 864000;
constexpr double max_drift = 1800;
constexpr double drift_step = 0.25;

// Pauses after a step, in microseconds.
constexpr int step_pause = 40000;
constexpr int delay_pause = 80000;

std::string formatted(const char *format, double value)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The first band whose lower bound the value reaches, searching from the top.
struct AccelBand {
    double from;
    double step;
};

constexpr AccelBand accel_up[] = {
    {24, 1},        {60, 2},         {120, 4},        {240, 10},     {600, 20},
    {1200, 40},     {2400, 100},     {6000, 200},     {12000, 400},  {24000, 1000},
    {60000, 2000},  {120000, 4000},  {240000, 8000},
};

// The decrease bands start just above the increase bands, so that a step up
// from a band edge and a step back down land on neighbouring values.
constexpr AccelBand accel_down[] = {
    {24.1, 1},      {60.2, 2},       {121, 4},        {241, 10},     {601, 20},
    {1201, 40},     {2401, 100},     {6001, 200},     {12001, 400},  {24001, 1000},
    {60001, 2000},  {120001, 4000},  {240001, 8000},
};

// Steps of 0.01, 0.05, 0.1 and 0.2 are not exact in binary, and a long run of
// them drifts off the values shown: a delay shown as 0.1 that is really a
// little more would step down to 0 instead of 0.09, an accel of 23.99...
// would step to 24.2, a light of 0.49999... would give a light level of 127.
// A result within a hair of a multiple of 1/per_unit is made that multiple;
// any other value (one typed on the command line) is left as it is.
double withoutDrift(double value, double per_unit)
{
    double nearest = round(value * per_unit) / per_unit;
    return fabs(value - nearest) < 1e-9 ? nearest : value;
}

template <size_t N> double bandStep(const AccelBand (&bands)[N], double a)
{
    double step = 0;
    for (const auto &band : bands)
        if (a >= band.from)
            step = band.step;
    return step;
}

time_t zonedTime(long long seconds, double longitude)
{
    return static_cast<time_t>(seconds + zoneOffset(longitude));
}

std::string strftimeText(const char *format, long long seconds, double longitude)
{
    time_t t = zonedTime(seconds, longitude);
    struct tm fields;
    char buffer[30];
    if (!gmtime_r(&t, &fields) || strftime(buffer, sizeof buffer, format, &fields) == 0)
        return "";
    return buffer;
}

} // namespace

std::string delayText(double delay)
{
    char digits[32];
    snprintf(digits, sizeof digits, "%f", delay);
    // Eight characters at most, no trailing zeros (but never the first
    // character), no trailing point.
    digits[8] = '\0';
    size_t n = strlen(digits);
    while (n > 1 && digits[n - 1] == '0')
        digits[--n] = '\0';
    if (n > 0 && digits[n - 1] == '.')
        digits[--n] = '\0';
    return std::string(digits) + " s";
}

std::string zoomText(double zoom)
{
    return formatted("%.3f", zoom);
}

std::string lightText(double light)
{
    return formatted("%.2f", light);
}

std::string dawnText(double dawn)
{
    return formatted("%.2f", 2 * (1 - dawn));
}

std::string accelText(double accel)
{
    return formatted(accel < 24 ? "%.1f" : "%.0f", accel);
}

std::string driftText(double drift)
{
    double a = fabs(drift);
    int degrees = static_cast<int>(floor(a));
    int minutes = static_cast<int>(floor((a - floor(a)) * 60));
    char buffer[32];
    // \260 is the one byte that drawText shows as the degree ring.
    snprintf(buffer, sizeof buffer, drift < 0 ? "-%d\260%02d'" : "%d\260%02d'", degrees, minutes);
    return buffer;
}

std::string viewModeLine(const char *format, int marked)
{
    char buffer[32];
    snprintf(buffer, sizeof buffer, format, marked ? '>' : ' ', marked ? '<' : ' ');
    return buffer;
}

int zoneOffset(double longitude)
{
    return static_cast<int>(floor((longitude + 7.5) / 15) * 3600);
}

std::string timeDateText(long long seconds, double longitude)
{
    return strftimeText("%x", seconds, longitude);
}

TextLine timeClockLine(long long seconds, double longitude)
{
    std::string text = strftimeText("%X", seconds, longitude);
    if (text.size() <= 10)
        return {text, centeredTextX(static_cast<int>(text.size()))};
    // A longer time (one with an AM/PM suffix) is drawn from the left edge
    // without its spaces.
    std::string packed;
    for (char c : text)
        if (c != ' ')
            packed += c;
    return {packed, 2};
}

double nextDelay(double d, int step_sign)
{
    if (step_sign == 1) {
        if (d < min_delay)
            d = min_delay;
        else if (d < 0.1) {
            d += 0.01;
            if (d > 0.1)
                d = 0.2;
        } else if (d < 1) {
            d += 0.1;
            if (d > 1)
                d = 2;
        } else if (d < 60)
            d += 1;
        else if (d < 300)
            d += 10;
        else if (d < 3600)
            d += 60;
        else if (d < max_delay)
            d += 360;
        return d > max_delay ? max_delay : withoutDrift(d, 100);
    }
    if (d > 3600)
        d -= 360;
    else if (d > 300)
        d -= 60;
    else if (d > 60)
        d -= 10;
    else if (d > 1)
        d -= 1;
    else if (d > 0.1)
        d -= 0.1;
    else if (d > min_delay)
        d -= 0.01;
    else
        d = 0;
    d = withoutDrift(d, 100);
    return d < min_delay ? 0 : d;
}

double nextLight(double light, int step_sign)
{
    return withoutDrift(fmin(1, fmax(0, light + step_sign / 20.0)), 100);
}

double nextDawn(double dawn, int step_sign)
{
    double v = 2 * (1 - dawn);
    v = withoutDrift(fmin(1, fmax(0, v + step_sign / 20.0)), 100);
    return v * -0.5 + 1;
}

double nextAccel(double a, int step_sign)
{
    if (step_sign == 1) {
        if (a < 1)
            a = 1.2;
        else if (a < 24)
            a = withoutDrift(a + 0.2, 10);
        else
            a = floor(a) + bandStep(accel_up, a);
        return a > max_accel ? max_accel : a;
    }
    if (a < 24.1)
        a = withoutDrift(a - 0.2, 10);
    else
        a = floor(a) - bandStep(accel_down, a);
    if (a > 24)
        a = floor(a);
    return a < 1 ? 1 : a;
}

double nextDrift(double drift, int step_sign)
{
    double x = drift + step_sign * drift_step;
    if (x > max_drift)
        return max_drift;
    if (x < -max_drift)
        return -max_drift;
    if (fabs(x) < drift_step)
        return 0;
    return x;
}

void moveViewBy(double d_lat, double d_long)
{
    app.view_lat += d_lat;
    app.view_long += d_long;
    placeViewByMode();
}

void applyDelayStep(int step_sign)
{
    setDelay(nextDelay(app.delay, step_sign));
}

void applyZoomStep(int step_sign)
{
    holdRandomView();
    setZoom(nextZoom(app.zoom, step_sign));
}

void applyLightStep(int step_sign)
{
    setLight(nextLight(app.light, step_sign));
}

void applyDawnStep(int step_sign)
{
    app.dawn = nextDawn(app.dawn, step_sign);
}

void applyAccelStep(int step_sign)
{
    app.accel = nextAccel(app.accel, step_sign);
    // The displayed clock goes on from the last displayed time at the new rate.
    app.real_start = app.last_refresh;
    app.virtual_start = app.virtual_now;
}

bool applyNightMapToggle()
{
    if (app.use_night_map) {
        app.use_night_map = 0;
        return true;
    }
    if (app.night_map_loaded) {
        app.use_night_map = 1;
        return true;
    }
    return false;
}

bool applyDriftStep(double &drift, int step_sign)
{
    if (app.view_mode == VIEW_RANDOM)
        return false;
    drift = nextDrift(drift, step_sign);
    if (drift != 0)
        app.view_mode = VIEW_MOVE;
    return true;
}

bool applyViewChoice(int line)
{
    static constexpr int modes[] = {0, VIEW_MOVE, VIEW_SUN, VIEW_MOON};
    if (line < 1 || line > 3 || app.view_mode == modes[line])
        return false;
    app.view_mode = modes[line];
    if (line != 1) {
        app.dlat = 0;
        app.dlong = 0;
    }
    return true;
}

int stepPause(int page, int field)
{
    bool value_line = field == 1 || field == 2;
    switch (page) {
    case page_position:
        return field >= 1 && field <= 4 ? step_pause : NO_STEP;
    case page_delay_zoom:
        return field == 1 ? delay_pause : field == 2 ? step_pause : NO_STEP;
    case page_light_dawn:
    case page_accel_night:
        return value_line ? step_pause : NO_STEP;
    case page_drift:
        // The drifts are off in random mode.
        return value_line && app.view_mode != VIEW_RANDOM ? step_pause : NO_STEP;
    default:
        return NO_STEP;
    }
}

