// Place, Sun and Moon markers over the globe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "globe_scene.h"
#include "markers.h"
#include "raster.h"
#include "state.h"
#include "view.h"

namespace {

using Pixel = std::pair<int, int>;
// Expected pixel colours: on these globes place-marker arms come out black or white, and the body
// markers' odd distances take sun_yellow or moon_blue.
const Rgb black = {0, 0, 0}, white = {255, 255, 255};
const Rgb sun_yellow = {255, 255, 127}, moon_blue = {0, 200, 255};

// A scene of one flat colour, seen from (0, 0), with no marker yet.
void flatGlobe(Rgb color, double zoom = 1, int orientation = 1, int fun = 0, int dx = 0,
               int dy = 0, int size = 64)
{
    Scene scene;
    scene.size = size;
    // A 360 by 180 map of one colour makes every globe pixel alike, so any pixel a marker paints
    // shows up as a change.
    scene.day_map = makeFlatMap(360, 180, color);
    scene.zoom = zoom;
    scene.orientation = orientation;
    scene.fun = fun;
    scene.fun_dx = dx;
    scene.fun_dy = dy;
    setUpScene(scene);
    renderGlobe(); // builds the cache, so that markers can be aimed at pixels
}

// A unit vector that the view (0, 0) projects onto pixel (x, y).
MarkerPoint aimAt(int x, int y)
{
    // Inverts the view-(0, 0) projection for a 64-pixel tile: pixel centres sit at +0.5, the
    // centre is 32 and screen y grows downward, so cy is negated; z makes the vector unit length
    // and facing the viewer. With radius 18, pixel (41, 32) gives cx = 9.5/18 ≈ 0.53 and cy =
    // -0.5/18.
    double r = app.globe_radius_px;
    double cx = (x + 0.5 - 32) / r, cy = (32 - (y + 0.5)) / r;
    return {cx, cy, std::sqrt(1 - cx * cx - cy * cy)};
}

int addMarker(MarkerPoint m)
{
    // Stores the marker in the next free slot and returns that slot's index, which the body-marker
    // tests assign to app.sun_marker or app.moon_marker.
    app.markers[app.marker_count] = m;
    return app.marker_count++;
}

// The pixels that differ from `before`.
std::set<Pixel> changedPixels(const std::vector<Rgb> &before)
{
    // before must use snapshot's layout, x + size * y, over the same tile size; every pixel of the
    // tile is compared.
    const int size = app.tile_size;
    std::set<Pixel> changed;
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++)
            if (globePixel(x, y) != before[x + size * y])
                changed.insert({x, y});
    return changed;
}

std::vector<Rgb> snapshot()
{
    const int size = app.tile_size;
    std::vector<Rgb> v(size * size);
    for (int x = 0; x < size; x++)
        for (int y = 0; y < size; y++)
            v[x + size * y] = globePixel(x, y);
    return v;
}

// The arm pixels at distances from..to around (x, y).
std::set<Pixel> arms(int x, int y, int from, int to)
{
    // Each distance adds one pixel on each of the four arms, so distances 2..8 give 7 × 4 = 28
    // pixels.
    std::set<Pixel> s;
    for (int d = from; d <= to; d++)
        s.insert({{x + d, y}, {x - d, y}, {x, y - d}, {x, y + d}});
    return s;
}

std::set<Pixel> onGlobeInTile(const std::set<Pixel> &pixels)
{
    std::set<Pixel> s;
    // Keeps the pixels inside a 64-pixel tile that lie on the disc, which is all a clipped cross
    // can still paint.
    for (auto [x, y] : pixels)
        if (x >= 0 && x < 64 && y >= 0 && y < 64 && onGlobe(x, y))
            s.insert({x, y});
    return s;
}

