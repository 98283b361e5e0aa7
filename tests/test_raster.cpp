// The ray-traced globe: its disc, its scan windows, its cache, its layouts
// and the pictures it draws.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "globe_scene.h"
#include "raster.h"
#include "shading.h"
#include "state.h"
#include "view.h"

namespace {

// Every pixel off the disc is expected to keep this colour, in both fresh and cached frames.
const Rgb background = {0, 0, 0};

// Copies tile_size × tile_size × 3 RGB bytes out of app.globe_pixels. It reads the shared app
// state, so it describes whatever was rendered last.
std::vector<unsigned char> pictureBytes()
{
    size_t bytes = static_cast<size_t>(app.tile_size) * app.tile_size * 3;
    return std::vector<unsigned char>(app.globe_pixels.data, app.globe_pixels.data + bytes);
}

// This is 64-bit FNV-1a: the standard offset basis, then for each byte an xor followed by a
// multiply by the FNV prime, wrapping modulo 2^64. Empty input returns the offset basis unchanged.
uint64_t fnv1a(const std::vector<unsigned char> &bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Where the ray through the centre of pixel (x, y) meets the globe, by plain
// geometry with the view's axes: east, north and towards the viewer.
bool geometricHit(int x, int y, double lat_deg, double lon_deg, double &lat, double &lon)
{
    // The camera sits on the +z axis at camera_distance and looks towards the globe's centre at
    // the origin.
    double f = app.focal_length, d = app.camera_distance, r = app.sphere_radius;
    // 31.5 is the middle of a 64-pixel tile, so this only matches size 64. Image y grows
    // downwards, so it is flipped. For example, pixel (0, 0) gives the direction (-31.5, 31.5,
    // -f).
    double dir[3] = {x - 31.5, 31.5 - y, -f};
    // |(0, 0, d) + t dir|^2 = r^2
    double a = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    double b = 2 * d * dir[2];
    // This is positive whenever the camera lies outside the sphere, so a hit needs a real root.
    double c = d * d - r * r;
    double disc = b * b - 4 * a * c;
    // A grazing ray with a zero discriminant still counts as a hit.
    if (disc < 0)
        return false;
    // The smaller root is the near intersection, the side of the globe that faces the viewer.
    double t = (-b - std::sqrt(disc)) / (2 * a);
    double p[3] = {t * dir[0], t * dir[1], d + t * dir[2]};
    double la = lat_deg * M_PI / 180, lo = lon_deg * M_PI / 180;
    // These are the east, north and towards-viewer axes for a view centred on (lat, lon). At lat =
    // lon = 0 they are the unit x, y and z vectors, so the camera frame equals the globe frame.
    double east[3] = {std::cos(lo), 0, -std::sin(lo)};
    double north[3] = {-std::sin(lo) * std::sin(la), std::cos(la), -std::cos(lo) * std::sin(la)};
    double view[3] = {std::sin(lo) * std::cos(la), std::sin(la), std::cos(lo) * std::cos(la)};
    double e[3];
    // Re-expresses the hit point in globe coordinates as a combination of the three view axes,
    // weighted by its camera-frame components.
    for (int i = 0; i < 3; i++)
        e[i] = p[0] * east[i] + p[1] * north[i] + p[2] * view[i];
    // Longitude is measured from the +z axis towards +x, in the range -π to π.
    lon = std::atan2(e[0], e[2]);
    // Dividing by the point's length keeps asin in range. The length is the sphere radius on a
    // hit.
    lat = std::asin(e[1] / std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]));
    return true;
}

// With the default scene the disc is centred at 31.5. Pixel (0, 31) lies at squared distance
// 992.25 + 0.25 = 992.5, inside the 32² = 1024 limit. Pixel (0, 25) lies at 992.25 + 42.25 =
// 1034.5, outside it.
TEST(Disc, AtZoomOneTouchesTheMiddleOfEachEdge)
{
    setUpScene({});
    renderGlobe();
    for (auto [x, y] : {std::pair{0, 31}, {0, 32}, {63, 31}, {63, 32}, {31, 0}, {32, 0}, {31, 63},
                        {32, 63}}) {
        EXPECT_EQ(onGlobe(x, y), 1) << x << "," << y;
        EXPECT_NE(globePixel(x, y), background) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {0, 25}, {25, 0}}) {
        EXPECT_EQ(onGlobe(x, y), 0) << x << "," << y;
        EXPECT_EQ(globePixel(x, y), background) << x << "," << y;
    }
}

