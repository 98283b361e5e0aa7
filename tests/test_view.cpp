// The viewpoint: folding over the poles, the longitude window, drag and zoom steps.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "state.h"
#include "view.h"

namespace {

// One fold request and what it must leave behind: the expected shown position, how far view_lat
// and view_long move, and whether dlat and orientation change sign. For example, "over the north
// pole" asks for 95, 10 and should show 85, -170, moving view_lat by -10 and view_long by -180.
struct FoldCase {
    const char *name;
    double lat, lon;
    int stable, fun;
    double shown_lat, shown_long;
    double view_lat_change, view_long_change;
    bool dlat_negated, orientation_flipped;
};

// Each request starts from view_lat/view_long equal to the request, as in move mode.
const FoldCase fold_cases[] = {
    {"over the north pole", 95, 10, 0, 0, 85, -170, -10, 180 - 360, true, true},
    {"stable bounces", 95, 10, 1, 0, 85, 10, -10, 0, true, false},
    {"stable wins over fun", 95, 10, 1, 1, 85, 10, -10, 0, true, false},
    {"fun bounces but turns", 95, 10, 0, 1, 85, 10, -10, 0, true, true},
    {"two folds cancel", 359, 0, 0, 0, -1, 0, -360, 0, false, false},
    {"exactly the north pole", 90, 20, 0, 0, 90, 20, 0, 0, false, false},
    {"exactly the south pole", -90, 20, 0, 0, -90, 20, 0, 0, false, false},
    {"three folds", 270, 0, 0, 0, -90, 180, -360, 180, true, true},
    {"whole turns of latitude", 725, 30, 0, 0, 5, 30, -720, 0, false, false},
    {"-180 shows as 180", 0, -180, 0, 0, 0, 180, 0, 360, false, false},
    {"540 shows as 180", 0, 540, 0, 0, 0, 180, 0, -360, false, false},
    {"south pole crossing", -100, -170, 0, 0, -80, 10, 20, 180, true, true},
};

// Has no state of its own. Each instance only passes one FoldCase to the test through GetParam.
class Fold : public testing::TestWithParam<FoldCase> {};

TEST_P(Fold, ShowsTheFoldedPositionAndCarriesItsEffects)
{
    const FoldCase &c = GetParam();
    // app is shared global state, so each case starts from the defaults before setting its own
    // flags.
    setDefaults();
    app.stable = c.stable;
    app.fun = c.fun;
    app.view_lat = c.lat;
    app.view_long = c.lon;
    // A dlat of 1.5 has a visible sign, so after the call it shows whether the fold negated it.
    app.dlat = 1.5;
    setViewPosition(c.lat, c.lon);

    EXPECT_EQ(app.shown_lat, c.shown_lat);
    EXPECT_EQ(app.shown_long, c.shown_long);
    // EXPECT_EQ compares doubles exactly, so the shown radians must come out bit for bit as this
    // constant times degrees over 180.
    EXPECT_EQ(app.shown_lat_rad, c.shown_lat * 3.141592653 / 180);
    EXPECT_EQ(app.shown_long_rad, 3.141592653 * c.shown_long / 180);
    // The view moves by the same amount the fold moved the request. For example, "three folds"
    // asks for 270 and shows -90, so view_lat ends up 360 lower.
    EXPECT_EQ(app.view_lat - c.lat, c.view_lat_change);
    EXPECT_EQ(app.view_long - c.lon, c.view_long_change);
    EXPECT_EQ(app.dlat, c.dlat_negated ? -1.5 : 1.5);
    EXPECT_EQ(app.orientation, c.orientation_flipped ? -1 : 1);
}

// Parameter names may hold only letters, digits and underscores, so every other character becomes
// '_'. For example, "-180 shows as 180" becomes "_180_shows_as_180".
INSTANTIATE_TEST_SUITE_P(Requests, Fold, testing::ValuesIn(fold_cases),
                         [](const testing::TestParamInfo<FoldCase> &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(Fold, SecondRequestWithTheAdjustedOffsetsShowsTheSamePlace)
{
    // Sun mode: the request is the body's position plus the offsets.
    setDefaults();
    app.view_lat = 30;
    app.view_long = 170;
    const double body_lat = 70, body_long = 20;
    // The request is 70 + 30 = 100 degrees of latitude and 20 + 170 = 190 of longitude, which
    // folds over the north pole to show latitude 80.
    setViewPosition(body_lat + app.view_lat, body_long + app.view_long);
    double lat = app.shown_lat, lon = app.shown_long;
    int orientation = app.orientation;
    // The second request reads view_lat and view_long as the first call left them, and must land
    // on the same place with the same orientation.
    setViewPosition(body_lat + app.view_lat, body_long + app.view_long);
    EXPECT_DOUBLE_EQ(app.shown_lat, lat);
    EXPECT_DOUBLE_EQ(app.shown_long, lon);
    EXPECT_EQ(app.orientation, orientation);
    EXPECT_EQ(lat, 80);
}

TEST(Zoom, StepsByTheFactorAndStopsAtTheBounds)
{
    setDefaults();
    // Zooming in multiplies by 1.06 and zooming out divides by it, so one step each way returns
    // exactly to 1.0.
    zoomStep(0);
    EXPECT_DOUBLE_EQ(app.zoom, 1.06);
    zoomStep(1);
    EXPECT_DOUBLE_EQ(app.zoom, 1.0);

    // 1.06 to the 400th power is far above 100000, so the zoom clamps exactly at the bound and
    // stays there on further steps.
    for (int i = 0; i < 400; i++)
        zoomStep(0);
    EXPECT_EQ(app.zoom, 100000);
    zoomStep(0);
    EXPECT_EQ(app.zoom, 100000);

    // In the same way, 400 steps down from 100000 end at the lower bound of 0.08.
    for (int i = 0; i < 400; i++)
        zoomStep(1);
    EXPECT_EQ(app.zoom, 0.08);
    zoomStep(1);
    EXPECT_EQ(app.zoom, 0.08);
}

TEST(Zoom, InvalidatesTheRasterCacheAndAsksForAPicture)
{
    setDefaults();
    app.geometry_valid = 1;
    app.redraw_needed = 0;
    zoomStep(0);
    EXPECT_EQ(app.geometry_valid, 0);
    EXPECT_EQ(app.redraw_needed, 1);
    // The hold flag is left clear here because the default mode is not random.
    EXPECT_EQ(app.random_hold, 0); // only random mode holds the view
}

TEST(Zoom, InRandomModeKeepsTheShownView)
{
    setDefaults();
    app.view_mode = VIEW_RANDOM;
    app.view_lat = 12;
    app.view_long = 34;
    // The view was 12, 34, but after zooming it holds the shown -20, 100.
    setViewPosition(-20, 100);
    zoomStep(1);
    EXPECT_EQ(app.view_lat, -20);
    EXPECT_EQ(app.view_long, 100);
    EXPECT_EQ(app.random_hold, 1);
}

// The command line, the mouse and the pages all set the zoom through one
// function: it holds the range (a NaN from the text "nan" gives the smallest)
// and brings the camera with it.
TEST(Zoom, SettingItHoldsTheRangeAndMovesTheCamera)
{
    // Each case pairs a requested zoom with the value kept. Anything below 0.08, including a
    // negative or a NaN, gives 0.08, and anything above 100000, including infinity, gives 100000.
    const struct {
        double requested, zoom;
    } cases[] = {
        {2.5, 2.5}, {0.01, 0.08}, {1e9, 100000}, {-3, 0.08}, {NAN, 0.08}, {INFINITY, 100000},
    };
    for (const auto &c : cases) {
        setDefaults();
        app.geometry_valid = 1;
        setZoom(c.requested);
        EXPECT_EQ(app.zoom, c.zoom) << c.requested;
        EXPECT_EQ(app.geometry_valid, 0) << c.requested;
        EXPECT_EQ(app.redraw_needed, 1) << c.requested;
        // seen is the tangent of the half angle that half of a 64-pixel tile spans at this zoom. A
        // sphere seen under that half angle lies at radius / sin(angle) from the camera.
        double seen = app.zoom * 64 * 0.5 / app.focal_length;
        EXPECT_DOUBLE_EQ(app.camera_distance, app.sphere_radius / sin(atan(seen))) << c.requested;
    }
}

// The refresh and the pages' position steps place the view by one rule.
TEST(PlaceView, ReadsTheViewAsAPlaceOrAsAnOffsetFromTheFollowedBody)
{
    // Move and random modes show view_lat and view_long as a place. Sun and moon modes add them as
    // an offset to the body's position, so the sun at 23, -45 shows 33, -25.
    const struct {
        int mode;
        double shown_lat, shown_long;
    } cases[] = {
        {VIEW_MOVE, 10, 20},
        {VIEW_RANDOM, 10, 20},
        {VIEW_SUN, 10 + 23, 20 - 45},
        {VIEW_MOON, 10 - 5, 20 + 120},
    };
    for (const auto &c : cases) {
        setDefaults();
        app.view_mode = c.mode;
        app.view_lat = 10;
        app.view_long = 20;
        // Body positions are kept in radians, while the view is in degrees.
        app.sun_lat = 23 * PI / 180;
        app.sun_long = -45 * PI / 180;
        app.moon_lat = -5 * PI / 180;
        app.moon_long = 120 * PI / 180;
        placeViewByMode();
        EXPECT_NEAR(app.shown_lat, c.shown_lat, 1e-9) << c.mode;
        EXPECT_NEAR(app.shown_long, c.shown_long, 1e-9) << c.mode;
        EXPECT_EQ(app.view_lat, 10) << c.mode;
        EXPECT_EQ(app.view_long, 20) << c.mode;
    }
}

TEST(Zoom, CameraSeesTheGlobeUnderTheZoomedAngle)
{
    // The tangent from the camera to the sphere makes the angle whose
    // tangent is 32 * zoom pixels over the focal length.
    setDefaults();
    for (double zoom : {0.08, 1.0, 3.7, 1448.125, 100000.0}) {
        app.zoom = zoom;
        updateZoomGeometry();
        // The sphere's radius over the length of the tangent line is the tangent of the angle the
        // globe spans, which must equal 32 * zoom / focal_length at every zoom from 0.08 to
        // 100000.
        double tangent = app.sphere_radius / std::sqrt(app.camera_tangent_sq);
        EXPECT_NEAR(tangent / (32 * zoom / app.focal_length), 1, 1e-9) << zoom;
    }
}

// One press of the pointer: the pixel, whether latitude is moved too, the orientation, the shown
// latitude, and the expected change of view_lat and view_long.
struct DragCase {
    const char *what;
    int x, y, with_latitude, orientation;
    double shown_lat;
    double lat_change, long_change;
};

// Offsets are measured from the pixel's centre to the 64-pixel tile's centre at 32, and each pixel
// moves the view half a degree. Pixel 32 gives dx = 0.5, a 0.25 step; row 10 gives 21.5 upward, a
// 10.75 step; orientation -1 negates both.
const DragCase drag_cases[] = {
    {"centre pixel nudges east", 32, 32, 0, 1, 0, 0, 0.25},
    {"centre pixel south up nudges west", 32, 32, 0, -1, 0, 0, -0.25},
    {"latitude ignored without shift", 32, 10, 0, 1, 0, 0, 0.25},
    {"pointer above raises latitude", 32, 10, 1, 1, 0, 10.75, 0.25},
    {"pointer above south up lowers it", 32, 10, 1, -1, 0, -10.75, -0.25},
    {"left at latitude 60", 0, 32, 0, 1, 60, 0, -31.5 * std::cos(60 * 3.141592653 / 180) * 0.5},
    // dy = 0.5 moves south; |sin 60 * 10.5| adds to that step.
    {"sideways near a pole", 42, 32, 1, 1, 60, (-0.5 - std::sin(60 * 3.141592653 / 180) * 10.5) * 0.5,
     10.5 * std::cos(60 * 3.141592653 / 180) * 0.5},
};

TEST(Drag, MovesTheViewTowardsThePointer)
{
    for (const DragCase &c : drag_cases) {
        setDefaults();
        app.orientation = c.orientation;
        app.view_mode = VIEW_MOVE;
        app.view_lat = 5;
        app.view_long = 7;
        app.shown_lat = c.shown_lat;
        app.shown_lat_rad = c.shown_lat * PI / 180;
        app.redraw_needed = 0;
        dragView(c.x, c.y, c.with_latitude);
        EXPECT_NEAR(app.view_lat - 5, c.lat_change, 1e-12) << c.what;
        EXPECT_NEAR(app.view_long - 7, c.long_change, 1e-12) << c.what;
        EXPECT_EQ(app.redraw_needed, 1) << c.what;
        EXPECT_EQ(app.random_hold, 0) << c.what;
    }
}

TEST(Drag, ScalesWithTheZoom)
{
    setDefaults();
    app.zoom = 4;
    // Pixel 40 is 8.5 pixels right of the centre, and the step is divided by the zoom of 4.
    dragView(40, 32, 0);
    EXPECT_DOUBLE_EQ(app.view_long, 8.5 / 4 * 0.5);
}

// The same fraction of the tile's width turns the globe as far at any size:
// pixel 3x + 1 of a 192-pixel tile has its centre where pixel x of a
// 64-pixel tile has its own.
TEST(Drag, TheSameFractionOfTheTileTurnsTheGlobeAsFar)
{
    // Pixel 3x + 1 of the 192-pixel tile has its centre at 3(x + 0.5). For x = 56 that is 169.5 /
    // 192, the same fraction as 56.5 / 64, so both drags must turn the view equally.
    for (auto [x, y] : {std::pair{56, 32}, {0, 0}, {63, 10}, {20, 50}}) {
        setDefaults();
        setViewPosition(30, 40);
        dragView(x, y, 1);
        double lat64 = app.view_lat, long64 = app.view_long;
        setDefaults();
        setTileSize(192);
        setViewPosition(30, 40);
        dragView(3 * x + 1, 3 * y + 1, 1);
        EXPECT_DOUBLE_EQ(app.view_lat, lat64) << x << "," << y;
        EXPECT_DOUBLE_EQ(app.view_long, long64) << x << "," << y;
    }
}

TEST(Drag, InRandomModeStartsFromTheShownView)
{
    setDefaults();
    app.view_mode = VIEW_RANDOM;
    app.view_lat = 50;
    app.view_long = 60;
    // The drag starts from the shown 10, -20, not from the stored 50, 60.
    setViewPosition(10, -20);
    dragView(32, 32, 1);
    // dy = 0.5: a step south, widened by |sin 10 * 0.5|.
    double sin10 = std::sin(10 * PI / 180), cos10 = std::cos(10 * PI / 180);
    EXPECT_DOUBLE_EQ(app.view_lat, 10 + (-0.5 - sin10 * 0.5) * 0.5);
    EXPECT_DOUBLE_EQ(app.view_long, -20 + cos10 * 0.5 * 0.5);
    EXPECT_EQ(app.random_hold, 1);
}

} // namespace

namespace {

TEST(Fold, FarOutRequestsEndInRange)
{
    // Turn-by-turn reduction would never end for these.
    const std::pair<double, double> requests[] = {
        {1e20, 0}, {-1e20, 0}, {0, 1e20}, {0, -1e300}, {1e300, 1e300}, {-3.6e10 - 5, 3.6e12 + 10}};
    for (auto [lat, lon] : requests) {
        setDefaults();
        app.view_lat = lat;
        app.view_long = lon;
        setViewPosition(lat, lon);
        EXPECT_GE(app.shown_lat, -90) << lat << "," << lon;
        EXPECT_LE(app.shown_lat, 90) << lat << "," << lon;
        EXPECT_GT(app.shown_long, -180) << lat << "," << lon;
        EXPECT_LE(app.shown_long, 180) << lat << "," << lon;
        // Besides landing in range, the stored view stays within two turns.
        EXPECT_LT(std::fabs(app.view_lat), 720);
        EXPECT_LT(std::fabs(app.view_long), 720);
    }
    // Whole turns go exactly.
    setDefaults();
    // 3.6e10 and 3.6e12 are exact whole multiples of 360 and fit exactly in a double, so only -5
    // and 10 should remain.
    setViewPosition(-3.6e10 - 5, 3.6e12 + 10);
    EXPECT_EQ(app.shown_lat, -5);
    EXPECT_EQ(app.shown_long, 10);
}

} // namespace
