// The tile's two windows on the X connection: making them, showing the
// icon pixmap in them, their shape, and waiting for what comes next.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

#include "state.h"

// Creates, hints, shapes and maps the top-level window and the icon window
// the dock takes, with the first picture in both.
void createWindows(int argc, char **argv, Colormap colormap);

// Copies a rectangle of the icon pixmap into the icon window, then into the
// main window, dropping the queued Expose events of each first.
void copyToWindows(int x, int y, int width, int height);

// Gives both windows this bounding shape (None removes the shaping); the
// main window none at all while a dock has taken the icon window away.
void setWindowShapes(XHandle mask);

// The icon window has a new parent: taken by a dock (or handed back to the
// root window by one) when it is not the main window.
void iconWindowMoved(XHandle parent);

// Flushes the requests, then waits until an event is queued on the display
// connection or `microseconds` have passed (for ever when negative).
void waitForEvent(int64_t microseconds);

// Another client may destroy the tile while a copy into it (or a new shape)
// is already on its way; the request then fails with BadWindow or
// BadDrawable on one of the two windows before the DestroyNotify arrives.
// True for exactly those errors, which the program ignores.
bool isTileGoneError(const XErrorEvent &error);
