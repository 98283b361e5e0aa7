// The one record of settings and shared runtime state, and its defaults.
// Free of X: the X resources the record holds are declared here only as the
// handles the X headers define, so every file may include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "angles.h"

// Xlib's Display and GC, and libwraster's RImage and RContext, as the X
// files see them.
struct _XDisplay;
struct _XGC;
struct RImage;
struct RContext;
// Xlib's Window and Pixmap (an XID).
using XHandle = unsigned long;

// What the view follows.
constexpr int VIEW_MOVE = 1;
constexpr int VIEW_SUN = 2;
constexpr int VIEW_RANDOM = 3;
constexpr int VIEW_MOON = 4;

constexpr int MAX_MARKERS = 5;

// The zoom's range, for the command line, the mouse and the pages alike.
constexpr double MIN_ZOOM = 0.08;
constexpr double MAX_ZOOM = 100000;

// Seconds and microseconds, both signed 64-bit.
struct Timeval {
    int64_t sec;
    int64_t usec;
};

// Longitude in x and latitude in y (degrees) until start-up turns a place
// marker into an earth-fixed unit vector.
struct MarkerPoint {
    double x, y, z;
};

// One colour: red, green, blue and alpha bytes.
struct Color {
    unsigned char red, green, blue, alpha;
};

// The pixels of an RGB image: 3 bytes a pixel (red, green, blue), rows from
// the top. The pixels belong to the libwraster image the X side made.
struct PixelImage {
    int width, height;
    unsigned char *data;
};

// An RGB triple of ints, the sampler's scratch.
struct SampleRGB {
    int r, g, b;
};

// A built-in image made into a pixmap with XpmCreatePixmapFromData.
struct ScreenPixmap {
    XHandle pixmap;
    XHandle mask;
    XHandle tile_mask; // the mask at the tile's size (the mask itself at 64)
};

// One clickable field of a parameter page; bounds inclusive.
struct ScreenButton {
    int active;
    int top, bottom;
    int left, right;
};

// The pages' layout, and the tile's size unless -size says otherwise.
constexpr int GLOBE_SIZE = 64;
// The tile's sizes that -size allows.
constexpr int MIN_TILE_SIZE = 64;
constexpr int MAX_TILE_SIZE = 256;
constexpr int MAX_SCREEN_BUTTONS = 8;

struct AppState {
    // Settings.
    int view_mode;
    double view_lat;
    double view_long;
    double dlat;
    double dlong;
    int stable;
    int orientation;
    double zoom;
    double light;
    double dawn;
    double delay;
    double accel;
    int border;
    int shape;
    int wm_state;
    int fun;
    int fun_dx, fun_dy;
    const char *display_name;
    const char *instance_name; // -name: the window's instance name and title; none: argv[0]
    char *map_file;
    char *night_map_file;
    int use_night_map;
    int default_night_map;
    int night_map_allowed;
    MarkerPoint markers[MAX_MARKERS];
    int marker_count;
    int sun_marker;
    int moon_marker;

    // Derived settings.
    int light_level;
    Timeval delay_tv;
    int map_x_scale, map_y_scale;
    int night_map_loaded;

    // Viewpoint and bodies.
    double shown_lat, shown_long;
    double shown_lat_rad, shown_long_rad;
    double sun_lat, sun_long;
    double moon_lat, moon_long;
    double sun_vector[3];
    int redraw_needed;
    int random_hold;
    int first_refresh;
    double last_view_lat, last_view_long;

    // Displayed clock.
    Timeval real_start;
    Timeval virtual_start;
    Timeval virtual_now;
    Timeval last_refresh;
    Timeval next_refresh;
    int64_t bodies_time;

    // Renderer constants.
    double sphere_radius;
    double focal_length;
    Color background_color;
    Color sun_marker_color;
    Color moon_marker_color;

    // The maps and the globe as the renderer reads and writes them.
    PixelImage day_pixels;
    PixelImage night_pixels; // no data when there is no night map
    PixelImage globe_pixels;

    // X and image resources, made by the X side and used only there.
    _XDisplay *display;
    RContext *context;
    RImage *day_map;
    RImage *night_map;
    RImage *globe_image;
    XHandle converted_pixmap;
    XHandle icon_pixmap;
    XHandle page_pixmap; // where the pages are drawn: the icon pixmap at 64
    XHandle main_window, icon_window;
    _XGC *gc;
    XHandle shape_mask;
    XHandle window_shape; // the windows' shape now: shape_mask, or a page's
    bool icon_taken;      // a dock has taken the icon window out of the main window
    ScreenPixmap latlong_screen;
    ScreenPixmap text_screen;
    ScreenPixmap digit_strip;
    ScreenPixmap font_strip;
    ScreenPixmap screen_parts;

    // View geometry derived from the zoom.
    double camera_distance;
    double camera_tangent_sq;
    double ray_linear_coef;

    // The tile: tile_size pixels a side (-size).
    int tile_size;

    // Globe raster cache, tile_size x tile_size, column by column: see
    // onGlobe and spherePoint.
    int globe_radius_px;
    std::vector<unsigned char> on_globe;
    std::vector<std::array<double, 3>> sphere_points;
    int geometry_valid;

    // Sampler scratch: four neighbours of a map position.
    SampleRGB *day_samples;
    SampleRGB *night_samples;

    // Parameter pages.
    ScreenButton screen_buttons[MAX_SCREEN_BUTTONS]; // 1-4 the page's fields, 5-7 the bottom buttons
    int current_page;                                // 1 to 7, or 0 to close
};

// The one instance, alive for the whole process.
extern AppState app;

// Fills every field of `app` with its default; reads the real time once.
void setDefaults();

// Whether the cached ray through pixel (x, y) hits the globe, and where.
inline unsigned char &onGlobe(int x, int y)
{
    return app.on_globe[static_cast<size_t>(x) * app.tile_size + y];
}
inline double *spherePoint(int x, int y)
{
    return app.sphere_points[static_cast<size_t>(x) * app.tile_size + y].data();
}

// Sets the tile's size (held to [64, 256]), the camera's focal length that
// goes with it (the same view at any size: the globe fills the tile at zoom
// 1) and a raster cache of that size, to be built anew.
void setTileSize(int size);

// Ends the process with `status`. Tests and fuzzers may install a hook that
// unwinds instead (it must not return); the hook is called before exit().
[[noreturn]] void quit(int status);
extern void (*quit_hook)(int status);
