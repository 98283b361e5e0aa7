// Drawing the parameter pages into the icon pixmap with the built-in page
// images, the font and the large digits, and showing what was drawn.
#pragma once

#include "state.h"

// Makes the pixmaps of the five built-in page images, in the closest
// colours the colormap has when it cannot give the exact ones. Returns
// XpmSuccess, or the libXpm error of the first image that could not be made
// (its pixmap is then None).
int loadScreenPixmaps(XHandle drawable);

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
