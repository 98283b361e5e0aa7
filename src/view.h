// The viewpoint: normalising and folding the shown position, drag and zoom.
#pragma once

// Normalises and folds (latitude, longitude) in degrees into the shown position.
void setViewPosition(double latitude, double longitude);

// Recomputes the camera from `zoom` and invalidates the raster cache.
void updateZoomGeometry();

// Sets the zoom, held to [0.08, 100000] (a NaN gives the smallest), with the
// camera that goes with it, and asks for a redraw.
void setZoom(double zoom);

// One zoom step from `zoom`: -1 zooms out, anything else in; held to the range.
double nextZoom(double zoom, int step_sign);

// In random mode, makes the shown place the view and keeps it for the next
// refresh, so that a drag, a zoom or the pages start from what is shown.
void holdRandomView();

// Places the view as the view mode reads view_lat and view_long: a place of
// its own (move, random), or an offset from the Sun or the Moon.
void placeViewByMode();

// One drag step towards the pointer at pixel (x, y) of the tile.
void dragView(int x, int y, int with_latitude);

// One drag step towards a pointer (dx, dy) from the tile's centre, right and
// down positive, in pixels of a 64-pixel tile.
void dragBy(double dx, double dy, int with_latitude);

// One zoom step: in, or out when zoom_out is set.
void zoomStep(int zoom_out);
