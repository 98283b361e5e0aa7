#include "raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "markers.h"
#include "shading.h"
#include "state.h"

namespace {

// The view's rotation, from camera axes into earth-fixed axes, and the Sun.
// The products of two view terms are formed once per frame; each is the
// same product the per-pixel expression would form first.
struct ViewTerms {
    double sL, cL, sB, cB;
    double sL_sB, sL_cB, cL_sB, cL_cB;
    double sun_x, sun_y, sun_z;
};

ViewTerms viewTerms(double sL, double cL, double sB, double cB)
{
    return {sL, cL, sB, cB, sL * sB, sL * cB, cL * sB, cL * cB,
            app.sun_vector[0], app.sun_vector[1], app.sun_vector[2]};
}

// Half-width of the disc in row y, measured from the centre column. The
// product is formed in 64 bits: from a disc radius of 46341 pixels it no
// longer fits 32.
int64_t rowHalfWidth(int64_t y)
{
    int64_t r = app.globe_radius_px;
    int64_t c = app.tile_size / 2;
    int64_t m = (r - (y - c)) * (r + (y - c));
    if (m < 0)
        m = 0;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(m)));
}

// Intersects the ray through the centre of pixel (x, y) with the sphere;
// on a hit stores the nearer point in p.
bool rayHitsGlobe(int64_t x, int64_t y, double *p)
{
    double f = app.focal_length;
    double b = app.ray_linear_coef;
    // The tile's centre: between its two middle pixels, or on the middle
    // one of an odd size.
    double middle = (app.tile_size - 1) / 2.0;
    double rx = static_cast<double>(x) - middle;
    double ry = middle - static_cast<double>(y);
    double q = rx * rx + ry * ry + f * f;
    double delta = b * b + (q * -4) * app.camera_tangent_sq;
    if (!(delta >= 0))
        return false;
    double root = std::sqrt(delta);
    double t = std::min((root - b) / (2 * q), (-b - root) / (2 * q));
    p[0] = t * rx;
    p[1] = t * ry;
    p[2] = t * (-f) + app.camera_distance;
    return true;
}

// Longitude and reversed latitude of the earth-fixed point (X, Y, Z). Zs is
// Z kept away from 0, so that the poles cost no division by zero.
inline void geographic(double X, double Y, double Z, double &lambda, double &psi, double &Zs)
{
    double a;
    if (std::fabs(Z) < 0.001) {
        a = X * Z > 0 ? HALF_PI : -HALF_PI;
        Zs = Z > 0 ? 0.001 : -0.001;
    } else {
        a = std::atan(X / Z);
        Zs = Z;
    }
    lambda = Zs < 0 ? a + PI : a;
    psi = std::atan(-Y / std::sqrt(X * X + Zs * Zs));
}

inline double sunCosine(const ViewTerms &v, double X, double Y, double Z)
{
    return ((X * v.sun_x + Y * v.sun_y) + Z * v.sun_z) / app.sphere_radius;
}

// Colour of a traced point alone (the offset layout).
Color shadePoint(const ViewTerms &v, const double *p)
{
    double X = v.cL * p[0] - v.sL_sB * p[1] + v.sL_cB * p[2];
    double Y = v.cB * p[1] + v.sB * p[2];
    double Z = -v.sL * p[0] - v.cL_sB * p[1] + v.cL_cB * p[2];
    double lambda, psi, Zs;
    geographic(X, Y, Z, lambda, psi, Zs);
    return shadePixel(lambda, psi, sunCosine(v, X, Y, Zs));
}

inline void writeColor(unsigned char *data, int x, int y, Color c)
{
    unsigned char *p = data + 3 * (x + static_cast<size_t>(app.tile_size) * y);
    p[0] = c.red;
    p[1] = c.green;
    p[2] = c.blue;
}

// Every pixel the background colour: what the cache leaves off the globe.
void clearGlobe(Color c)
{
    unsigned char *p = app.globe_pixels.data;
    for (int i = 0; i < app.tile_size * app.tile_size; i++, p += 3) {
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
    }
}

