// The ray-traced globe, tile_size pixels a side.
#pragma once

#include <cstdint>

// Draws the globe and the markers into `globe_image`.
void renderGlobe();

// A -fun offset, given in pixels of a 64-pixel tile, at the tile's size
// (truncated, as the offsets are).
int64_t tileOffset(int offset);

// A length given in pixels of a 64-pixel tile, at the tile's size, rounded:
// the markers' arms and the scan windows' margins grow with the tile.
int tileLength(int length);
