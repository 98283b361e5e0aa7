// Tells whether a picture shows the globe in a 64 x 64 tile, by the tests'
// own check (showsGlobe in tests/support/tile.cpp), for the pictures the
// scripts take, such as the Dock in build/docked.png.
//
//   shows_globe PICTURE X Y [SCALE]
//
// The tile's top-left corner is at X,Y of the picture, which is the screen
// enlarged SCALE times pixel for pixel (default 1); an X or Y below 0
// counts from the right or bottom edge (X -128 with SCALE 2: a tile at the
// right edge of a picture enlarged twice). Any format ImageMagick reads.
// Exit status 0 when the tile shows the globe, 1 when not, 2 when the
// picture cannot be read or the tile is not inside it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tile.h"

namespace {

constexpr int tile_size = 64;

// The output of a command, empty if it fails.
std::string outputOf(const std::string &command)
{
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, got);
    return pclose(pipe) == 0 ? out : std::string();
}

// The tile's pixels as 0xRRGGBB, one in every SCALE x SCALE block; empty if
// the picture cannot be read or the tile is not wholly inside it.
std::vector<unsigned> tilePixels(const std::string &picture, int x, int y, int scale)
{
    const int side = tile_size * scale;
    int width = 0, height = 0;
    if (sscanf(outputOf("identify -format '%w %h' '" + picture + "[0]'").c_str(), "%d %d", &width, &height) != 2)
        return {};
    if (x < 0)
        x += width;
    if (y < 0)
        y += height;
    if (x < 0 || y < 0 || x + side > width || y + side > height)
        return {};
    std::string rgb = outputOf("convert '" + picture + "[0]' -crop " + std::to_string(side) + "x" +
                               std::to_string(side) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                               " +repage -sample " + std::to_string(tile_size) + "x" + std::to_string(tile_size) +
                               "! -alpha off -depth 8 rgb:-");
    if (rgb.size() != tile_size * tile_size * 3)
        return {};
    std::vector<unsigned> pixels(tile_size * tile_size);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = (static_cast<unsigned char>(rgb[3 * i]) << 16) |
                    (static_cast<unsigned char>(rgb[3 * i + 1]) << 8) | static_cast<unsigned char>(rgb[3 * i + 2]);
    return pixels;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 5) {
        fputs("usage: shows_globe PICTURE X Y [SCALE]\n", stderr);
        return 2;
    }
    const int x = atoi(argv[2]), y = atoi(argv[3]);
    const int scale = argc == 5 ? atoi(argv[4]) : 1;
    if (scale < 1) {
        fputs("shows_globe: SCALE is 1 or more\n", stderr);
        return 2;
    }
    std::vector<unsigned> pixels = tilePixels(argv[1], x, y, scale);
    if (pixels.empty()) {
        fprintf(stderr, "shows_globe: no %d x %d tile at %s,%s in %s\n", tile_size * scale, tile_size * scale, argv[2],
                argv[3], argv[1]);
        return 2;
    }
    bool globe = showsGlobe(pixels);
    printf("%s: the tile at %s,%s %s the globe\n", argv[1], argv[2], argv[3], globe ? "shows" : "does not show");
    return globe ? 0 : 1;
}
