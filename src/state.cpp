/*
 * Holds the process-wide settings record and the exit path. setDefaults frees the record's two
 * owned map-file strings, resets the record, fills in the defaults and reads the real time once.
 * It then calls setTileSize, which clamps the size and rebuilds the raster caches, and points the
 * sampler scratch at two zeroed file-local arrays. quit runs any installed hook before exit.
 */
#include "state.h"

#include "clock.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

AppState app;
void (*quit_hook)(int status) = nullptr;

namespace {
SampleRGB day_sample_store[4];
SampleRGB night_sample_store[4];
}

void quit(int status)
{
    if (quit_hook)
        quit_hook(status);
    exit(status);
}

void setDefaults()
{
    // Free the owned strings of an earlier run (tests call this repeatedly).
    free(app.map_file);
    free(app.night_map_file);
    // Value-initialising zeroes both string pointers, so the frees on a later call get null.
    app = AppState{};

    app.view_mode = VIEW_SUN;
    app.orientation = 1;
    app.zoom = 1.0;
    app.light = 0.25;
    app.dawn = 0.9;
    app.delay = 1.0;
    app.accel = 1.0;
    app.border = 2;
    app.shape = 1;
    app.wm_state = 0;
    app.use_night_map = 1;
    app.night_map_allowed = 1;
    app.sun_marker = -1;
    app.moon_marker = -1;

    app.redraw_needed = 1;
    app.first_refresh = 1;

    app.real_start = systemTime();
    app.virtual_start = app.real_start;

    app.sphere_radius = 1000.0;
    setTileSize(GLOBE_SIZE);
    app.background_color = {0, 0, 0, 255};
    app.sun_marker_color = {255, 255, 127, 255};
    app.moon_marker_color = {0, 200, 255, 255};

    memset(day_sample_store, 0, sizeof day_sample_store);
    memset(night_sample_store, 0, sizeof night_sample_store);
    app.day_samples = day_sample_store;
    app.night_samples = night_sample_store;
}

void setTileSize(int size)
{
    // Clamped to [64, 256]: 300 gives 256 and 10 gives 64.
    app.tile_size = size < MIN_TILE_SIZE ? MIN_TILE_SIZE : (size > MAX_TILE_SIZE ? MAX_TILE_SIZE : size);
    app.focal_length = app.tile_size / tan(0.008726646258333333);
    size_t pixels = static_cast<size_t>(app.tile_size) * app.tile_size;
    app.on_globe.assign(pixels, 0);
    app.sphere_points.assign(pixels, {0, 0, 0});
    // The caches are now zero-filled, so they must be rebuilt before the renderer reads them.
    app.geometry_valid = 0;
}