TEST(MarkerVector, IsTheEarthFixedUnitVector)
{
    setDefaults();
    const double deg = 3.141592653 / 180;
    struct {
        double lat, lon, x, y, z;
    } cases[] = {{0, 0, 0, 0, 1}, {0, 90, 1, 0, 0}, {90, 0, 0, 1, 0}, {0, -90, -1, 0, 0},
                 {-30, 180, 0, -0.5, -std::sqrt(0.75)}};
    for (auto c : cases) {
        // Longitude and latitude go in as radians in the first two fields; the cases then check
        // that markerToVector replaces all three fields, 123 included, with the vector whose x
        // points to longitude 90, y to the north pole and z to (0, 0).
        app.markers[0] = {c.lon * deg, c.lat * deg, 123};
        markerToVector(0);
        EXPECT_NEAR(app.markers[0].x, c.x, 1e-9) << c.lat << "," << c.lon;
        EXPECT_NEAR(app.markers[0].y, c.y, 1e-9) << c.lat << "," << c.lon;
        EXPECT_NEAR(app.markers[0].z, c.z, 1e-9) << c.lat << "," << c.lon;
    }
}

TEST(PlaceMarker, AtTheViewCentreIsACrossAroundPixel32)
{
    flatGlobe({20, 60, 140});
    addPlaceMarker(0, 0);
    std::vector<Rgb> before = snapshot();
    // The snapshot holds the globe without the marker, so the difference after this render is
    // exactly the marker's pixels.
    renderGlobe();
    // Arms from 2 to 8 pixels; the centre and its eight neighbours stay.
    EXPECT_EQ(changedPixels(before), arms(32, 32, 2, 8));
    EXPECT_EQ(globePixel(34, 32), black); // bright ocean gets black
}

// On a larger tile a marker grows with the globe: its arms as long and as
// thick as the 64-pixel marker's, measured in the tile's width.
TEST(PlaceMarker, GrowsWithTheTile)
{
    for (int size : {96, 128, 256}) {
        flatGlobe({20, 60, 140}, 1, 1, 0, 0, 0, size);
        addPlaceMarker(0, 0);
        std::vector<Rgb> before = snapshot();
        renderGlobe();
        const std::set<Pixel> changed = changedPixels(before);
        // For size 128, k = 2: distances 4..17 must be painted and no pixel may lie more than 2
        // pixels off an arm's axis; for 96, k = 1.5 gives distances 3..13 and at most 1 pixel
        // across.
        const double k = size / 64.0;
        const int c = size / 2;
        // Arms from 2 to 8 pixels of a 64-pixel tile, one such pixel thick:
        // every distance along each arm is painted, nothing else.
        const int first = static_cast<int>(std::lround(2 * k)), end = static_cast<int>(std::lround(9 * k));
        for (int d = first; d < end; d++)
            for (Pixel p : {Pixel{c + d, c}, Pixel{c - d, c}, Pixel{c, c + d}, Pixel{c, c - d}})
                EXPECT_EQ(changed.count(p), 1u) << size << " distance " << d;
        for (auto [x, y] : changed) {
            int along = std::max(std::abs(x - c), std::abs(y - c));
            int across = std::min(std::abs(x - c), std::abs(y - c));
            EXPECT_GE(along, first) << size << " " << x << "," << y;
            EXPECT_LT(along, end) << size << " " << x << "," << y;
            EXPECT_LT(across, static_cast<int>(k + 1)) << size << " " << x << "," << y;
        }
    }
}

TEST(PlaceMarker, ContrastIsDecidedPixelByPixel)
{
    // The table places the boundary per channel: grey 127 gives white, while a single channel at
    // 128, as in {0, 0, 128} or {128, 0, 0}, gives black; pure black gives white.
    struct {
        Rgb under, expected;
    } cases[] = {{{20, 60, 140}, black}, {{127, 127, 127}, white}, {{0, 0, 128}, black},
                 {{128, 0, 0}, black},   {{100, 100, 100}, white}, {{0, 0, 0}, white}};
    for (auto c : cases) {
        flatGlobe(c.under);
        addPlaceMarker(0, 0);
        renderGlobe();
        for (auto [x, y] : arms(32, 32, 2, 8))
            EXPECT_EQ(globePixel(x, y), c.expected) << c.under[0] << "," << c.under[2];
    }
}

