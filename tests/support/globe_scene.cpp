/*
 * Builds RGB maps in memory and fills the global app state as start-up would, so renderer tests
 * can draw a globe with no display. All images come from makePixels, and setUpScene resets app and
 * sizes the globe image that renderAt draws into and globePixel reads.
 */
#include "globe_scene.h"

#include <cmath>
#include <deque>
#include <vector>

#include "markers.h"
#include "shading.h"
#include "raster.h"
#include "state.h"
#include "view.h"

namespace {

// Every image a test made: they stay valid whatever scene comes next.
std::deque<std::vector<unsigned char>> pixel_store;

// Three bytes per pixel, row after row: column 2 of row 1 in a 256-wide map starts at byte 3 *
// (256 + 2) = 774.
void putMapPixel(const PixelImage &map, int column, int row, Rgb c)
{
    unsigned char *p = map.data + 3 * (static_cast<size_t>(row) * map.width + column);
    for (int i = 0; i < 3; i++)
        p[i] = static_cast<unsigned char>(c[i]);
}

} // namespace

PixelImage makePixels(int width, int height)
{
    // A deque keeps earlier elements in place as it grows, so data pointers already handed out
    // stay valid.
    pixel_store.emplace_back(static_cast<size_t>(width) * height * 3, 0);
    return {width, height, pixel_store.back().data()};
}

PixelImage makeFlatMap(int width, int height, Rgb color)
{
    PixelImage map = makePixels(width, height);
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++)
            putMapPixel(map, c, r, color);
    return map;
}

PixelImage makeCodedMap(int width, int height)
{
    PixelImage map = makePixels(width, height);
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++)
            putMapPixel(map, c, r, {c & 255, r & 255, 77});
    return map;
}

PixelImage makeNoiseMap(int width, int height, uint32_t seed)
{
    PixelImage map = makePixels(width, height);
    // Each channel takes the top 8 bits of a xorshift state, so values run 0 to 255 and a given
    // seed always yields the same map.
    uint32_t x = seed * 2654435761u + 1;
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++) {
            Rgb v;
            for (int &channel : v) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                channel = static_cast<int>(x >> 24);
            }
            putMapPixel(map, c, r, v);
        }
    return map;
}

Rgb mapPixel(const PixelImage &map, int column, int row)
{
    // Column and row must lie inside the map; nothing here checks them.
    const unsigned char *p = map.data + 3 * (static_cast<size_t>(row) * map.width + column);
    return {p[0], p[1], p[2]};
}

Rgb globePixel(int x, int y)
{
    return mapPixel(app.globe_pixels, x, y);
}

void setGlobePixel(int x, int y, Rgb color)
{
    putMapPixel(app.globe_pixels, x, y, color);
}

void setSun(double lat, double lon)
{
    app.sun_lat = degreesToRadians(lat);
    app.sun_long = degreesToRadians(lon);
    // The vector has unit length: lat 0, lon 90 gives (1, 0, 0), and lat 90 gives (0, 1, 0).
    app.sun_vector[0] = sin(app.sun_long) * cos(app.sun_lat);
    app.sun_vector[1] = sin(app.sun_lat);
    app.sun_vector[2] = cos(app.sun_long) * cos(app.sun_lat);
}

void setUpScene(const Scene &scene)
{
    setDefaults();
    app.day_pixels = scene.day_map.data ? scene.day_map : makeCodedMap(256, 128);
    app.night_pixels = scene.night_map;
    app.use_night_map = scene.night_map.data != nullptr;
    app.night_map_loaded = app.use_night_map;
    // Scales are set once both maps are in app, and the globe image is made after setTileSize so
    // that it takes the new tile size.
    setMapScales();
    app.light_level = scene.light_level;
    setTileSize(scene.size);
    app.globe_pixels = makePixels(app.tile_size, app.tile_size);
    app.orientation = scene.orientation;
    app.fun = scene.fun;
    app.fun_dx = scene.fun_dx;
    app.fun_dy = scene.fun_dy;
    app.zoom = scene.zoom;
    updateZoomGeometry();
    setSun(scene.sun_lat, scene.sun_lon);
    setViewPosition(scene.lat, scene.lon);
}

void renderAt(double lat, double lon)
{
    setViewPosition(lat, lon);
    renderGlobe();
}

void addPlaceMarker(double lat, double lon)
{
    int i = app.marker_count++;
    app.markers[i].x = degreesToRadians(lon);
    app.markers[i].y = degreesToRadians(lat);
    markerToVector(i);
}
