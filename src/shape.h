// The tile's outline at any size, free of X.
#pragma once

#include <vector>

// The bitmap of border 0 (cushion), 1 (disc) or 2 (square) for a tile of
// `size` pixels, in XBM layout ((size + 7) / 8 bytes a row, least
// significant bit leftmost). At 64 it is the built-in mask; at any other
// size the shape's own geometry drawn at that size (shapeAt).
std::vector<unsigned char> tileShape(int border, int size);

// The shape's geometry at any size: the square 4/64 of the tile in from its
// edges; the cushion, that square and the tile with its corners cut at 45
// degrees 13/64 of the way in; the disc, the circle of radius 33/64 of the
// tile about its centre. A pixel is inside when its centre is. At 64 it
// differs from the built-in masks by at most four pixels.
bool shapeAt(int border, int size, int x, int y);

// The mask of `border` as built in (64 x 64).
const unsigned char *builtInShape(int border);

// Whether pixel (x, y) is set in an XBM bitmap `width` pixels wide.
bool shapeBit(const unsigned char *bitmap, int width, int x, int y);