TEST(PlaceMarker, HiddenOnTheFarSide)
{
    flatGlobe({20, 60, 140});
    addMarker({0, 0, -1}); // projects onto the centre, but behind the globe
    // A point 0.3 above the centre with negative z also lands inside the disc's image, but on the
    // far hemisphere.
    addMarker({0, 0.3, -std::sqrt(1 - 0.09)});
    std::vector<Rgb> before = snapshot();
    renderGlobe();
    EXPECT_TRUE(changedPixels(before).empty());
}

TEST(PlaceMarker, OffTheDiscDrawsNothingEvenWhenArmsWouldReachIt)
{
    // Zoom 0.55: the disc has radius 17.6 about 31.5; the projection uses 18.
    flatGlobe({20, 60, 140}, 0.55);
    // The projection radius is rounded to 18 while the disc keeps 17.6, so pixel 50 (18.5 from
    // 31.5) is off the disc while 48 (16.5 away), two pixels along the marker's left arm, is on
    // it.
    ASSERT_EQ(app.globe_radius_px, 18);
    MarkerPoint m = aimAt(50, 32);
    ASSERT_EQ(onGlobe(50, 32), 0);
    ASSERT_EQ(onGlobe(48, 32), 1);
    addMarker(m);
    std::vector<Rgb> before = snapshot();
    renderGlobe();
    // Nothing changes: a marker whose centre pixel is off the disc paints none of its arms.
    EXPECT_TRUE(changedPixels(before).empty());
}

TEST(PlaceMarker, ArmsLoseExactlyThePixelsOffTheGlobeOrOffTheTile)
{
    struct {
        const char *what;
        double zoom;
        int fun, dx, dy;
        int x, y;
    } cases[] = {
        {"near the rim", 0.5, 0, 0, 0, 46, 30},
        {"near the tile's right edge", 1, 1, 30, 0, 61, 33},
        {"near the tile's top left corner", 1.5, 0, 0, 0, 3, 2},
    };
    for (auto c : cases) {
        flatGlobe({200, 200, 200}, c.zoom, 1, c.fun, c.dx, c.dy);
        // aimAt works in unshifted coordinates, so subtracting the offset puts the marker's centre
        // at (c.x, c.y) once fun mode shifts the picture by (dx, dy).
        MarkerPoint m = aimAt(c.x - c.dx, c.y - c.dy);
        ASSERT_EQ(onGlobe(c.x, c.y), 1) << c.what;
        addMarker(m);
        std::vector<Rgb> before = snapshot();
        renderGlobe();
        std::set<Pixel> expected = onGlobeInTile(arms(c.x, c.y, 2, 8));
        // Fewer than 28 pixels proves each case really clips: from x = 61 the right arm keeps only
        // 63 before leaving the tile at 64.
        EXPECT_LT(expected.size(), 28u) << c.what;
        EXPECT_EQ(changedPixels(before), expected) << c.what;
    }
}

TEST(PlaceMarker, LaterMarkerReadsWhatTheEarlierPainted)
{
    // On a dark globe the first cross is white; where the second crosses
    // it, the white pixel turns black.
    flatGlobe({10, 10, 10});
    addMarker(aimAt(32, 32));
    addMarker(aimAt(36, 36));
    renderGlobe();
    EXPECT_EQ(globePixel(36, 32), black); // first's right arm, second's upper arm
    EXPECT_EQ(globePixel(32, 36), black); // first's lower arm, second's left arm
    EXPECT_EQ(globePixel(37, 32), white);
    EXPECT_EQ(globePixel(36, 38), white);
}