// The globe centred in the tile: each ray serves the pixel and its mirror
// across the centre line, whose longitude follows by reflection. The scan
// windows are set from the centre c of the tile. They go by the disc's
// half-width a row's edge away from the row's centre, an error that grows as
// the root of the radius, and so with the tile: their margins grow with it.
void renderCentred(const ViewTerms &v)
{
    const int size = app.tile_size, last = size - 1, c = size / 2;
    const int top = c - tileLength(3), side = c - tileLength(6);
    int radius = app.globe_radius_px;
    bool rebuild = !app.geometry_valid;
    int u = std::max(0, top - radius);
    if (rebuild && top - radius > 0) {
        for (int x = 0; x < size; x++)
            for (int y = 0; y < u; y++) {
                onGlobe(x, y) = 0;
                onGlobe(x, last - y) = 0;
            }
    }
    unsigned char *data = app.globe_pixels.data;
    double mirror_long = 2 * app.shown_long_rad;
    bool upright = app.orientation == 1;

    for (int y = u; y <= last - u; y++) {
        int w = static_cast<int>(std::min<int64_t>(rowHalfWidth(y), size));
        int first = std::max(0, side - w);
        if (rebuild && w <= side - 1) {
            for (int x = 0; x <= (side - 1) - w; x++)
                onGlobe(x, y) = 0;
            for (int x = last - (side - 1) + w; x < size; x++)
                onGlobe(x, y) = 0;
        }
        for (int x = first; x <= last / 2; x++) {
            if (rebuild) {
                unsigned char hit = rayHitsGlobe(x, y, spherePoint(x, y)) ? 1 : 0;
                onGlobe(x, y) = hit;
                onGlobe(last - x, y) = hit;
            }
            if (!onGlobe(x, y))
                continue;

            const double *p = spherePoint(x, y);
            double cL_px = v.cL * p[0];
            double sL_px = v.sL * p[0];
            double sLsB_py = v.sL_sB * p[1];
            double sLcB_pz = v.sL_cB * p[2];
            double cLsB_py = v.cL_sB * p[1];
            double cLcB_pz = v.cL_cB * p[2];

            double X = cL_px - sLsB_py + sLcB_pz;
            double Y = v.cB * p[1] + v.sB * p[2];
            double Z = -sL_px - cLsB_py + cLcB_pz;
            double lambda, psi, Zs;
            geographic(X, Y, Z, lambda, psi, Zs);
            Color color = shadePixel(lambda, psi, sunCosine(v, X, Y, Zs));
            if (upright)
                writeColor(data, x, y, color);
            else
                writeColor(data, last - x, last - y, color);

            // The mirror point (-px, py, pz); its Z is used unguarded. The
            // middle column of an odd size is its own mirror.
            if (last - x == x)
                continue;
            double X2 = -cL_px - sLsB_py + sLcB_pz;
            double Z2 = sL_px - cLsB_py + cLcB_pz;
            Color mirror = shadePixel(mirror_long - lambda, psi, sunCosine(v, X2, Y, Z2));
            if (upright)
                writeColor(data, last - x, y, mirror);
            else
                writeColor(data, x, last - y, mirror);
        }
    }
}

// The globe moved by (dx, dy), the -fun offsets at the tile's scale: globe
// pixel (x, y) lands on image pixel (x + dx, y + dy), and the scan windows
// are clamped to the tile. Offsets may be any int, so the window arithmetic
// is 64-bit.
void renderOffset(const ViewTerms &v)
{
    const int64_t size = app.tile_size, last = size - 1, c = size / 2;
    int64_t radius = app.globe_radius_px;
    int64_t dx = tileOffset(app.fun_dx);
    int64_t dy = tileOffset(app.fun_dy);
    bool rebuild = !app.geometry_valid;

    int64_t y0 = std::min(std::max<int64_t>((c - tileLength(3)) - radius, -dy), last - dy);
    int64_t y1 = std::min(std::max<int64_t>(radius + (c + tileLength(2)), -dy), last - dy);
    if (rebuild) {
        for (int64_t iy = 0; iy < size; iy++)
            if (iy < y0 + dy || iy > y1 + dy)
                for (int ix = 0; ix < size; ix++)
                    onGlobe(ix, static_cast<int>(iy)) = 0;
    }

    for (int64_t y = y0; y <= y1; y++) {
        int64_t w = rowHalfWidth(y);
        int64_t x0 = std::min(std::max((c - tileLength(6)) - w, -dx), last - dx);
        int64_t x1 = std::min(std::max(w + (c + tileLength(5)), -dx), last - dx);
        int iy = static_cast<int>(y + dy);
        if (rebuild) {
            for (int64_t ix = 0; ix < size; ix++)
                if (ix < x0 + dx || ix > x1 + dx)
                    onGlobe(static_cast<int>(ix), iy) = 0;
        }
        for (int64_t x = x0; x <= x1; x++) {
            int ix = static_cast<int>(x + dx);
            if (rebuild)
                onGlobe(ix, iy) = rayHitsGlobe(x, y, spherePoint(ix, iy)) ? 1 : 0;
            if (!onGlobe(ix, iy))
                continue;
            Color color = shadePoint(v, spherePoint(ix, iy));
            writeColor(app.globe_pixels.data, ix, iy, color);
        }
    }
}

} // namespace

int tileLength(int length)
{
    return (length * app.tile_size + GLOBE_SIZE / 2) / GLOBE_SIZE;
}

int64_t tileOffset(int offset)
{
    return static_cast<int64_t>(offset) * app.tile_size / GLOBE_SIZE;
}

void renderGlobe()
{
    if (!app.geometry_valid)
        clearGlobe(app.background_color);

    double sL = std::sin(app.shown_long_rad);
    double cL = std::cos(app.shown_long_rad);
    double sB = std::sin(app.shown_lat_rad);
    double cB = std::cos(app.shown_lat_rad);

    if (!app.geometry_valid) {
        double f = app.focal_length;
        app.ray_linear_coef = (2 * app.camera_distance) * (-f);
        double b = app.ray_linear_coef;
        // The disc radius in whole pixels plus one.
        app.globe_radius_px =
            static_cast<int>(std::sqrt(f * (-f) + b * b / (app.camera_tangent_sq * 4))) + 1;
    }

    ViewTerms v = viewTerms(sL, cL, sB, cB);
    if (app.fun)
        renderOffset(v);
    else
        renderCentred(v);

    drawMarkers(sL, cL, sB, cB);
    app.geometry_valid = 1;
}