TEST(Disc, FollowsTheRayTestAtEveryZoomAndSize)
{
    // On the globe exactly where the pixel centre lies within half the tile
    // x zoom of the centre (a hair's breadth excepted), whatever the scan
    // windows.
    for (int size : {64, 96, 97, 128, 256})
        for (double zoom : {0.08, 0.3, 0.5, 1.0, 1.3, 1.5, 3.7, 1000.0, 1448.125, 2048.0, 10000.0,
                            100000.0}) {
            Scene scene;
            scene.size = size;
            scene.zoom = zoom;
            setUpScene(scene);
            renderGlobe();
            // The middle is 31.5 for size 64 and 48 for size 97, matching pixel-centre
            // coordinates.
            const double middle = (size - 1) / 2.0;
            // This is the squared disc radius. For size 64 at zoom 1 it is 32² = 1024.
            double limit = (size / 2.0 * zoom) * (size / 2.0 * zoom);
            int shown = 0;
            for (int x = 0; x < size; x++)
                for (int y = 0; y < size; y++) {
                    double rr = (x - middle) * (x - middle) + (middle - y) * (middle - y);
                    shown += onGlobe(x, y);
                    // Pixels within a relative 1e-6 of the rim may round either way, so they are
                    // not asserted.
                    if (std::fabs(rr - limit) < 1e-6 * limit)
                        continue;
                    ASSERT_EQ(onGlobe(x, y), rr <= limit ? 1 : 0)
                        << "size " << size << " zoom " << zoom << " pixel " << x << "," << y;
                }
            // At zoom 1.5 the radius is 0.75·size, which exceeds the half-diagonal of about
            // 0.707·size. Every corner is then covered.
            if (zoom >= 1.5) { // from here on the disc covers the tile
                EXPECT_EQ(shown, size * size) << size << " " << zoom;
            }
        }
}

TEST(Disc, RadiusIsTheWholePixelsPlusOne)
{
    // Each expected radius is trunc(32 × zoom) + 1. For example, 0.08 gives 2.56, so 2 + 1 = 3;
    // 1.3 gives 41.6, so 42; 99999.99 gives 3199999.68, so 3200000.
    const std::pair<double, int> cases[] = {{0.08, 3}, {0.55, 18}, {1.3, 42}, {3.7, 119},
                                            {1448.1, 46340}, {99999.99, 3200000}};
    for (auto [zoom, radius] : cases) {
        Scene scene;
        scene.zoom = zoom;
        setUpScene(scene);
        renderGlobe();
        EXPECT_EQ(app.globe_radius_px, radius) << zoom;
    }
    // Where 32 x zoom is whole, either neighbour is right.
    for (double zoom : {1.0, 1448.125, 100000.0}) {
        Scene scene;
        scene.zoom = zoom;
        setUpScene(scene);
        renderGlobe();
        // When 32 × zoom is whole, such as 32 for zoom 1, both trunc and trunc + 1 are accepted.
        int r = static_cast<int>(32 * zoom);
        EXPECT_TRUE(app.globe_radius_px == r || app.globe_radius_px == r + 1) << zoom;
    }
}

TEST(Disc, HighZoomsFillTheTileWithTheGlobe)
{
    // From a disc radius of 46341 pixels the row width's product no longer
    // fits 32 bits; the whole tile must still be drawn.
    for (double zoom : {1000.0, 1448.125, 2048.0, 10000.0, 100000.0}) {
        Scene scene;
        scene.zoom = zoom;
        // A single-colour map means every globe pixel must come out exactly this colour, which
        // makes the count a direct check of coverage.
        scene.day_map = makeFlatMap(360, 180, {90, 140, 200});
        setUpScene(scene);
        renderGlobe();
        int drawn = 0;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++)
                drawn += globePixel(x, y) == Rgb{90, 140, 200};
        EXPECT_EQ(drawn, 64 * 64) << "zoom " << zoom;

        // With a valid cache the scan windows alone decide what is drawn.
        memset(app.globe_pixels.data, 0, 64 * 64 * 3);
        renderGlobe();
        drawn = 0;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++)
                drawn += globePixel(x, y) == Rgb{90, 140, 200};
        EXPECT_EQ(drawn, 64 * 64) << "cached, zoom " << zoom;
    }
}

