/*
 * Turns the applet's built-in XPM artwork and X window shapes into flat row-by-row arrays, which
 * tests compare with pictures read from the screen. decodeXpm parses the XPM strings into colours
 * and opacity, and shareLike, opaqueOf and squareShape work on 64 x 64 arrays. windowShape and
 * shapeOfBitmap give shapes of any side. litPixels and showsGlobe judge a picture of any square
 * side, scaling their margin and thresholds from the 64-pixel tile.
 */
#include "tile.h"

#include <X11/extensions/shape.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <strings.h>
#include <utility>

#include "shape.h"

XpmPicture decodeXpm(const char *const *data)
{
    XpmPicture picture;
    int colours = 0, per_pixel = 0;
    // The header gives width, height, colour count and characters per pixel; each pixel is read
    // here as one character.
    sscanf(data[0], "%d %d %d %d", &picture.width, &picture.height, &colours, &per_pixel);
    std::map<char, std::pair<bool, unsigned>> table;
    for (int i = 1; i <= colours; i++) {
        std::string line = data[i];
        // The key is the line's first character; searching from index 1 finds the " c " entry,
        // whose value runs to the next blank.
        size_t c = line.find(" c ", 1);
        std::string value = line.substr(c + 3);
        value = value.substr(0, value.find_first_of(" \t"));
        bool none = strcasecmp(value.c_str(), "None") == 0;
        unsigned rgb = 0;
        if (!none && value[0] == '#') {
            // Takes the first two hex digits of each channel: "#1A2B3C" gives 0x1A2B3C, and
            // "#FFFF80800000" gives 0xFF8000.
            size_t digits = (value.size() - 1) / 3;
            auto part = [&](int k) { return std::stoul(value.substr(1 + k * digits, 2), nullptr, 16); };
            rgb = (part(0) << 16) | (part(1) << 8) | part(2);
        } else if (!none) {
            // Named colours other than white read as black.
            rgb = strcasecmp(value.c_str(), "white") == 0 ? 0xFFFFFF : 0;
        }
        table[line[0]] = {!none, rgb};
    }
    for (int y = 0; y < picture.height; y++)
        for (int x = 0; x < picture.width; x++) {
            // Row y comes after the header line and the colour lines.
            auto colour = table[data[1 + colours + y][x]];
            picture.opaque.push_back(colour.first);
            picture.rgb.push_back(colour.second);
        }
    return picture;
}

double shareLike(const std::vector<unsigned> &pixels, const XpmPicture &picture)
{
    int inside = 0, same = 0;
    // Only opaque pixels count: 900 of 1000 matching gives 0.9, and an image with no opaque pixel
    // gives 0.
    for (int i = 0; i < 64 * 64 && i < static_cast<int>(pixels.size()); i++)
        if (picture.opaque[i]) {
            inside++;
            same += pixels[i] == picture.rgb[i];
        }
    return inside ? static_cast<double>(same) / inside : 0;
}

std::vector<bool> windowShape(Display *display, Window window, int size)
{
    std::vector<bool> inside(size * size, false);
    int count = 0, ordering = 0;
    XRectangle *rects = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    // Parts of rectangles that fall outside the size x size square are dropped.
    for (int i = 0; i < count; i++)
        for (int y = rects[i].y; y < rects[i].y + rects[i].height; y++)
            for (int x = rects[i].x; x < rects[i].x + rects[i].width; x++)
                if (x >= 0 && x < size && y >= 0 && y < size)
                    inside[y * size + x] = true;
    if (rects)
        XFree(rects);
    return inside;
}

std::vector<bool> shapeOfBitmap(const std::vector<unsigned char> &bitmap, int size)
{
    std::vector<bool> inside(size * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            inside[y * size + x] = shapeBit(bitmap.data(), size, x, y);
    return inside;
}

std::vector<bool> opaqueOf(const char *const *xpm)
{
    return decodeXpm(xpm).opaque;
}

std::vector<bool> squareShape()
{
    std::vector<bool> inside(64 * 64, false);
    for (int y = 4; y <= 59; y++)
        for (int x = 4; x <= 59; x++)
            inside[y * 64 + x] = true;
    return inside;
}

namespace {

// The side of a square picture; 0 when it is not square.
int sideOf(const std::vector<unsigned> &pixels)
{
    // The rounded root must square back to the length: 4096 gives 64, 4000 gives 0.
    int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(pixels.size()))));
    return static_cast<size_t>(side) * side == pixels.size() ? side : 0;
}

} // namespace

int litPixels(const std::vector<unsigned> &pixels)
{
    // The margin is a sixteenth of the side: 4 on a 64-pixel side (rows and columns 4 to 59), 8 on
    // a 128-pixel side.
    const int side = sideOf(pixels), inset = side / 16;
    int lit = 0;
    for (int y = inset; y < side - inset; y++)
        for (int x = inset; x < side - inset; x++)
            lit += pixels[y * side + x] != 0;
    return lit;
}

bool showsGlobe(const std::vector<unsigned> &pixels)
{
    const int side = sideOf(pixels), inset = side / 16;
    if (side < 64)
        return false;
    // Ocean needs blue above 40 and above twice the red: 0x102080 counts, 0x404060 does not.
    int ocean = 0;
    for (int y = inset; y < side - inset; y++)
        for (int x = inset; x < side - inset; x++) {
            unsigned p = pixels[y * side + x];
            // Ocean is the strongest blue of the day map, lit or dimmed.
            ocean += (p & 0xFF) > 2 * ((p >> 16) & 0xFF) && (p & 0xFF) > 40;
        }
    // As many as on a 64-pixel tile, for the tile's area.
    const double area = (side / 64.0) * (side / 64.0);
    // On a 128-pixel tile the area is 4, so it needs more than 6000 lit pixels and more than 400
    // ocean pixels.
    return litPixels(pixels) > 1500 * area && ocean > 100 * area;
}
