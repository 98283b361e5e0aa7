// The value texts of the parameter pages and what one step of each field does.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "pages.h"
#include "process.h"
#include "state.h"
#include "view.h"

namespace {

// The texts that a run of steps shows, starting from `value`.
template <typename Step, typename Text>
std::vector<std::string> stepTexts(double value, int step_sign, int steps, Step step, Text text)
{
    // Each step starts from the previous result, so rounding carries through a run as it would
    // over a long hold.
    std::vector<std::string> shown;
    for (int i = 0; i < steps; i++) {
        value = step(value, step_sign);
        shown.push_back(text(value));
    }
    return shown;
}

// One step from before with step_sign, expected to give after.
struct StepCase {
    double before;
    int step_sign;
    double after;
};

void expectSteps(double (*step)(double, int), const std::vector<StepCase> &cases)
{
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so results such as 1/1.06 can be
    // compared without exact equality.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(step(c.before, c.step_sign), c.after)
            << "from " << c.before << " with step sign " << c.step_sign;
}

class PageState : public ::testing::Test {
protected:
    // setDefaults() resets the shared app state that the apply* functions change.
    void SetUp() override { setDefaults(); }
};

} // namespace

TEST(ValueTexts, DelayIsCutToEightCharactersWithoutTrailingZeros)
{
    struct Case {
        double delay;
        const char *text;
    };
    // 12345.678 shows as "12345.67 s", cut and not rounded (rounding would give .68), leaving
    // eight characters before " s". Trailing zeros go, so 10 shows "10 s" and 0.5 shows "0.5 s".
    const Case cases[] = {
        {1, "1 s"},         {0.04, "0.04 s"},   {0, "0 s"},     {86400, "86400 s"},
        {12345.678, "12345.67 s"}, {0.5, "0.5 s"}, {10, "10 s"}, {100, "100 s"},
        {60, "60 s"},       {0.2, "0.2 s"},     {3960, "3960 s"}, {1.25, "1.25 s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(delayText(c.delay), c.text) << c.delay;
}

TEST(ValueTexts, ZoomLightAndDawn)
{
    EXPECT_EQ(zoomText(1), "1.000");
    EXPECT_EQ(zoomText(0.08), "0.080");
    EXPECT_EQ(zoomText(100000), "100000.000");
    EXPECT_EQ(lightText(0.25), "0.25");
    EXPECT_EQ(lightText(1), "1.00");
    // The three dawn cases fit user = 2 × (1 − stored). For example (1 − 0.9) × 2 = 0.20, 0.5
    // gives 1.00 and 1 gives 0.00.
    EXPECT_EQ(dawnText(0.9), "0.20"); // the stored default of the user's 0.2
    EXPECT_EQ(dawnText(0.5), "1.00");
    EXPECT_EQ(dawnText(1), "0.00");
}

TEST(ValueTexts, AccelHasOneDecimalOnlyBelowTwentyFour)
{
    EXPECT_EQ(accelText(1), "1.0");
    EXPECT_EQ(accelText(23.8), "23.8");
    // 23.96 is still below 24, so it keeps one decimal and rounds up to "24.0". Exactly 24 drops
    // the decimal.
    EXPECT_EQ(accelText(23.96), "24.0");
    EXPECT_EQ(accelText(24), "24");
    EXPECT_EQ(accelText(60), "60");
    EXPECT_EQ(accelText(864000), "864000");
}

TEST(ValueTexts, DriftUsesTheOneByteDegreeSign)
{
    EXPECT_EQ(driftText(1.5), "1\xB0" "30'");
    // The minus sign stays when the whole degrees are 0: −0.25 is "-0" degrees and 15 minutes.
    // Minutes are the fraction × 60, so 0.75 gives 45.
    EXPECT_EQ(driftText(-0.25), "-0\xB0" "15'");
    EXPECT_EQ(driftText(0), "0\xB0" "00'");
    EXPECT_EQ(driftText(0.25), "0\xB0" "15'");
    EXPECT_EQ(driftText(1800), "1800\xB0" "00'");
    EXPECT_EQ(driftText(-1800), "-1800\xB0" "00'");
    EXPECT_EQ(driftText(12.75), "12\xB0" "45'");
}

TEST(ValueTexts, ViewModeLinesAreTenCharacters)
{
    // The two %c take '>' and '<' for the chosen mode and spaces otherwise, so every line is ten
    // characters.
    EXPECT_EQ(viewModeLine("%c  move  %c", 1), ">  move  <");
    EXPECT_EQ(viewModeLine("%c  sun   %c", 0), "   sun    ");
    EXPECT_EQ(viewModeLine("%c  moon  %c", 1).size(), 10u);
}

TEST(TimePage, ZoneIsThatOfTheNearestFifteenDegrees)
{
    struct Case {
        double longitude;
        int offset;
    };
    // The zone is the longitude ÷ 15 rounded to whole hours, in seconds, with halves going up. 7.5
    // gives +3600 and −7.5 gives 0. −172.5 is −11.5 hours, so −39600, and −7.51 gives −3600.
    const Case cases[] = {
        {0, 0},          {7.5, 3600},     {7.49, 0},        {-7.5, 0},  {-7.51, -3600},
        {22.5, 7200},    {180, 43200},    {-180, -43200},   {-172.5, -39600},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zoneOffset(c.longitude), c.offset) << c.longitude;
}

TEST(TimePage, DateAndTimeInTheDefaultLocaleAreCentredAtEight)
{
    // Both texts follow LC_TIME, so the C locale is set first to fix their format.
    setlocale(LC_TIME, "C");
    EXPECT_EQ(timeDateText(0, 0), "01/01/70");
    TextLine clock = timeClockLine(0, 0);
    EXPECT_EQ(clock.text, "00:00:00");
    EXPECT_EQ(clock.x, 8);
    EXPECT_EQ(timeClockLine(0, 7.5).text, "01:00:00");
    // Longitude −7.51 takes an hour off 0 UTC, which also moves the date back a day to 12/31/69.
    EXPECT_EQ(timeClockLine(0, -7.51).text, "23:00:00");
    EXPECT_EQ(timeDateText(0, -7.51), "12/31/69");
    // 2001-09-09 01:46:40 UTC
    EXPECT_EQ(timeDateText(1000000000, 0), "09/09/01");
    EXPECT_EQ(timeClockLine(1000000000, 0).text, "01:46:40");
}

TEST(TimePage, ALongTimeLosesItsSpacesAndStartsAtTheLeftEdge)
{
    // A locale whose time has an AM/PM suffix, compiled into a private folder.
    std::string dir = tempPath("locale");
    std::filesystem::create_directories(dir);
    // localedef output is kept only for the skip message. Whether the locale works is judged by
    // setlocale below.
    RunResult made = runProgram({"localedef", "-i", "en_US", "-f", "UTF-8", dir + "/en_US.UTF-8"}, {}, 60);
    // LOCPATH makes setlocale look in the private folder for the compiled locale.
    setenv("LOCPATH", dir.c_str(), 1);
    bool usable = setlocale(LC_TIME, "en_US.UTF-8") != nullptr;
    // 13 × 3600 + 5 × 60 + 9 is 13:05:09, shown as 01:05:09PM in this locale.
    TextLine clock = timeClockLine(13 * 3600 + 5 * 60 + 9, 0);
    std::string date = timeDateText(0, 0);
    // The locale and environment are restored and the folder removed before any skip or check, so
    // neither path leaves them changed.
    setlocale(LC_TIME, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    if (!usable)
        GTEST_SKIP() << "localedef could not build en_US: " << made.out << made.err;
    EXPECT_EQ(clock.text, "01:05:09PM");
    // The ten-character "01:05:09PM" starts at x 2, not at the centring x of 8 that the
    // eight-character C text gets.
    EXPECT_EQ(clock.x, 2);
    EXPECT_EQ(date, "01/01/1970");
}

TEST(DelayStep, FromZeroUpThroughHundredthsThenTenths)
{
    // The first step up from 0 skips to 0.04. Hundredths follow up to 0.09, then tenths.
    EXPECT_EQ(stepTexts(0, 1, 9, nextDelay, delayText),
              (std::vector<std::string>{"0.04 s", "0.05 s", "0.06 s", "0.07 s", "0.08 s", "0.09 s",
                                        "0.1 s", "0.2 s", "0.3 s"}));
}

TEST(DelayStep, FromTwoTenthsDownThroughHundredthsToZero)
{
    // Below 0.04 a down step goes to 0, and 0 stays 0.
    EXPECT_EQ(stepTexts(0.2, -1, 9, nextDelay, delayText),
              (std::vector<std::string>{"0.1 s", "0.09 s", "0.08 s", "0.07 s", "0.06 s", "0.05 s",
                                        "0.04 s", "0 s", "0 s"}));
}

TEST(DelayStep, ALongRunDownFromTwoSecondsStillPassesEveryHundredth)
{
    // Ten steps of 0.1 must not leave the value a little above 0.1, which
    // would step straight to 0.
    auto shown = stepTexts(2, -1, 17, nextDelay, delayText);
    // From 2 the first eight steps show 1 s and then 0.9 s down to 0.3 s, so index 8 is the first
    // entry checked here, 0.2 s.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 8, shown.end()),
              (std::vector<std::string>{"0.2 s", "0.1 s", "0.09 s", "0.08 s", "0.07 s", "0.06 s",
                                        "0.05 s", "0.04 s", "0 s"}));
}

TEST(DelayStep, BandEdges)
{
    // At a band's lower edge a step up uses the band's step and a step down uses the band below.
    // 60 goes up 10 but down 1, and 3600 goes up 360 but down 60, while 3601 goes down 360 to
    // 3241. Anything past 86400 clamps to 86400.
    expectSteps(nextDelay, {
                               {0.03, 1, 0.04},   {0.095, 1, 0.2},  {0.9, 1, 1},     {0.95, 1, 2},
                               {1, 1, 2},         {59, 1, 60},      {60, 1, 70},     {60, -1, 59},
                               {300, 1, 360},     {300, -1, 290},   {3600, 1, 3960}, {3600, -1, 3540},
                               {3601, -1, 3241},  {86000, 1, 86360}, {86100, 1, 86400},
                               {86400, 1, 86400}, {1e6, 1, 86400},   {1.5, -1, 0.5},  {1, -1, 0.9},
                               {0.05, -1, 0.04},  {0.04, -1, 0},    {0.045, -1, 0},  {0.03, -1, 0},
                               {0.123, 1, 0.223},
                           });
}

TEST_F(PageState, DelayStepKeepsTheTimevalInStep)
{
    app.delay = 1.5;
    // delay_tv must follow delay in whole seconds and microseconds. 1.5 + 1 = 2.5 gives {2,
    // 500000}.
    applyDelayStep(1);
    EXPECT_EQ(app.delay, 2.5);
    EXPECT_EQ(app.delay_tv.sec, 2);
    EXPECT_EQ(app.delay_tv.usec, 500000);
    app.delay = 0;
    applyDelayStep(1);
    // From 0 two steps give 0.04 and then 0.05, which is {0, 50000}.
    applyDelayStep(1);
    EXPECT_EQ(app.delay_tv.sec, 0);
    EXPECT_EQ(app.delay_tv.usec, 50000);
    app.delay = 0.04;
    applyDelayStep(-1);
    EXPECT_EQ(app.delay, 0);
    EXPECT_EQ(app.delay_tv.sec, 0);
    EXPECT_EQ(app.delay_tv.usec, 0);
}

TEST(ZoomStep, MultipliesBySixPercentWithinItsBounds)
{
    // Step sign 0 multiplies like +1. 0.084 / 1.06 ≈ 0.0792 clamps up to 0.08, and 99999 × 1.06
    // clamps down to 100000.
    expectSteps(nextZoom, {
                              {1, 1, 1.06},      {1, -1, 1 / 1.06}, {1, 0, 1.06},
                              {0.08, -1, 0.08},  {0.084, -1, 0.08}, {99999, 1, 100000},
                              {100000, 1, 100000},
                          });
}

TEST(LightStep, StepsOfFiveHundredthsBetweenZeroAndOne)
{
    EXPECT_EQ(stepTexts(0.98, 1, 2, nextLight, lightText), (std::vector<std::string>{"1.00", "1.00"}));
    EXPECT_EQ(stepTexts(0.07, -1, 3, nextLight, lightText),
              (std::vector<std::string>{"0.02", "0.00", "0.00"}));
    // Unlike zoom, sign 0 leaves light unchanged.
    expectSteps(nextLight, {{0.25, 1, 0.3}, {0.25, -1, 0.2}, {0.25, 0, 0.25}});
}

TEST_F(PageState, LightLevelFollowsTheLight)
{
    app.light = 0.98;
    applyLightStep(1);
    EXPECT_EQ(app.light, 1);
    // The level fits light × 256: 1 gives 256 here and 0.5 gives 128 below.
    EXPECT_EQ(app.light_level, 256);
    // Five steps up from the default must give the level of a typed 0.5.
    app.light = 0.25;
    for (int i = 0; i < 5; i++)
        applyLightStep(1);
    EXPECT_EQ(lightText(app.light), "0.50");
    // Five float steps of 0.05 from 0.25 must still give exactly 128.
    EXPECT_EQ(app.light_level, 128);
}

TEST(DawnStep, StepsTheUserValueByFiveHundredthsBetweenZeroAndOne)
{
    // Steps act on the user value: stored 0.9 (user 0.20) goes to 0.25 and then 0.30.
    EXPECT_EQ(stepTexts(0.9, 1, 2, nextDawn, dawnText), (std::vector<std::string>{"0.25", "0.30"}));
    EXPECT_EQ(stepTexts(0.9, -1, 5, nextDawn, dawnText),
              (std::vector<std::string>{"0.15", "0.10", "0.05", "0.00", "0.00"}));
    // A user step of 0.05 is a stored step of 0.025 the other way, so 0.9 becomes 0.875. Stored
    // 0.5 (user 1.00) cannot go up and stored 1 (user 0.00) cannot go down.
    expectSteps(nextDawn, {{0.5, 1, 0.5}, {1, -1, 1}, {0.9, 1, 0.875}, {0.525, 1, 0.5}});
}

TEST(AccelStep, OneDecimalUpToTwentyFourThenWholeNumbers)
{
    // Entry i is 1 + 0.2 × (i + 1), so index 113 is 23.8 and index 114 reaches 24, after which
    // steps are whole.
    auto shown = stepTexts(1, 1, 120, nextAccel, accelText);
    EXPECT_EQ(shown[0], "1.2");
    EXPECT_EQ(shown[1], "1.4");
    EXPECT_EQ(shown[112], "23.6");
    EXPECT_EQ(shown[113], "23.8");
    EXPECT_EQ(shown[114], "24");
    EXPECT_EQ(shown[115], "25");
    EXPECT_EQ(shown[119], "29");
}

TEST(AccelStep, DownFromThirtyByOnesThenTenthsAtTwentyFour)
{
    EXPECT_EQ(stepTexts(30, -1, 9, nextAccel, accelText),
              (std::vector<std::string>{"29", "28", "27", "26", "25", "24", "23.8", "23.6", "23.4"}));
    // 1.0 is the floor: a step down from it stays at 1.0.
    EXPECT_EQ(stepTexts(1.4, -1, 3, nextAccel, accelText),
              (std::vector<std::string>{"1.2", "1.0", "1.0"}));
}

TEST(AccelStep, BandEdges)
{
    // The step grows with the value: +2 at 60, +4 at 120, +20 at 600, +100 at 2400 and +8000 at
    // 240000, up to the 864000 maximum. At a band edge the step down is smaller: 240000 goes down
    // 4000, but 240001 goes down 8000.
    expectSteps(nextAccel, {
                               {0.5, 1, 1.2},        {1, 1, 1.2},          {1.2, -1, 1},
                               {1, -1, 1},           {24, 1, 25},          {24.05, -1, 23.85},
                               {24.1, -1, 23},       {60, 1, 62},          {60, -1, 59},
                               {62, -1, 60},         {120, 1, 124},        {120, -1, 118},
                               {121, -1, 117},       {600, 1, 620},        {600, -1, 590},
                               {1000.5, 1, 1020},    {2400, 1, 2500},      {240000, 1, 248000},
                               {860000, 1, 864000},  {864000, 1, 864000},  {864000, -1, 856000},
                               {240001, -1, 232001}, {240000, -1, 236000}, {24001, -1, 23001},
                           });
}

TEST_F(PageState, AccelStepRebasesTheClockOnTheLastRefresh)
{
    app.accel = 10;
    app.last_refresh = {1000, 250000};
    app.virtual_now = {5000, 125000};
    app.real_start = {1, 1};
    app.virtual_start = {2, 2};
    // The old starts {1,1} and {2,2} are replaced by last_refresh and virtual_now, so the new rate
    // is counted from the last refresh.
    applyAccelStep(1);
    EXPECT_DOUBLE_EQ(app.accel, 10.2);
    EXPECT_EQ(app.real_start.sec, 1000);
    EXPECT_EQ(app.real_start.usec, 250000);
    EXPECT_EQ(app.virtual_start.sec, 5000);
    EXPECT_EQ(app.virtual_start.usec, 125000);
}

TEST(DriftStep, QuarterDegreesWithAZeroBand)
{
    // Any result within a quarter degree of zero becomes 0: 0.1 − 0.25 and −0.1 + 0.25 both give
    // 0. Results farther out keep their fraction (0.1 + 0.25 = 0.35), and values are clamped to
    // ±1800.
    expectSteps(nextDrift, {
                               {0, 1, 0.25},      {0.25, -1, 0},       {0.1, -1, 0},
                               {-0.1, 1, 0},      {0.1, 1, 0.35},      {0.5, -1, 0.25},
                               {0, -1, -0.25},    {1800, 1, 1800},     {1799.9, 1, 1800},
                               {-1800, -1, -1800}, {0.1, 0, 0},        {3, 0, 3},
                           });
}

TEST_F(PageState, DriftStepSwitchesToMoveUnlessTheResultIsZero)
{
    app.view_mode = VIEW_SUN;
    // A drift that is not zero leaves sun mode for move mode. The true return reports the step.
    EXPECT_TRUE(applyDriftStep(app.dlat, 1));
    EXPECT_EQ(app.dlat, 0.25);
    EXPECT_EQ(driftText(app.dlat), "0\xB0" "15'");
    EXPECT_EQ(app.view_mode, VIEW_MOVE);
    EXPECT_TRUE(applyDriftStep(app.dlat, -1));
    EXPECT_EQ(app.dlat, 0);
    EXPECT_EQ(app.view_mode, VIEW_MOVE);

    app.view_mode = VIEW_MOON;
    app.dlong = 0.1;
    // In moon mode, 0.1 − 0.25 lands in the zero band, so the mode stays moon.
    EXPECT_TRUE(applyDriftStep(app.dlong, -1));
    EXPECT_EQ(app.dlong, 0);
    EXPECT_EQ(app.view_mode, VIEW_MOON);
}

TEST_F(PageState, DriftStepDoesNothingInRandomMode)
{
    app.view_mode = VIEW_RANDOM;
    app.dlat = 1;
    // False, with neither the drift nor the mode changed.
    EXPECT_FALSE(applyDriftStep(app.dlat, 1));
    EXPECT_EQ(app.dlat, 1);
    EXPECT_EQ(app.view_mode, VIEW_RANDOM);
}

TEST_F(PageState, NightMapTogglesOnlyWhenOneIsLoaded)
{
    struct Case {
        int use, loaded;
        bool changed;
        int use_after;
    };
    // With a map loaded the flag flips. Without one it can only be turned off, and an off flag
    // with no map reports no change.
    const Case cases[] = {
        {1, 1, true, 0},
        {0, 1, true, 1},
        {1, 0, true, 0},
        {0, 0, false, 0},
    };
    for (const auto &c : cases) {
        app.use_night_map = c.use;
        app.night_map_loaded = c.loaded;
        EXPECT_EQ(applyNightMapToggle(), c.changed) << c.use << c.loaded;
        EXPECT_EQ(app.use_night_map, c.use_after) << c.use << c.loaded;
    }
}

TEST_F(PageState, ViewChoiceClearsTheDriftsOnlyForTheBodies)
{
    app.view_mode = VIEW_SUN;
    app.dlat = 1;
    app.dlong = 2;
    // Choices 1, 2 and 3 are move, sun and moon. Move keeps the drifts, while sun and moon clear
    // both.
    EXPECT_TRUE(applyViewChoice(1));
    EXPECT_EQ(app.view_mode, VIEW_MOVE);
    EXPECT_EQ(app.dlat, 1);
    EXPECT_EQ(app.dlong, 2);

    EXPECT_FALSE(applyViewChoice(1)); // already move

    EXPECT_TRUE(applyViewChoice(3));
    EXPECT_EQ(app.view_mode, VIEW_MOON);
    EXPECT_EQ(app.dlat, 0);
    EXPECT_EQ(app.dlong, 0);

    app.dlat = 5;
    EXPECT_TRUE(applyViewChoice(2));
    EXPECT_EQ(app.view_mode, VIEW_SUN);
    EXPECT_EQ(app.dlat, 0);

    app.dlat = 5;
    EXPECT_FALSE(applyViewChoice(2)); // choosing the mode already set does nothing
    EXPECT_EQ(app.dlat, 5);
    // 0 and 4 lie outside the three choices and change nothing.
    EXPECT_FALSE(applyViewChoice(0));
    EXPECT_FALSE(applyViewChoice(4));
    EXPECT_EQ(app.view_mode, VIEW_SUN);
}

TEST_F(PageState, ViewChoiceLeavesRandomModeForTheChosenOne)
{
    app.view_mode = VIEW_RANDOM;
    EXPECT_TRUE(applyViewChoice(1));
    EXPECT_EQ(app.view_mode, VIEW_MOVE);
}

TEST_F(PageState, ZoomStepInRandomModePinsTheViewToTheShownPosition)
{
    app.view_mode = VIEW_RANDOM;
    app.view_lat = 1;
    app.view_long = 2;
    app.shown_lat = 30;
    app.shown_long = -40;
    app.redraw_needed = 0;
    // In random mode the shown position (30, −40) becomes the view, and a redraw is requested.
    applyZoomStep(1);
    EXPECT_DOUBLE_EQ(app.zoom, 1.06);
    EXPECT_EQ(app.view_lat, 30);
    EXPECT_EQ(app.view_long, -40);
    EXPECT_EQ(app.redraw_needed, 1);

    app.view_mode = VIEW_MOVE;
    app.shown_lat = 10;
    applyZoomStep(-1);
    EXPECT_DOUBLE_EQ(app.zoom, 1);
    // In move mode view_lat stays 30; shown_lat 10 is not copied.
    EXPECT_EQ(app.view_lat, 30);
}

TEST_F(PageState, MoveViewByReadsTheViewAsTheModeDoes)
{
    struct Case {
        int mode;
        double lat, lon; // expected shown position
    };
    // view (10, 20) moved by (1, 2); the Sun at (5, 30) degrees, the Moon at (-5, -30).
    const Case cases[] = {
        {VIEW_MOVE, 11, 22},
        {VIEW_RANDOM, 11, 22},
        {VIEW_SUN, 16, 52},
        {VIEW_MOON, 6, -8},
    };
    for (const auto &c : cases) {
        setDefaults();
        app.view_mode = c.mode;
        app.view_lat = 10;
        app.view_long = 20;
        // The bodies' positions are stored in radians, while view and shown positions are in
        // degrees.
        app.sun_lat = 5 * PI / 180;
        app.sun_long = 30 * PI / 180;
        app.moon_lat = -5 * PI / 180;
        app.moon_long = -30 * PI / 180;
        moveViewBy(1, 2);
        EXPECT_DOUBLE_EQ(app.view_lat, 11) << c.mode;
        EXPECT_DOUBLE_EQ(app.view_long, 22) << c.mode;
        // Move and random show the view itself. Sun and moon add it to the body: 5 + 11 = 16, 30 +
        // 22 = 52, −5 + 11 = 6 and −30 + 22 = −8.
        EXPECT_NEAR(app.shown_lat, c.lat, 1e-9) << c.mode;
        EXPECT_NEAR(app.shown_long, c.lon, 1e-9) << c.mode;
    }
}
