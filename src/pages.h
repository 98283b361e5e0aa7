// The seven parameter pages, free of X: the value texts they show and what
// a step of a held field changes.
#pragma once

#include <string>

// Page numbers; 0 closes the pages.
constexpr int page_closed = 0;
constexpr int page_position = 1;
constexpr int page_time = 2;
constexpr int page_delay_zoom = 3;
constexpr int page_light_dawn = 4;
constexpr int page_accel_night = 5;
constexpr int page_drift = 6;
constexpr int page_view = 7;

// Value texts, as the pages draw them.
std::string delayText(double delay);
std::string zoomText(double zoom);
std::string lightText(double light);
std::string dawnText(double dawn);
std::string accelText(double accel);
std::string driftText(double drift);
std::string viewModeLine(const char *format, int marked);

// The shown hour zone in seconds: that of the multiple of 15 degrees
// nearest to the longitude.
int zoneOffset(double longitude);
// A value text and the x it is drawn at.
struct TextLine {
    std::string text;
    int x;
};
// The displayed time's date ("%x") and time ("%X") in the zone of the
// longitude; a time of more than 10 characters loses its spaces and starts
// at the left edge.
std::string timeDateText(long long seconds, double longitude);
TextLine timeClockLine(long long seconds, double longitude);

// One step of each setting; step_sign +1 increases, anything else decreases
// (zoom: -1 decreases, anything else increases).
double nextDelay(double delay, int step_sign);
double nextLight(double light, int step_sign);
double nextDawn(double dawn, int step_sign);
double nextAccel(double accel, int step_sign);
double nextDrift(double drift, int step_sign);

// Moves the view by (d_lat, d_long) degrees as the view mode reads it.
void moveViewBy(double d_lat, double d_long);

// What stepField returns for a field that does nothing.
constexpr int NO_STEP = -1;

// The pause in microseconds that the step of field `field` of `page` takes
// after it; NO_STEP when the field does nothing.
int stepPause(int page, int field);

// The state changes of each step; the page drawing runs these and then
// redraws. They return false when nothing changed and nothing is drawn.
void applyDelayStep(int step_sign);
void applyZoomStep(int step_sign);
void applyLightStep(int step_sign);
void applyDawnStep(int step_sign);
void applyAccelStep(int step_sign);
bool applyNightMapToggle();
bool applyDriftStep(double &drift, int step_sign);
bool applyViewChoice(int line);
