#include "view.h"

#include <cmath>

#include "state.h"

namespace {

// One fold of the latitude back from a pole: lat becomes new_lat.
void foldOverPole(double &lat, double new_lat, double &longitude)
{
    app.view_lat = (new_lat - lat) + app.view_lat;
    lat = new_lat;
    app.dlat = -app.dlat;
    if (app.stable)
        return;
    if (!app.fun) {
        longitude = longitude + 180;
        app.view_long = 180 + app.view_long;
    }
    app.orientation = -app.orientation;
}

// Whole turns taken off a value so far out that turn-by-turn loops would
// not end (from about 2^56 a subtraction of 360 changes nothing, and long
// before that the loops take ages). Nearer values are left to the loops, so
// that their results stay exactly theirs. fmod is exact, so only whole
// turns go.
void reduceFarTurns(double &value)
{
    constexpr double far = 1e9;
    if (std::fabs(value) >= far)
        value = std::fmod(value, 360.0);
}

} // namespace

void setViewPosition(double latitude, double longitude)
{
    double lat = latitude;
    double lon = longitude;
    reduceFarTurns(lat);
    reduceFarTurns(app.view_lat);
    reduceFarTurns(lon);
    reduceFarTurns(app.view_long);
    while (lat >= 360)
        lat = lat - 360;
    while (lat <= -360)
        lat = lat + 360;
    while (app.view_lat >= 360)
        app.view_lat = app.view_lat - 360;
    while (app.view_lat <= -360)
        app.view_lat = app.view_lat + 360;

    // The checks are inclusive and run twice each way, so a latitude of
    // exactly +-90 folds twice and every effect cancels.
    if (lat >= 90)
        foldOverPole(lat, 180 - lat, lon);
    if (lat <= -90)
        foldOverPole(lat, -180 - lat, lon);
    if (lat >= 90)
        foldOverPole(lat, 180 - lat, lon);
    if (lat <= -90)
        foldOverPole(lat, -180 - lat, lon);

    while (lon >= 180) {
        lon = lon - 360;
        app.view_long = app.view_long - 360;
    }
    while (lon <= -180) {
        lon = lon + 360;
        app.view_long = app.view_long + 360;
    }

    app.shown_lat = lat;
    app.shown_long = lon;
    app.shown_lat_rad = degreesToRadians(lat);
    app.shown_long_rad = degreesToRadians(lon);
}

void updateZoomGeometry()
{
    // Tangent of the angle under which the globe's radius is seen.
    double x = ((app.zoom * app.tile_size) * 0.5) / app.focal_length;
    app.camera_distance = app.sphere_radius / sin(atan(x));
    app.camera_tangent_sq =
        app.camera_distance * app.camera_distance - app.sphere_radius * app.sphere_radius;
    app.geometry_valid = 0;
}

void dragView(int x, int y, int with_latitude)
{
    // The pixel centre's offset from the tile's centre, right and down
    // positive, in pixels of a 64-pixel tile: the same fraction of any
    // tile's width turns the globe as far.
    double half = app.tile_size / 2.0;
    double scale = static_cast<double>(GLOBE_SIZE) / app.tile_size;
    dragBy(((x + 0.5) - half) * scale, ((y + 0.5) - half) * scale, with_latitude);
}

void dragBy(double dx, double dy, int with_latitude)
{
    double f = 0;
    if (with_latitude) {
        f = -dy * app.orientation / app.zoom;
        // Near a pole the sideways offset also moves the latitude, in the
        // direction the vertical offset already moves it.
        double g = fabs(sin(app.shown_lat_rad) * dx / app.zoom);
        if (f > 0)
            f = f + g;
        else
            f = f - g;
    }

    holdRandomView();
    app.view_long = cos(app.shown_lat_rad) * (dx / app.zoom) * app.orientation * 0.5 + app.view_long;
    app.view_lat = f * 0.5 + app.view_lat;
    app.redraw_needed = 1;
}

void setZoom(double zoom)
{
    app.zoom = (zoom >= MIN_ZOOM && zoom <= MAX_ZOOM) ? zoom : (zoom > MAX_ZOOM ? MAX_ZOOM : MIN_ZOOM);
    updateZoomGeometry();
    app.redraw_needed = 1;
}

double nextZoom(double zoom, int step_sign)
{
    zoom = step_sign == -1 ? zoom / 1.06 : zoom * 1.06;
    return std::fmin(MAX_ZOOM, std::fmax(MIN_ZOOM, zoom));
}

void holdRandomView()
{
    if (app.view_mode != VIEW_RANDOM)
        return;
    app.view_lat = app.shown_lat;
    app.view_long = app.shown_long;
    app.random_hold = 1;
}

void placeViewByMode()
{
    switch (app.view_mode) {
    case VIEW_MOVE:
    case VIEW_RANDOM:
        setViewPosition(app.view_lat, app.view_long);
        break;
    case VIEW_SUN:
        setViewPosition(radiansToDegrees(app.sun_lat) + app.view_lat,
                        radiansToDegrees(app.sun_long) + app.view_long);
        break;
    case VIEW_MOON:
        setViewPosition(radiansToDegrees(app.moon_lat) + app.view_lat,
                        radiansToDegrees(app.moon_long) + app.view_long);
        break;
    default:
        break;
    }
}

void zoomStep(int zoom_out)
{
    holdRandomView();
    setZoom(nextZoom(app.zoom, zoom_out ? -1 : 1));
}