TEST(ScanWindow, TinyGlobeScansOnlyTheRowsAroundTheCentre)
{
    // Radius 2.56 pixels: 3 whole pixels plus one makes u = 26.
    Scene scene;
    scene.zoom = 0.08;
    setUpScene(scene);
    // Presetting every cell to 1 shows that rows outside the window are reset to 0 by the render,
    // not merely left alone.
    for (auto &cell : app.on_globe)
        cell = 1;
    renderGlobe();
    // A zoom of 0.08 gives 32 × 0.08 = 2.56, so trunc + 1 = 3.
    ASSERT_EQ(app.globe_radius_px, 3);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if (y < 26 || y > 37) {
                EXPECT_EQ(onGlobe(x, y), 0) << x << "," << y;
            }

    // Pretend every pixel is on the globe and see which ones a cached frame visits.
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            onGlobe(x, y) = 1;
            // spherePoint is indexed by the left half's column, so columns x and 63 - x share one
            // entry. Each entry is set to the point (0, 0, 1000).
            spherePoint(x < 32 ? x : 63 - x, y)[0] = 0;
            spherePoint(x < 32 ? x : 63 - x, y)[1] = 0;
            spherePoint(x < 32 ? x : 63 - x, y)[2] = 1000;
            // This colour marks pixels the cached frame does not visit. Any pixel it repaints will
            // differ from it.
            setGlobePixel(x, y, {1, 2, 3});
        }
    renderGlobe();
    for (int y = 0; y < 64; y++) {
        // first and last track the leftmost and rightmost repainted columns in this row. They stay
        // at 64 and -1 when the row is untouched.
        int first = 64, last = -1;
        for (int x = 0; x < 64; x++)
            if (globePixel(x, y) != Rgb{1, 2, 3}) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        if (y < 26 || y > 37) {
            EXPECT_EQ(last, -1) << "row " << y;
        } else {
            EXPECT_EQ(first + last, 63) << "row " << y; // symmetric about the centre line
            // The window on each scanned row reaches at least as far as column 26 from the left.
            EXPECT_LE(first, 26) << "row " << y;
        }
        // Row 32: w = trunc(sqrt(3 * 3)) = 3, so columns 23 to 40.
        if (y == 32) {
            EXPECT_EQ(first, 23);
            EXPECT_EQ(last, 40);
        }
    }
}

// lat and lon give the view centre. orientation is 1 for north up and -1 for south up. fun with
// dx, dy shifts the picture by that many pixels.
struct GeometryCase {
    const char *what;
    double lat, lon, zoom;
    int orientation, fun, dx, dy;
};

// The last case pairs south up with an offset. The loop below expects the offset layout to ignore
// orientation.
const GeometryCase geometry_cases[] = {
    {"equator at Greenwich", 0, 0, 1, 1, 0, 0, 0},
    {"mid north, west", 40, -100, 1, 1, 0, 0, 0},
    {"near the south pole", -75, 160, 1.2, 1, 0, 0, 0},
    {"south up", 40, -100, 1, -1, 0, 0, 0},
    {"close up across the date line", 10, 179, 6, 1, 0, 0, 0},
    {"small and offset", 30, 60, 0.6, 1, 1, 9, -6},
    {"offset ignores south up", 30, 60, 0.6, -1, 1, -12, 4},
};

