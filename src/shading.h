// Map sampling and day/night shading.
#pragma once

#include "state.h"

// Colour of the point at longitude lambda and reversed latitude psi (radians,
// positive south) whose Sun cosine is s.
Color shadePixel(double lambda, double psi, double s);

// Sets the sampler's pixels per radian of the day map, across and down, in 256ths.
void setMapScales();

// Sets the brightness of the dark side, 0 to 1, and the level in 256ths
// that the shading multiplies by.
void setLight(double light);

// Bilinear sample of `map` at (column + column_fraction/256, row + row_fraction/256),
// left in samples[0]; samples must hold four triples.
void sampleMap(const PixelImage *map, int column, int row, SampleRGB *samples, int column_fraction,
               int row_fraction);
