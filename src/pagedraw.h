// Drawing the parameter pages into the icon pixmap with the built-in page
// images, the font and the large digits, and showing what was drawn.
#pragma once

#include "state.h"

// Makes the pixmaps of the five built-in page images, in the closest
// colours the colormap has when it cannot give the exact ones. Returns
// XpmSuccess, or the libXpm error of the first image that could not be made
// (its pixmap is then None).
int loadScreenPixmaps(XHandle drawable);

// The page's column (or row) that the tile's pixel column (or row) v shows:
// a page of 64 x 64 pixels fills a tile of any size, each tile pixel taking
// the page pixel nearest its place. Any int maps, left of the tile too.
int pageCoordinate(int v);

// Where the pages are drawn, and their shapes at the tile's size: on a
// 64-pixel tile the icon pixmap and the page images' masks themselves, on a
// larger one a 64 x 64 pixmap of their own and the masks grown. Needs the
// windows.
void makePageTiles();

// Shows a rectangle of the page (page pixels): on a larger tile the tile
// pixels that show it are drawn into the icon pixmap first.
void showPageArea(int x, int y, int width, int height);

// Draws a line of text with its first glyph's corner at (x, y); the caller
// shows it.
void drawText(const char *text, int x, int y);

// Draws the latitude and longitude digits and shows the whole tile.
void drawPosition(double lat, double lon);

// Gives the windows the shape of `page` and draws its background.
void showPageBackground(int page);

// The page draw operations; each shows every line it draws.
void drawTimePage();
void drawDelayZoomPage();
void drawLightDawnPage();
void drawAccelNightPage();
void drawDriftPage();
void drawViewModePage();

// Draws page `page` (1 to 7) over its background.
void drawPage(int page);

// Moves the view by (d_lat, d_long) degrees as the view mode reads it and
// shows the new position.
void nudgeView(double d_lat, double d_long);

// Page 7's choice of line 1 (move), 2 (sun) or 3 (moon), shown.
void chooseViewMode(int line);

// The step of one held field of a page: changes the setting, redraws the
// page and returns the pause to take after it in microseconds; NO_STEP when
// the field does nothing (no pause either).
int stepField(int page, int field, int step_sign);

// Draws bottom button 5, 6 or 7 sunken or raised and shows it; other indices draw nothing.
void showButtonPressed(int index);
void showButtonReleased(int index);

// Blanks the value line at y before it is drawn again.
void eraseValueLine(int y);