TEST(Picture, EveryPixelSamplesThePlaceItsRayHits)
{
    // The map tells each pixel where it sampled: red is the column, green the row.
    for (const GeometryCase &c : geometry_cases) {
        Scene scene;
        scene.zoom = c.zoom;
        scene.orientation = c.orientation;
        scene.fun = c.fun;
        scene.fun_dx = c.dx;
        scene.fun_dy = c.dy;
        setUpScene(scene);
        renderAt(c.lat, c.lon);
        int checked = 0;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                // The ray shown at this image pixel.
                int rx = x, ry = y;
                // The offset layout takes precedence: the ray is shifted back by (dx, dy).
                // Otherwise south up flips both axes about the tile's middle.
                if (c.fun) {
                    rx = x - c.dx;
                    ry = y - c.dy;
                } else if (c.orientation == -1) {
                    rx = 63 - x;
                    ry = 63 - y;
                }
                double lat, lon;
                bool hit = geometricHit(rx, ry, c.lat, c.lon, lat, lon);
                // The renderer's disc must agree pixel for pixel with the plain ray-sphere test.
                ASSERT_EQ(onGlobe(x, y), hit ? 1 : 0) << c.what << " " << x << "," << y;
                if (!hit) {
                    EXPECT_EQ(globePixel(x, y), background) << c.what;
                    continue;
                }
                // These map onto a 256 × 128 grid. Longitude -π maps to column 0 and π to column
                // 256. Latitude π/2 maps to row 0 and -π/2 to row 128. For example, lat = lon = 0
                // lands at column 128, row 64.
                double column = (lon + M_PI) / (2 * M_PI) * 256;
                double row = (M_PI / 2 - lat) / M_PI * 128;
                // The last column and row blend with the first: no code there.
                if (column < 1 || column > 254 || row > 126)
                    continue;
                Rgb got = globePixel(x, y);
                // Blue is constant in the default map, so 77 confirms the pixel came from the map
                // itself and not from shading variation.
                EXPECT_EQ(got[2], 77) << c.what;
                // A tolerance of just over one allows for sampling between neighbouring columns
                // and rows.
                EXPECT_NEAR(got[0], column, 1.01) << c.what << " pixel " << x << "," << y;
                EXPECT_NEAR(got[1], row, 1.01) << c.what << " pixel " << x << "," << y;
                checked++;
            }
        // Requiring more than 500 checked pixels keeps the test from passing on a near-empty disc.
        EXPECT_GT(checked, 500) << c.what;
    }
}

struct ExactCase {
    const char *what;
    uint64_t hash;
};

// Hashes of whole pictures, from the independent evaluation of the same
// arithmetic in tools/globe_reference.py (same scenes, same maps).
TEST(Picture, MatchesTheReferenceToTheByte)
{
    // Fixed seeds make the maps, and therefore the hashes, repeatable.
    PixelImage day = makeNoiseMap(360, 180, 11);
    PixelImage night = makeNoiseMap(360, 180, 12);
    auto dusk = [&](int orientation) {
        Scene s;
        s.day_map = day;
        s.night_map = night;
        // A light level of 64 with the sun at (10, 80) places a day-night boundary across the view
        // at (20, 30).
        s.light_level = 64;
        s.sun_lat = 10;
        s.sun_lon = 80;
        s.orientation = orientation;
        setUpScene(s);
        renderAt(20, 30);
    };

    dusk(1);
    EXPECT_EQ(fnv1a(pictureBytes()), 0xc1956e96653cae16ull) << "dusk";
    dusk(-1);
    EXPECT_EQ(fnv1a(pictureBytes()), 0xeb21ca4a8f9029dcull) << "dusk south up";

    {
        Scene s;
        s.day_map = day;
        s.light_level = 64;
        s.zoom = 2.5;
        s.sun_lat = -20;
        s.sun_lon = 170;
        setUpScene(s);
        addPlaceMarker(-55, -140);
        addPlaceMarker(-70, -160);
        // The sun marker takes the next free marker slot and is positioned at the sun's direction
        // vector.
        app.sun_marker = app.marker_count++;
        app.markers[app.sun_marker] = {app.sun_vector[0], app.sun_vector[1], app.sun_vector[2]};
        renderAt(-60, -150);
        // 32 × 2.5 is exactly 80, one of the two radii the radius test allows for whole products.
        EXPECT_EQ(app.globe_radius_px, 80);
        EXPECT_EQ(fnv1a(pictureBytes()), 0x17330158d7e93a16ull) << "dimmed night zoomed";
    }
    {
        Scene s;
        s.day_map = day;
        s.night_map = night;
        s.zoom = 0.7;
        s.fun = 1;
        s.fun_dx = 7;
        s.fun_dy = -5;
        s.sun_lat = -23;
        s.sun_lon = 60;
        setUpScene(s);
        addPlaceMarker(40, 95);
        renderAt(45, 100);
        EXPECT_EQ(fnv1a(pictureBytes()), 0x790b6ee93ad15681ull) << "offset";
    }
    {
        // Within a pixel of the pole at the largest zoom: the pole guard
        // and mirror longitudes that leave the usual range.
        Scene s;
        s.day_map = day;
        s.night_map = night;
        s.zoom = 100000;
        s.sun_lat = 5;
        setUpScene(s);
        // At zoom 100000 the view sits within a pixel of the pole.
        renderAt(89.99999, -164.5);
        EXPECT_EQ(fnv1a(pictureBytes()), 0xfe88f18f90cdcb25ull) << "pole close up";
    }
}