TEST(PlaceMarker, SouthUpTurnsTheMarkerWithThePictureUnlessOffset)
{
    flatGlobe({200, 200, 200}, 1, -1);
    addMarker(aimAt(10, 20));
    std::vector<Rgb> before = snapshot();
    renderGlobe();
    // South-up turns the picture half a turn about the tile's centre, so (10, 20) maps to (63 -
    // 10, 63 - 20) = (53, 43).
    EXPECT_EQ(changedPixels(before), arms(53, 43, 2, 8));

    // With fun set to 1, even a zero offset leaves the marker at (10, 20) on a south-up view.
    flatGlobe({200, 200, 200}, 1, -1, 1, 0, 0);
    addMarker(aimAt(10, 20));
    before = snapshot();
    renderGlobe();
    EXPECT_EQ(changedPixels(before), arms(10, 20, 2, 8));
}

TEST(PlaceMarker, FarOffsetsNeitherDrawNorMisbehave)
{
    // Offsets at the int limits, and (-70, 5), which moves the whole 64-pixel picture out of the
    // tile, must not land any pixel of a cross inside the tile.
    for (auto [dx, dy] : {std::pair{INT_MAX, 0}, {INT_MIN, INT_MIN}, {0, INT_MAX}, {-70, 5}}) {
        flatGlobe({200, 200, 200}, 1, 1, 1, dx, dy);
        addPlaceMarker(0, 0);
        // A sun marker at the view centre puts the body-marker path under the same offsets.
        app.sun_marker = addMarker({0, 0, 1});
        std::vector<Rgb> before = snapshot();
        renderGlobe();
        EXPECT_TRUE(changedPixels(before).empty()) << dx << "," << dy;
    }
}

TEST(BodyMarker, AlternatesContrastAndTheBodyColour)
{
    for (bool sun : {true, false}) {
        flatGlobe({200, 200, 200});
        // Body-marker arms run from 2 to 9, one pixel longer than a place marker's, with odd
        // distances in the body colour and even ones in the contrast colour, black on this light
        // ground.
        int i = addMarker(aimAt(30, 33));
        (sun ? app.sun_marker : app.moon_marker) = i;
        std::vector<Rgb> before = snapshot();
        renderGlobe();
        EXPECT_EQ(changedPixels(before), arms(30, 33, 2, 9));
        for (int d = 2; d <= 9; d++) {
            Rgb expected = d % 2 ? (sun ? sun_yellow : moon_blue) : black;
            for (auto [x, y] : arms(30, 33, d, d))
                EXPECT_EQ(globePixel(x, y), expected) << "distance " << d;
        }
    }
}

TEST(BodyMarker, SunWinsWhenBothShareAnEntry)
{
    flatGlobe({10, 10, 10});
    int i = addMarker(aimAt(32, 32));
    // One entry serving as both sun and moon is drawn in the sun's colour: distance 3 is
    // sun_yellow and distance 4 the white contrast of the dark ground.
    app.sun_marker = app.moon_marker = i;
    renderGlobe();
    EXPECT_EQ(globePixel(35, 32), sun_yellow);
    EXPECT_EQ(globePixel(34, 32), white);
}

TEST(BodyMarker, OffTheGlobeDrawsNothing)
{
    flatGlobe({200, 200, 200}, 0.5);
    std::vector<Rgb> before = snapshot();
    // Called directly with pixel coordinates: (48, 32) is 16.5 from 31.5, outside the radius-16
    // disc of zoom 0.5, and the other two lie outside the tile.
    drawBodyMarker(48, 32, app.sun_marker_color);
    drawBodyMarker(-1, 32, app.sun_marker_color);
    drawBodyMarker(32, 64, app.sun_marker_color);
    EXPECT_TRUE(changedPixels(before).empty());
}

TEST(Markers, AreRepaintedByTheNextFrameNotPiledUp)
{
    flatGlobe({200, 200, 200});
    addPlaceMarker(0, 0);
    // Rendering another view and coming back gives identical pixels, so each frame repaints from
    // the globe instead of keeping the previous frame's marker.
    renderAt(0, 0);
    std::vector<Rgb> first = snapshot();
    renderAt(0, 30); // the marker moves west by 30 degrees
    renderAt(0, 0);
    EXPECT_TRUE(changedPixels(first).empty());
}

} // namespace
