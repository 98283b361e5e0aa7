#include "shape.h"

#include <cstdint>

#include "artwork.h"
#include "state.h"


const unsigned char *builtInShape(int border)
{
    switch (border) {
    case 1:
        return disc_mask;
    case 2:
        return square_mask;
    default:
        return cushion_mask;
    }
}

bool shapeBit(const unsigned char *bitmap, int width, int x, int y)
{
    return bitmap[y * ((width + 7) / 8) + x / 8] >> (x % 8) & 1;
}

bool shapeAt(int border, int size, int x, int y)
{
    // Twice the pixel's centre, and twice its mirror's, in whole numbers: the
    // tests below are exact, so the shape is exactly symmetric. Lengths in
    // pixels of a 64-pixel tile are `length * size / 64` here.
    const int64_t n = size;
    const int64_t u = 2 * x + 1, v = 2 * y + 1, mu = 2 * n - u, mv = 2 * n - v;
    // The square: 4 in from each edge.
    bool in_square = u * 8 >= n && mu * 8 >= n && v * 8 >= n && mv * 8 >= n;
    switch (border) {
    case 1: {
        // The disc: within 33 of the centre.
        int64_t du = u - n, dv = v - n;
        return (du * du + dv * dv) * 1024 <= 1089 * n * n;
    }
    case 2:
        return in_square;
    default:
        // The cushion: the square, and the tile with its corners cut where
        // the centre's x + y is 14.
        return in_square || ((u + v) * 16 >= 7 * n && (mu + v) * 16 >= 7 * n && (u + mv) * 16 >= 7 * n &&
                             (mu + mv) * 16 >= 7 * n);
    }
}

std::vector<unsigned char> tileShape(int border, int size)
{
    const int stride = (size + 7) / 8;
    if (size == GLOBE_SIZE) {
        const unsigned char *mask = builtInShape(border);
        return std::vector<unsigned char>(mask, mask + stride * size);
    }
    std::vector<unsigned char> bitmap(static_cast<size_t>(stride) * size, 0);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (shapeAt(border, size, x, y))
                bitmap[y * stride + x / 8] |= static_cast<unsigned char>(1 << (x % 8));
    return bitmap;
}