TEST(Picture, SouthUpIsNorthUpTurnedHalfARound)
{
    for (int size : {64, 97, 128}) {
        Scene scene;
        scene.size = size;
        scene.day_map = makeNoiseMap(360, 180, 21);
        scene.night_map = makeNoiseMap(360, 180, 22);
        scene.sun_lat = 15;
        scene.sun_lon = 70;
        setUpScene(scene);
        addPlaceMarker(35, 20);
        app.sun_marker = app.marker_count++;
        app.markers[app.sun_marker] = {app.sun_vector[0], app.sun_vector[1], app.sun_vector[2]};
        const int last = size - 1;
        for (double zoom : {0.4, 1.0, 2.2}) {
            // Zoom is changed on app directly, and updateZoomGeometry is called after it, so the
            // maps and markers set up above are kept.
            app.zoom = zoom;
            updateZoomGeometry();
            app.orientation = 1;
            renderAt(25, 40);
            std::vector<unsigned char> north_up = pictureBytes();
            // Only the orientation changes, and renderGlobe redraws without a new view. The
            // south-up pixel at (x, y) must equal the north-up pixel at (last - x, last - y) byte
            // for byte.
            app.orientation = -1;
            renderGlobe();
            for (int x = 0; x < size; x++)
                for (int y = 0; y < size; y++)
                    for (int ch = 0; ch < 3; ch++)
                        ASSERT_EQ(app.globe_pixels.data[3 * (x + size * y) + ch],
                                  north_up[3 * ((last - x) + size * (last - y)) + ch])
                            << "size " << size << " zoom " << zoom << " pixel " << x << "," << y;
        }
    }
}

struct OffsetCase {
    int dx, dy;
};

// The extreme values check that shifts of any size clip to the tile and write nothing outside it.
const OffsetCase offset_cases[] = {
    {20, -15}, {-40, 40}, {63, 63}, {-63, 0}, {100, 0},
    {0, 100},  {-100, -100}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN},
};

TEST(Offset, ShiftsTheDiscAndWritesNothingOutsideTheTile)
{
    Scene centred;
    centred.day_map = makeNoiseMap(360, 180, 31);
    centred.sun_lat = 90;
    setUpScene(centred);
    renderAt(10, 20);
    std::vector<unsigned char> reference = pictureBytes();
    // on_globe is laid out column by column, x × 64 + y, while picture bytes run row by row, 3 ×
    // (x + 64 × y).
    const std::vector<unsigned char> reference_on = app.on_globe;

    for (const OffsetCase &c : offset_cases) {
        Scene shifted = centred;
        // The same seed rebuilds an identical map for the shifted scene.
        shifted.day_map = makeNoiseMap(360, 180, 31);
        shifted.fun = 1;
        shifted.fun_dx = c.dx;
        shifted.fun_dy = c.dy;
        setUpScene(shifted);
        renderAt(10, 20);
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                // The 64-bit subtraction keeps x - INT_MIN from overflowing.
                int64_t sx = int64_t{x} - c.dx, sy = int64_t{y} - c.dy;
                bool inside = sx >= 0 && sx < 64 && sy >= 0 && sy < 64;
                int expected_on = inside ? reference_on[sx * 64 + sy] : 0;
                ASSERT_EQ(onGlobe(x, y), expected_on)
                    << "offset " << c.dx << "," << c.dy << " pixel " << x << "," << y;
                Rgb got = globePixel(x, y);
                if (!expected_on) {
                    EXPECT_EQ(got, background);
                } else if (sx <= 31) {
                    // Traced directly in both layouts: the same colour.
                    const unsigned char *p = &reference[3 * (sx + 64 * sy)];
                    EXPECT_EQ(got, (Rgb{p[0], p[1], p[2]})) << x << "," << y;
                } else {
                    // Mirrored in the centred layout: within a rounding.
                    const unsigned char *p = &reference[3 * (sx + 64 * sy)];
                    for (int ch = 0; ch < 3; ch++)
                        EXPECT_NEAR(got[ch], p[ch], 2) << x << "," << y;
                }
            }
    }
}

struct CacheCase {
    const char *what;
    int orientation, fun, dx, dy;
};

