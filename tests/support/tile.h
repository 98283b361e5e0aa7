// What the applet's 64 x 64 tile shows: its bounding shape, the built-in XPM
// artwork it is drawn from, and whether a picture of it is a globe.
#pragma once

#include <X11/Xlib.h>

#include <vector>

// A built-in XPM image decoded into 0xRRGGBB pixels; `opaque` is false where
// the image is None.
struct XpmPicture {
    int width = 0, height = 0;
    std::vector<unsigned> rgb;
    std::vector<bool> opaque;
    unsigned at(int x, int y) const { return rgb[y * width + x]; }
};

XpmPicture decodeXpm(const char *const *data);

// The share of the pixels inside an XPM image's shape that show its colour
// (a 64 x 64 picture, 0xRRGGBB, row by row).
double shareLike(const std::vector<unsigned> &pixels, const XpmPicture &picture);

// The bounding shape of a window as size x size flags, row by row.
std::vector<bool> windowShape(Display *display, Window window, int size = 64);

// An XBM bitmap of size x size pixels as flags, row by row.
std::vector<bool> shapeOfBitmap(const std::vector<unsigned char> &bitmap, int size);

// Where an XPM image is not None, as 64 x 64 flags.
std::vector<bool> opaqueOf(const char *const *xpm);

// The globe's shape with the default square border (-bord 2).
std::vector<bool> squareShape();

// The pixels of the inner square of a square picture (0xRRGGBB, row by row;
// 4 to 59 each way of a 64 x 64 one, as much in from the edges of a larger
// one) that are not black.
int litPixels(const std::vector<unsigned> &pixels);

// Whether a square picture of a tile (0xRRGGBB, row by row, 64 pixels a side
// or more) shows the globe: most of the inner square is drawn, and part of
// it is ocean.
bool showsGlobe(const std::vector<unsigned> &pixels);
