// Loading the day and night maps.
#pragma once

#include <wraster.h>

#include "state.h"

// Loads the maps named by the options (or the built-in ones) and gives the
// renderer their pixels; ends the process on failure.
void loadMaps(RContext *context);

// The pixels of an RGB image (none for no image), as the renderer reads them.
PixelImage pixelsOf(RImage *image);

// Releases the maps and forgets their pixels. The applet keeps its maps for
// the whole run; tests and fuzzers load maps again and again.
void releaseMaps();

// Drops the alpha channel of image in place: 1 when it is (now) RGB, 0 otherwise.
int ripalpha(RImage *image);