TEST(Cache, ViewChangeRewritesOnlyTheGlobePixels)
{
    const CacheCase cases[] = {
        {"north up", 1, 0, 0, 0}, {"south up", -1, 0, 0, 0}, {"offset", 1, 1, 13, 21}};
    for (const CacheCase &c : cases) {
        Scene scene;
        scene.zoom = 0.8;
        scene.orientation = c.orientation;
        scene.fun = c.fun;
        scene.fun_dx = c.dx;
        scene.fun_dy = c.dy;
        setUpScene(scene);
        renderAt(0, 0);
        ASSERT_EQ(app.geometry_valid, 1);
        int on = 0;
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                on += onGlobe(x, y);
                // Marking globe and off-globe pixels differently shows which ones the next view
                // change rewrites.
                setGlobePixel(x, y, onGlobe(x, y) ? Rgb{4, 5, 6} : Rgb{1, 2, 3});
            }
        // More than 1000 disc pixels keeps the check meaningful at zoom 0.8.
        ASSERT_GT(on, 1000) << c.what;
        renderAt(35, -120);
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                if (onGlobe(x, y))
                    EXPECT_NE(globePixel(x, y), (Rgb{4, 5, 6})) << c.what << " " << x << "," << y;
                else
                    EXPECT_EQ(globePixel(x, y), (Rgb{1, 2, 3})) << c.what << " " << x << "," << y;
            }
    }
}

TEST(Cache, ZoomChangeClearsTheImageAndRebuilds)
{
    setUpScene({});
    renderGlobe();
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            setGlobePixel(x, y, {1, 2, 3});
    // After this step the disc no longer reaches the edge. Corner (0, 0), painted 1, 2, 3 above,
    // must be back to background, which shows the image was cleared.
    zoomStep(1);
    renderGlobe();
    EXPECT_EQ(app.geometry_valid, 1);
    EXPECT_EQ(globePixel(0, 0), background);
    EXPECT_EQ(onGlobe(0, 31), 0); // the disc shrank away from the edge
    EXPECT_NE(globePixel(31, 31), (Rgb{1, 2, 3}));
}

TEST(PoleGuard, PointOnThePolarAxisIsShadedWithoutDividingByZero)
{
    // A cached point exactly at the north pole, seen from (0, 0): X = Z = 0.
    Scene scene;
    scene.day_map = makeNoiseMap(360, 180, 41);
    scene.sun_lat = 30;
    setUpScene(scene);
    renderAt(0, 0);
    // Column 53 is 63 - 10, the mirror of column 10. Both read the single spherePoint entry set
    // next.
    onGlobe(10, 20) = onGlobe(53, 20) = 1;
    spherePoint(10, 20)[0] = 0;
    spherePoint(10, 20)[1] = 1000;
    spherePoint(10, 20)[2] = 0;
    renderGlobe();

    // With a denominator of 0.001 and a numerator of -1000, psi comes out just above -π/2.
    double psi = std::atan(-1000 / std::sqrt(0.001 * 0.001));
    double sun_y = app.sun_vector[1], sun_z = app.sun_vector[2];
    // The traced pixel is expected at longitude +1.5707963265 and the mirrored pixel at its
    // negative. The third argument differs between them only by the -0.001 × sun_z term.
    Color traced = shadePixel(1.5707963265, psi, ((0 + 1000 * sun_y) + -0.001 * sun_z) / 1000);
    Color mirrored = shadePixel(-1.5707963265, psi, (1000 * sun_y) / 1000);
    EXPECT_EQ(globePixel(10, 20), (Rgb{traced.red, traced.green, traced.blue}));
    EXPECT_EQ(globePixel(53, 20), (Rgb{mirrored.red, mirrored.green, mirrored.blue}));
}

} // namespace

// ---------------------------------------------------------------------------
// The globe at other tile sizes: the same view with more pixels.

const int other_sizes[] = {96, 97, 128, 256};

TEST(TileSize, AtZoomOneTheDiscTouchesTheEdges)
{
    for (int size : {64, 96, 97, 128, 256}) {
        Scene scene;
        scene.size = size;
        setUpScene(scene);
        renderAt(0, 0);
        // For size 97 the middle is 48, the centre pixel. For even sizes it is the lower of the
        // two central pixels.
        const int middle = size / 2, last = size - 1;
        EXPECT_TRUE(onGlobe(0, middle) && onGlobe(last, middle)) << size;
        EXPECT_TRUE(onGlobe(middle, 0) && onGlobe(middle, last)) << size;
        EXPECT_FALSE(onGlobe(0, 0) || onGlobe(last, last)) << size;
    }
}

// A map whose red and green give the column and row each pixel samples: at
// every size a pixel shows the place that the 64-pixel globe shows at the
// same spot of the tile.
TEST(TileSize, EachPixelShowsWhatThe64PixelGlobeShowsThere)
{
    // With the coded map, red and green read back as the map column and row that the pixel
    // sampled.
    auto place = [](int x, int y) {
        Rgb c = globePixel(x, y);
        return std::pair<int, int>{c[0], c[1]};
    };
    Scene scene;
    scene.day_map = makeCodedMap(256, 128);
    scene.zoom = 0.9;
    setUpScene(scene);
    renderAt(20, -40);
    std::vector<std::pair<int, int>> small;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            small.push_back(place(x, y));
    for (int size : other_sizes) {
        scene.size = size;
        setUpScene(scene);
        renderAt(20, -40);
        // k scales 64-pixel positions to the larger tile.
        const double k = size / 64.0;
        int compared = 0;
        for (int y = 8; y < 56; y++)
            for (int x = 8; x < 56; x++) {
                // Each small pixel's centre is scaled and truncated. For example, x = 8 at size 96
                // gives 8.5 × 1.5 = 12.75, which becomes 12.
                int big_x = static_cast<int>((x + 0.5) * k), big_y = static_cast<int>((y + 0.5) * k);
                // The disc radius is 0.9 × 32 = 28.8. Keeping within 22 of the centre avoids the
                // rim, where samples change quickly.
                if (!onGlobe(big_x, big_y) || (x - 32) * (x - 32) + (y - 32) * (y - 32) > 22 * 22)
                    continue;
                auto [column, row] = place(big_x, big_y);
                EXPECT_LE(std::abs(column - small[y * 64 + x].first), 3) << size << " " << x << "," << y;
                EXPECT_LE(std::abs(row - small[y * 64 + x].second), 3) << size << " " << x << "," << y;
                compared++;
            }
        EXPECT_GT(compared, 1000) << size;
    }
}

// The cache and the mirror pairs at every size: a frame drawn from the cache
// after a view change is the frame drawn afresh, north up or south up.
TEST(TileSize, ACachedFrameIsTheFrameDrawnAfresh)
{
    // Rendering at (10, 20) fills the cache, so the render at (-30, 100) is drawn from it. A fresh
    // setUpScene then draws the same view from scratch for comparison.
    for (int size : other_sizes)
        for (int orientation : {1, -1}) {
            Scene scene;
            scene.size = size;
            scene.orientation = orientation;
            scene.day_map = makeNoiseMap(360, 180, 41);
            scene.night_map = makeNoiseMap(360, 180, 42);
            scene.sun_lat = 10;
            scene.sun_lon = 50;
            setUpScene(scene);
            renderAt(10, 20);
            renderAt(-30, 100);
            std::vector<unsigned char> cached = pictureBytes();
            setUpScene(scene);
            renderAt(-30, 100);
            EXPECT_TRUE(cached == pictureBytes()) << size << " orientation " << orientation;
        }
}

// -fun offsets are pixels of a 64-pixel tile: they grow with the tile.
TEST(TileSize, OffsetsGrowWithTheTile)
{
    Scene scene;
    scene.size = 128;
    setUpScene(scene);
    renderAt(10, 20);
    // This snapshot is column-major, x × 128 + y, like the index used below.
    const std::vector<unsigned char> centred = app.on_globe;
    scene.fun = 1;
    scene.fun_dx = 10;
    scene.fun_dy = -6;
    setUpScene(scene);
    renderAt(10, 20);
    for (int x = 0; x < 128; x++)
        for (int y = 0; y < 128; y++) {
            // At size 128 the offsets double: dx 10 becomes 20, and dy -6 becomes -12, so sy = y +
            // 12.
            int sx = x - 20, sy = y + 12;
            bool expected = sx >= 0 && sx < 128 && sy >= 0 && sy < 128 && centred[sx * 128 + sy];
            ASSERT_EQ(onGlobe(x, y), expected) << x << "," << y;
        }
}
